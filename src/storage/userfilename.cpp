/*
 * Joins a folder, a user name and a suffix into a file path; path() refuses any name isUsable()
 * rejects, and pathOrSuffix() lets only the empty name past that check.
 */
#include "storage/userfilename.h"

namespace UserFileName {

bool isUsable(const QString &userName)
{
    if (userName.isEmpty())
        return false;
    for (const QChar c : userName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    }
    return true;
}

QString path(const QString &dir, const QString &userName, const QString &suffix)
{
    if (!isUsable(userName))
        return QString();
    return dir + QLatin1Char('/') + userName + suffix;
}

QString pathOrSuffix(const QString &dir, const QString &userName, const QString &suffix)
{
    // Tested before path(), whose isUsable() would refuse the empty name.
    if (userName.isEmpty())
        return dir + QLatin1Char('/') + suffix;
    return path(dir, userName, suffix);
}

} // namespace UserFileName

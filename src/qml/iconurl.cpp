/*
 * Turns a QML icon URL into a path QIcon can load.
 */
#include "qml/iconurl.h"

QString iconPathForUrl(const QUrl &url)
{
    // Empty for a URL that is not a file URL, which then falls back to its text.
    QString path = url.toLocalFile();
    if (path.isEmpty())
        path = url.toString();
    if (path.startsWith(QLatin1String("qrc")))
        path.remove(0, 3);
    return path;
}

/*
 * Maps a remote image URL to a cache file: the hex SHA-256 of the whole URL plus its lower-cased
 * image suffix, under a given folder. A URL that is not http or https with a host, or that lacks
 * an allowed suffix, gets an empty name and path.
 */
#include "service/imagecache.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace ImageCache {

bool isRemoteImage(const QString &url)
{
    // StrictMode makes a malformed URL invalid instead of repairing it, so it never gets a cache
    // name.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !u.host().isEmpty();
}

QString allowedSuffix(const QString &url)
{
    static const QStringList allowed{QStringLiteral("png"),  QStringLiteral("jpg"),
                                     QStringLiteral("jpeg"), QStringLiteral("gif"),
                                     QStringLiteral("bmp"),  QStringLiteral("webp")};
    const QString path = QUrl(url).path();
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString suffix = last.mid(dot + 1).toLower();
    return allowed.contains(suffix) ? suffix : QString();
}

QString fileName(const QString &url)
{
    if (!isRemoteImage(url))
        return QString();
    const QString suffix = allowedSuffix(url);
    if (suffix.isEmpty())
        return QString();
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex()) + QLatin1Char('.') + suffix;
}

QString filePath(const QString &folder, const QString &url)
{
    const QString name = fileName(url);
    // An empty path is what isCached reports as not cached.
    return name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

bool isCached(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString localAddress(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

} // namespace ImageCache

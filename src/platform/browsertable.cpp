/*
 * Maps a program image name to a BrowserKind and, for each kind, derives folder paths below a
 * given home folder and the name written to logs. kindOf is the entry point, and its result feeds
 * cacheRoot, cacheFolder and logName, while firefoxPrefsFolders needs only the home folder.
 * cacheFolder builds on cacheRoot, so any folder it returns starts with that root. Only the
 * profile lookups read the disk, through releaseFolders; the rest only join strings.
 */
#include "platform/browsertable.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The sub-folders of `parent` whose name holds "release" (exact case), in name order.
// Links are not followed: a profile is a folder of its own.
QStringList releaseFolders(const QString &parent)
{
    QStringList out;
    const QFileInfoList entries = QDir(parent).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Case-sensitive, so a folder named "x.Release" is not picked up.
        if (entry.fileName().contains(QLatin1String("release")))
            out << entry.absoluteFilePath();
    }
    return out;
}

} // namespace

BrowserKind BrowserTable::kindOf(const QString &imageName)
{
    // Both lists are built once, on the first call. The lookup ignores case, so "Chrome.EXE" gives
    // BrowserKind::Chrome.
    static const QStringList chrome{QStringLiteral("chrome.exe"), QStringLiteral("chrome"),
                                    QStringLiteral("google-chrome"),
                                    QStringLiteral("google-chrome-stable")};
    static const QStringList firefox{QStringLiteral("firefox.exe"), QStringLiteral("firefox"),
                                     QStringLiteral("firefox-esr")};
    if (chrome.contains(imageName, Qt::CaseInsensitive))
        return BrowserKind::Chrome;
    if (firefox.contains(imageName, Qt::CaseInsensitive))
        return BrowserKind::Firefox;
    if (imageName.compare(QLatin1String("iexplore.exe"), Qt::CaseInsensitive) == 0)
        return BrowserKind::InternetExplorer;
    if (imageName.compare(QLatin1String("msedge.exe"), Qt::CaseInsensitive) == 0)
        return BrowserKind::Edge;
    return BrowserKind::None;
}

QString BrowserTable::cacheRoot(BrowserKind kind, const QString &home)
{
    switch (kind) {
    case BrowserKind::Chrome:
        return home + QStringLiteral("/.cache/google-chrome");
    case BrowserKind::Firefox:
        return home + QStringLiteral("/.cache/mozilla/firefox");
    default:
        return {};
    }
}

QString BrowserTable::cacheFolder(BrowserKind kind, const QString &home)
{
    switch (kind) {
    case BrowserKind::Chrome:
        return cacheRoot(kind, home) + QStringLiteral("/Default/Cache/Cache_Data");
    case BrowserKind::Firefox: {
        const QStringList profiles = releaseFolders(cacheRoot(kind, home));
        // With two matching profiles, the one first in name order wins. With none, the path is
        // empty, which callers take to mean there is nothing to delete.
        return profiles.isEmpty() ? QString() : profiles.first() + QStringLiteral("/cache2");
    }
    default:
        return {};
    }
}

QStringList BrowserTable::firefoxPrefsFolders(const QString &home)
{
    QStringList out;
    for (const QString &folder : releaseFolders(home + QStringLiteral("/.mozilla/firefox"))) {
        // A release folder without a prefs.js file is left out.
        if (QFileInfo(folder + QStringLiteral("/prefs.js")).isFile())
            out << folder;
    }
    return out;
}

QString BrowserTable::logName(BrowserKind kind)
{
    switch (kind) {
    case BrowserKind::Chrome:
        return QStringLiteral("chrome.exe");
    case BrowserKind::Firefox:
        return QStringLiteral("firefox.exe");
    case BrowserKind::InternetExplorer:
        return QStringLiteral("IE.exe");
    case BrowserKind::Edge:
        return QStringLiteral("msedge.exe");
    default:
        return {};
    }
}

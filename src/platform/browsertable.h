#pragma once

#include <QString>
#include <QStringList>

// The browsers the client knows, by the image names a program-list entry may carry
// (compared case-insensitively): Windows names and the Linux ones.
enum class BrowserKind
{
    None,
    Chrome,
    Firefox,
    InternetExplorer,
    Edge
};

class BrowserTable
{
public:
    // The browser an image name (a file name, not a path) stands for.
    static BrowserKind kindOf(const QString &imageName);

    // The browser's folders below a home folder (the user's own: QDir::homePath(); tests
    // hand in a home of their own). Linux profiles: Chrome keeps its cache under ~/.cache,
    // Firefox its profiles under ~/.mozilla/firefox and their caches under
    // ~/.cache/mozilla/firefox. Internet Explorer and Edge have none on this system.

    // The cache folder to delete; empty when the browser has none here (IE, Edge, or a
    // Firefox without a "release" profile).
    static QString cacheFolder(BrowserKind kind, const QString &home);
    // The folder that cacheFolder() must stay inside (nothing outside it is deleted).
    static QString cacheRoot(BrowserKind kind, const QString &home);
    // Every Firefox profile folder whose name holds "release" and which holds "prefs.js",
    // in name order.
    static QStringList firefoxPrefsFolders(const QString &home);
    // "chrome.exe", "firefox.exe", "IE.exe", "msedge.exe": the names the cache tools log.
    static QString logName(BrowserKind kind);
};

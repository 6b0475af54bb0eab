#pragma once

#include <QList>
#include <QString>

// Deleting browser cache folders. Plain functions over paths, so the deletion can run on
// a pool thread with copies of the paths and nothing else.
namespace CacheDeletion {

// Deletes the folder's files and sub-folders, then the folder itself; returns whether
// the folder is gone. An empty path is false; a folder that does not exist is true.
// Hidden entries (names starting with ".") are not listed and stay, so their folder
// stays too. A link is removed as a link: what it points to is never entered.
bool delDir(const QString &path);

struct Target
{
    QString label; // the browser's name for the log ("chrome.exe")
    QString folder;
    QString root; // the folder must lie inside it (after resolving links)
};

struct Outcome
{
    QString label;
    QString folder;
    bool ok = false;
};

// delDir for each target whose folder lies inside its root; one outside (a link in the
// way) is not touched and fails.
QList<Outcome> deleteAll(const QList<Target> &targets);

} // namespace CacheDeletion

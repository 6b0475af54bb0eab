#include "runtime/cachedeletion.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/logging.h"

namespace {

bool removeContents(const QString &path)
{
    QDir dir(path);
    // No QDir::Hidden: hidden entries are left where they are. QDir::System lists broken
    // links, so they are removed too.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    bool all = true;
    for (const QFileInfo &entry : entries) {
        const QString file = entry.absoluteFilePath();
        if (entry.isSymLink() || !entry.isDir()) {
            if (!QFile::remove(file))
                all = false;
        } else if (!removeContents(file) || !dir.rmdir(entry.fileName())) {
            all = false;
        }
    }
    return all;
}

// The resolved path of `path`, or of its nearest existing parent followed by the rest.
QString resolved(const QString &path)
{
    QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath())
        return parent;
    return resolved(parent) + QLatin1Char('/') + info.fileName();
}

bool isInside(const QString &folder, const QString &root)
{
    const QString f = resolved(folder);
    const QString r = resolved(root);
    return !r.isEmpty() && f.startsWith(r + QLatin1Char('/'));
}

} // namespace

namespace CacheDeletion {

bool delDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // The folder itself is a link: what it points to is not ours to empty.
        qCWarning(lcRuntime).noquote() << "delDir: not following the link" << path;
        return false;
    }
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false; // a file under the folder's name is not a cache to empty
    removeContents(path);
    return QDir().rmdir(path);
}

QList<Outcome> deleteAll(const QList<Target> &targets)
{
    QList<Outcome> outcomes;
    for (const Target &target : targets) {
        Outcome outcome{target.label, target.folder, false};
        if (!isInside(target.folder, target.root)) {
            qCWarning(lcRuntime).noquote() << "clear" << target.label << "refused:" << target.folder
                                           << "lies outside" << target.root;
        } else {
            outcome.ok = delDir(target.folder);
        }
        outcomes << outcome;
    }
    return outcomes;
}

} // namespace CacheDeletion

/*
 * Copies a folder tree one entry at a time, skipping files whose MD5 already matches the target. A
 * file is read whole and written through SaveFile, so a half-written target never replaces a good
 * one.
 */
#include "storage/dircopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/logging.h"
#include "storage/savefile.h"

namespace DirCopy {

namespace {
constexpr QDir::Filters kEntryFilter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Drives;
}

QString getFileMd5(const QString &path)
{
    QFile file(path);
    // A missing file has size 0, so it gives "" without an open attempt.
    if (file.size() <= 0 || !file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

void copyDirectoryFiles(const QString &source, const QString &target)
{
    QDir sourceDir(source);
    if (!sourceDir.exists() || sourceDir.isEmpty(kEntryFilter))
        return;
    QDir targetDir(target);
    if (!targetDir.exists() && !QDir().mkpath(target)) {
        qCWarning(lcStorage) << "mkdir error" << target;
        return;
    }
    const QFileInfoList entries = sourceDir.entryInfoList(kEntryFilter);
    qCDebug(lcStorage) << "sourceFileList.size:" << entries.size();
    for (const QFileInfo &entry : entries) {
        qCDebug(lcStorage) << "baseName:" << entry.baseName();
        const QString name = entry.fileName();
        // Plain concatenation, so both folder paths must already end in "/".
        const QString from = source + name;
        const QString to = target + name;
        if (entry.isDir()) {
            if (!QDir(to).exists() && !QDir().mkpath(to)) {
                qCWarning(lcStorage) << "copy dir failed" << to;
                // Only this folder's loop stops; a caller one level up goes on with its next
                // entry.
                break;
            }
            copyDirectoryFiles(from + QLatin1Char('/'), to + QLatin1Char('/'));
            continue;
        }
        // A missing target gives "", so any non-empty source is copied; an empty source also gives
        // "" and is skipped, so it is never created.
        if (getFileMd5(to) == getFileMd5(from))
            continue;
        qCDebug(lcStorage) << from << to;
        bool ok = false;
        const QByteArray bytes = SaveFile::read(from, SaveFile::kListReadLimit, &ok);
        QString error;
        // Written whole and renamed into place; the mode bits follow the source so
        // tools copied this way stay executable.
        if (!ok || !SaveFile::write(to, bytes, &error) ||
            !QFile::setPermissions(to, QFile::permissions(from))) {
            qCWarning(lcStorage) << "copy failed" << from << error;
            break;
        }
        qCDebug(lcStorage) << "copy success";
    }
}

} // namespace DirCopy

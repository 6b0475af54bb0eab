#pragma once

#include <QString>

// Folder copies that refresh only what changed: the first-run seed of the
// configuration folder and the driver files.
namespace DirCopy {

// Copies every entry of `source` into `target` (both end with "/"), recursing into
// sub-folders. A file is copied only when its checksum differs from the target's (an
// empty file has the checksum "" and is therefore never copied); hidden entries are
// skipped. A failure stops the copy of that folder only; nothing is reported upwards.
void copyDirectoryFiles(const QString &source, const QString &target);

// Lower-case hex MD5 of the whole file; "" when it is missing, unreadable or empty.
QString getFileMd5(const QString &path);

} // namespace DirCopy

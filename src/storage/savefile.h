#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here: the folder is made, the bytes are
// written whole to a temporary file and renamed into place, and every step is checked,
// so a crash or a full disk never leaves a half-written file behind.
namespace SaveFile {

// Returns true only when the file now holds exactly `data`; `error` gets a short reason.
// The file is readable and writable by its owner only (0600), also when it replaces a
// file of other modes: what is written here holds credentials, tokens or user lists.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

// Reads at most `maxBytes`; a larger or unreadable file gives `ok` false and empty bytes.
QByteArray read(const QString &path, qint64 maxBytes, bool *ok = nullptr);

constexpr qint64 kListReadLimit = 64 * 1024 * 1024; // lists and caches
constexpr qint64 kFileReadLimit = 1024 * 1024;      // every other file

} // namespace SaveFile

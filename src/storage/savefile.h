#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Every file the program writes goes through here: the folder is made, the bytes are
// written whole to a temporary file and renamed into place, and every step is checked,
// so a crash or a full disk never leaves a half-written file behind.
namespace SaveFile {

// Returns true only when the file now holds exactly `data`; `error` gets a short reason.
// The file is readable and writable by its owner only (0600), also when it replaces a
// file of other modes: what is written here holds credentials, tokens or user lists.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

// Appends `data` to an existing regular file of its owner's alone (never creates one, never
// follows a link), written whole and synced; true only when every byte is there. A failed
// or cut append leaves at most a partial last part, which the file's reader must refuse:
// the one kind of file written this way is a list's record of changes, whose every entry
// ends with a line break and is checked when it is read.
bool append(const QString &path, const QByteArray &data, QString *error = nullptr);

enum class ReadStatus
{
    Read,       // a regular file of at most the cap, read whole
    Missing,    // nothing under the name
    NotOpened,  // there, but it cannot be opened (no permission, ...)
    NotRegular, // a folder, FIFO, device or socket: skipped with a log line, never opened
    TooLarge,   // a regular file beyond the cap: not read
};

// Reads a regular file of at most `maxBytes` into `data` (emptied otherwise). Nothing but
// a regular file is opened, so a FIFO or a device under the name never holds a read up.
ReadStatus readFile(const QString &path, qint64 maxBytes, QByteArray *data);

// Reads at most `maxBytes`; a larger, unreadable or not regular file gives `ok` false and
// empty bytes.
QByteArray read(const QString &path, qint64 maxBytes, bool *ok = nullptr);

// Why a file is set aside, as its log line says.
enum class AsideReason
{
    DoesNotParse,
    TooLarge, // beyond the read cap of its kind: never read, whatever it holds
};

// Moves a file that does not parse out of the way, to NAME.damaged (an earlier one is
// replaced, the new one is the owner's only), with a log line naming both and the reason,
// so that the next write of NAME does not silently overwrite what it held.
bool setAside(const QString &path, AsideReason reason = AsideReason::DoesNotParse);

// What a writer does before it writes NAME again: an existing regular file that is not
// empty and that `parses` refuses (or that is beyond `maxBytes`) is set aside.
void setAsideIfDamaged(const QString &path, qint64 maxBytes,
                       const std::function<bool(const QByteArray &)> &parses);

constexpr qint64 kListReadLimit = 64 * 1024 * 1024; // lists and caches
constexpr qint64 kFileReadLimit = 1024 * 1024;      // every other file

} // namespace SaveFile

#pragma once

#include <QByteArray>
#include <QString>

// The autostart shortcut of the Startup folder, on Linux an XDG autostart entry:
// "KIV S5 Proxy.desktop" in the autostart folder, running the client's own executable.
namespace AutostartFile {

constexpr const char *kFileName = "KIV S5 Proxy.desktop";

QString path(const QString &startupDir);
// The entry's text for `executable` (quoted and escaped by the desktop-entry rules, so a
// path with blanks, quotes or line breaks stays one program on one line); empty for a path
// that no entry can hold (empty, or with another control character).
QByteArray content(const QString &executable);
// True only when the file now holds the entry.
bool create(const QString &startupDir, const QString &executable, QString *error = nullptr);
// True when no file is left (also when there was none).
bool remove(const QString &startupDir);

} // namespace AutostartFile

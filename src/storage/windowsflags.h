#pragma once

#include <QString>

// "windowsFlag.json": {"flag": main window exists, "startFlag": splash has handed over}.
// A second launch reads it without a Controller, while the first may be writing it; the
// writer renames a whole file into place, so a reader sees the old or the new flags.
struct WindowsFlags
{
    bool flag = false;
    bool startFlag = false;
};

namespace WindowsFlagFile {

QString fileName(); // "windowsFlag.json"

// A missing, unreadable or malformed file reads as both flags false; `isObject` tells a
// JSON object (whose flags were taken, a missing key as false) from anything else. Only a
// regular file is opened; one that does not parse is logged and left as it is.
WindowsFlags read(const QString &path, bool *opened = nullptr, bool *isObject = nullptr);
// An old file that does not parse is moved aside to "windowsFlag.json.damaged" first.
bool write(const QString &path, const WindowsFlags &flags, QString *error = nullptr);

} // namespace WindowsFlagFile

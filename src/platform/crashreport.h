#pragma once

#include <QString>

// Fatal signals (SEGV, BUS, FPE, ILL, ABRT) leave a short text report in a private
// per-user folder and then end the process with the same signal. The report holds the
// signal, its code and fault address, the process id and a backtrace: nothing from the
// program's memory, so no credential can end up in it.
//
// The file is named by the local date and time, "yyyyMMddHHmmss.dmp". The handler
// only makes async-signal-safe calls; everything it needs (folder, local time offset)
// is prepared by install().
class CrashReport
{
public:
    // Creates `folder` with mode 0700 (default: defaultFolder()) and installs the
    // handlers on an alternate stack. Returns false when the folder cannot be made
    // private; the handlers are installed anyway.
    static bool install(const QString &folder = QString());

    // $XDG_DATA_HOME/kiv-s5-proxy/crash (through QStandardPaths).
    static QString defaultFolder();

    // The folder the installed handler writes to (empty before install()).
    static QString folder();
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finding and ending processes by image name, the way the Windows tools do it
// ("taskkill /f /t /im NAME"). A process's image name is the base name of its
// executable, or of its argv[0] (a program started through a link, or a copy under
// another name); /proc/N/comm is not used because the kernel cuts it at 15 bytes.
// Only this user's processes are considered, and the current process is never ended.
//
// The scope is the seam for tests: with a scope pid set, only processes descending
// from it can be ended. It defaults to $KIV_KILL_SCOPE_PID, which the test fixture
// sets to the test's own pid, so that parallel tests never end each other's stand-ins
// and a test never ends a process it did not start. A deployment with "killScope":
// "ownTree" (the run command's demo) sets it to the program's own pid at start-up.
class ProcessControl
{
public:
    // Pids of this user's processes whose image name equals `imageName` (compared
    // without regard to case, as on Windows), without the current process.
    static QList<qint64> pidsByImageName(const QString &imageName);

    // Ends (SIGKILL) every matching process inside the scope and all their
    // descendants. Returns how many processes were signalled.
    static int killByImageName(const QString &imageName);

    // Ends (SIGKILL) the process `pid` with all its descendants when it still runs under
    // `imageName` (a pid taken again by another program is left alone) and is inside the
    // scope. Returns how many processes were signalled.
    static int killTree(qint64 pid, const QString &imageName);

    // 0 means no limit. setScopePid(-1) follows $KIV_KILL_SCOPE_PID again.
    static qint64 scopePid();
    static void setScopePid(qint64 pid);

    // The base names of a process's executable and argv[0] (empty when it is gone).
    static QStringList imageNamesOf(qint64 pid);

private:
    // killByImageName, limited to the process `onlyPid` (0: every match) and descendants.
    static int killMatching(const QString &imageName, qint64 onlyPid);
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finding and ending processes by image name, the way the Windows tools do it
// ("taskkill /f /t /im NAME"). A process's image name is the base name of its
// executable, of its argv[0] (a program started through a link, or a copy under
// another name), or its /proc/N/comm (a script's own name; the kernel cuts it at 15
// bytes, so only a name that fits matches it).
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

    // The base names of a process's executable and argv[0], and its comm (empty when it
    // is gone).
    static QStringList imageNamesOf(qint64 pid);

    // One process as it was signalled: its id and its start time (clock ticks after boot),
    // so that an id taken again by a later process is not the same process.
    struct Signalled
    {
        qint64 pid = 0;
        quint64 startTime = 0;
        bool operator==(const Signalled &o) const
        {
            return pid == o.pid && startTime == o.startTime;
        }
    };
    // Asks (SIGTERM) every matching process inside the scope and all their descendants to
    // end; returns the processes signalled.
    static QList<Signalled> terminateByImageName(const QString &imageName);
    // SIGKILL to those of `processes` that still run as the same process (not a zombie);
    // returns how many were signalled.
    static int killSame(const QList<Signalled> &processes);
    // Those of `processes` that still run as the same process (not a zombie).
    static QList<Signalled> stillRunning(const QList<Signalled> &processes);

    // The process `pid` as it runs now, with its start time; {0, 0} when it is gone or a
    // zombie. What a start records of the process it started.
    static Signalled identify(qint64 pid);
    // Ends (SIGKILL) `process` and all its descendants when it still runs as the same
    // process, whatever the scope: the scope only limits the kills by image name of
    // processes the client did not start. Returns the processes signalled.
    static QList<Signalled> endTree(const Signalled &process);
    // `pid` and its descendants that run, roots first; empty when it does not run. The
    // descendants include what is left in the session `pid` leads (a process started in a
    // session of its own, as the client starts its tools): a child whose parent ended.
    static QList<qint64> treeOf(qint64 pid);
    // A process an earlier run of the client started and recorded, at the next start: when
    // it still runs as itself, it ends as endTree() ends it; when it has gone, what is left
    // in the session it led (processes started since it) ends. When its id belongs to
    // another process now (another start time), nothing is ended and `taken` is set.
    // Returns the processes signalled.
    static QList<Signalled> endLeftover(const Signalled &recorded, bool *taken = nullptr);
    // This boot of the machine (start times count from it); empty when unknown.
    static QString bootId();

private:
    // The matches (limited to `onlyPid` unless 0) inside the scope and their descendants,
    // roots first.
    static QList<qint64> matchingTree(const QString &imageName, qint64 onlyPid);
    // killByImageName, limited to the process `onlyPid` (0: every match) and descendants.
    static int killMatching(const QString &imageName, qint64 onlyPid);
};

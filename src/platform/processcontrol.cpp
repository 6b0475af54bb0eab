#include "platform/processcontrol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/logging.h"
#include "platform/procrows.h"

namespace {

std::atomic<qint64> g_scope{-1}; // -1: follow the environment

struct ProcEntry
{
    qint64 pid = 0;
    qint64 ppid = 0;
    qint64 session = 0;
    quint64 startTime = 0;
};

bool ownedByMe(qint64 pid)
{
    struct stat st = {};
    const QByteArray path = "/proc/" + QByteArray::number(pid);
    return ::stat(path.constData(), &st) == 0 && st.st_uid == getuid();
}

ProcRows::Stat statOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ProcRows::parseStat(f.read(4096));
}

// The parent, session and start time of a process (a zombie too).
bool readEntry(qint64 pid, ProcEntry *entry)
{
    const ProcRows::Stat stat = statOf(pid);
    if (stat.ppid < 0 || stat.session < 0)
        return false;
    entry->pid = pid;
    entry->ppid = stat.ppid;
    entry->session = stat.session;
    entry->startTime = stat.startTime;
    return true;
}

// The start time (field 22 of /proc/N/stat); running is false for a zombie or a process
// that is gone.
quint64 startTimeOf(qint64 pid, bool *running)
{
    const ProcRows::Stat stat = statOf(pid);
    *running = stat.hasStartTime && stat.running;
    return stat.startTime;
}

// Whether the executable the kernel marked " (deleted)" is gone: a file that is really
// named so is still there, as the very file the process runs.
bool exeIsGone(qint64 pid, const QString &target)
{
    if (!target.endsWith(QLatin1String(" (deleted)")))
        return false;
    struct stat running = {};
    struct stat named = {};
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    if (::stat(link.constData(), &running) != 0)
        return true;
    return ::stat(QFile::encodeName(target).constData(), &named) != 0 ||
           named.st_dev != running.st_dev || named.st_ino != running.st_ino;
}

// This user's processes (zombies too) with their parents, sessions and start times.
QList<ProcEntry> ownProcesses()
{
    QList<ProcEntry> list;
    const QStringList names =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        ProcEntry entry;
        if (ok && ownedByMe(pid) && readEntry(pid, &entry))
            list.append(entry);
    }
    return list;
}

bool inScope(qint64 pid, qint64 scope, const QHash<qint64, qint64> &parents)
{
    if (scope <= 0)
        return true;
    QSet<qint64> seen;
    for (qint64 p = parents.value(pid, 0); p > 0 && !seen.contains(p); p = parents.value(p, 0)) {
        if (p == scope)
            return true;
        seen.insert(p);
    }
    return false;
}

// Appends the descendants of the processes in `order` breadth-first (never the current
// process), so that a parent comes before its children.
void appendDescendants(QList<qint64> *order, const QHash<qint64, QList<qint64>> &children)
{
    const qint64 self = getpid();
    QSet<qint64> queued(order->begin(), order->end());
    for (int i = 0; i < order->size(); ++i) {
        for (qint64 child : children.value(order->at(i))) {
            if (child != self && !queued.contains(child)) {
                order->append(child);
                queued.insert(child);
            }
        }
    }
}

QHash<qint64, QList<qint64>> childrenOf(const QList<ProcEntry> &procs)
{
    QHash<qint64, QList<qint64>> children;
    for (const ProcEntry &e : procs)
        children[e.ppid].append(e.pid);
    return children;
}

// SIGKILL to each of `pids` that runs (not a zombie); every one is identified before the
// first signal, since a child whose parent has ended is no longer found under it.
QList<ProcessControl::Signalled> killAll(const QList<qint64> &pids)
{
    QList<ProcessControl::Signalled> running;
    for (qint64 pid : pids) {
        const ProcessControl::Signalled p = ProcessControl::identify(pid);
        if (p.pid)
            running.append(p);
    }
    QList<ProcessControl::Signalled> signalled;
    for (const ProcessControl::Signalled &p : running) {
        if (::kill(pid_t(p.pid), SIGKILL) == 0)
            signalled.append(p);
    }
    return signalled;
}

bool matches(qint64 pid, const QString &imageName)
{
    const QStringList names = ProcessControl::imageNamesOf(pid);
    for (const QString &n : names) {
        if (n.compare(imageName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QStringList ProcessControl::imageNamesOf(qint64 pid)
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    QByteArray cmdline;
    QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // The kernel takes no single argument longer than 32 pages: argv[0] ends within them.
    if (cmd.open(QIODevice::ReadOnly))
        cmdline = cmd.read(128 * 1024 + 1);
    QByteArray comm;
    QFile commFile(QStringLiteral("/proc/%1/comm").arg(pid));
    if (commFile.open(QIODevice::ReadOnly))
        comm = commFile.read(64);
    return ProcRows::imageNames(exe, exeIsGone(pid, exe), cmdline, comm);
}

qint64 ProcessControl::scopePid()
{
    const qint64 s = g_scope.load();
    if (s >= 0)
        return s;
    const qint64 fromEnv = qEnvironmentVariable("KIV_KILL_SCOPE_PID").toLongLong();
    return fromEnv > 0 ? fromEnv : 0;
}

void ProcessControl::setScopePid(qint64 pid)
{
    g_scope.store(pid);
}

QList<qint64> ProcessControl::pidsByImageName(const QString &imageName)
{
    QList<qint64> pids;
    if (imageName.isEmpty())
        return pids;
    const qint64 self = getpid();
    for (const ProcEntry &e : ownProcesses()) {
        if (e.pid != self && matches(e.pid, imageName))
            pids.append(e.pid);
    }
    return pids;
}

int ProcessControl::killByImageName(const QString &imageName)
{
    return killMatching(imageName, 0);
}

int ProcessControl::killTree(qint64 pid, const QString &imageName)
{
    return pid > 0 ? killMatching(imageName, pid) : 0;
}

QList<qint64> ProcessControl::matchingTree(const QString &imageName, qint64 onlyPid)
{
    QList<qint64> order;
    if (imageName.isEmpty())
        return order;
    const qint64 self = getpid();
    const qint64 scope = scopePid();
    const QList<ProcEntry> procs = ownProcesses();
    QHash<qint64, qint64> parents;
    QHash<qint64, QList<qint64>> children;
    for (const ProcEntry &e : procs) {
        parents.insert(e.pid, e.ppid);
        children[e.ppid].append(e.pid);
    }

    // Roots first, then their descendants breadth-first, so a parent cannot start a
    // replacement for a child that was just ended.
    for (const ProcEntry &e : procs) {
        if (e.pid == self || (onlyPid > 0 && e.pid != onlyPid) || !inScope(e.pid, scope, parents) ||
            !matches(e.pid, imageName))
            continue;
        order.append(e.pid);
    }
    appendDescendants(&order, children);
    return order;
}

int ProcessControl::killMatching(const QString &imageName, qint64 onlyPid)
{
    int ended = 0;
    for (qint64 pid : matchingTree(imageName, onlyPid)) {
        if (::kill(pid_t(pid), SIGKILL) == 0)
            ++ended;
    }
    if (ended > 0)
        qCInfo(lcPlatform).noquote() << "ended" << ended << "process(es) of" << imageName;
    return ended;
}

QList<ProcessControl::Signalled> ProcessControl::terminateByImageName(const QString &imageName)
{
    QList<Signalled> signalled;
    for (qint64 pid : matchingTree(imageName, 0)) {
        bool running = false;
        const quint64 start = startTimeOf(pid, &running);
        if (running && ::kill(pid_t(pid), SIGTERM) == 0)
            signalled.append({pid, start});
    }
    if (!signalled.isEmpty())
        qCInfo(lcPlatform).noquote()
            << "asked" << signalled.size() << "process(es) of" << imageName << "to end";
    return signalled;
}

QList<ProcessControl::Signalled> ProcessControl::stillRunning(const QList<Signalled> &processes)
{
    QList<Signalled> out;
    for (const Signalled &p : processes) {
        bool running = false;
        const quint64 start = startTimeOf(p.pid, &running);
        if (running && start == p.startTime)
            out.append(p);
    }
    return out;
}

ProcessControl::Signalled ProcessControl::identify(qint64 pid)
{
    if (pid <= 0)
        return {};
    bool running = false;
    const quint64 start = startTimeOf(pid, &running);
    return running ? Signalled{pid, start} : Signalled{};
}

QList<qint64> ProcessControl::treeOf(qint64 pid)
{
    QList<qint64> order;
    if (pid <= 0 || !identify(pid).pid)
        return order;
    const QList<ProcEntry> procs = ownProcesses();
    order.append(pid);
    // A process started in a session of its own (the client's tools are) leads it: what
    // its children started and left behind stays in that session.
    for (const ProcEntry &e : procs) {
        if (e.session == pid && e.pid != pid && e.pid != getpid())
            order.append(e.pid);
    }
    appendDescendants(&order, childrenOf(procs));
    return order;
}

QList<ProcessControl::Signalled> ProcessControl::endTree(const Signalled &process)
{
    if (process.pid <= 0 || process.pid == getpid() || stillRunning({process}).isEmpty())
        return {};
    return killAll(treeOf(process.pid));
}

QList<ProcessControl::Signalled> ProcessControl::endLeftover(const Signalled &recorded, bool *taken)
{
    if (taken)
        *taken = false;
    if (recorded.pid <= 0 || recorded.pid == getpid())
        return {};
    if (!stillRunning({recorded}).isEmpty())
        return endTree(recorded);
    // The id is another process's now: whatever was left of the recorded one's session had
    // ended before the id could be given again.
    bool running = false;
    const quint64 start = startTimeOf(recorded.pid, &running);
    if (QFileInfo::exists(QStringLiteral("/proc/%1").arg(recorded.pid)) &&
        start != recorded.startTime) {
        if (taken)
            *taken = true;
        return {};
    }
    // It has gone (a parent-death signal ended it with the run that started it): what it
    // started is left in its session, all of it started since.
    const QList<ProcEntry> procs = ownProcesses();
    QList<qint64> order;
    for (const ProcEntry &e : procs) {
        if (e.session == recorded.pid && e.startTime >= recorded.startTime && e.pid != getpid())
            order.append(e.pid);
    }
    appendDescendants(&order, childrenOf(procs));
    return killAll(order);
}

QString ProcessControl::bootId()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.read(64)).trimmed() : QString();
}

int ProcessControl::killSame(const QList<Signalled> &processes)
{
    int ended = 0;
    for (const Signalled &p : stillRunning(processes)) {
        if (::kill(pid_t(p.pid), SIGKILL) == 0)
            ++ended;
    }
    if (ended > 0)
        qCInfo(lcPlatform).noquote() << "ended" << ended << "process(es) still running";
    return ended;
}

/*
 * Implements the shared benchmark helpers. Interleaved timing rounds are reduced to a minimum and
 * median by stats() and compared as path-over-floor ratios by report(). There are event-loop waits
 * and two clocks, and a port allocator that probes loopback before handing a port out. Process
 * cleanup walks /proc to find descendants, signals them and reaps zombies. init() must run before
 * anything is started, so that orphaned grandchildren are reparented here and still show up as
 * descendants when endChildProcesses() looks for them.
 */
#include "benchsupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/textcipher.h"

namespace Bench {

// As a child subreaper, this process receives orphaned descendants instead of init, so their
// parent chain in /proc keeps leading back to it.
void init()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

Stats stats(std::vector<double> samples)
{
    Stats s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    s.min = samples.front();
    const size_t n = samples.size();
    // An even count averages the two middle samples: sorted {1,2,5,9} gives (2+5)/2 = 3.5; an
    // empty input has already returned zeros.
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return s;
}

Rounds interleaved(int rounds, const std::function<double()> &floor,
                   const std::function<double()> &path)
{
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        // Even rounds run floor first and odd rounds path first; with 3 rounds the order is
        // floor-path, path-floor, floor-path, so the floor leads twice.
        if (i % 2 == 0) {
            r.floor.push_back(floor());
            r.path.push_back(path());
        } else {
            r.path.push_back(path());
            r.floor.push_back(floor());
        }
    }
    return r;
}

bool report(const std::string &goal, const Rounds &rounds, double target, const std::string &unit)
{
    const Stats path = stats(rounds.path);
    const Stats floor = stats(rounds.floor);
    // A zero floor gives a ratio of 0 instead of a division by zero, and the check below counts a
    // median ratio of 0 as a failure; a path median of 12 against a floor of 10 gives 1.20, within
    // a target of 3.0.
    const double minRatio = floor.min > 0 ? path.min / floor.min : 0;
    const double medianRatio = floor.median > 0 ? path.median / floor.median : 0;
    const bool ok = medianRatio > 0 && medianRatio <= target;
    std::printf("%s (%zu interleaved rounds)\n", goal.c_str(), rounds.path.size());
    std::printf("  path   min %10.3f  median %10.3f %s\n", path.min, path.median, unit.c_str());
    std::printf("  floor  min %10.3f  median %10.3f %s\n", floor.min, floor.median, unit.c_str());
    std::printf("  ratio  min %10.2f  median %10.2f  (target <= %.2f) %s\n", minRatio, medianRatio,
                target, ok ? "ok" : "OVER");
    std::printf("GOAL|%s|%.2f|%.2f|%.2f\n", goal.c_str(), minRatio, medianRatio, target);
    std::fflush(stdout);
    return ok;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    // done() is tested before the deadline, so a condition that already holds returns true even
    // with a timeout of 0; the single-shot timer's expiry is itself an event that wakes the
    // blocking processEvents, so the loop sees the deadline pass.
    while (!done()) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double nowMs()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

double processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds become milliseconds: 1 s and 500,000,000 ns give 1500.0.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

PortRange PortRange::fromEnvironment(int fallbackFirst, int fallbackLast)
{
    const QByteArray text = qgetenv("KIV_BENCH_PORTS");
    const QList<QByteArray> parts = text.split('-');
    bool okFirst = false;
    bool okLast = false;
    const int first = parts.value(0).toInt(&okFirst);
    const int last = parts.value(1).toInt(&okLast);
    // Only "first-last" with both numbers parsed, first above 1024, first not above last and last
    // below 65536 is taken; "20000-20099" is used as is, while "20000" alone or "900-1000" falls
    // back, with a notice when the variable is non-empty.
    if (parts.size() == 2 && okFirst && okLast && first > 1024 && first <= last && last < 65536)
        return PortRange(first, last);
    if (!text.isEmpty())
        std::fprintf(stderr, "KIV_BENCH_PORTS=%s is not first-last; using %d-%d\n",
                     text.constData(), fallbackFirst, fallbackLast);
    return PortRange(fallbackFirst, fallbackLast);
}

namespace {

bool isFree(int port)
{
    // A port counts as free only if both a TCP listener and a UDP socket bind on loopback; both
    // close when they go out of scope, so this says nothing about later.
    QTcpServer tcp;
    QUdpSocket udp;
    return tcp.listen(QHostAddress::LocalHost, quint16(port)) &&
           udp.bind(QHostAddress::LocalHost, quint16(port));
}

} // namespace

int PortRange::take(int count)
{
    // Tries windows of count ports from m_next and, on the first busy port, restarts just past it:
    // with m_next 20000, count 3 and 20001 busy, the next window is 20002-20004, and if that is
    // free it returns 20002 and m_next becomes 20005; exits with status 2 once a window would pass
    // m_last.
    while (m_next + count - 1 <= m_last) {
        const int first = m_next;
        int taken = 0;
        for (int p = first; p < first + count && !taken; ++p) {
            if (!isFree(p))
                taken = p;
        }
        if (!taken) {
            m_next = first + count;
            return first;
        }
        m_next = taken + 1;
    }
    std::fprintf(stderr, "no %d free ports left in the range up to %d\n", count, m_last);
    std::exit(2);
}

namespace {

// pid -> parent pid of every process now.
std::map<pid_t, pid_t> parents()
{
    std::map<pid_t, pid_t> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool ok = false;
        const pid_t pid = pid_t(entry.toInt(&ok));
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
        const int close = line.lastIndexOf(')');
        // Skipping the space after the last ')' makes field 0 the state letter and field 1 the
        // parent pid; zombies are left out so they never count as running.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) != "Z")
            out[pid] = pid_t(fields.at(1).toInt());
    }
    return out;
}

std::set<pid_t> descendants(pid_t root)
{
    const std::map<pid_t, pid_t> all = parents();
    std::set<pid_t> out;
    bool grew = true;
    // Repeats passes over one snapshot until nothing new joins, so a grandchild met before its
    // parent is caught on a later pass; the root itself is never in the result.
    while (grew) {
        grew = false;
        for (const auto &[pid, parent] : all) {
            if ((parent == root || out.count(parent)) && !out.count(pid)) {
                out.insert(pid);
                grew = true;
            }
        }
    }
    return out;
}

void reap()
{
    int status = 0;
    // Only zombies are collected here; a child that still runs is left to its owner.
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
}

} // namespace

AppEnvironment environmentIn(const QString &root)
{
    AppEnvironment app;
    app.programDir = root + QStringLiteral("/program");
    app.documentsDir = root + QStringLiteral("/documents");
    QDir().mkpath(app.programDir);
    QDir().mkpath(app.documentsDir);
    app.deployment = Deployment::defaults();
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    return app;
}

QByteArray lineListReply(const QStringList &ips, const TextCipher &cipher)
{
    // The server token is the same for every line, while each sn is encrypted from its own
    // address.
    const QString server = QString::fromLatin1(cipher.encrypt("gw.example:7000"));
    QJsonArray data;
    for (const QString &ip : ips) {
        data.append(QJsonObject{{QStringLiteral("country"), QStringLiteral("US")},
                                {QStringLiteral("state"), QStringLiteral("Texas")},
                                {QStringLiteral("city"), QStringLiteral("Dallas")},
                                {QStringLiteral("postal"), QStringLiteral("75001")},
                                {QStringLiteral("isp"), QStringLiteral("Example Broadband")},
                                {QStringLiteral("ip"), ip},
                                {QStringLiteral("pool_tag"), QStringLiteral("residential")},
                                {QStringLiteral("server"), server},
                                {QStringLiteral("sn"), QString::fromLatin1(cipher.encrypt(
                                                           QByteArray("sn-") + ip.toLatin1()))}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QString()},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

int endChildProcesses(int graceMs)
{
    reap();
    // Reaping first drops already exited direct children; found is the count at this moment,
    // including any that later end on SIGTERM.
    std::set<pid_t> running = descendants(::getpid());
    const int found = int(running.size());
    for (pid_t pid : running)
        ::kill(pid, SIGTERM);
    const double until = nowMs() + graceMs;
    // Polls every 20 ms, keeping a pid only while it is still a live descendant; whatever remains
    // after graceMs gets SIGKILL, then a 50 ms pause and a last reap.
    while (!running.empty() && nowMs() < until) {
        reap();
        const std::set<pid_t> still = descendants(::getpid());
        std::set<pid_t> left;
        for (pid_t pid : running) {
            if (still.count(pid))
                left.insert(pid);
        }
        running = left;
        if (!running.empty())
            ::usleep(20000);
    }
    for (pid_t pid : running)
        ::kill(pid, SIGKILL);
    if (!running.empty()) {
        ::usleep(50000);
        reap();
    }
    return found;
}

} // namespace Bench

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "core/base/deployment.h"
#include "service/transport.h"

class TextCipher;

// What every benchmark shares: rounds that time the floor and the client's path in turn,
// their minimum and median, the goal as the target of the ratio, the ports a benchmark is
// given and the end of every process it started.
namespace Bench {

// Makes this process the reaper of what it starts detached, so that endChildProcesses()
// finds those processes too. Call first thing in main().
void init();

struct Stats
{
    double min = 0;
    double median = 0;
};
Stats stats(std::vector<double> samples);

// The samples of `rounds` rounds; each round times the floor and the path once, in an
// order that changes from round to round, so that neither always runs on a cache or a
// heap the other just warmed. Each function returns its own time (in any unit).
struct Rounds
{
    std::vector<double> floor;
    std::vector<double> path;
};
Rounds interleaved(int rounds, const std::function<double()> &floor,
                   const std::function<double()> &path);

// Prints the path's and the floor's minimum and median, their ratios (of the minima and of
// the medians) and the goal as the target of the ratio, with "ok" or "OVER" for the
// median ratio; then one line "GOAL|name|min|median|target" that scripts/bench.sh gathers
// into its table. Returns whether the median ratio meets the target.
bool report(const std::string &goal, const Rounds &rounds, double target,
            const std::string &unit = "ms");

// Runs the event loop until `done` holds, woken by events only; false when `timeoutMs`
// passed first.
bool waitFor(const std::function<bool()> &done, int timeoutMs);
// Runs the event loop for `ms` milliseconds: what timers and threads still had to do
// (coalesced saves, deferred deletes) is done before the next round.
void settle(int ms);

// Milliseconds of a steady clock since an arbitrary start.
double nowMs();
// CPU time of this process (all its threads) in milliseconds.
double processCpuMs();

// The ports a benchmark may use: KIV_BENCH_PORTS ("first-last") as scripts/bench.sh
// gives each benchmark a range of its own; `fallback` when it is not set.
class PortRange
{
public:
    PortRange(int first, int last) : m_next(first), m_last(last) {}
    static PortRange fromEnvironment(int fallbackFirst, int fallbackLast);
    // The first of `count` consecutive ports of the range that are free for TCP and UDP on
    // 127.0.0.1 now; each port is handed out once. Ends the process when none are left.
    int take(int count = 1);
    int first() const { return m_next; }
    int last() const { return m_last; }

private:
    int m_next;
    int m_last;
};

// A program folder and a Documents folder below `root` (made here), with the build's
// deployment defaults and this machine's loopback address as the local one.
AppEnvironment environmentIn(const QString &root);

// The body of the catalogue's line-list reply of one line per address of `ips`, as the
// catalogue host sends it ("sn" and "server" as tokens of `cipher`), the lines alike but
// for their address and sn.
QByteArray lineListReply(const QStringList &ips, const TextCipher &cipher);

// A transport that sends nothing and keeps the reply key of each request, so that a
// benchmark answers through the Controller's router as the network would.
class RecordingTransport : public Transport
{
public:
    QStringList keys;
    QString lastKey() const { return keys.isEmpty() ? QString() : keys.last(); }
    void postForm(const QString &url, const Fields &, const QString &requestTag) override
    {
        keys.append(url + QLatin1Char('|') + requestTag);
    }
    void httpRequestByGet(const QString &, const QString &) override {}
};

// Ends every process this process started that still runs, by its pid and with its
// descendants (SIGTERM, then SIGKILL after `graceMs`), and reaps the direct children.
// Returns how many were found still running.
int endChildProcesses(int graceMs = 2000);

} // namespace Bench

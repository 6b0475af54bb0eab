// The local side of binding as the port count grows: charged binds of catalogue lines applied
// to the port table and the today list (no network), each followed by the recount that every
// bind runs, at 250, 1,000, 4,000 and 10,000 ports; and the expiry sweep over bound ports.
//
// A bind must cost the same whatever the number of ports. Each size is measured against a
// floor taken in the same run: the writes that every bind makes whatever the bookkeeping
// (the line's bind fields, the entry's link, the line at the front of the today list). The
// summary prints the cost per bind, its ratio to the floor and the spread from the smallest
// to the largest table.
//
// The set-up of each round (lines, table) is untimed and the rounds are fixed, so a whole
// run stays well under a minute. Each size runs five times and the summary takes the
// fastest run of each, as other work on the machine only ever adds time.
#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "binding/localbinding.h"
#include "binding/porttable.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"

namespace {

constexpr qint64 kNow = 1700000000;
constexpr int kStartPort = 20000;
constexpr int kProgramPort = 19000;
// Binds per size over all rounds: the rounds of a size are this divided by its port count.
constexpr int kBindsPerSize = 40000;
const std::vector<int> kSizes{250, 1000, 4000, 10000};

struct Lists
{
    PortTable ports;
    QList<QObject *> today;
    QList<QObject *> catalogue;
    QList<QObject *> favorites;
    QList<QObject *> phones;
    QList<QObject *> extraction;
    std::vector<std::unique_ptr<ProxyServerInfo>> owned;

    explicit Lists(int count)
    {
        ports.rebuild(kStartPort, count, kProgramPort);
        for (int i = 0; i < count; ++i) {
            auto *line = new ProxyServerInfo();
            owned.emplace_back(line);
            line->setIp(QStringLiteral("10.%1.%2.1").arg(i / 250).arg(i % 250));
            catalogue.append(line);
        }
    }

    ~Lists()
    {
        // The table and the lists let go of the lines before they are deleted.
        today.clear();
        catalogue.clear();
    }

    LocalBinding binding()
    {
        LocalBinding::Lists l;
        l.ports = &ports;
        l.today = &today;
        l.catalogue = &catalogue;
        l.favorites = &favorites;
        l.phones = &phones;
        l.extraction = &extraction;
        l.programPort = kProgramPort;
        return LocalBinding(l);
    }

    ProxyServerInfo *line(int i) const { return static_cast<ProxyServerInfo *>(catalogue.at(i)); }
};

int roundsFor(int count)
{
    return std::max(1, kBindsPerSize / count);
}

void perBind(benchmark::State &state, int count)
{
    state.counters["per_bind"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// `count` charged binds of catalogue lines, each on its own port, with the recount after
// every bind.
void BM_Binds(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lists = std::make_unique<Lists>(count);
        // Held by pointer so that its index is taken down with the lists, untimed.
        auto binding = std::make_unique<LocalBinding>(lists->binding());
        int ipNums = count;
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            binding->applyBind(lists->line(i)->getIp(), kStartPort + i, true, true, kNow, &ipNums);
            benchmark::DoNotOptimize(binding->countBound(kNow));
        }
        state.PauseTiming();
        if (lists->today.size() != count)
            state.SkipWithError("a bind did not reach the today list");
        binding.reset();
        lists.reset();
        state.ResumeTiming();
    }
    perBind(state, count);
}

// The writes every bind makes, with no lookup and no counting: the floor of a bind.
void BM_BindFloor(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lists = std::make_unique<Lists>(count);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            ProxyServerInfo *line = lists->line(i);
            line->setBindPort(kStartPort + i);
            line->setBindTime(static_cast<int>(kNow));
            line->setOnLine(true);
            line->setInvalidTime(0);
            line->setIsExpired(false);
            line->setIsFromOtherDevice(false);
            line->setAuthType(0);
            line->setId(i);
            line->setIsHideForAll(true);
            lists->today.prepend(line);
            PortInfo *entry = lists->ports.entry(kStartPort + i);
            entry->setUsed(true);
            entry->setLineInfo(line);
        }
        state.PauseTiming();
        lists.reset();
        state.ResumeTiming();
    }
    perBind(state, count);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int count : kSizes)
        b->Arg(count);
}

void registerBindBenchmarks()
{
    for (int count : kSizes) {
        for (auto *b : {benchmark::RegisterBenchmark("BM_BindFloor", BM_BindFloor),
                        benchmark::RegisterBenchmark("BM_Binds", BM_Binds)}) {
            b->Arg(count)
                ->Iterations(roundsFor(count))
                ->Repetitions(5)
                ->DisplayAggregatesOnly(true)
                ->ComputeStatistics("min",
                                    [](const std::vector<double> &v) {
                                        return *std::min_element(v.begin(), v.end());
                                    })
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// The sweep over bound ports that are all over a day old: every port is released and every
// line leaves the today list, in one pass.
void BM_SweepBoundPorts(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lists = std::make_unique<Lists>(count);
        LocalBinding binding = lists->binding();
        int ipNums = count;
        for (int i = 0; i < count; ++i)
            binding.applyBind(lists->line(i)->getIp(), kStartPort + i, true, true, kNow - 2 * 86400,
                              &ipNums);
        state.ResumeTiming();
        const LocalBinding::SweepEffects fx = binding.releaseExpired(kNow, 86400);
        benchmark::DoNotOptimize(fx);
        state.PauseTiming();
        if (fx.released != count || !lists->today.isEmpty())
            state.SkipWithError("the sweep did not release every port");
        lists.reset();
        state.ResumeTiming();
    }
    state.counters["per_port"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SweepBoundPorts)->Apply(sizes)->Iterations(4)->Unit(benchmark::kMicrosecond);

// Keeps the console output and remembers the fastest time per bind of each benchmark.
class BindReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const auto it = r.counters.find("per_bind");
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min" &&
                it != r.counters.end())
                perBindSeconds[r.run_name.function_name + "/" + r.run_name.args] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perBindSeconds;
};

} // namespace

int main(int argc, char **argv)
{
    // Every round builds its lists afresh and frees them after. Keep glibc from handing
    // those pages back and mapping large tables anew each round, so that the timing sees a
    // warm heap as the long-running client does, not the kernel's page faults.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerBindBenchmarks();
    BindReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%8s %14s %14s %8s\n", "ports", "per bind (us)", "floor (us)", "ratio");
    double smallest = 0;
    double largest = 0;
    for (int count : kSizes) {
        const std::string arg = std::to_string(count);
        const auto bind = reporter.perBindSeconds.find("BM_Binds/" + arg);
        const auto floor = reporter.perBindSeconds.find("BM_BindFloor/" + arg);
        if (bind == reporter.perBindSeconds.end() || floor == reporter.perBindSeconds.end())
            continue;
        std::printf("%8d %14.2f %14.2f %8.2f\n", count, bind->second * 1e6, floor->second * 1e6,
                    floor->second > 0 ? bind->second / floor->second : 0.0);
        if (count == kSizes.front())
            smallest = bind->second;
        if (count == kSizes.back())
            largest = bind->second;
    }
    if (smallest > 0 && largest > 0)
        std::printf("per bind at %d / at %d ports: %.2f (target at most 1.50)\n", kSizes.back(),
                    kSizes.front(), largest / smallest);
    benchmark::Shutdown();
    return 0;
}

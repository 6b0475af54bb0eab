// The local side of binding at a thousand ports: binds applied to the port table and the
// today list (no network), and the expiry sweep over a thousand bound ports. Each step must
// stay linear in the number of ports; the time per operation is printed as "per_op"
// (per bind, or per released port of the sweep).
#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "binding/localbinding.h"
#include "binding/porttable.h"
#include "model/proxyserverinfo.h"

namespace {

constexpr qint64 kNow = 1700000000;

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
        ports.rebuild(40000, count, 19000);
        for (int i = 0; i < count; ++i) {
            auto *line = new ProxyServerInfo();
            owned.emplace_back(line);
            line->setIp(QStringLiteral("10.%1.%2.1").arg(i / 250).arg(i % 250));
            catalogue.append(line);
        }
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
        l.programPort = 19000;
        return LocalBinding(l);
    }
};

void perOp(benchmark::State &state, int count)
{
    state.counters["per_op"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 1,000 charged binds of catalogue lines, each on its own port, with the recount the
// Controller runs after every bind.
void BM_ApplyThousandBinds(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lists = std::make_unique<Lists>(count);
        LocalBinding binding = lists->binding();
        int ipNums = count;
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            auto *line = static_cast<ProxyServerInfo *>(lists->catalogue.at(i));
            binding.applyBind(line->getIp(), 40000 + i, true, true, kNow, &ipNums);
            benchmark::DoNotOptimize(binding.countBound(kNow));
        }
        state.PauseTiming();
        lists.reset();
        state.ResumeTiming();
    }
    perOp(state, count);
}
// 1,000 is the case that matters; the others show how the cost of one step grows.
BENCHMARK(BM_ApplyThousandBinds)->Arg(1000)->Arg(250)->Arg(4000)->Unit(benchmark::kMillisecond);

// The sweep over 1,000 bound ports that are all over a day old: every port is released
// and every line leaves the today list, in one pass.
void BM_SweepThousandBoundPorts(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lists = std::make_unique<Lists>(count);
        LocalBinding binding = lists->binding();
        int ipNums = count;
        for (int i = 0; i < count; ++i) {
            auto *line = static_cast<ProxyServerInfo *>(lists->catalogue.at(i));
            binding.applyBind(line->getIp(), 40000 + i, true, true, kNow - 2 * 86400, &ipNums);
        }
        state.ResumeTiming();
        const LocalBinding::SweepEffects fx = binding.releaseExpired(kNow, 86400);
        benchmark::DoNotOptimize(fx);
        state.PauseTiming();
        if (fx.released != count || !lists->today.isEmpty())
            state.SkipWithError("the sweep did not release every port");
        lists.reset();
        state.ResumeTiming();
    }
    perOp(state, count);
}
BENCHMARK(BM_SweepThousandBoundPorts)
    ->Arg(1000)
    ->Arg(250)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// The today page's search and header sorts over 10,000 today lines: the Controller's
// searchTotayList followed by sortTodayProxyList on every key in both directions, against
// a floor that does the same filter and std::sort over plain structs holding the same keys.
// Both are timed alternately in one run (best of many rounds), and the ratio is printed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "binding/linesort.h"
#include "core/controller.h"
#include "core/controllerparts.h"
#include "core/deployment.h"
#include "model/proxyserverinfo.h"
#include "service/transport.h"

namespace {

constexpr int kLines = 10000;

const char *const kKeys[] = {"ip",    "ping",     "country",  "city",   "zip",    "isp",
                             "state", "bindTime", "bindPort", "online", "useable"};

// What the floor knows of a line: the same keys, as plain members.
struct Row
{
    QString ip;
    QString country;
    QString state;
    QString city;
    QString zip;
    QString isp;
    int ping = 0;
    int bindTime = 0;
    int bindPort = 0;
    bool online = false;
    bool useable = false;
    quint32 ipValue = 0;
};

std::vector<Row> makeRows()
{
    std::mt19937 random(11);
    const char *countries[] = {"US", "GB", "DE", "JP", "BR"};
    std::vector<Row> rows;
    rows.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        Row r;
        r.ip = QStringLiteral("%1.%2.%3.%4")
                   .arg(random() % 223 + 1)
                   .arg(random() % 256)
                   .arg(random() % 256)
                   .arg(random() % 256);
        r.country = QLatin1String(countries[i % 5]);
        r.state = QStringLiteral("State %1").arg(random() % 50);
        r.city = QStringLiteral("City %1").arg(random() % 97);
        r.zip = QString::number(10000 + random() % 9000);
        r.isp = QStringLiteral("Example Broadband %1").arg(random() % 13);
        r.ping = int(20 + random() % 80);
        r.bindTime = random() % 4 ? int(1700000000 + random() % 86400) : 0;
        r.bindPort = r.bindTime ? int(40000 + random() % 2000) : 0;
        r.online = random() % 5 != 0;
        r.useable = r.bindTime > 0 && random() % 7 != 0;
        r.ipValue = LineSort::ipValue(r.ip);
        rows.push_back(r);
    }
    return rows;
}

// The search of both sides: the US lines from 100.0.0.0 up.
const QString kCountry = QStringLiteral("[US] United States of America");
const QString kStart = QStringLiteral("100.0.0.0");

class Client
{
public:
    explicit Client(const std::vector<Row> &rows)
    {
        AppEnvironment app;
        app.programDir = m_dir.filePath(QStringLiteral("program"));
        app.documentsDir = m_dir.filePath(QStringLiteral("documents"));
        QDir().mkpath(app.programDir);
        QDir().mkpath(app.documentsDir);
        app.deployment = Deployment::defaults();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        ControllerParts parts;
        parts.transport = &m_transport;
        m_controller = std::make_unique<Controller>(app, parts);
        QList<QObject *> today;
        for (const Row &r : rows) {
            auto *line = new ProxyServerInfo;
            line->setIp(r.ip);
            line->setCountry(r.country);
            line->setState(r.state);
            line->setCity(r.city);
            line->setZip(r.zip);
            line->setIsp(r.isp);
            line->setPing(r.ping);
            line->setBindTime(r.bindTime);
            line->setBindPort(r.bindPort);
            line->setOnLine(r.online);
            line->setIsExpired(!r.useable && r.bindTime > 0);
            today.append(line);
        }
        m_lines = today;
        m_controller->setProxyTodayServerInfoList(today);
    }
    ~Client() { qDeleteAll(m_lines); }

    // Returns the lines shown, so that nothing is optimised away.
    int run()
    {
        int shown = m_controller
                        ->searchTotayList(kCountry, QString(), QString(), QString(), QString(),
                                          kStart, QString())
                        .size();
        const QString number = QString::number(kLines);
        for (const char *key : kKeys) {
            for (bool isDesc : {true, false})
                shown +=
                    m_controller->sortTodayProxyList(isDesc, QLatin1String(key), number).size();
        }
        return shown;
    }

private:
    class NullTransport : public Transport
    {
    public:
        void postForm(const QString &, const Fields &, const QString &) override {}
        void httpRequestByGet(const QString &, const QString &) override {}
    };

    QTemporaryDir m_dir;
    NullTransport m_transport;
    std::unique_ptr<Controller> m_controller;
    QList<QObject *> m_lines;
};

// The floor: the same filter and sorts over the structs, in place.
class Floor
{
public:
    explicit Floor(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    int run()
    {
        const QString country = QStringLiteral("US");
        const quint32 start = LineSort::ipValue(kStart);
        const quint32 end = 0xffffffffu;
        auto filter = [&] {
            std::vector<const Row *> shown;
            for (const Row &r : m_rows) {
                if (r.country.contains(country) && start <= r.ipValue && r.ipValue <= end)
                    shown.push_back(&r);
            }
            benchmark::DoNotOptimize(shown.data());
            return int(shown.size());
        };
        int shown = filter();
        for (const char *key : kKeys) {
            for (bool isDesc : {true, false}) {
                const bool down = qstrcmp(key, "ip") == 0 ? isDesc : !isDesc;
                sortBy(key, down);
                shown += filter();
            }
        }
        return shown;
    }

private:
    template <typename Get> void sortWith(bool down, Get get)
    {
        if (down)
            std::sort(m_rows.begin(), m_rows.end(),
                      [&get](const Row &a, const Row &b) { return get(b) < get(a); });
        else
            std::sort(m_rows.begin(), m_rows.end(),
                      [&get](const Row &a, const Row &b) { return get(a) < get(b); });
    }
    void sortBy(const char *key, bool down)
    {
        const QByteArray k(key);
        if (k == "ip")
            sortWith(down, [](const Row &r) -> const QString & { return r.ip; });
        else if (k == "ping")
            sortWith(down, [](const Row &r) { return r.ping; });
        else if (k == "country")
            sortWith(down, [](const Row &r) -> const QString & { return r.country; });
        else if (k == "city")
            sortWith(down, [](const Row &r) -> const QString & { return r.city; });
        else if (k == "zip")
            sortWith(down, [](const Row &r) -> const QString & { return r.zip; });
        else if (k == "isp")
            sortWith(down, [](const Row &r) -> const QString & { return r.isp; });
        else if (k == "state")
            sortWith(down, [](const Row &r) -> const QString & { return r.state; });
        else if (k == "bindTime")
            sortWith(down, [](const Row &r) { return r.bindTime; });
        else if (k == "bindPort")
            sortWith(down, [](const Row &r) { return r.bindPort; });
        else if (k == "online")
            sortWith(down, [](const Row &r) { return r.online; });
        else
            sortWith(down, [](const Row &r) { return r.useable; });
    }

    std::vector<Row> m_rows;
};

const std::vector<Row> &rows()
{
    static const std::vector<Row> r = makeRows();
    return r;
}

void BM_ClientSearchAndSorts(benchmark::State &state)
{
    Client client(rows());
    for (auto _ : state)
        benchmark::DoNotOptimize(client.run());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ClientSearchAndSorts)->Unit(benchmark::kMillisecond);

void BM_FloorSearchAndSorts(benchmark::State &state)
{
    Floor floor(rows());
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.run());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FloorSearchAndSorts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    rows(); // built once, outside every timing
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Alternating rounds, best of each, so that other work on the machine weighs on both.
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::duration<double, std::milli>;
    Client client(rows());
    Floor floor(rows());
    double bestClient = 1e300;
    double bestFloor = 1e300;
    int shownClient = 0;
    int shownFloor = 0;
    for (int round = 0; round < 20; ++round) {
        const auto t0 = Clock::now();
        shownClient = client.run();
        const auto t1 = Clock::now();
        shownFloor = floor.run();
        const auto t2 = Clock::now();
        bestClient = std::min(bestClient, Ms(t1 - t0).count());
        bestFloor = std::min(bestFloor, Ms(t2 - t1).count());
    }
    if (shownClient != shownFloor) {
        std::printf("the client showed %d lines and the floor %d: not the same work\n", shownClient,
                    shownFloor);
        return 1;
    }
    std::printf("%d today lines, search and %d sorts with their filter, best of 20 alternating "
                "rounds: client %.1f ms, floor %.1f ms; ratio %.2f (target <= 3)\n",
                kLines, int(std::size(kKeys)) * 2, bestClient, bestFloor, bestClient / bestFloor);
    return 0;
}

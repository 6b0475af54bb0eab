// The Today page's search and header sorts over 10,000 today lines, called from QML as
// the page calls them: Controller.searchTotayList, then sortTodayProxyList with the
// page's show number on every key in both directions, each result assigned to a var
// property (the list's conversion to a JavaScript array included). The floor does the
// same filter and std::sort over plain structs holding the same keys. Both are timed as
// CPU time (every thread of the process, and none of the time a loaded machine gives to
// other programs).
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchsupport.h"
#include "binding/linesort.h"
#include "core/base/deployment.h"
#include "core/controller.h"
#include "model/proxyserverinfo.h"
#include "qml/qmltypes.h"

namespace {

// Rows built, and also the page's show number set in main, so each sort on the page covers every
// line.
constexpr int kLines = 10000;

// The floor and the QML scene walk these eleven keys in the same order, each both ways: 22 sorts
// after one search per run.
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
    // The numeric form of ip, computed once by LineSort::ipValue so that the floor's range test
    // compares integers instead of strings.
    quint32 ipValue = 0;
};

std::vector<Row> makeRows()
{
    // A fixed seed, so every run builds the same rows for both sides.
    std::mt19937 random(11);
    const char *countries[] = {"US", "GB", "DE", "JP", "BR"};
    std::vector<Row> rows;
    rows.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        Row r;
        // The first octet lies in 1..223, so roughly the rows from 100 upward pass the search's
        // start.
        r.ip = QStringLiteral("%1.%2.%3.%4")
                   .arg(random() % 223 + 1)
                   .arg(random() % 256)
                   .arg(random() % 256)
                   .arg(random() % 256);
        // The country cycles by index, so exactly 2,000 rows are US (i = 0, 5, 10, …).
        r.country = QLatin1String(countries[i % 5]);
        r.state = QStringLiteral("State %1").arg(random() % 50);
        r.city = QStringLiteral("City %1").arg(random() % 97);
        r.zip = QString::number(10000 + random() % 9000);
        r.isp = QStringLiteral("Example Broadband %1").arg(random() % 13);
        r.ping = int(20 + random() % 80);
        // About one row in four has a bind time of 0; its port stays 0 and it can never be
        // useable.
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

// The floor: the same filter and sorts over the structs, in place.
class Floor
{
public:
    // Takes the rows by value, so main's copy in plain is untouched by the in-place sorts.
    explicit Floor(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    // A sort reorders the rows but never changes which of them pass, so each of the 23 filters
    // counts the same lines: the sum is 23 times the number of US rows at or above the start.
    int run()
    {
        const QString country = QStringLiteral("US");
        const quint32 start = LineSort::ipValue(kStart);
        // The largest address, so the range has no upper bound.
        const quint32 end = 0xffffffffu;
        auto filter = [&] {
            std::vector<const Row *> shown;
            for (const Row &r : m_rows) {
                if (r.country.contains(country) && start <= r.ipValue && r.ipValue <= end)
                    shown.push_back(&r);
            }
            // Keeps the compiler from dropping the vector the filter fills.
            benchmark::DoNotOptimize(shown.data());
            return int(shown.size());
        };
        int shown = filter();
        for (const char *key : kKeys) {
            for (bool isDesc : {true, false}) {
                // The flag is flipped for every key but ip: "ping" with isDesc true sorts
                // ascending, "ip" with isDesc true sorts descending.
                const bool down = qstrcmp(key, "ip") == 0 ? isDesc : !isDesc;
                sortBy(key, down);
                shown += filter();
            }
        }
        return shown;
    }

private:
    // Descending swaps the comparison's operands. std::sort is not stable, so rows that tie (the
    // two bools, repeated cities) end in no fixed order.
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
        // Any key not matched below falls to the last branch, useable.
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

    // Stays sorted by the last key between runs, so each run starts from that order.
    std::vector<Row> m_rows;
};

// The page's calls, as TodayListPage.qml makes them.
const char kScene[] = R"(
import QtQml 2.12
import Qt.Controller 1.0

QtObject {
    property var lines: []

    function run(keys, country, start) {
        lines = Controller.searchTotayList(country, "", "", "", "", start, "");
        var shown = lines.length;
        for (var k = 0; k < keys.length; ++k) {
            for (var d = 0; d < 2; ++d) {
                lines = Controller.sortTodayProxyList(d === 0, keys[k],
                                                      String(Controller.getShowNumber()));
                shown += lines.length;
            }
        }
        return shown;
    }
}
)";

// Every line is created with owner, which main keeps alive until it returns.
QList<QObject *> todayLines(const std::vector<Row> &rows, QObject *owner)
{
    QList<QObject *> today;
    for (const Row &r : rows) {
        auto *line = new ProxyServerInfo(owner);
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
        // useable has no setter here; a bound row that is not useable is passed as expired, and an
        // unbound row is never expired.
        line->setIsExpired(!r.useable && r.bindTime > 0);
        today.append(line);
    }
    return today;
}

} // namespace

int main(int argc, char **argv)
{
    // Called before the application object is made.
    Bench::init();
    QCoreApplication app(argc, argv);
    // One throwaway directory serves as both program and documents directory for the controller.
    QTemporaryDir documents;
    AppEnvironment environment;
    environment.programDir = documents.path();
    environment.documentsDir = documents.path();
    environment.deployment = Deployment::defaults();
    environment.deployment.localIp = QStringLiteral("127.0.0.1");
    // The environment must be set before getInstance creates the controller.
    Controller::setEnvironment(environment);
    Controller *controller = Controller::getInstance();
    // Needed before the component is created, so that the scene's Qt.Controller import resolves.
    registerQmlTypes();
    const std::vector<Row> plain = makeRows();
    QObject owner;
    controller->setProxyTodayServerInfoList(todayLines(plain, &owner));
    controller->setShowNumber(kLines);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The URL only names the inline scene; nothing is loaded from it.
    component.setData(QByteArray(kScene), QUrl(QStringLiteral("qrc:/benchsort.qml")));
    std::unique_ptr<QObject> page(component.create());
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QVariantList keys;
    for (const char *key : kKeys)
        keys.append(QString::fromLatin1(key));
    auto viaQml = [&] {
        QVariant shown;
        // The scene's run takes untyped parameters, so every argument and the result go as
        // QVariant.
        QMetaObject::invokeMethod(page.get(), "run", Q_RETURN_ARG(QVariant, shown),
                                  Q_ARG(QVariant, QVariant(keys)), Q_ARG(QVariant, kCountry),
                                  Q_ARG(QVariant, kStart));
        return shown.toInt();
    };
    Floor floor(plain);
    // One untimed call of each side: their counts must agree before anything is timed, and the
    // first passes warm both up.
    const int shownPage = viaQml();
    const int shownFloor = floor.run();
    if (shownPage != shownFloor) {
        std::printf("the page showed %d lines and the floor %d: not the same work\n", shownPage,
                    shownFloor);
        return 1;
    }
    // Twenty rounds, alternating the floor (first) and the page, so a change in machine load falls
    // on both alike.
    const Bench::Rounds rounds = Bench::interleaved(
        20,
        [&] {
            // Counts the CPU of every thread, so work the QML engine does on other threads is
            // included.
            const double t0 = Bench::processCpuMs();
            benchmark::DoNotOptimize(floor.run());
            return Bench::processCpuMs() - t0;
        },
        [&] {
            const double t0 = Bench::processCpuMs();
            benchmark::DoNotOptimize(viaQml());
            return Bench::processCpuMs() - t0;
        });
    std::printf("%d today lines: a search and %d header sorts, each shown\n", kLines,
                int(std::size(kKeys)) * 2);
    // The page's CPU is reported against the floor's, with 2.0 as the target ratio.
    Bench::report("Today search+sort of 10,000 lines from QML", rounds, 2.0, "ms CPU");
    // The page goes first, while the controller it calls still exists.
    page.reset();
    delete controller;
    return 0;
}

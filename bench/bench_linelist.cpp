// A 10,000-line catalogue reply: parsing it into line objects against a bare
// QJsonDocument::fromJson of the same bytes, the client's own reply handling (router,
// handler, lists and the release of old lines) on the same bytes, and the heap each
// loaded line keeps.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "core/controller.h"
#include "core/controllerparts.h"
#include "core/deployment.h"
#include "model/proxyserverinfo.h"
#include "service/countrynames.h"
#include "service/linelistreply.h"
#include "service/transport.h"
#include "storage/textcipher.h"

namespace {

constexpr int kLines = 10000;

const TextCipher &cipher()
{
    static const TextCipher c = [] {
        TextCipher t(1700000000000);
        // The client's own key, so that its handler deciphers every "sn" as well.
        t.setKey(Deployment::defaults().cipherKey.toLatin1());
        return t;
    }();
    return c;
}

// The reply as the catalogue host sends it: every value a string, "sn" and "server" tokens.
const QByteArray &replyBytes()
{
    static const QByteArray bytes = [] {
        const QStringList countries{QStringLiteral("US"), QStringLiteral("GB"),
                                    QStringLiteral("DE"), QStringLiteral("JP"),
                                    QStringLiteral("BR")};
        QJsonArray data;
        for (int i = 0; i < kLines; ++i) {
            const QString ip =
                QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
            data.append(QJsonObject{
                {QStringLiteral("country"), countries.at(i % countries.size())},
                {QStringLiteral("city"), QStringLiteral("City %1").arg(i % 97)},
                {QStringLiteral("postal"), QString::number(10000 + i % 9000)},
                {QStringLiteral("isp"), QStringLiteral("Example Broadband %1").arg(i % 13)},
                {QStringLiteral("iso"), QStringLiteral("US-TX")},
                {QStringLiteral("server"),
                 QString::fromLatin1(cipher().encrypt(
                     QStringLiteral("gw%1.example.net:7000").arg(i % 7).toUtf8()))},
                {QStringLiteral("sn"),
                 QString::fromLatin1(cipher().encrypt(
                     QStringLiteral("sn-%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8()))},
                {QStringLiteral("ip"), ip},
                {QStringLiteral("server_region"), QStringLiteral("1")},
                {QStringLiteral("state"), QStringLiteral("State %1").arg(i % 50)},
                {QStringLiteral("pool_tag"), QStringLiteral("residential")},
                {QStringLiteral("operator"), QStringLiteral("op%1").arg(i % 3)},
            });
        }
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                         {QStringLiteral("msg"), QString()},
                                         {QStringLiteral("data"), data}})
            .toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

const QMap<QString, QString> &namesEn()
{
    static const QMap<QString, QString> m = CountryNames::englishMap();
    return m;
}
const QMap<QString, QString> &namesCn()
{
    static const QMap<QString, QString> m = CountryNames::chineseMap();
    return m;
}

LineListReply::Context context()
{
    LineListReply::Context ctx;
    ctx.decipher = [](const QByteArray &t) { return cipher().decrypt(t); };
    ctx.uuid = QByteArrayLiteral("0123456789abcdef0123456789abcdef");
    ctx.namesEn = &namesEn();
    ctx.namesCn = &namesCn();
    ctx.seed = 1700000000;
    return ctx;
}

// Bytes to line objects, the whole path of a reply.
QVector<ProxyServerInfo *> load(const QByteArray &bytes)
{
    const QJsonObject obj = QJsonDocument::fromJson(bytes).object();
    const LineListReply reply = LineListReply::parse(obj, context());
    QVector<ProxyServerInfo *> lines;
    lines.reserve(reply.rows.size());
    for (const LineRow &row : reply.rows)
        lines.append(LineListReply::newLine(row));
    return lines;
}

void BM_FromJson(benchmark::State &state)
{
    const QByteArray &bytes = replyBytes();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FromJson)->Unit(benchmark::kMillisecond);

void BM_ReplyToLines(benchmark::State &state)
{
    const QByteArray &bytes = replyBytes();
    for (auto _ : state) {
        QVector<ProxyServerInfo *> lines = load(bytes);
        benchmark::DoNotOptimize(lines.data());
        state.PauseTiming();
        qDeleteAll(lines);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReplyToLines)->Unit(benchmark::kMillisecond);

// The same without the line objects: where the time goes.
void BM_ReplyToRows(benchmark::State &state)
{
    const QByteArray &bytes = replyBytes();
    const bool decipher = state.range(0) != 0;
    for (auto _ : state) {
        const QJsonObject obj = QJsonDocument::fromJson(bytes).object();
        LineListReply::Context ctx = context();
        if (!decipher)
            ctx.decipher = nullptr;
        const LineListReply reply = LineListReply::parse(obj, ctx);
        benchmark::DoNotOptimize(reply.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReplyToRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The client itself: a Controller over a transport that sends nothing, answered the way
// the network answers it (the reply router under the request's key). Between two replies
// the event loop runs the deferred deletes of the lines the handler gave back.
class Client
{
public:
    Client()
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
        m_controller->initCountryNameMapEn();
        m_controller->initCountryNameMapCn();
        m_controller->getLineList({}, {}, {}, {}, {}, {}, {}, kLines, false, false);
        m_replyKey = m_transport.lastKey;
    }

    void handle(const QByteArray &bytes)
    {
        if (!m_controller->routeReply(m_replyKey, bytes))
            std::abort(); // the bench would measure nothing
    }
    // Posted outside any event loop, the deferred deletes are asked for by type; the pass
    // over every event then drops the delivered ones from the queue, as the loop does.
    static void runDeferredDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    }
    int lines() const { return m_controller->getProxyServerInfo().size(); }

private:
    class NullTransport : public Transport
    {
    public:
        QString lastKey;
        void postForm(const QString &url, const Fields &, const QString &requestTag) override
        {
            lastKey = url + QLatin1Char('|') + requestTag;
        }
        void httpRequestByGet(const QString &, const QString &) override {}
    };

    QTemporaryDir m_dir;
    NullTransport m_transport;
    std::unique_ptr<Controller> m_controller;
    QString m_replyKey;
};

// The client's handling of one reply, and the event loop's deletes that follow it.
void BM_ClientHandler(benchmark::State &state)
{
    const QByteArray &bytes = replyBytes();
    Client client;
    for (int r = 0; r < 3; ++r) { // to the steady state, as below
        client.handle(bytes);
        Client::runDeferredDeletes();
    }
    for (auto _ : state) {
        client.handle(bytes);
        Client::runDeferredDeletes();
    }
    if (client.lines() != kLines)
        state.SkipWithError("the handler did not list every line");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ClientHandler)->Unit(benchmark::kMillisecond);

// The ratio itself: both paths timed alternately, best of many rounds, so that other work
// on the machine (which comes and goes) weighs on both alike.
struct Ratio
{
    double jsonMs = 0;
    double linesMs = 0;
    double handlerMs = 0;  // the client's router and handler
    double withFreeMs = 0; // the same and the deferred deletes after it
};

Ratio alternatingRatio(int rounds)
{
    using Clock = std::chrono::steady_clock;
    using Ms = std::chrono::duration<double, std::milli>;
    const QByteArray &bytes = replyBytes();
    Client client;
    // Past the first replies the client keeps two replies' lines and gives one back with
    // each reply: that steady state is what is timed.
    for (int r = 0; r < 3; ++r) {
        client.handle(bytes);
        Client::runDeferredDeletes();
    }
    double bestJson = 1e300;
    double bestLines = 1e300;
    double bestHandler = 1e300;
    double bestWithFree = 1e300;
    for (int r = 0; r < rounds; ++r) {
        {
            auto t0 = Clock::now();
            client.handle(bytes);
            auto t1 = Clock::now();
            Client::runDeferredDeletes();
            auto t2 = Clock::now();
            bestHandler = std::min(bestHandler, Ms(t1 - t0).count());
            bestWithFree = std::min(bestWithFree, Ms(t2 - t0).count());
        }
        auto t0 = Clock::now();
        {
            QJsonDocument doc = QJsonDocument::fromJson(bytes);
            benchmark::DoNotOptimize(doc);
        }
        auto t1 = Clock::now();
        QVector<ProxyServerInfo *> lines = load(bytes);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(lines.data());
        qDeleteAll(lines);
        bestJson = std::min(bestJson, std::chrono::duration<double, std::milli>(t1 - t0).count());
        bestLines = std::min(bestLines, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    return {bestJson, bestLines, bestHandler, bestWithFree};
}

// Heap the loaded lines keep, once the reply text and its document are gone.
double bytesPerLine()
{
    const QByteArray bytes = replyBytes();
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    QVector<ProxyServerInfo *> lines = load(bytes);
    const size_t after = mallinfo2().uordblks;
    const double perLine = double(after - before) / lines.size();
    qDeleteAll(lines);
    return perLine;
}

} // namespace

int main(int argc, char **argv)
{
    // Deferred deletes and the Controller's timers need an application object.
    QCoreApplication app(argc, argv);
    // The bare cases free their lines between iterations only to bound their own memory.
    // Keep glibc from handing those pages back to the system and faulting them in again on
    // the next iteration, which would otherwise dominate their timing. The client keeps two
    // replies' lines at all times, so the lines it gives back leave holes among live ones
    // that its next reply fills; it hardly ever frees the top of the heap either way.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    replyBytes(); // built once, outside every timing
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const Ratio ratio = alternatingRatio(20);
    std::printf("reply of %d lines, %.1f KiB\n", kLines, replyBytes().size() / 1024.0);
    std::printf("best of 20 alternating rounds: fromJson %.1f ms, reply to lines %.1f ms; "
                "ratio %.2f (target <= 3)\n",
                ratio.jsonMs, ratio.linesMs, ratio.linesMs / ratio.jsonMs);
    std::printf("client's own handler on the same reply (best of the same rounds): %.1f ms, "
                "ratio %.2f; with the deletes of the lines it gave back %.1f ms, ratio %.2f "
                "(target <= 3)\n",
                ratio.handlerMs, ratio.handlerMs / ratio.jsonMs, ratio.withFreeMs,
                ratio.withFreeMs / ratio.jsonMs);
    std::printf("heap per loaded line: %.0f bytes (target <= 2048)\n", bytesPerLine());
    return 0;
}

// A 10,000-line catalogue reply on the client's own path: the reply router under the
// request's key, the handler that makes the lines, and the event loop's deletes of the
// lines the reply gave back, against a bare QJsonDocument::fromJson of the same bytes.
// The client's heap settings are its own (none). Also prints the heap each loaded line
// keeps.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "benchsupport.h"
#include "core/base/deployment.h"
#include "core/controller.h"
#include "core/controllerparts.h"
#include "model/proxyserverinfo.h"
#include "service/countrynames.h"
#include "service/linelistreply.h"
#include "service/transport.h"
#include "storage/textcipher.h"

namespace {

constexpr int kLines = 10000;
constexpr int kRounds = 30;
constexpr double kTarget = 2.0;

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
QByteArray makeReply()
{
    const QStringList countries{QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("DE"),
                                QStringLiteral("JP"), QStringLiteral("BR")};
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
             QString::fromLatin1(
                 cipher().encrypt(QStringLiteral("gw%1.example.net:7000").arg(i % 7).toUtf8()))},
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
}

// The client itself: a Controller over a transport that sends nothing, answered the way
// the network answers it (the reply router under the request's key).
class Client
{
public:
    Client()
    {
        ControllerParts parts;
        parts.transport = &m_transport;
        m_controller = std::make_unique<Controller>(Bench::environmentIn(m_dir.path()), parts);
        m_controller->initCountryNameMapEn();
        m_controller->initCountryNameMapCn();
        m_controller->getLineList({}, {}, {}, {}, {}, {}, {}, kLines, false, false);
        m_replyKey = m_transport.lastKey();
    }

    // One reply, then what the event loop does next: the deletes of the lines given back.
    void handle(const QByteArray &bytes)
    {
        if (!m_controller->routeReply(m_replyKey, bytes))
            std::abort(); // the bench would measure nothing
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    }
    int lines() const { return m_controller->getProxyServerInfo().size(); }

private:
    QTemporaryDir m_dir;
    Bench::RecordingTransport m_transport;
    std::unique_ptr<Controller> m_controller;
    QString m_replyKey;
};

// Heap the loaded lines keep, once the reply text and its document are gone.
double bytesPerLine(const QByteArray &bytes)
{
    LineListReply::Context ctx;
    ctx.decipher = [](const QByteArray &t) { return cipher().decrypt(t); };
    ctx.uuid = QByteArrayLiteral("0123456789abcdef0123456789abcdef");
    const QMap<QString, QString> en = CountryNames::englishMap();
    const QMap<QString, QString> cn = CountryNames::chineseMap();
    ctx.namesEn = &en;
    ctx.namesCn = &cn;
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    QVector<ProxyServerInfo *> lines;
    {
        LineListReply reply = LineListReply::parse(QJsonDocument::fromJson(bytes).object(), ctx);
        for (LineRow &row : reply.rows)
            lines.append(LineListReply::newLine(std::move(row)));
    }
    const size_t after = mallinfo2().uordblks;
    const double perLine = double(after - before) / lines.size();
    qDeleteAll(lines);
    return perLine;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::init();
    // Deferred deletes and the Controller's timers need an application object.
    QCoreApplication app(argc, argv);
    const QByteArray bytes = makeReply();
    Client client;
    // Past the first replies the client keeps two replies' lines and gives one back with
    // each reply: that steady state is what is timed.
    for (int r = 0; r < 3; ++r)
        client.handle(bytes);

    volatile int sink = 0;
    const Bench::Rounds rounds = Bench::interleaved(
        kRounds,
        [&] {
            const double t0 = Bench::nowMs();
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            sink = sink + doc.object().size();
            return Bench::nowMs() - t0;
        },
        [&] {
            const double t0 = Bench::nowMs();
            client.handle(bytes);
            return Bench::nowMs() - t0;
        });
    if (client.lines() != kLines) {
        std::fprintf(stderr, "the handler listed %d lines of %d\n", client.lines(), kLines);
        return 1;
    }
    std::printf("reply of %d lines, %.1f KiB\n", kLines, bytes.size() / 1024.0);
    std::printf("the reply routed, its lines made and the old ones released, against "
                "QJsonDocument::fromJson\n");
    Bench::report("10,000-line list reply vs a bare JSON parse", rounds, kTarget);
    std::printf("heap per loaded line: %.0f bytes (target <= 2048)\n", bytesPerLine(bytes));
    return 0;
}

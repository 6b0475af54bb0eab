// A 10,000-line catalogue reply on the client's own path: the reply router under the
// request's key, the handler that makes the lines, and the event loop's deletes of the
// lines the reply gave back, against a bare QJsonDocument::fromJson of the same bytes.
// Every round brings a reply of its own, made before the clock starts: the catalogue
// host enciphers each "sn" and "server" with a new salt at every refresh, so no token of
// a round was seen in an earlier one. Both sides are timed as CPU time (every thread of the
// process, and none of the time a loaded machine gives to other programs). The client's
// heap settings are its own (none). Also prints the heap each loaded line keeps.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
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

void appendText(QByteArray &out, const char *key, const QByteArray &value)
{
    out += '"';
    out += key;
    out += "\":\"";
    out += value;
    out += '"';
}

// The reply as the catalogue host sends it: every value a string, "sn" and "server" tokens
// with salts of their own (rand() goes on from round to round). The texts hold no
// character that JSON escapes, so they are written as they are.
QByteArray makeReply()
{
    static const char *const countries[] = {"US", "GB", "DE", "JP", "BR"};
    QByteArray out;
    out.reserve(kLines * 420);
    out += "{\"code\":0,\"msg\":\"\",\"data\":[";
    for (int i = 0; i < kLines; ++i) {
        if (i > 0)
            out += ',';
        out += '{';
        appendText(out, "country", countries[i % 5]);
        out += ',';
        appendText(out, "city", "City " + QByteArray::number(i % 97));
        out += ',';
        appendText(out, "postal", QByteArray::number(10000 + i % 9000));
        out += ',';
        appendText(out, "isp", "Example Broadband " + QByteArray::number(i % 13));
        out += ',';
        appendText(out, "iso", "US-TX");
        out += ',';
        appendText(out, "server",
                   cipher().encrypt("gw" + QByteArray::number(i % 7) + ".example.net:7000"));
        out += ',';
        appendText(out, "sn",
                   cipher().encrypt("sn-" + QByteArray::number(i).rightJustified(8, '0')));
        out += ',';
        appendText(out, "ip",
                   "10." + QByteArray::number(i / 65536) + '.' +
                       QByteArray::number((i / 256) % 256) + '.' + QByteArray::number(i % 256));
        out += ',';
        appendText(out, "server_region", "1");
        out += ',';
        appendText(out, "state", "State " + QByteArray::number(i % 50));
        out += ',';
        appendText(out, "pool_tag", "residential");
        out += ',';
        appendText(out, "operator", "op" + QByteArray::number(i % 3));
        out += '}';
    }
    out += "]}";
    return out;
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
    QList<QObject *> lines() const { return m_controller->getProxyServerInfo(); }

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
    Client client;
    // Past the first replies the client keeps two replies' lines and gives one back with
    // each reply: that steady state is what is timed.
    QByteArray bytes;
    for (int r = 0; r < 3; ++r) {
        bytes = makeReply();
        client.handle(bytes);
    }

    volatile int sink = 0;
    const Bench::Rounds rounds = Bench::interleaved(
        kRounds,
        [&] {
            const double t0 = Bench::processCpuMs();
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            sink = sink + doc.object().size();
            return Bench::processCpuMs() - t0;
        },
        [&] {
            bytes = makeReply();
            const double t0 = Bench::processCpuMs();
            client.handle(bytes);
            return Bench::processCpuMs() - t0;
        });
    const QList<QObject *> lines = client.lines();
    if (lines.size() != kLines) {
        std::fprintf(stderr, "the handler listed %d lines of %d\n", lines.size(), kLines);
        return 1;
    }
    // The last reply's lines are the ones listed, each with the session id of its own sn.
    auto *last = qobject_cast<ProxyServerInfo *>(lines.last());
    if (!last || last->getSessionId().size() != 32) {
        std::fprintf(stderr, "the last line has no session id\n");
        return 1;
    }
    std::printf("reply of %d lines, %.1f KiB, fresh tokens every round\n", kLines,
                bytes.size() / 1024.0);
    std::printf("the reply routed, its lines made and the old ones released, against "
                "QJsonDocument::fromJson\n");
    Bench::report("10,000-line list reply (fresh tokens) vs a bare JSON parse", rounds, kTarget,
                  "ms CPU");
    std::printf("heap per loaded line: %.0f bytes (target <= 2048)\n", bytesPerLine(bytes));
    return 0;
}

// A batch bind of 1,000 catalogue lines through the engine, on the client's own path: the
// "all" line-list reply of a batch extraction handed to the reply router as its bytes, the
// batch loop, the 34 requests to "/api/batch_set_port_session" (33 of 30 items, one of 10)
// paced by the client (at least 10 ms after each full one), up to the last answer read by
// the router. The engine is the stand-in in its record-only mode (no SOCKS5 server per
// port), started by the client from its program folder as the program starts it.
//
// The floor, in rounds interleaved with the client's, is what that costs at the least: the
// engine's pauses and the same 34 requests (the items the engine recorded from the client's
// first, untimed round) sent bare with a plain QNetworkAccessManager, paced as the client
// paces them, up to the last answer. After each round, untimed, every port is freed (the
// client through its own free, the floor with the bare request) and the lists' saves are
// left to finish.
//
// The client runs with its own settings (poll interval, time-outs, heap). Its ports come
// from the range it is given (KIV_BENCH_PORTS: the engine's API port, the program port, the
// 1,000 bound ports and the backend's, where nothing answers); the engine's datagrams go to
// the client's own listener, bound by this process. Every process it started is ended by
// its pid at the end.
#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "benchsupport.h"
#include "binding/staticlinerules.h"
#include "core/base/deployment.h"
#include "core/controller.h"
#include "model/userinfo.h"
#include "platform/processcontrol.h"
#include "service/endpoints.h"
#include "service/httptransport.h"

namespace {

constexpr int kLines = 1000;
constexpr int kRounds = 9;
constexpr int kWaitMs = 30000;
constexpr int kPauseMs = 10;
constexpr int kPauses = kLines / StaticLineRules::kChunk; // 33 full chunks
constexpr int kRequests = kPauses + 1;
// Longer than a coalesced save may wait after the first change of a burst.
constexpr int kSettleMs = 1500;
const QString kUser = QStringLiteral("bench@kiv.test");

// The body of the catalogue's "all" reply of `kLines` lines, new ones for every round.
QByteArray lineReply(const Controller &c, int round)
{
    QStringList ips;
    for (int i = 0; i < kLines; ++i)
        ips.append(QStringLiteral("10.%1.%2.%3").arg(round % 256).arg(i / 250).arg(i % 250 + 1));
    return Bench::lineListReply(ips, c.getTextCipher());
}

// What the engine recorded: the datagram port it was started with and the "data" texts of
// the batch requests of the first client round, as the client sent them.
struct EngineRecord
{
    int messagePort = 0;
    QStringList batchBodies;
};

EngineRecord readRecord(const QString &path)
{
    EngineRecord record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    while (!file.atEnd() && record.batchBodies.size() < kRequests) {
        const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
        const QString event = entry.value(QStringLiteral("event")).toString();
        if (event == QLatin1String("start"))
            record.messagePort = entry.value(QStringLiteral("values"))
                                     .toObject()
                                     .value(QStringLiteral("udp_port"))
                                     .toInt();
        else if (event == QLatin1String("batch"))
            record.batchBodies.append(
                StaticLineRules::batchData(entry.value(QStringLiteral("items")).toArray()));
    }
    return record;
}

QNetworkReply *postBare(QNetworkAccessManager &nam, const QString &url,
                        const QList<QPair<QString, QString>> &fields)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &field : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(field.first));
        part.setBody(field.second.toUtf8());
        multi->append(part);
    }
    QNetworkReply *reply = nam.post(QNetworkRequest{QUrl(url)}, multi);
    multi->setParent(reply);
    return reply;
}

// Sends `bodies` to the engine's batch path as the client paces them (the next one at
// least kPauseMs after each full one) and waits for every answer; false on a time-out.
bool sendPaced(QNetworkAccessManager &nam, const QString &url, const QStringList &bodies)
{
    int sent = 0;
    int answered = 0;
    QTimer pace;
    pace.setSingleShot(true);
    pace.setTimerType(Qt::PreciseTimer);
    const std::function<void()> sendNext = [&] {
        while (sent < bodies.size()) {
            QNetworkReply *r = postBare(nam, url, {{QStringLiteral("data"), bodies.at(sent)}});
            QObject::connect(r, &QNetworkReply::finished, [r, &answered] {
                ++answered;
                r->deleteLater();
            });
            const bool full = ++sent <= kPauses;
            if (full) {
                pace.start(kPauseMs);
                return;
            }
        }
    };
    QObject::connect(&pace, &QTimer::timeout, sendNext);
    sendNext();
    return Bench::waitFor([&] { return answered == bodies.size(); }, kWaitMs);
}

bool freeBare(QNetworkAccessManager &nam, const QString &url)
{
    QNetworkReply *r = postBare(nam, url, {});
    bool freed = false;
    QObject::connect(r, &QNetworkReply::finished, [r, &freed] {
        freed = r->error() == QNetworkReply::NoError;
        r->deleteLater();
    });
    return Bench::waitFor([&] { return freed; }, kWaitMs);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::init();
    QCoreApplication app(argc, argv);
    // The engine's start and stop end engines by image name: only this run's own.
    ProcessControl::setScopePid(QCoreApplication::applicationPid());
    Bench::PortRange ports = Bench::PortRange::fromEnvironment(61000, 62199);
    const int api = ports.take();
    const int programPort = ports.take();
    const int startPort = ports.take(kLines);
    const int backendPort = ports.take();

    QTemporaryDir root;
    AppEnvironment env = Bench::environmentIn(root.path());
    const QString engine = env.programDir + QStringLiteral("/KivLocalProxy.exe");
    if (!QFile::copy(QStringLiteral(KIV_BENCH_ENGINE), engine)) {
        std::fprintf(stderr, "stand-in engine not found: %s\n", KIV_BENCH_ENGINE);
        return 1;
    }
    QFile::setPermissions(engine, QFile::permissions(engine) | QFileDevice::ExeOwner);
    qputenv("KIV_STANDIN_RECORD_ONLY", "1");
    // Every host on loopback at the range's port, where nothing answers: nothing leaves
    // this machine.
    const QString nowhere = QStringLiteral("https://127.0.0.1:%1").arg(backendPort);
    env.deployment.accountHost = nowhere;
    env.deployment.catalogueHostSocks = nowhere;
    env.deployment.catalogueHostHttp = nowhere;

    Controller c(env);
    c.initCountryNameMapEn();
    c.initCountryNameMapCn();
    c.initTimer();
    c.setEngineApiRanges({api, api + 1}, {api, api + 1});
    c.setStartPort(startPort);
    c.setPortNum(kLines);
    c.setPortForProgrameProxy(programPort);
    c.createPortInfoList();
    // The engine's datagrams come to the client's own listener, as in the program.
    c.createUDPServerThread();
    UserInfo *user = UserInfo::getInstance();
    user->setUserName(kUser);
    user->setPassword(QStringLiteral("pw"));
    c.setIsLogin(true);
    c.setIsAuthByIp(true);
    if (!c.isEngineListenerRunning()) {
        std::fprintf(stderr, "the engine message listener did not start\n");
        return 1;
    }

    bool ready = false;
    QObject::connect(&c, &Controller::sendServerStatus,
                     [&ready](bool status, const QString &) { ready = ready || status; });
    if (!c.startProxyV2() || !Bench::waitFor([&ready] { return ready; }, kWaitMs)) {
        std::fprintf(stderr, "the stand-in engine did not become ready\n");
        Bench::endChildProcesses();
        return 1;
    }
    const QString base = c.getEngineApiBase();
    const QString batchUrl = base + QLatin1String(Api::batchSetPortSession);
    const QString freeUrl = base + QLatin1String(Api::freedProxyPort);
    const QString lineListKey = env.deployment.catalogueHostSocks +
                                QLatin1String(Api::lineListSocks) + QStringLiteral("|all");

    int batchAnswers = 0;
    int freeAnswers = 0;
    QObject::connect(c.transport(), &HttpTransport::replyArrived,
                     [&](const QString &key, const QByteArray &) {
                         if (key.startsWith(batchUrl))
                             ++batchAnswers;
                         else if (key.startsWith(freeUrl))
                             ++freeAnswers;
                     });

    bool failed = false;
    int round = 0;
    // One client round: the batch bind up to its last answer (timed), then the free and
    // the saves (untimed). Returns the batch bind's milliseconds.
    const auto clientRound = [&] {
        user->setIpNums(kLines);
        c.setProxyTodayServerInfoList({});
        const QByteArray reply = lineReply(c, ++round);
        batchAnswers = 0;
        freeAnswers = 0;
        const double t0 = Bench::nowMs();
        c.setIsBatchSet(true);
        if (!c.routeReply(lineListKey, reply)) {
            std::fprintf(stderr, "the line-list reply found no handler\n");
            failed = true;
        }
        if (!Bench::waitFor([&] { return batchAnswers == kRequests; }, kWaitMs)) {
            std::fprintf(stderr, "batch answers: %d of %d\n", batchAnswers, kRequests);
            failed = true;
        }
        const double ms = Bench::nowMs() - t0;
        if (c.getQTotalBindPort() != kLines) {
            std::fprintf(stderr, "ports bound by the batch: %d of %d\n", c.getQTotalBindPort(),
                         kLines);
            failed = true;
        }
        c.freeProxyPort();
        if (!Bench::waitFor([&] { return freeAnswers == 1; }, kWaitMs) ||
            c.getQTotalBindPort() != 0) {
            std::fprintf(stderr, "the free did not free every port\n");
            failed = true;
        }
        Bench::settle(kSettleMs);
        return ms;
    };

    // The first round is untimed; its requests, as the engine recorded them, are the floor's.
    clientRound();
    const EngineRecord record = readRecord(env.programDir + QStringLiteral("/engine-record.jsonl"));
    if (record.batchBodies.size() != kRequests) {
        std::fprintf(stderr, "the engine recorded %d batch requests of %d\n",
                     int(record.batchBodies.size()), kRequests);
        failed = true;
    }
    if (record.messagePort != c.getLocalUDPPort()) {
        std::fprintf(stderr, "the engine sends its datagrams to %d, not to the listener's %d\n",
                     record.messagePort, c.getLocalUDPPort());
        failed = true;
    }

    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    Bench::Rounds rounds;
    if (!failed) {
        rounds = Bench::interleaved(
            kRounds,
            [&] {
                const double t0 = Bench::nowMs();
                if (!sendPaced(nam, batchUrl, record.batchBodies))
                    failed = true;
                const double ms = Bench::nowMs() - t0;
                if (!freeBare(nam, freeUrl))
                    failed = true;
                return ms;
            },
            clientRound);
    }
    c.stopProxyV2();
    c.setStopUdpServer(true);
    const int left = Bench::endChildProcesses();
    if (failed)
        return 1;
    std::printf("batch bind of %d ports: %d requests, %d pauses of %d ms (%d ms of pauses); "
                "engine datagrams to the client's own port %d; processes left after the "
                "client's stop, ended by pid: %d\n",
                kLines, kRequests, kPauses, kPauseMs, kPauses * kPauseMs, c.getLocalUDPPort(),
                left);
    Bench::report("1,000 ports batch-bound vs pauses + same requests paced", rounds, 1.5);
    return 0;
}

// A batch bind of 1,000 catalogue lines and the free of every port, against the stand-in
// engine in its record-only mode (no SOCKS5 server per port) on 127.0.0.1.
//
// The batch sends 34 requests (33 of 30 items, one of 10) with a pause of at least 10 ms
// after each full one, then "/api/freed_proxy_port". The floor, in rounds interleaved with
// the client's, is what that costs at the least: the same 34 batch requests sent bare to
// the engine (a plain QNetworkAccessManager, no client code) paced like the client's (a
// pause of 10 ms after each full one), their answers, then the free request. The client's
// time runs from the line-list reply to the free's answer.
//
// Its ports come from the range it is given (the engine's API, the 1,000 bound ports and
// the program port); the engine's datagrams go to the client's own listener. The engine it
// starts is ended by its pid when the runs are over.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "benchsupport.h"
#include "binding/staticlinerules.h"
#include "core/controller.h"
#include "core/deployment.h"
#include "model/userinfo.h"
#include "platform/processcontrol.h"
#include "service/httptransport.h"

namespace {

constexpr int kLines = 1000;
constexpr int kRounds = 5;
constexpr int kPauses = kLines / StaticLineRules::kChunk; // 33 full chunks
const QString kBatchPath = QStringLiteral("/api/batch_set_port_session");
const QString kFreePath = QStringLiteral("/api/freed_proxy_port");

// Runs the event loop until done() holds or the time is up; false on the time-out.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QJsonObject lineReply(const Controller &c, int round)
{
    QJsonArray rows;
    for (int i = 0; i < kLines; ++i) {
        const QString ip = QStringLiteral("10.%1.%2.%3").arg(round).arg(i / 250).arg(i % 250 + 1);
        rows.append(QJsonObject{
            {QStringLiteral("country"), QStringLiteral("DE")},
            {QStringLiteral("state"), QStringLiteral("Berlin")},
            {QStringLiteral("ip"), ip},
            {QStringLiteral("pool_tag"), QStringLiteral("pool-a")},
            {QStringLiteral("sn"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArray("sn-") + ip.toUtf8()))},
            {QStringLiteral("server"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArrayLiteral("gw.test:9000")))}});
    }
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("data"), rows}};
}

// The "data" texts of the 34 batch requests, as the client builds them.
QStringList bareBodies(const Controller &c, int startPort)
{
    QStringList bodies;
    QJsonArray items;
    for (int i = 0; i < kLines; ++i) {
        StaticLineRules::Item item;
        item.userSession = QString::fromLatin1(c.getTextCipher().encrypt("bench@kiv.test"));
        item.area = QStringLiteral("DE-random-Berlin");
        item.port = startPort + i;
        item.sn = QString::fromLatin1(c.getTextCipher().encrypt("sn-bare"));
        item.server = QString::fromLatin1(c.getTextCipher().encrypt("gw.test:9000"));
        item.clientIp = QStringLiteral("10.99.%1.%2").arg(i / 250).arg(i % 250 + 1);
        item.poolTag = QStringLiteral("pool-a");
        items.append(StaticLineRules::itemJson(item));
        if (items.size() == StaticLineRules::kChunk || i == kLines - 1) {
            bodies.append(StaticLineRules::batchData(items));
            items = QJsonArray();
        }
    }
    return bodies;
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
    QNetworkRequest request{QUrl(url)};
    QNetworkReply *reply = nam.post(request, multi);
    multi->setParent(reply);
    return reply;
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
    QTemporaryDir program;
    QTemporaryDir documents;
    const QString engine = program.path() + QStringLiteral("/KivLocalProxy.exe");
    if (!QFile::copy(QStringLiteral(KIV_BENCH_ENGINE), engine)) {
        std::fprintf(stderr, "stand-in engine not found: %s\n", KIV_BENCH_ENGINE);
        return 1;
    }
    QFile::setPermissions(engine, QFile::permissions(engine) | QFileDevice::ExeOwner);
    qputenv("KIV_STANDIN_RECORD_ONLY", "1");

    // Every host on loopback: nothing leaves this machine; the backend's port is the
    // range's and nothing listens there.
    const QString nowhere = QStringLiteral("https://127.0.0.1:%1").arg(ports.take());
    Deployment deployment = Deployment::defaults();
    deployment.localIp = QStringLiteral("127.0.0.1");
    deployment.accountHost = nowhere;
    deployment.catalogueHostSocks = nowhere;
    deployment.catalogueHostHttp = nowhere;
    Controller c(AppEnvironment{program.path(), documents.path(), deployment});
    c.initCountryNameMapEn();
    c.initCountryNameMapCn();
    c.initTimer();
    c.setServerStatusInterval(50);
    c.setEngineApiRanges({api, api + 1}, {api, api + 1});
    c.setStartPort(startPort);
    c.setPortNum(kLines);
    c.setPortForProgrameProxy(programPort);
    c.createPortInfoList();
    // The engine's datagrams come to the client's own listener, as in the program.
    c.createUDPServerThread();
    c.transport()->setTimeoutPeriod(30000);
    UserInfo *user = UserInfo::getInstance();
    user->setUserName(QStringLiteral("bench@kiv.test"));
    user->setPassword(QStringLiteral("pw"));
    c.setIsLogin(true);
    c.setIsAuthByIp(true);

    bool ready = false;
    QObject::connect(&c, &Controller::sendServerStatus,
                     [&ready](bool status, const QString &) { ready = ready || status; });
    if (!c.startProxyV2() || !waitUntil([&ready] { return ready; }, 15000)) {
        std::fprintf(stderr, "the stand-in engine did not become ready\n");
        return 1;
    }
    const QString base = c.getEngineApiBase();

    int batchAnswers = 0;
    int freeAnswers = 0;
    QObject::connect(c.transport(), &HttpTransport::replyArrived,
                     [&](const QString &key, const QByteArray &) {
                         if (key.contains(kBatchPath))
                             ++batchAnswers;
                         else if (key.contains(kFreePath))
                             ++freeAnswers;
                     });
    const int requests = kPauses + 1;

    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    const QStringList bodies = bareBodies(c, startPort);
    bool failed = false;
    int run = 0;
    const Bench::Rounds rounds = Bench::interleaved(
        kRounds,
        [&] {
            QElapsedTimer timer;
            timer.start();
            int done = 0;
            int sent = 0;
            // Paced as the client paces them: the next one 10 ms after a full one.
            QTimer pace;
            pace.setSingleShot(true);
            pace.setTimerType(Qt::PreciseTimer);
            std::function<void()> sendNext = [&] {
                while (sent < bodies.size()) {
                    QNetworkReply *r = postBare(nam, base + kBatchPath,
                                                {{QStringLiteral("data"), bodies.at(sent)}});
                    QObject::connect(r, &QNetworkReply::finished, [r, &done] {
                        ++done;
                        r->deleteLater();
                    });
                    const bool full = sent < kPauses;
                    ++sent;
                    if (full) {
                        pace.start(10);
                        return;
                    }
                }
            };
            QObject::connect(&pace, &QTimer::timeout, sendNext);
            sendNext();
            if (!waitUntil([&] { return done == bodies.size(); }, 30000))
                failed = true;
            QNetworkReply *r = postBare(nam, base + kFreePath, {});
            bool freed = false;
            QObject::connect(r, &QNetworkReply::finished, [r, &freed] {
                freed = true;
                r->deleteLater();
            });
            if (!waitUntil([&] { return freed; }, 30000))
                failed = true;
            return timer.nsecsElapsed() / 1e6;
        },
        [&] {
            user->setIpNums(kLines);
            c.setProxyTodayServerInfoList({});
            const QJsonObject reply = lineReply(c, ++run);
            batchAnswers = 0;
            freeAnswers = 0;
            QElapsedTimer timer;
            timer.start();
            c.setIsBatchSet(true);
            c.dealProxyServerInfoV2(reply, QStringLiteral("all"));
            if (!waitUntil([&] { return batchAnswers == requests; }, 30000)) {
                std::fprintf(stderr, "batch answers: %d of %d\n", batchAnswers, requests);
                failed = true;
            }
            c.freeProxyPort();
            if (!waitUntil([&] { return freeAnswers == 1; }, 30000)) {
                std::fprintf(stderr, "no answer to the free\n");
                failed = true;
            }
            const double ms = timer.nsecsElapsed() / 1e6;
            if (c.getQTotalBindPort() != 0) {
                std::fprintf(stderr, "ports still bound after the free: %d\n",
                             c.getQTotalBindPort());
                failed = true;
            }
            return ms;
        });
    c.stopProxyV2();
    c.setStopUdpServer(true);
    const int left = Bench::endChildProcesses();
    if (failed)
        return 1;
    std::printf("batch bind of %d ports and free: %d requests, %d pauses of 10 ms; "
                "processes still running at the end, ended by pid: %d\n",
                kLines, requests, kPauses, left);
    Bench::report("1,000-port batch bind through the engine", rounds, 1.5);
    return 0;
}

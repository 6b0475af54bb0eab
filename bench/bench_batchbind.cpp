// A batch bind of 1,000 catalogue lines and the free of every port, against the stand-in
// engine in its record-only mode (no SOCKS5 server per port) on 127.0.0.1.
//
// The batch sends 34 requests (33 of 30 items, one of 10) with a pause of at least 10 ms
// after each full one, then "/api/freed_proxy_port". The floor, taken in the same run, is
// what that costs at the least: the 33 pauses plus the same 34 batch requests and the free
// request sent bare to the engine (a plain QNetworkAccessManager, no client code). The
// client's time runs from the line-list reply to the free's answer. Each side runs five
// times and the summary takes the fastest of each, as other work only ever adds time.
// Target: a ratio of at most 1.5.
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

#include "binding/staticlinerules.h"
#include "core/controller.h"
#include "core/deployment.h"
#include "model/userinfo.h"
#include "platform/processcontrol.h"
#include "service/httptransport.h"

namespace {

constexpr int kLines = 1000;
constexpr int kStartPort = 30000;
constexpr int kRuns = 5;
constexpr int kPauses = kLines / StaticLineRules::kChunk; // 33 full chunks
const QString kBatchPath = QStringLiteral("/api/batch_set_port_session");
const QString kFreePath = QStringLiteral("/api/freed_proxy_port");

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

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
QStringList bareBodies(const Controller &c)
{
    QStringList bodies;
    QJsonArray items;
    for (int i = 0; i < kLines; ++i) {
        StaticLineRules::Item item;
        item.userSession = QString::fromLatin1(c.getTextCipher().encrypt("bench@kiv.test"));
        item.area = QStringLiteral("DE-random-Berlin");
        item.port = kStartPort + i;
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
    QCoreApplication app(argc, argv);
    // The engine's start and stop end engines by image name: only this run's own.
    ProcessControl::setScopePid(QCoreApplication::applicationPid());
    QTemporaryDir program;
    QTemporaryDir documents;
    const QString engine = program.path() + QStringLiteral("/KivLocalProxy.exe");
    if (!QFile::copy(QStringLiteral(KIV_BENCH_ENGINE), engine)) {
        std::fprintf(stderr, "stand-in engine not found: %s\n", KIV_BENCH_ENGINE);
        return 1;
    }
    QFile::setPermissions(engine, QFile::permissions(engine) | QFileDevice::ExeOwner);
    qputenv("KIV_STANDIN_RECORD_ONLY", "1");

    // Every host on loopback: nothing leaves this machine.
    Deployment deployment = Deployment::defaults();
    deployment.localIp = QStringLiteral("127.0.0.1");
    deployment.accountHost = QStringLiteral("https://127.0.0.1:9");
    deployment.catalogueHostSocks = QStringLiteral("https://127.0.0.1:9");
    deployment.catalogueHostHttp = QStringLiteral("https://127.0.0.1:9");
    Controller c(AppEnvironment{program.path(), documents.path(), deployment});
    c.initCountryNameMapEn();
    c.initCountryNameMapCn();
    c.initTimer();
    c.setServerStatusInterval(50);
    const int api = freePort();
    c.setEngineApiRanges({api, api + 1}, {api, api + 1});
    c.setStartPort(kStartPort);
    c.setPortNum(kLines);
    c.setPortForProgrameProxy(kStartPort - 1);
    c.createPortInfoList();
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

    double clientBest = 1e9;
    double localOfBest = 0; // the reply and the batch loop, before the paced sends
    for (int run = 0; run < kRuns; ++run) {
        user->setIpNums(kLines);
        c.setProxyTodayServerInfoList({});
        const QJsonObject reply = lineReply(c, run + 1);
        batchAnswers = 0;
        freeAnswers = 0;
        QElapsedTimer timer;
        timer.start();
        c.setIsBatchSet(true);
        c.dealProxyServerInfoV2(reply, QStringLiteral("all"));
        const double local = timer.nsecsElapsed() / 1e6;
        if (!waitUntil([&] { return batchAnswers == requests; }, 30000)) {
            std::fprintf(stderr, "batch answers: %d of %d\n", batchAnswers, requests);
            return 1;
        }
        c.freeProxyPort();
        if (!waitUntil([&] { return freeAnswers == 1; }, 30000)) {
            std::fprintf(stderr, "no answer to the free\n");
            return 1;
        }
        if (timer.nsecsElapsed() / 1e6 < clientBest) {
            clientBest = timer.nsecsElapsed() / 1e6;
            localOfBest = local;
        }
        if (c.getQTotalBindPort() != 0) {
            std::fprintf(stderr, "ports still bound after the free: %d\n", c.getQTotalBindPort());
            return 1;
        }
    }

    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    const QStringList bodies = bareBodies(c);
    double bareBest = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        int done = 0;
        for (const QString &body : bodies) {
            QNetworkReply *r = postBare(nam, base + kBatchPath, {{QStringLiteral("data"), body}});
            QObject::connect(r, &QNetworkReply::finished, [r, &done] {
                ++done;
                r->deleteLater();
            });
        }
        if (!waitUntil([&] { return done == bodies.size(); }, 30000))
            return 1;
        QNetworkReply *r = postBare(nam, base + kFreePath, {});
        bool freed = false;
        QObject::connect(r, &QNetworkReply::finished, [r, &freed] {
            freed = true;
            r->deleteLater();
        });
        if (!waitUntil([&] { return freed; }, 30000))
            return 1;
        bareBest = std::min(bareBest, timer.nsecsElapsed() / 1e6);
    }
    c.stopProxyV2();

    const double floor = kPauses * 10.0 + bareBest;
    const double ratio = clientBest / floor;
    std::printf("batch bind of %d ports and free: %d requests, %d pauses of 10 ms\n", kLines,
                requests, kPauses);
    std::printf("  client %.1f ms (reply and batch loop %.1f ms), floor %.1f ms (pauses %d ms + "
                "bare requests %.1f ms)\n",
                clientBest, localOfBest, floor, kPauses * 10, bareBest);
    std::printf("  ratio %.2f (target <= 1.5) %s\n", ratio, ratio <= 1.5 ? "ok" : "OVER");
    return 0;
}

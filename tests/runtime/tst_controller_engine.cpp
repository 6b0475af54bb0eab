#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include "core/controller.h"
#include "enginestandin.h"
#include "fakesockettable.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/endpoints.h"
#include "service/httptransport.h"
#include "testenv.h"
#include "testports.h"
#include "testtime.h"

namespace {

const char kPassword[] = "pw-9f3 \"secret\"";

AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app;
    app.programDir = env.programDir();
    app.documentsDir = env.documentsDir();
    app.deployment = Deployment::defaults();
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    return app;
}

bool waitUntilClosed(int port, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (EngineStandin::canConnect(port)) {
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    g_log << msg;
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

QTimer *timerNamed(Controller &c, const char *name)
{
    return c.findChild<QTimer *>(QLatin1String(name));
}

// The calls of the log that have one of these names (a text argument after ':' kept).
QStringList callsNamed(const CallLog &log, const QStringList &names)
{
    QStringList found;
    for (const QString &call : log.calls) {
        if (names.contains(call.section(QLatin1Char(':'), 0, 0)))
            found << call;
    }
    return found;
}

// A code-0 engine message: the engine bound these lines itself (by IP count).
QString boundLinesMessage(const QList<QPair<int, QString>> &portsAndIps)
{
    QJsonArray lines;
    for (const auto &line : portsAndIps) {
        lines.append(QJsonObject{{QStringLiteral("country"), QStringLiteral("US")},
                                 {QStringLiteral("ip"), line.second},
                                 {QStringLiteral("port"), line.first},
                                 {QStringLiteral("check_type"), 0}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), lines}})
            .toJson(QJsonDocument::Compact));
}

// A Controller with the timers of start-up and the test's own port choices: each test
// takes an API port range of its own, so tests running side by side never meet.
ControllerParts partsOf(RecordingParts &recording, bool ownServiceData)
{
    ControllerParts p = recording.parts();
    if (ownServiceData)
        p.serviceData = nullptr;
    return p;
}

struct EngineFixture
{
    TestEnv env;
    RecordingParts parts;
    Controller c{environmentOf(env), parts.parts()};
    EngineStandin standin{env.programDir()};
    QUdpSocket messages;

    // ownServiceData: the program's own service data in place of the recording one.
    explicit EngineFixture(bool ownServiceData = false)
        : c{environmentOf(env), partsOf(parts, ownServiceData)}
    {
        c.initTimer();
        EngineStandin::useOwnPorts(c, 5);
        messages.bind(QHostAddress(QHostAddress::LocalHost), 0);
        c.setLocalUDPPort(messages.localPort());
        c.setEffectiveTime(7200);
        c.setDebugIp(QString());
        c.setDebugPort(0);
        UserInfo *u = UserInfo::getInstance();
        u->setUserName(QStringLiteral("tester@kiv.test"));
        u->setPassword(QLatin1String(kPassword));
        u->setEmail(QStringLiteral("tester@kiv.test"));
        u->setIpNums(42);
    }
    ~EngineFixture()
    {
        if (c.getIsStart())
            c.stopProxyV2();
        c.freeDLL();
    }
};

} // namespace

class TstControllerEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startAndStop_data();
    void startAndStop();
    void readyByThePoll_data();
    void readyByThePoll();
    void engineRequests();
    void missingExecutable();
    void apiPortChoice_data();
    void apiPortChoice();
    void noFreeApiPort();
    void readyOncePerStart();
    void stopEmptiesAndHoldsLists();
    void restartWhileSignedInRefetches();
    void portRangeReport();
    void portRangeReportKeepsTheEnginesOwnPorts();
    void userAgentsAfterReady();
};

void TstControllerEngine::initTestCase()
{
    EngineStandin::adoptOrphans();
    QLoggingCategory::setFilterRules(QStringLiteral("kiv.*.debug=true"));
    g_previousHandler = qInstallMessageHandler(captureLog);
}

void TstControllerEngine::startAndStop_data()
{
    QTest::addColumn<int>("forms");
    QTest::addColumn<bool>("library");
    QTest::newRow("library") << int(EngineStandin::Library) << true;
    QTest::newRow("executable") << int(EngineStandin::Executable) << false;
    QTest::newRow("both: the library wins")
        << int(EngineStandin::Library | EngineStandin::Executable) << true;
}

void TstControllerEngine::startAndStop()
{
    QFETCH(int, forms);
    QFETCH(bool, library);
    EngineFixture f;
    QVERIFY(EngineStandin::install(f.env.programDir(), forms));
    QCOMPARE(f.c.loadS5Dll(), library);
    QCOMPARE(f.c.getEngineApiBase(), QStringLiteral("http://127.0.0.1:10086"));
    QVERIFY(!f.c.getIsStart());

    QSignalSpy status(&f.c, &Controller::localTranStatus);
    QSignalSpy messages(&f.c, &Controller::proxyClientMessage);
    QSignalSpy ports(&f.c, &Controller::sendLocalPort);
    g_log.clear();
    QVERIFY(f.c.startProxyV2());
    QVERIFY(f.c.getIsStart());
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), true);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(),
             library ? QStringLiteral("Start success  !") : QStringLiteral("Start success!"));
    const int api = f.c.getLocalPort();
    QCOMPARE(api, f.c.libraryApiRange().start);
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.at(0).at(0).toString(), QString::number(api));
    QCOMPARE(f.c.getEngineApiBase(), QStringLiteral("http://127.0.0.1:%1").arg(api));
    QVERIFY(timerNamed(f.c, "serverStatusTimer")->isActive());
    QVERIFY(timerNamed(f.c, "bindExpiryTimer")->isActive());
    QCOMPARE(timerNamed(f.c, "bindExpiryTimer")->interval(), 120000);

    // What the engine was given.
    QVERIFY(f.standin.waitFor(QStringLiteral("start")));
    const QJsonObject start = f.standin.records(QStringLiteral("start")).constFirst();
    QCOMPARE(start.value(QStringLiteral("form")).toString(),
             library ? QStringLiteral("library") : QStringLiteral("executable"));
    const QJsonObject v = start.value(QStringLiteral("values")).toObject();
    QCOMPARE(v.value(QStringLiteral("api_port")).toInt(), api);
    QCOMPARE(v.value(QStringLiteral("user")).toString(), QStringLiteral("tester@kiv.test"));
    QCOMPARE(v.value(QStringLiteral("pwd")).toString(), QLatin1String(kPassword));
    QCOMPARE(v.value(QStringLiteral("uuid")).toString(), f.c.getUuid());
    QCOMPARE(v.value(QStringLiteral("proxy_port_start")).toInt(), f.c.getStartPort());
    QCOMPARE(v.value(QStringLiteral("proxy_port_num")).toInt(), 5);
    QCOMPARE(v.value(QStringLiteral("program_port")).toInt(), f.c.getPortForProgrameProxy());
    QCOMPARE(v.value(QStringLiteral("inner_ip")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(v.value(QStringLiteral("udp_port")).toInt(), f.c.getLocalUDPPort());
    QCOMPARE(v.value(QStringLiteral("debug_ip")).toString(), QString());
    QCOMPARE(v.value(QStringLiteral("debug_port")).toInt(), 0);
    QCOMPARE(v.value(QStringLiteral("user_ip")).toInt(), 42);
    QCOMPARE(v.value(QStringLiteral("effective_time")).toInt(), 7200);
    if (!library)
        QCOMPARE(start.value(QStringLiteral("argv")).toArray().size(), 13);
    for (const QString &line : qAsConst(g_log))
        QVERIFY2(!line.contains(QLatin1String(kPassword)), qPrintable(line));
    if (!library)
        QVERIFY(g_log.filter(QStringLiteral("args = ")).size() == 1);

    // The engine answers where the client will ask.
    QVERIFY(EngineStandin::canConnect(api, 10000));

    f.c.stopProxyV2();
    QVERIFY(!f.c.getIsStart());
    QCOMPARE(status.size(), 2);
    QCOMPARE(status.at(1).at(0).toBool(), false);
    QVERIFY(!timerNamed(f.c, "serverStatusTimer")->isActive());
    QVERIFY(!timerNamed(f.c, "bindExpiryTimer")->isActive());
    if (library)
        QVERIFY(f.standin.waitFor(QStringLiteral("reset")));
    QVERIFY(waitUntilClosed(api));
    // The address of the last start stays.
    QCOMPARE(f.c.getEngineApiBase(), QStringLiteral("http://127.0.0.1:%1").arg(api));
}

void TstControllerEngine::readyByThePoll_data()
{
    QTest::addColumn<int>("forms");
    QTest::newRow("library") << int(EngineStandin::Library);
    QTest::newRow("executable") << int(EngineStandin::Executable);
}

// The real poll through the transport: the engine is not ready for its first answers and
// answers slowly, so several polls are under way when it becomes ready.
void TstControllerEngine::readyByThePoll()
{
    QFETCH(int, forms);
    EngineFixture f;
    QVERIFY(EngineStandin::install(f.env.programDir(), forms));
    f.c.loadS5Dll();
    QSignalSpy status(&f.c, &Controller::sendServerStatus);
    // The polls sent, and those that are no longer under way: answered, failed on the
    // network (their later time-out does not count again) or timed out without an answer.
    int pollsSent = 0;
    int pollsDone = 0;
    HttpTransport *transport = f.c.transport();
    const auto isPoll = [](const QString &key) {
        return key.contains(QLatin1String("/api/get_server_status"));
    };
    connect(transport, &HttpTransport::requestPosted, this,
            [&](const QString &key) { pollsSent += isPoll(key) ? 1 : 0; });
    connect(transport, &HttpTransport::replyArrived, this,
            [&](const QString &key) { pollsDone += isPoll(key) ? 1 : 0; });
    connect(transport, &HttpTransport::requestFailed, this,
            [&](const QString &key) { pollsDone += isPoll(key) ? 1 : 0; });
    connect(transport, &HttpTransport::requestTimedOut, this,
            [&](const QString &key, bool afterNetworkError) {
                pollsDone += isPoll(key) && !afterNetworkError ? 1 : 0;
            });
    qputenv("KIV_STANDIN_FAIL_POLLS", "2");
    qputenv("KIV_STANDIN_POLL_DELAY_MS", "200");
    const bool started = f.c.startProxyV2();
    qunsetenv("KIV_STANDIN_FAIL_POLLS");
    qunsetenv("KIV_STANDIN_POLL_DELAY_MS");
    QVERIFY(started);

    // The executable form starts a process of its own first: on a loaded machine that alone
    // can take seconds. Answers arrive in any order, so a "starting" answer may still come
    // after the ready one.
    const auto readyAnswer = [&status] {
        for (const QList<QVariant> &s : qAsConst(status)) {
            if (s.at(0).toBool())
                return s;
        }
        return QList<QVariant>();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!readyAnswer().isEmpty(), TestTime::ms(30000));
    const QList<QVariant> ready = readyAnswer();
    QCOMPARE(ready.at(1).toString(), QStringLiteral("gate.standin.test:7000"));
    QCOMPARE(f.c.getProxyServerAddress(), QStringLiteral("gate.standin.test:7000"));
    QCOMPARE(status.at(0), QVariantList({false, QString()}));
    QVERIFY(!timerNamed(f.c, "serverStatusTimer")->isActive());
    const int polls = f.standin.requests(QStringLiteral("/api/get_server_status")).size();
    QVERIFY2(polls >= 4, qPrintable(QString::number(polls)));
    // The answers still under way arrive; the poll has stopped, so no new one is sent.
    QTRY_COMPARE_WITH_TIMEOUT(pollsDone, pollsSent, TestTime::ms(30000));
    QCOMPARE(callsNamed(f.parts.log,
                        {QStringLiteral("resendBindings"), QStringLiteral("createUserAgent")}),
             QStringList({QStringLiteral("resendBindings"),
                          QStringLiteral("createUserAgent:chrome:10-firefox:10")}));
    int successes = 0;
    for (const QList<QVariant> &s : qAsConst(status))
        successes += s.at(0).toBool() ? 1 : 0;
    QCOMPARE(successes, 1);

    // Each poll is an empty form with the common headers, on the chosen address.
    const QJsonObject poll =
        f.standin.requests(QStringLiteral("/api/get_server_status")).constFirst();
    QCOMPARE(poll.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    QVERIFY(poll.value(QStringLiteral("fields")).toArray().isEmpty());
    QCOMPARE(poll.value(QStringLiteral("headers"))
                 .toObject()
                 .value(QStringLiteral("union-id"))
                 .toString(),
             f.c.getUuid());
    f.c.stopProxyV2();
}

void TstControllerEngine::engineRequests()
{
    EngineFixture f;
    QVERIFY(EngineStandin::install(f.env.programDir(), EngineStandin::Library));
    QVERIFY(f.c.loadS5Dll());
    QVERIFY(f.c.startProxyV2());
    const int start = f.c.getStartPort();
    f.c.setPortRange(QString::number(start), QStringLiteral("3"));
    f.c.refreshUserIpBalance(QStringLiteral("17"));
    QVERIFY(f.standin.waitForRequests(QStringLiteral("/api/reset_port"), 1));
    QVERIFY(f.standin.waitForRequests(QStringLiteral("/api/refreshUserIpBalance"), 1));
    QCOMPARE(f.standin.requests(QStringLiteral("/api/reset_port"))
                 .constFirst()
                 .value(QStringLiteral("fields"))
                 .toArray(),
             QJsonArray({QJsonArray{QStringLiteral("start_port"), QString::number(start)},
                         QJsonArray{QStringLiteral("port_num"), QStringLiteral("3")}}));
    QCOMPARE(f.standin.requests(QStringLiteral("/api/refreshUserIpBalance"))
                 .constFirst()
                 .value(QStringLiteral("fields"))
                 .toArray(),
             QJsonArray() << QJsonArray({QStringLiteral("balance"), QStringLiteral("17")}));
}

void TstControllerEngine::missingExecutable()
{
    EngineFixture f;
    QVERIFY(!f.c.loadS5Dll());
    // The automatic report is the account's feedback request (its fields are the account's
    // to test); the engine control hands it the user, e-mail and text.
    QSignalSpy posted(f.c.transport(), &HttpTransport::requestPosted);
    QSignalSpy messages(&f.c, &Controller::proxyClientMessage);
    QSignalSpy status(&f.c, &Controller::localTranStatus);
    QVERIFY(!f.c.startProxyV2());
    const QString expected =
        QStringLiteral("Start failed:2:\"%1/KivLocalProxy.exe\"").arg(f.env.programDir());
    QCOMPARE(f.c.getErrorType(), 2);
    QCOMPARE(f.c.getProxyStartErrorMessage(), expected);
    QStringList feedbacks;
    for (const QList<QVariant> &request : qAsConst(posted)) {
        const QString url = request.at(0).toString().section(QLatin1Char('|'), 0, 0);
        if (url == f.c.getWebDomain() + QLatin1String(Api::feedback))
            feedbacks << url;
    }
    QCOMPARE(feedbacks.size(), 1);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), expected);
    QVERIFY(!f.c.getIsStart());
    QCOMPARE(status.size(), 0);
    // The poll goes on: an engine may still come up on that address.
    QVERIFY(timerNamed(f.c, "serverStatusTimer")->isActive());
}

void TstControllerEngine::apiPortChoice_data()
{
    QTest::addColumn<bool>("library");
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<int>("expected");
    QTest::newRow("library, first free") << true << QList<int>{} << 4000;
    QTest::newRow("library, skips held") << true << QList<int>{4000, 4001, 4003} << 4002;
    QList<int> allButLast;
    for (int p = 4000; p < 4999; ++p)
        allButLast << p;
    QTest::newRow("library, last") << true << allButLast << 4999;
    QTest::newRow("executable, unprivileged start") << false << QList<int>{} << 1024;
    QTest::newRow("executable, skips held") << false << QList<int>{1024, 1025} << 1026;
}

// The real ranges, over a made-up socket table: the engine form's range and the ports the
// table holds decide.
void TstControllerEngine::apiPortChoice()
{
    QFETCH(bool, library);
    QFETCH(QList<int>, held);
    QFETCH(int, expected);
    EngineFixture f;
    f.c.setEngineApiRanges(EnginePorts::libraryApiRange(), EnginePorts::executableApiRange(1024));
    FakeSocketTable table;
    for (int p : held)
        table.tcp.append({quint16(p), quint64(p)});
    SocketTable::setInstance(&table);
    // No engine in the folder: the executable start fails after the port was chosen.
    if (library)
        QVERIFY(EngineStandin::install(f.env.programDir(), EngineStandin::Library));
    QCOMPARE(f.c.loadS5Dll(), library);
    QSignalSpy ports(&f.c, &Controller::sendLocalPort);
    f.c.startProxyV2();
    SocketTable::setInstance(nullptr);
    QCOMPARE(f.c.getLocalPort(), expected);
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports.at(0).at(0).toString(), QString::number(expected));
    f.c.stopProxyV2();
}

// Port 0 would never become ready: the start is refused and nothing is started.
void TstControllerEngine::noFreeApiPort()
{
    EngineFixture f;
    QVERIFY(EngineStandin::install(f.env.programDir(), EngineStandin::Library));
    QVERIFY(f.c.loadS5Dll());
    FakeSocketTable table;
    for (int p = 4000; p < 5000; ++p)
        table.tcp.append({quint16(p), quint64(p)});
    SocketTable::setInstance(&table);
    f.c.setEngineApiRanges(EnginePorts::libraryApiRange(), EnginePorts::executableApiRange(1024));
    QSignalSpy ports(&f.c, &Controller::sendLocalPort);
    QSignalSpy messages(&f.c, &Controller::proxyClientMessage);
    const bool started = f.c.startProxyV2();
    SocketTable::setInstance(nullptr);
    QVERIFY(!started);
    QVERIFY(!f.c.getIsStart());
    QCOMPARE(f.c.getLocalPort(), 0);
    QCOMPARE(ports.size(), 0);
    QCOMPARE(messages.size(), 1);
    QVERIFY(!timerNamed(f.c, "serverStatusTimer")->isActive());
    QVERIFY(f.standin.records(QStringLiteral("start")).isEmpty());
    QCOMPARE(f.c.getEngineApiBase(), QStringLiteral("http://127.0.0.1:10086"));
}

void TstControllerEngine::readyOncePerStart()
{
    EngineFixture f;
    QVERIFY(EngineStandin::install(f.env.programDir(), EngineStandin::Library));
    QVERIFY(f.c.loadS5Dll());
    const QStringList readyCalls{QStringLiteral("resendBindings"),
                                 QStringLiteral("createUserAgent:chrome:10-firefox:10")};
    const QStringList readyNames{QStringLiteral("resendBindings"),
                                 QStringLiteral("createUserAgent")};
    QSignalSpy ready(&f.c, &Controller::sendServerStatus);
    QVERIFY(f.c.startProxyV2());

    f.c.dealGetServerStatus({{QStringLiteral("code"), 1}});
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0), QVariantList({false, QString()}));
    QCOMPARE(callsNamed(f.parts.log, readyNames), QStringList());
    QVERIFY(timerNamed(f.c, "serverStatusTimer")->isActive());

    const QJsonObject ok{{QStringLiteral("code"), 0},
                         {QStringLiteral("data"), QStringLiteral("gate.example:7000")}};
    f.c.dealGetServerStatus(ok);
    f.c.dealGetServerStatus(ok); // a second poll that was already under way
    QCOMPARE(callsNamed(f.parts.log, readyNames), readyCalls);
    QCOMPARE(ready.size(), 2);
    QCOMPARE(ready.at(1), QVariantList({true, QStringLiteral("gate.example:7000")}));
    QCOMPARE(f.c.getProxyServerAddress(), QStringLiteral("gate.example:7000"));
    QVERIFY(!timerNamed(f.c, "serverStatusTimer")->isActive());
    QVERIFY(f.c.getIsStart());

    // A ready answer that arrives after the stop marks nothing running.
    f.c.stopProxyV2();
    f.c.dealGetServerStatus(ok);
    QVERIFY(!f.c.getIsStart());
    QCOMPARE(callsNamed(f.parts.log, readyNames), readyCalls);

    // A new start is ready again once.
    QVERIFY(f.c.startProxyV2());
    f.c.dealGetServerStatus(ok);
    f.c.dealGetServerStatus(ok);
    QCOMPARE(callsNamed(f.parts.log, readyNames), readyCalls + readyCalls);
}

void TstControllerEngine::stopEmptiesAndHoldsLists()
{
    EngineFixture f;
    f.c.createPortInfoList();
    // Lines the engine bound itself: one on the range, one on the program port.
    const int rangePort = f.c.getStartPort();
    const int programPort = f.c.getPortForProgrameProxy();
    f.c.dealMsgFromLocalUDP(boundLinesMessage(
        {{rangePort, QStringLiteral("1.1.1.1")}, {programPort, QStringLiteral("2.2.2.2")}}));
    const QList<QObject *> bound = f.c.getProxyTodayServerInfoList();
    QCOMPARE(bound.size(), 2);
    QCOMPARE(f.c.getQTotalBindPort(), 2);
    f.c.startHourTimer();

    f.parts.log.calls.clear();
    bool relayStopFlag = false;
    f.parts.log.onCall = [&](const QString &call) {
        if (call == QLatin1String("closePhoneRelay"))
            relayStopFlag = f.c.getStopUdpClient();
    };
    // The recount that ends the release, once the engine is marked stopped.
    bool stoppedAtRelease = false;
    QObject::connect(&f.c, &Controller::totalBindPortChanged, &f.c, [&] {
        stoppedAtRelease = !f.c.getIsStart();
        f.parts.log.record("port table released");
    });
    f.c.stopProxyV2();
    QCOMPARE(f.parts.log.calls,
             QStringList({QStringLiteral("flushListSaves"), QStringLiteral("notifyPhonesOffline"),
                          QStringLiteral("stopApiAutoProxy"), QStringLiteral("closePhoneRelay"),
                          QStringLiteral("port table released")}));
    QVERIFY(relayStopFlag);
    QVERIFY(stoppedAtRelease);

    // Every entry unused; a line keeps its port only on the program port. No line is
    // deleted: views may still show them.
    for (QObject *o : f.c.getPortInfoList())
        QVERIFY(!qobject_cast<PortInfo *>(o)->getUsed());
    QCOMPARE(qobject_cast<ProxyServerInfo *>(bound.at(1))->getBindPort(), 0);
    QCOMPARE(qobject_cast<ProxyServerInfo *>(bound.at(0))->getBindPort(), programPort);
    QCOMPARE(f.c.getQTotalBindPort(), 0);
    QVERIFY(f.c.getProxyTodayServerInfoList().isEmpty());
    QVERIFY(f.c.getProxyServerInfoListForApi().isEmpty());
    QVERIFY(f.c.getFavoriteProxyServerInfoList().isEmpty());
    QVERIFY(f.c.getProxyServerInfo().isEmpty());
    QVERIFY(f.c.isTodayListHeldByStop());
    QVERIFY(f.c.isStaticListHeldByStop());
    // The hourly catalogue refresh needs no engine and keeps running.
    QVERIFY(timerNamed(f.c, "hourTimer")->isActive());
    QVERIFY(!timerNamed(f.c, "refreshListTimer")->isActive());
}

void TstControllerEngine::restartWhileSignedInRefetches()
{
    EngineFixture f;
    QVERIFY(EngineStandin::install(f.env.programDir(), EngineStandin::Library));
    QVERIFY(f.c.loadS5Dll());
    const QString refetch = QStringLiteral("refetchLists");

    f.c.setIsLogin(true);
    QVERIFY(f.c.startProxyV2()); // the first start after a sign-in: the sign-in fetched
    QCOMPARE(f.parts.log.count(refetch), 0);
    f.c.stopProxyV2();
    QVERIFY(f.c.startProxyV2());
    QCOMPARE(f.parts.log.count(refetch), 1);
    QVERIFY(timerNamed(f.c, "refreshListTimer")->isActive());
    f.c.stopProxyV2();

    // Signed out in between: nothing to fetch for.
    f.c.setIsLogin(false);
    QVERIFY(f.c.startProxyV2());
    QCOMPARE(f.parts.log.count(refetch), 1);
}

void TstControllerEngine::portRangeReport()
{
    EngineFixture f;
    QTcpServer busy;
    // Three consecutive ports, the middle one held by this test.
    int start = 0;
    for (int tries = 0; tries < 20 && start == 0; ++tries) {
        const int candidate = TestPorts::take(3);
        QTcpServer a, c;
        if (candidate > 0 && candidate < 65000 &&
            a.listen(QHostAddress::LocalHost, quint16(candidate)) &&
            c.listen(QHostAddress::LocalHost, quint16(candidate + 2)) &&
            busy.listen(QHostAddress::LocalHost, quint16(candidate + 1)))
            start = candidate;
    }
    QVERIFY(start > 0);
    const QString report = f.c.setPortRange(QString::number(start), QStringLiteral("3"));
    QCOMPARE(report, QStringLiteral("Port %1 can be used \nPort %2 can not be used \n"
                                    "Port %3 can be used \n\n2 port can be used \n"
                                    "1 port occupied")
                         .arg(start)
                         .arg(start + 1)
                         .arg(start + 2));
    QCOMPARE(f.c.getStartPort(), start);
    QCOMPARE(f.c.getPortNum(), 3);
}

// With the engine library inside the client, a bound line's port may be served by a
// process the engine started (the stand-in's SOCKS5 server): the port is the client's own
// and counts as usable, like a port of the engine executable.
void TstControllerEngine::portRangeReportKeepsTheEnginesOwnPorts()
{
    EngineFixture f;
    QVERIFY(EngineStandin::install(f.env.programDir(), EngineStandin::Library));
    QVERIFY(f.c.loadS5Dll());
    const int port = TestPorts::take(1);
    QVERIFY(port > 0);
    QProcess server;
    server.start(QStringLiteral("microsocks"), {QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                                                QStringLiteral("-p"), QString::number(port)});
    QVERIFY2(server.waitForStarted(TestTime::ms(10000)), "microsocks starts");
    QTRY_VERIFY2_WITH_TIMEOUT(EngineStandin::canConnect(port), "the child process listens",
                              TestTime::ms(10000));
    const QString report = f.c.setPortRange(QString::number(port), QStringLiteral("1"));
    QCOMPARE(report, QStringLiteral("Port %1 can be used \n\n1 port can be used \n"
                                    "0 port occupied")
                         .arg(port));
    server.kill();
    server.waitForFinished(TestTime::ms(10000));
}

// The ready engine is asked for the browsers' user agents, and its answer is the list the
// browser launches pick from.
void TstControllerEngine::userAgentsAfterReady()
{
    EngineFixture f(true);
    QVERIFY(EngineStandin::install(f.env.programDir(), EngineStandin::Library));
    QVERIFY(f.c.loadS5Dll());
    QSignalSpy agents(&f.c, &Controller::useragentStatus);
    QVERIFY(f.c.startProxyV2());
    QTRY_VERIFY_WITH_TIMEOUT(agents.size() == 1, TestTime::ms(30000));
    QCOMPARE(agents.first(), QVariantList{true});
    const QList<QJsonObject> sent = f.standin.requests(QStringLiteral("/api/create_useragent"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value(QStringLiteral("fields")).toArray(),
             QJsonArray() << QJsonArray(
                 {QStringLiteral("tag"), QStringLiteral("chrome:10-firefox:10")}));
    const QList<QObject *> list = f.c.getUserAgentList();
    QCOMPARE(list.size(), 20);
    QCOMPARE(list.first()->property("qTag").toString(), QStringLiteral("chrome"));
    QCOMPARE(list.last()->property("qTag").toString(), QStringLiteral("firefox"));
    f.c.stopProxyV2();
}

QTEST_MAIN(TstControllerEngine)
#include "tst_controller_engine.moc"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include <memory>

#include "binding/porttable.h"
#include "core/controller.h"
#include "enginestandin.h"
#include "faketransport.h"
#include "foreignsender.h"
#include "logcapture.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/endpoints.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// Every address the engine is given stays on loopback.
AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app = env.appEnvironment();
    // Only the deployment's local IP is overridden; everything else comes from the test
    // environment as given.
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    return app;
}

// Only port, check_type and ip vary. The tests below show check_type 1 giving bind type 4 (billed
// by traffic) and 0 giving bind type 1 (billed by IP count).
QJsonObject lineObject(int port, int checkType, const QString &ip)
{
    return QJsonObject{{QStringLiteral("country"), QStringLiteral("US")},
                       {QStringLiteral("city"), QStringLiteral("Dallas")},
                       {QStringLiteral("postal"), QStringLiteral("75201")},
                       {QStringLiteral("isp"), QStringLiteral("Standin ISP")},
                       {QStringLiteral("iso"), QStringLiteral("US")},
                       {QStringLiteral("server"), QStringLiteral("srv-token")},
                       {QStringLiteral("sn"), QStringLiteral("sn-token")},
                       {QStringLiteral("ip"), ip},
                       {QStringLiteral("server_region"), QStringLiteral("us")},
                       {QStringLiteral("state"), QStringLiteral("TX")},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("check_type"), checkType}};
}

// A success envelope {code:0,data:[...]} in compact UTF-8, the shape the handler reads as a line
// list.
QString linesMessage(const QJsonArray &lines)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), lines}})
            .toJson(QJsonDocument::Compact));
}

// Null when the port has no table entry or its line info is no ProxyServerInfo; the tests read
// null as a freed port.
ProxyServerInfo *lineAt(const Controller &c, int port)
{
    PortInfo *entry = c.getPortTable().entry(port);
    return entry ? qobject_cast<ProxyServerInfo *>(entry->getLineInfo()) : nullptr;
}

// A Controller with its engine listener and the stand-in engine started on ports of this
// test's own; the engine's datagrams reach dealMsgFromLocalUDP the way the main window
// hands them over.
struct MessageFixture
{
    TestEnv env;
    RecordingParts parts;
    // Members initialise in declaration order, so env and parts exist before the Controller is
    // built from them.
    Controller c{environmentOf(env), parts.parts()};
    EngineStandin standin{env.programDir()};
    // A reference into parts, so it also shows lines added after the fixture was built.
    const QList<ProxyServerInfo *> &reported = parts.lineLists.addedToday;

    int saves() const { return parts.log.count(QStringLiteral("saveTodayListSoon")); }

    MessageFixture()
    {
        c.initTimer();
        EngineStandin::useOwnPorts(c, 3);
        c.createPortInfoList();
        UserInfo *u = UserInfo::getInstance();
        u->setUserName(QStringLiteral("tester@kiv.test"));
        // The baseline the tests compare against: 41 after one line billed by IP count, 42 when
        // nothing was billed.
        u->setIpNums(42);
        // Connected before createUDPServerThread starts the listener, so every handed-over
        // datagram already has its handler.
        QObject::connect(&c, &Controller::getProxyServerInfoFromLocal, &c,
                         &Controller::dealMsgFromLocalUDP);
        c.createUDPServerThread();
    }
    ~MessageFixture()
    {
        // stopProxyV2 only for a started engine; freeDLL runs in every case.
        if (c.getIsStart())
            c.stopProxyV2();
        c.freeDLL();
    }

    bool startEngine()
    {
        return EngineStandin::install(env.programDir(), EngineStandin::Library) && c.loadS5Dll() &&
               c.startProxyV2() && standin.waitFor(QStringLiteral("start"));
    }
    // Port i of the Controller's range, counted from its start port.
    int port(int i) const { return c.getStartPort() + i; }
    // The calls of the lists and their files, in order (the engine's readiness answers
    // add calls of their own at any time).
    QStringList listCalls() const
    {
        QStringList calls;
        for (const QString &call : parts.log.calls) {
            // Every other recorded call is skipped, so the engine's readiness answers cannot upset
            // the order being compared.
            if (call == QLatin1String("addTodayList") || call == QLatin1String("saveTodayListSoon"))
                calls << call;
        }
        return calls;
    }

    // The engine sends `text` to the engine message port; true once it was handled.
    bool engineSends(const QString &text)
    {
        // Set up before the control request, so a handoff that happens while that request is still
        // waited on is caught.
        QSignalSpy handled(&c, &Controller::getProxyServerInfoFromLocal);
        const QJsonObject reply =
            EngineStandin::control(c.getLocalPort(), QStringLiteral("/control/datagram"),
                                   {{QStringLiteral("text"), text}});
        // toInt(-1) makes a missing or non-integer code count as a failed request.
        if (reply.value(QStringLiteral("code")).toInt(-1) != 0)
            return false;
        // The datagram may have been handled while the control request was waited for.
        if (handled.isEmpty() && !handled.wait(TestTime::ms(5000)))
            return false;
        // The handed-over text must be exactly the text sent, not some other datagram.
        return handled.at(0).at(0).toString() == text;
    }
};

// Who sends a datagram to the engine message port.
enum class Sender
{
    Engine,       // the engine, from its own socket
    OtherProcess, // another process of this user
    OtherUser,    // a process of another user
    Client        // a socket of the client's own that is not the engine's
};

// A Controller with its engine listener and the stand-in engine started in one form, over a
// transport that only records: whatever a datagram makes the client send is seen there.
struct SenderFixture
{
    TestEnv env;
    RecordingParts parts;
    FakeTransport transport;
    // Held by pointer because the Controller can only be built in the constructor body, after the
    // fake transport has been put into its parts.
    std::unique_ptr<Controller> c;
    EngineStandin standin{env.programDir()};

    explicit SenderFixture(EngineStandin::Form form)
    {
        ControllerParts p = parts.parts();
        // Whatever the datagram makes the client send goes to this recording transport instead.
        p.transport = &transport;
        c = std::make_unique<Controller>(environmentOf(env), p);
        c->initTimer();
        EngineStandin::useOwnPorts(*c, 3);
        c->createPortInfoList();
        UserInfo *u = UserInfo::getInstance();
        u->setUserName(QStringLiteral("tester@kiv.test"));
        u->setIpNums(1);
        QObject::connect(c.get(), &Controller::getProxyServerInfoFromLocal, c.get(),
                         &Controller::dealMsgFromLocalUDP);
        c->createUDPServerThread();
        // The == makes loadS5Dll succeed for the library form and fail for the executable form.
        // After that, the fixture waits up to 15 s for the "start" record and for the engine's
        // control port to accept connections.
        engineStarted =
            EngineStandin::install(env.programDir(), form) &&
            c->loadS5Dll() == (form == EngineStandin::Library) && c->startProxyV2() &&
            standin.waitFor(QStringLiteral("start"), 1, TestTime::ms(15000)) &&
            QTest::qWaitFor([this] { return EngineStandin::canConnect(c->getLocalPort()); },
                            TestTime::ms(15000));
    }
    ~SenderFixture()
    {
        if (c->getIsStart())
            c->stopProxyV2();
        c->freeDLL();
    }

    // The requests recorded for the IP-balance endpoint.
    int balanceRequests() const { return transport.to(QLatin1String(Api::getIpBalance)).size(); }

    // Read by the test with QVERIFY2 after construction, since the constructor reports nothing
    // itself.
    bool engineStarted = false;
};

} // namespace

class TstControllerEngineMessages : public QObject
{
    Q_OBJECT
private slots:
    void boundLinesJoinTheListsAndTable();
    void listedPortsFreed();
    void allPortsFreedKeepsTheProgramPort();
    void balanceAfterMixedBilling_data();
    void balanceAfterMixedBilling();
    void failures_data();
    void failures();
    void heardAgainAfterEngineRestart();
    void onlyTheEnginesSocketIsHeard_data();
    void onlyTheEnginesSocketIsHeard();
    void oneBalanceRequestAtATime();
};

void TstControllerEngineMessages::boundLinesJoinTheListsAndTable()
{
    MessageFixture f;
    QVERIFY(f.startEngine());
    QSignalSpy today(&f.c, &Controller::todayListChanged);
    QSignalSpy status(&f.c, &Controller::getLineListFromLocalStatus);
    QSignalSpy balance(&f.c, &Controller::getUserIpNumsStatus);
    const int outside = f.port(3) + 100; // beyond the range: gets an entry of its own
    // Captures from here on, so only the log lines from this message are counted.
    LogCapture log;
    // Four elements: a traffic line on port(0), an IP-billed line outside the range, one with port
    // 0, and one with no port key at all.
    QVERIFY(f.engineSends(
        linesMessage({lineObject(f.port(0), 1, QStringLiteral("1.1.1.1")),
                      lineObject(outside, 0, QStringLiteral("2.2.2.2")),
                      lineObject(0, 0, QStringLiteral("3.3.3.3")),
                      QJsonObject{{QStringLiteral("ip"), QStringLiteral("4.4.4.4")}}})));

    // Elements without a usable port are left out with a log line.
    QCOMPARE(log.count(QStringLiteral("without a usable port")), 2);
    const QList<QObject *> todayList = f.c.getProxyTodayServerInfoList();
    QCOMPARE(todayList.size(), 2);
    QCOMPARE(f.c.getProxyServerInfoListForApi().size(), 2);
    auto *traffic = qobject_cast<ProxyServerInfo *>(todayList.at(1));
    auto *byIp = qobject_cast<ProxyServerInfo *>(todayList.at(0));
    QCOMPARE(traffic->getIp(), QStringLiteral("1.1.1.1"));
    QCOMPARE(byIp->getIp(), QStringLiteral("2.2.2.2"));
    QCOMPARE(traffic->getBindType(), 4);
    QCOMPARE(byIp->getBindType(), 1);
    // The traffic line carries a 32-character session id.
    QCOMPARE(traffic->getSessionId().size(), 32);
    QCOMPARE(byIp->getRegion(), QStringLiteral("us"));

    QCOMPARE(lineAt(f.c, f.port(0)), traffic);
    QCOMPARE(lineAt(f.c, outside), byIp);
    // The port outside the range got a used entry, while port 0 never gets one.
    QVERIFY(f.c.getPortTable().entry(outside)->getUsed());
    QVERIFY(!f.c.getPortTable().entry(0));
    const QList<QObject *> table = f.c.getPortInfoList();
    // The outside port's entry was put in ascending order, not appended.
    for (int i = 1; i < table.size(); ++i)
        QVERIFY(qobject_cast<PortInfo *>(table.at(i - 1))->getPort() <
                qobject_cast<PortInfo *>(table.at(i))->getPort());
    QCOMPARE(f.c.getQTotalBindPort(), 2);

    // Only the traffic line is reported through addTodayList; the IP-billed one is not.
    QCOMPARE(f.reported, QList<ProxyServerInfo *>{traffic});
    // Reported, then saved once.
    QCOMPARE(f.listCalls(),
             QStringList({QStringLiteral("addTodayList"), QStringLiteral("saveTodayListSoon")}));
    QCOMPARE(today.size(), 1);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), true);
    QCOMPARE(status.at(0).at(1).toString(), QString());
    QCOMPARE(balance.size(), 1);
    // 42 minus the single IP-billed line.
    QCOMPARE(UserInfo::getInstance()->getIpNums(), 41);
}

void TstControllerEngineMessages::listedPortsFreed()
{
    MessageFixture f;
    QVERIFY(f.startEngine());
    QVERIFY(f.engineSends(linesMessage({lineObject(f.port(0), 0, QStringLiteral("1.1.1.1")),
                                        lineObject(f.port(1), 0, QStringLiteral("2.2.2.2")),
                                        lineObject(f.port(2), 0, QStringLiteral("3.3.3.3"))})));
    ProxyServerInfo *kept = lineAt(f.c, f.port(2));
    QVERIFY(kept);
    // Cleared so that saves() counts only what the free causes.
    f.parts.log.calls.clear();

    QSignalSpy freed(&f.c, &Controller::freeOnePortStatus);
    // Code 50 lists the ports to free as one comma-separated string in data.
    QVERIFY(f.engineSends(
        QStringLiteral("{\"code\":50,\"data\":\"%1,%2\"}").arg(f.port(0)).arg(f.port(1))));
    QCOMPARE(freed.size(), 1);
    QCOMPARE(freed.at(0).at(0).toBool(), true);
    QCOMPARE(freed.at(0).at(1).toString(), QString());
    for (int i : {0, 1}) {
        QVERIFY(!f.c.getPortTable().entry(f.port(i))->getUsed());
        QVERIFY(!lineAt(f.c, f.port(i)));
    }
    // The freed lines stay in the today list with bind port 0; only the kept line keeps port(2).
    for (QObject *o : f.c.getProxyTodayServerInfoList()) {
        auto *line = qobject_cast<ProxyServerInfo *>(o);
        QCOMPARE(line->getBindPort(), line == kept ? f.port(2) : 0);
    }
    QVERIFY(f.c.getPortTable().entry(f.port(2))->getUsed());
    // One save for the whole free, not one per port.
    QCOMPARE(f.saves(), 1);
    QCOMPARE(f.c.getQTotalBindPort(), 1);
}

void TstControllerEngineMessages::allPortsFreedKeepsTheProgramPort()
{
    MessageFixture f;
    QVERIFY(f.startEngine());
    const int program = f.c.getPortForProgrameProxy();
    // One line sits on the program port and one on port(1).
    QVERIFY(f.engineSends(linesMessage({lineObject(program, 1, QStringLiteral("9.9.9.9")),
                                        lineObject(f.port(1), 0, QStringLiteral("2.2.2.2"))})));
    ProxyServerInfo *onProgramPort = lineAt(f.c, program);
    ProxyServerInfo *other = lineAt(f.c, f.port(1));
    QVERIFY(onProgramPort && other);

    QSignalSpy freed(&f.c, &Controller::freePortStatus);
    // Code 100 frees every port.
    QVERIFY(f.engineSends(QStringLiteral("{\"code\":100}")));
    QCOMPARE(freed.size(), 1);
    QCOMPARE(freed.at(0).at(0).toBool(), true);
    QCOMPARE(freed.at(0).at(1).toString(), QString());
    for (QObject *o : f.c.getPortInfoList())
        QVERIFY(!qobject_cast<PortInfo *>(o)->getUsed());
    // Every table entry is unused, yet the line on the program port keeps its bind port while the
    // other is reset to 0.
    QCOMPARE(onProgramPort->getBindPort(), program);
    QCOMPARE(other->getBindPort(), 0);
}

void TstControllerEngineMessages::balanceAfterMixedBilling_data()
{
    QTest::addColumn<QList<int>>("checkTypes"); // -1: an element without a port
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("reported");

    // Every line billed by IP count takes one, wherever it stands in the message.
    QTest::newRow("traffic then IP") << QList<int>{1, 0} << 41 << 1;
    QTest::newRow("IP then traffic") << QList<int>{0, 1} << 41 << 1;
    // 42 - 3 = 39, and none of the three lines is reported.
    QTest::newRow("three by IP") << QList<int>{0, 0, 0} << 39 << 0;
    // Nothing billed: the balance stays 42 and both lines are reported.
    QTest::newRow("traffic only") << QList<int>{1, 1} << 42 << 2;
    // The -1 element is sent with port 0 and skipped, so one IP-billed line remains: 41, none
    // reported.
    QTest::newRow("skipped element is no line") << QList<int>{0, -1} << 41 << 0;
    QTest::newRow("no lines") << QList<int>{} << 42 << 0;
}

void TstControllerEngineMessages::balanceAfterMixedBilling()
{
    QFETCH(QList<int>, checkTypes);
    QFETCH(int, balance);
    QFETCH(int, reported);
    MessageFixture f;
    QVERIFY(f.startEngine());
    QJsonArray lines;
    for (int i = 0; i < checkTypes.size(); ++i) {
        const int type = checkTypes.at(i);
        lines.append(lineObject(type < 0 ? 0 : f.port(i), type < 0 ? 0 : type,
                                QStringLiteral("10.0.0.%1").arg(i + 1)));
    }
    QSignalSpy balanceSignal(&f.c, &Controller::getUserIpNumsStatus);
    QSignalSpy status(&f.c, &Controller::getLineListFromLocalStatus);
    QSignalSpy today(&f.c, &Controller::todayListChanged);
    QVERIFY(f.engineSends(linesMessage(lines)));
    QCOMPARE(UserInfo::getInstance()->getIpNums(), balance);
    // Told only when the balance went down.
    QCOMPARE(balanceSignal.size(), balance < 42 ? 1 : 0);
    QCOMPARE(f.reported.size(), reported);
    // Status and today signals fire once even for an empty list.
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), true);
    QCOMPARE(today.size(), 1);
}

void TstControllerEngineMessages::failures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reported"); // getLineListFromLocalStatus(false, message)
    QTest::addColumn<QString>("message");
    QTest::newRow("failure code") << "{\"code\":7,\"msg\":\"No usable IP was obtained\"}" << true
                                  << "No usable IP was obtained";
    // Without a code, the message still counts as a failure and its msg is reported, even though
    // data holds a port.
    QTest::newRow("no code") << "{\"data\":[{\"port\":40000}],\"msg\":\"odd\"}" << true << "odd";
    // The text "0" is not taken as code 0: a failure with an empty message.
    QTest::newRow("code as text") << "{\"code\":\"0\",\"data\":[]}" << true << "";
    // Unparsable text and an empty object report nothing at all.
    QTest::newRow("not JSON") << "xyz" << false << "";
    QTest::newRow("empty object") << "{}" << false << "";
}

void TstControllerEngineMessages::failures()
{
    QFETCH(QString, text);
    QFETCH(bool, reported);
    QFETCH(QString, message);
    MessageFixture f;
    QVERIFY(f.startEngine());
    QSignalSpy status(&f.c, &Controller::getLineListFromLocalStatus);
    QSignalSpy today(&f.c, &Controller::todayListChanged);
    QSignalSpy balance(&f.c, &Controller::getUserIpNumsStatus);
    QSignalSpy freed(&f.c, &Controller::freePortStatus);
    QSignalSpy freedOne(&f.c, &Controller::freeOnePortStatus);
    QVERIFY(f.engineSends(text));
    QCOMPARE(status.size(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(status.at(0).at(0).toBool(), false);
        QCOMPARE(status.at(0).at(1).toString(), message);
    }
    // A failure emits none of the list, balance or free signals.
    QCOMPARE(today.size() + balance.size() + freed.size() + freedOne.size(), 0);
    QVERIFY(f.c.getProxyTodayServerInfoList().isEmpty());
    QCOMPARE(f.saves(), 0);
    QCOMPARE(UserInfo::getInstance()->getIpNums(), 42);
}

// One listener for the run: an engine started again reaches it at the same port.
void TstControllerEngineMessages::heardAgainAfterEngineRestart()
{
    MessageFixture f;
    // Read before the first start, to compare with what the second start tells the engine.
    const int messagePort = f.c.getLocalUDPPort();
    QVERIFY(f.startEngine());
    f.c.stopProxyV2();
    // Stopping the engine leaves the listener running.
    QVERIFY(f.c.isEngineListenerRunning());
    QVERIFY(f.c.startProxyV2());
    QVERIFY(f.standin.waitFor(QStringLiteral("start"), 2));
    // The second "start" record: its udp_port must be the listener's unchanged port.
    const QJsonObject second = f.standin.records(QStringLiteral("start")).at(1);
    QCOMPARE(
        second.value(QStringLiteral("values")).toObject().value(QStringLiteral("udp_port")).toInt(),
        messagePort);
    QSignalSpy freed(&f.c, &Controller::freePortStatus);
    QVERIFY(f.engineSends(QStringLiteral("{\"code\":100}")));
    QCOMPARE(freed.size(), 1);
}

void TstControllerEngineMessages::onlyTheEnginesSocketIsHeard_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("sender");
    QTest::addColumn<bool>("applied");
    // Stored as int because the data columns are int.
    const int library = EngineStandin::Library;
    const int executable = EngineStandin::Executable;
    QTest::newRow("library, the engine") << library << int(Sender::Engine) << true;
    QTest::newRow("library, another process") << library << int(Sender::OtherProcess) << false;
    QTest::newRow("library, another user") << library << int(Sender::OtherUser) << false;
    QTest::newRow("executable, the engine") << executable << int(Sender::Engine) << true;
    QTest::newRow("executable, the client's own socket")
        << executable << int(Sender::Client) << false;
    QTest::newRow("executable, another process")
        << executable << int(Sender::OtherProcess) << false;
}

// Every process of every user on this computer can send to the engine message port. A
// datagram binds the lines it lists and bills them: only the engine's own socket is heard,
// and anything else changes no list and no balance, and sends nothing.
void TstControllerEngineMessages::onlyTheEnginesSocketIsHeard()
{
    QFETCH(int, form);
    QFETCH(int, sender);
    QFETCH(bool, applied);
    const auto from = Sender(sender);
    // ForeignSender::otherUser gives uid_t(-1) when no other user is available, and the row is
    // skipped.
    if (from == Sender::OtherUser && ForeignSender::otherUser() == uid_t(-1))
        QSKIP("only root can send as another user");
    SenderFixture f{EngineStandin::Form(form)};
    QVERIFY2(f.engineStarted, "the stand-in engine did not start");
    QSignalSpy handed(f.c.get(), &Controller::getProxyServerInfoFromLocal);
    QSignalSpy today(f.c.get(), &Controller::todayListChanged);
    QSignalSpy balance(f.c.get(), &Controller::getUserIpNumsStatus);
    // Two lines billed by IP count against a balance of one: applied, the balance goes to
    // 0 and is asked for again.
    const QString text =
        linesMessage({lineObject(f.c->getStartPort(), 0, QStringLiteral("6.6.6.1")),
                      lineObject(f.c->getStartPort() + 1, 0, QStringLiteral("6.6.6.2"))});
    // The listener port that every sender aims at.
    const quint16 port = quint16(f.c->getLocalUDPPort());
    LogCapture log;
    // Declared outside the switch so the sender and socket stay alive until the checks below have
    // run.
    std::unique_ptr<ForeignSender> foreign;
    QUdpSocket own;
    switch (from) {
    case Sender::Engine:
        // The engine form sends from its own socket through the control endpoint.
        QCOMPARE(EngineStandin::control(f.c->getLocalPort(), QStringLiteral("/control/datagram"),
                                        {{QStringLiteral("text"), text}})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        break;
    case Sender::OtherProcess:
    case Sender::OtherUser:
        // uid_t(-1) sends as this user from another process; otherUser() sends as a different
        // user.
        foreign = std::make_unique<ForeignSender>(
            port, QList<QByteArray>{text.toUtf8()},
            from == Sender::OtherUser ? ForeignSender::otherUser() : uid_t(-1));
        QVERIFY2(foreign->waitUntilSent(TestTime::ms(10000)), "the other process sent nothing");
        break;
    case Sender::Client:
        // A loopback socket on a free port inside the test process: the client's own, not the
        // engine's.
        QVERIFY(own.bind(QHostAddress::LocalHost, 0));
        QCOMPARE(own.writeDatagram(text.toUtf8(), QHostAddress::LocalHost, port),
                 qint64(text.toUtf8().size()));
        break;
    }

    if (applied) {
        QVERIFY2(handed.count() > 0 || handed.wait(TestTime::ms(10000)),
                 "the engine's datagram was not handed over");
        QCOMPARE(f.c->getProxyTodayServerInfoList().size(), 2);
        // A balance of 1 minus two IP-billed lines ends at 0, and a single balance request is
        // sent.
        QCOMPARE(UserInfo::getInstance()->getIpNums(), 0);
        QCOMPARE(f.balanceRequests(), 1);
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(log.contains(QStringLiteral("dropped (not the engine's socket)")),
                              "the listener did not drop the datagram", TestTime::ms(10000));
    // Dropped on the listener's thread: it never reached the GUI thread.
    QCoreApplication::processEvents();
    QCOMPARE(handed.count(), 0);
    QCOMPARE(today.count() + balance.count(), 0);
    QVERIFY(f.c->getProxyTodayServerInfoList().isEmpty());
    // The start port was never bound.
    QVERIFY(!f.c->getPortTable().entry(f.c->getStartPort())->getUsed());
    QCOMPARE(UserInfo::getInstance()->getIpNums(), 1);
    QCOMPARE(f.balanceRequests(), 0);
    QCOMPARE(f.parts.log.count(QStringLiteral("saveTodayListSoon")), 0);
}

// Lines billed beyond the balance ask for it again; a burst of such messages asks once
// until that request has its outcome: its answer, or its time-out, which stays in the
// background.
void TstControllerEngineMessages::oneBalanceRequestAtATime()
{
    // No engine and no listener: the handler is called directly with each message.
    TestEnv env;
    RecordingParts parts;
    FakeTransport transport;
    ControllerParts p = parts.parts();
    p.transport = &transport;
    Controller c(environmentOf(env), p);
    c.initTimer();
    c.createPortInfoList();
    // At 0, every IP-billed line goes beyond the balance.
    UserInfo::getInstance()->setIpNums(0);
    // Five messages with one IP-billed line each, on ports 40000+first+i; on its own, each of them
    // would ask for the balance.
    const auto burst = [&c](int first) {
        for (int i = 0; i < 5; ++i)
            c.dealMsgFromLocalUDP(linesMessage(
                {lineObject(40000 + first + i, 0, QStringLiteral("7.7.%1.%2").arg(first).arg(i))}));
    };
    const auto requests = [&transport] { return transport.to(QLatin1String(Api::getIpBalance)); };

    burst(0);
    // Five messages, one request.
    QCOMPARE(requests().size(), 1);
    // The answer: the next burst asks once more.
    QVERIFY(c.routeReply(requests().at(0).replyKey(), "{\"code\":0,\"ret_data\":{\"ip_num\":0}}"));
    burst(10);
    QCOMPARE(requests().size(), 2);

    // Its time-out raises no time-out signal (nothing waits for it) and lets the next one go.
    QSignalSpy timeouts(&c, &Controller::getUserIpNumsTimeout);
    // Times out the second request by its reply key, as the reply timer would.
    c.dealReplyTimeOut(requests().at(1).replyKey());
    QCOMPARE(timeouts.count(), 0);
    burst(20);
    QCOMPARE(requests().size(), 3);
}

QTEST_MAIN(TstControllerEngineMessages)
#include "tst_controller_enginemessages.moc"

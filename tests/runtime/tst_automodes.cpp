// The two automatic modes through the Controller with the program's own owner, on timers
// whose hours, minutes and seconds are scaled down: the rotation against a recording
// transport (each line request answered as the catalogue would, each answer bound as the
// program page does), the API auto proxy against the stand-in engine.
#include <QtTest>

#include <QJsonArray>
#include <QUrlQuery>

#include <memory>

#include "core/controller.h"
#include "enginestandin.h"
#include "faketransport.h"
#include "model/phoneinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "nsqstandin.h"
#include "recordingparts.h"
#include "runtime/programproxycontrol.h"
#include "service/httptransport.h"
#include "service/linelistreply.h"
#include "testenv.h"
#include "testports.h"
#include "testtime.h"

namespace {

constexpr int kWaitMs = 15000;

QJsonObject autoReply(const Controller &c, const QString &ip)
{
    const QJsonObject row{
        {QStringLiteral("country"), QStringLiteral("US")},
        {QStringLiteral("state"), QStringLiteral("Texas")},
        {QStringLiteral("city"), QString()},
        {QStringLiteral("ip"), ip},
        {QStringLiteral("isp"), QStringLiteral("Example Net")},
        {QStringLiteral("pool_tag"), QStringLiteral("pool-a")},
        {QStringLiteral("operator"), QStringLiteral("op-b")},
        {QStringLiteral("server_region"), QStringLiteral("us")},
        {QStringLiteral("sn"), QString::fromLatin1(c.getTextCipher().encrypt(ip.toUtf8()))},
        {QStringLiteral("server"),
         QString::fromLatin1(c.getTextCipher().encrypt(QByteArrayLiteral("gw.test:9000")))}};
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("data"), QJsonArray{row}}};
}

// A Controller whose requests are recorded; the rotation's hour is 300 ms, its second 1 ms.
// With realPhone, the program's own phone owner takes the phones' messages.
struct RotationFixture
{
    explicit RotationFixture(bool realPhone = false)
    {
        ProgramProxyControl::setTimerScale({300.0, 60000.0, 1.0});
        ControllerParts p = parts.parts();
        p.programProxy = nullptr;
        p.transport = &transport;
        if (realPhone)
            p.phoneRelay = nullptr;
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        c = std::make_unique<Controller>(app, p);
        c->initCountryNameMapEn();
        c->initTimer();
        c->setPortForProgrameProxy(19555);
        c->createPortInfoList();
        c->setAutoSwitchTimerHourForAutoProxy(1.0);
        c->setDelayTimeBeforeRuning(1);
        UserInfo::getInstance()->setUserName(QStringLiteral("rota@kiv.test"));
        UserInfo::getInstance()->setIpNums(100);
        c->setIsLogin(true);
        // The program page's part: every line the rotation got is bound.
        QObject::connect(c.get(), &Controller::getLineListForAutoStatus, c.get(), [this](bool ok) {
            if (ok)
                c->setPortSessionForAutoProxy();
        });
    }
    ~RotationFixture()
    {
        c.reset();
        UserInfo::getInstance()->setUserName(QString());
        ProgramProxyControl::setTimerScale({});
    }

    QList<FakeTransport::Request> lineRequests() const
    {
        QList<FakeTransport::Request> out;
        for (const FakeTransport::Request &r : transport.requests)
            if (LineListReply::isRotationTag(r.requestTag))
                out << r;
        return out;
    }
    QList<FakeTransport::Request> programPortBinds() const
    {
        QList<FakeTransport::Request> out;
        for (const FakeTransport::Request &r :
             transport.to(QStringLiteral("/api/set_port_session")))
            if (r.field(QStringLiteral("port")) == QLatin1String("19555"))
                out << r;
        return out;
    }
    // Waits for the n-th line request and answers it.
    bool answer(int n)
    {
        if (!QTest::qWaitFor([&] { return lineRequests().size() >= n; }, TestTime::ms(kWaitMs)))
            return false;
        if (lineRequests().size() != n)
            return false;
        c->dealProxyServerInfoV2(autoReply(*c, QStringLiteral("9.9.9.%1").arg(n)),
                                 lineRequests().last().requestTag);
        return programPortBinds().size() == n;
    }
    // The phones' relay with the stand-in NSQ client, and one listed phone, which then
    // starts and stops the rotation with its messages.
    bool linkPhone()
    {
        const int first = TestPorts::take(4);
        if (first <= 0 || !NsqStandin::install(env.programDir()))
            return false;
        c->setNsqPortRange(quint16(first), quint16(first + 4));
        c->computeDeviceCode(QStringLiteral("rota@kiv.test"));
        if (!c->startNSQClient() || !nsq.waitForStarts(1))
            return false;
        c->createUDPClientThread();
        auto *phone = new PhoneInfo(c.get());
        phone->setName(QStringLiteral("Alice"));
        phone->setUuid(QStringLiteral("kiv_phone_P1"));
        phone->setPort(41100);
        c->setPhoneInfoList({phone});
        return nsq.connectControl() && nsq.waitForPcPort() > 0;
    }
    // The phone's start (5) or stop (6) of the rotation; true once the rotation follows.
    bool phoneSays(int kind)
    {
        nsq.send(
            QJsonDocument(
                QJsonObject{{QStringLiteral("info_type"), kind},
                            {QStringLiteral("device_info"),
                             QJsonObject{{QStringLiteral("phone_name"), QStringLiteral("Alice")},
                                         {QStringLiteral("phone_uuid"), QStringLiteral("P1")}}}})
                .toJson(QJsonDocument::Compact));
        const bool running = kind == 5;
        return QTest::qWaitFor([&] { return c->getIsStartProgramAutoProxy() == running; },
                               TestTime::ms(kWaitMs));
    }
    QTimer *timer(const char *name) const { return c->findChild<QTimer *>(QLatin1String(name)); }

    TestEnv env;
    RecordingParts parts;
    FakeTransport transport;
    std::unique_ptr<Controller> c;
    NsqStandin nsq{env.programDir()};
};

} // namespace

class TestAutoModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { EngineStandin::adoptOrphans(); }

    // Every tick asks for one line and binds it, charged, on the program port; a second
    // start adds no request and no tick; the stop removes the programs first and no tick
    // follows.
    void rotation()
    {
        RotationFixture f;
        QSignalSpy started(f.c.get(), &Controller::startAutoProxyStatus);
        QSignalSpy stopped(f.c.get(), &Controller::stopAutoProxyStatus);
        QVERIFY(f.c->startAutoProxy(QStringLiteral("[US] United States"), QStringLiteral("Texas"),
                                    QString(), QString(), QString(), QString(), QString()));
        QCOMPARE(f.parts.log.calls.mid(0, 1),
                 QStringList{QStringLiteral("addAllProxyProgramToDriver")});
        QCOMPARE(f.timer("autoProxyTimer")->interval(), 301);
        QCOMPARE(f.lineRequests().size(), 1);
        QCOMPARE(f.lineRequests().first().field(QStringLiteral("state")), QStringLiteral("Texas"));
        QCOMPARE(started.size(), 1);
        QVERIFY(f.answer(1));
        const FakeTransport::Request bind = f.programPortBinds().first();
        QCOMPARE(bind.field(QStringLiteral("client_ip")), QStringLiteral("9.9.9.1"));
        QVERIFY(f.answer(2));

        QVERIFY(f.c->startAutoProxy(QStringLiteral("[DE] Germany"), QString(), QString(), QString(),
                                    QString(), QString(), QString()));
        QCOMPARE(started.size(), 2);
        QCOMPARE(f.lineRequests().size(), 2);
        QVERIFY(f.answer(3)); // one request per tick, with the first start's filters
        QVERIFY(f.answer(4));
        QCOMPARE(f.lineRequests().last().field(QStringLiteral("state")), QStringLiteral("Texas"));
        QCOMPARE(f.parts.log.count(QStringLiteral("addAllProxyProgramToDriver")), 1);
        QCOMPARE(f.parts.log.count(QStringLiteral("sendProgramAutoProxyStatus")), 2);

        bool timerRanAtRemoval = false;
        f.parts.log.onCall = [&](const QString &call) {
            if (call == QLatin1String("delAllProxyProgramToDriver"))
                timerRanAtRemoval = f.timer("autoProxyTimer")->isActive();
        };
        QVERIFY(f.c->stopAutoProxy());
        QVERIFY(timerRanAtRemoval);
        QCOMPARE(f.parts.log.count(QStringLiteral("delAllProxyProgramToDriver")), 1);
        QVERIFY(!f.timer("autoProxyTimer")->isActive());
        QCOMPARE(stopped.size(), 1);
        QVERIFY(!f.c->getIsStartProgramAutoProxy());
        QCOMPARE(f.parts.log.count(QStringLiteral("sendProgramAutoProxyStatus")), 3);
    }

    // The programs' delayed start follows a bind; a stop before it runs cancels it.
    void delayedStart_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("runs") << false;
        QTest::newRow("cancelled by the stop") << true;
    }

    void delayedStart()
    {
        QFETCH(bool, stopFirst);
        RotationFixture f;
        f.c->setAutoRunAppWhenProxyChange(true);
        f.c->setDelayTimeBeforeRuning(stopFirst ? 60 : 1);
        ProgramProxyControl::setTimerScale({3600000.0, 60000.0, stopFirst ? 60000.0 : 1.0});
        f.c->startAutoProxy(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                            QString(), QString());
        QVERIFY(f.answer(1));
        QTimer *delayed = f.timer("delayedAutoRunApps");
        QVERIFY(delayed);
        if (stopFirst) {
            QVERIFY(delayed->isActive());
            f.c->stopAutoProxy();
            QVERIFY(!delayed->isActive());
            QCOMPARE(f.parts.log.count(QStringLiteral("autoRunAppWhenProxyChangeFunc")), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(
                f.parts.log.count(QStringLiteral("autoRunAppWhenProxyChangeFunc")), 1,
                TestTime::ms(kWaitMs));
        }
    }

    // After a stop nothing of that rotation acts: the end of its request still on its way
    // (a line, a refusal, a time-out) ends no programs, changes no time zone, binds nothing
    // and tells the page nothing; a rotation started again meanwhile binds its own answer
    // only, whether that comes before or after the old request's end, and whether the page
    // or a phone stopped and started it.
    void lateAnswersAfterAStop_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("late");
        QTest::addColumn<bool>("newFirst");
        QTest::addColumn<bool>("byPhone");
        for (const char *late : {"line", "refusal", "time-out"}) {
            for (const char *stop : {"Stop", "engine stop"})
                QTest::addRow("%s, late %s", stop, late)
                    << QString::fromLatin1(stop) << QString::fromLatin1(late) << false << false;
            for (const bool byPhone : {false, true}) {
                const char *who = byPhone ? "the phone's" : "the page's";
                QTest::addRow("%s Stop and new start, late %s, then the new answer", who, late)
                    << QStringLiteral("Stop, then a new start") << QString::fromLatin1(late)
                    << false << byPhone;
                QTest::addRow("%s Stop and new start, the new answer, then late %s", who, late)
                    << QStringLiteral("Stop, then a new start") << QString::fromLatin1(late) << true
                    << byPhone;
            }
        }
    }

    void lateAnswersAfterAStop()
    {
        QFETCH(QString, stop);
        QFETCH(QString, late);
        QFETCH(bool, newFirst);
        QFETCH(bool, byPhone);
        RotationFixture f(byPhone);
        // No tick while the ends arrive: only the two requests of the two starts.
        ProgramProxyControl::setTimerScale({3600000.0, 60000.0, 1.0});
        if (byPhone)
            QVERIFY(f.linkPhone());
        f.c->setAutoCloseApp(true);
        f.c->setAutoChangeTimeZone(true);
        f.c->setAutoRunAppWhenProxyChange(true);
        const auto start = [&] {
            if (byPhone)
                return f.phoneSays(5);
            return f.c->startAutoProxy(QStringLiteral("DE"), QString(), QString(), QString(),
                                       QString(), QString(), QString());
        };
        QVERIFY(start());
        QCOMPARE(f.lineRequests().size(), 1);
        const FakeTransport::Request first = f.lineRequests().first();
        if (stop == QLatin1String("engine stop"))
            f.c->stopProxyV2();
        else if (byPhone)
            QVERIFY(f.phoneSays(6));
        else
            f.c->stopAutoProxy();
        QCOMPARE(f.parts.log.count(QStringLiteral("cancelDeferredRun")), 1);
        const bool restarted = stop.endsWith(QLatin1String("new start"));
        if (restarted) {
            QVERIFY(start());
            QCOMPARE(f.lineRequests().size(), 2);
            // Each request is told apart by its own tag.
            QVERIFY(f.lineRequests().at(1).requestTag != first.requestTag);
        }

        // The new rotation's answer: its line, bound on the program port, with the programs
        // ended once.
        const auto answerNew = [&] {
            f.c->dealProxyServerInfoV2(autoReply(*f.c, QStringLiteral("9.9.9.2")),
                                       f.lineRequests().at(1).requestTag);
        };
        const auto newApplied = [&] {
            QCOMPARE(f.programPortBinds().size(), 1);
            QCOMPARE(f.programPortBinds().first().field(QStringLiteral("client_ip")),
                     QStringLiteral("9.9.9.2"));
            QVERIFY(f.c->getAutoProxyLine());
            QCOMPARE(f.c->getAutoProxyLine()->getIp(), QStringLiteral("9.9.9.2"));
            QCOMPARE(f.c->getProxyServerInfoListAutoHistory().size(), 1);
        };
        const auto closesOf = [&] {
            return f.parts.log.count(QStringLiteral("programList.autoCloseFilterProgram"));
        };
        if (restarted && newFirst) {
            answerNew();
            newApplied();
            QCOMPARE(closesOf(), 1);
        }

        f.parts.log.calls.clear();
        QSignalSpy status(f.c.get(), &Controller::getLineListForAutoStatus);
        QSignalSpy program(f.c.get(), &Controller::bindPortForProgramProxyStatus);
        QSignalSpy timeout(f.c.get(), &Controller::getLineListTimeout);
        if (late == QLatin1String("line"))
            f.c->dealProxyServerInfoV2(autoReply(*f.c, QStringLiteral("9.9.9.1")),
                                       first.requestTag);
        else if (late == QLatin1String("refusal"))
            f.c->dealProxyServerInfoV2(QJsonObject{{QStringLiteral("code"), 1},
                                                   {QStringLiteral("msg"), QStringLiteral("no")}},
                                       first.requestTag);
        else
            f.c->dealReplyTimeOut(first.replyKey());
        QCOMPARE(status.size(), 0);
        QCOMPARE(program.size(), 0);
        QCOMPARE(timeout.size(), 0);
        QCOMPARE(f.parts.log.calls, QStringList());
        for (const FakeTransport::Request &bind : f.programPortBinds())
            QVERIFY(bind.field(QStringLiteral("client_ip")) != QLatin1String("9.9.9.1"));

        if (!restarted) {
            QVERIFY(!f.c->getAutoProxyLine());
            QVERIFY(f.programPortBinds().isEmpty());
            QVERIFY(f.c->getProxyServerInfoListAutoHistory().isEmpty());
            return;
        }
        if (newFirst) {
            newApplied();
            return;
        }
        QVERIFY(f.programPortBinds().isEmpty());
        QVERIFY(f.c->getProxyServerInfoListAutoHistory().isEmpty());
        answerNew();
        newApplied();
        QCOMPARE(closesOf(), 1);
    }

    // An answer without a line is a failed tick: the line bound last is not bound again,
    // the programs are not ended or restarted, the history gets no entry.
    void answerWithoutALineIsAFailedTick()
    {
        RotationFixture f;
        f.c->setAutoCloseApp(true);
        f.c->startAutoProxy(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                            QString(), QString());
        QVERIFY(f.answer(1));
        ProxyServerInfo *bound = f.c->getAutoProxyLine();
        QVERIFY(bound);
        QVERIFY(
            QTest::qWaitFor([&] { return f.lineRequests().size() == 2; }, TestTime::ms(kWaitMs)));
        QSignalSpy status(f.c.get(), &Controller::getLineListForAutoStatus);
        QSignalSpy program(f.c.get(), &Controller::bindPortForProgramProxyStatus);
        f.c->dealProxyServerInfoV2(QJsonObject{{QStringLiteral("code"), 0},
                                               {QStringLiteral("msg"), QStringLiteral("success")},
                                               {QStringLiteral("data"), QJsonArray()}},
                                   f.lineRequests().last().requestTag);
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.first().at(0).toBool(), false);
        QVERIFY(!status.first().at(1).toString().isEmpty());
        QCOMPARE(program.size(), 0);
        QCOMPARE(f.programPortBinds().size(), 1);
        QCOMPARE(f.parts.log.count(QStringLiteral("programList.autoCloseFilterProgram")), 1);
        QCOMPARE(f.c->getProxyServerInfoListAutoHistory().size(), 1);
        QCOMPARE(f.c->getAutoProxyLine(), bound);
        f.c->stopAutoProxy();
    }

    // A charged automatic bind the balance cannot pay for is refused before anything of the
    // switch happens, and the balance is asked for again; the API auto proxy does not call
    // its link then. The balance shown never goes below 0.
    void automaticBindsNeedABalance_data()
    {
        QTest::addColumn<bool>("byIp");
        QTest::newRow("billed by IP count, no IP left") << true;
        QTest::newRow("billed by traffic, no traffic left") << false;
    }

    void automaticBindsNeedABalance()
    {
        QFETCH(bool, byIp);
        RotationFixture f;
        f.c->setIsAuthByIp(byIp);
        UserInfo::getInstance()->setIpNums(byIp ? 0 : 100);
        UserInfo::getInstance()->setFlowBalance(byIp ? 100 : 0);
        const QString balancePath =
            byIp ? QStringLiteral("/api/get_ip_balance") : QStringLiteral("/api/get_flow_balance");
        f.c->setAutoCloseApp(true);
        f.c->setAutoChangeTimeZone(true);
        f.c->setAutoRunAppWhenProxyChange(true);
        QSignalSpy refused(f.c.get(), &Controller::userNoIpNums);
        QSignalSpy program(f.c.get(), &Controller::bindPortForProgramProxyStatus);
        f.c->startAutoProxy(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                            QString(), QString());
        f.parts.log.calls.clear();
        f.c->dealProxyServerInfoV2(autoReply(*f.c, QStringLiteral("9.9.9.1")),
                                   f.lineRequests().last().requestTag);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(program.size(), 0);
        QVERIFY(f.programPortBinds().isEmpty());
        QVERIFY(f.c->getProxyServerInfoListAutoHistory().isEmpty());
        QVERIFY(!f.timer("delayedAutoRunApps")->isActive());
        QCOMPARE(f.parts.log.calls, QStringList());
        QCOMPARE(f.transport.to(balancePath).size(), 1);
        f.c->stopAutoProxy();

        // The API auto proxy runs only on a started engine.
        f.c->setIsStart(true);
        f.c->setAutoSwitchTimerForApi(5);
        f.c->createApiLink(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                           QString(), QString(), QStringLiteral("1"), QStringLiteral("40000"),
                           QStringLiteral("json"));
        f.c->startApiAutoProxy();
        QCOMPARE(refused.size(), 2);
        QCOMPARE(f.transport.to(QStringLiteral("/api/batch_get_ip")).size(), 0);
        QCOMPARE(f.transport.to(balancePath).size(), 2);
        // Paid for again (a top-up): the next call goes out.
        UserInfo::getInstance()->setIpNums(5);
        UserInfo::getInstance()->setFlowBalance(5);
        f.c->stopApiAutoProxy();
        f.c->startApiAutoProxy();
        QCOMPARE(f.transport.to(QStringLiteral("/api/batch_get_ip")).size(), 1);
        QCOMPARE(refused.size(), 2);
        f.c->stopApiAutoProxy();
        UserInfo::getInstance()->setFlowBalance(0);
    }

    // Without a balance the API auto proxy tells the user once per start (the buy dialog):
    // its switches call nothing and ask for the balance again, but raise no second
    // dialog over what the user opened meanwhile.
    void apiAutoProxyTellsOfNoBalanceOncePerStart()
    {
        RotationFixture f;
        ProgramProxyControl::setTimerScale({3600000.0, 20.0, 1.0});
        f.c->setIsAuthByIp(true);
        UserInfo::getInstance()->setIpNums(0);
        f.c->setIsStart(true);
        f.c->setAutoSwitchTimerForApi(1);
        f.c->createApiLink(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                           QString(), QString(), QStringLiteral("1"), QStringLiteral("40000"),
                           QStringLiteral("json"));
        QSignalSpy refused(f.c.get(), &Controller::userNoIpNums);
        const QString balance = QStringLiteral("/api/get_ip_balance");
        for (int start = 1; start <= 2; ++start) {
            const int asked = f.transport.to(balance).size();
            QVERIFY(f.c->startApiAutoProxy());
            QCOMPARE(refused.size(), start);
            QVERIFY2(QTest::qWaitFor([&] { return f.transport.to(balance).size() >= asked + 3; },
                                     TestTime::ms(kWaitMs)),
                     "two switches ask for the balance");
            QCOMPARE(refused.size(), start);
            QCOMPARE(f.transport.to(QStringLiteral("/api/batch_get_ip")).size(), 0);
            f.c->stopApiAutoProxy();
        }
    }

    // The engine stop ends both modes, with the rotation's stop steps. The API auto proxy
    // starts only on a started engine, whose API its link calls, and says whether it runs.
    void engineStopEndsBoth()
    {
        RotationFixture f;
        f.c->setAutoSwitchTimerForApi(5);
        f.c->createApiLink(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                           QString(), QString(), QStringLiteral("1"), QStringLiteral("40000"),
                           QStringLiteral("json"));
        QCOMPARE(f.c->startApiAutoProxy(), false);
        QVERIFY(!f.timer("apiAutoProxyTimer")->isActive());
        QCOMPARE(f.transport.to(QStringLiteral("/api/batch_get_ip")).size(), 0);
        f.c->setIsStart(true);
        QCOMPARE(f.c->startApiAutoProxy(), true);
        QCOMPARE(f.transport.to(QStringLiteral("/api/batch_get_ip")).size(), 1);
        // Running already: no second call, and it still runs.
        QCOMPARE(f.c->startApiAutoProxy(), true);
        QCOMPARE(f.transport.to(QStringLiteral("/api/batch_get_ip")).size(), 1);
        f.c->startAutoProxy(QStringLiteral("US"), QString(), QString(), QString(), QString(),
                            QString(), QString());
        QVERIFY(f.timer("apiAutoProxyTimer")->isActive());
        QSignalSpy stopped(f.c.get(), &Controller::stopAutoProxyStatus);
        f.parts.log.calls.clear();
        f.c->stopProxyV2();
        QVERIFY(!f.timer("apiAutoProxyTimer")->isActive());
        QVERIFY(!f.timer("autoProxyTimer")->isActive());
        QVERIFY(!f.c->getIsStartProgramAutoProxy());
        QCOMPARE(stopped.size(), 1);
        // After the phones heard of the stop, while the relay still runs.
        const QStringList &calls = f.parts.log.calls;
        const int offline = calls.indexOf(QStringLiteral("notifyPhonesOffline"));
        const int removed = calls.indexOf(QStringLiteral("delAllProxyProgramToDriver"));
        const int status = calls.indexOf(QStringLiteral("sendProgramAutoProxyStatus"));
        const int closed = calls.indexOf(QStringLiteral("closePhoneRelay"));
        QVERIFY2(offline >= 0 && offline < removed && removed < status && status < closed,
                 qPrintable(calls.join(QLatin1Char(' '))));
    }

    // The API auto proxy against the stand-in engine: it calls its own copy of the link
    // at once and at every tick; a link made afterwards changes nothing; a second start
    // makes no second call; "No usable IP was obtained" reaches the page.
    void apiAutoProxy()
    {
        TestEnv env;
        QVERIFY(EngineStandin::install(env.programDir(), EngineStandin::Executable));
        EngineStandin standin(env.programDir());
        RecordingParts parts;
        ControllerParts p = parts.parts();
        p.programProxy = nullptr;
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        auto c = std::make_unique<Controller>(app, p);
        c->initTimer();
        EngineStandin::useOwnPorts(*c, 2);
        c->createPortInfoList();
        UserInfo::getInstance()->setUserName(QStringLiteral("api@kiv.test"));
        UserInfo::getInstance()->setPassword(QStringLiteral("pw"));
        UserInfo::getInstance()->setIpNums(100); // each call is paid for
        QSignalSpy ready(c.get(), &Controller::sendServerStatus);
        QVERIFY(c->startProxyV2());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.last().at(0).toBool(),
                                 TestTime::ms(kWaitMs));

        ProgramProxyControl::setTimerScale({3600000.0, 400.0, 1000.0});
        c->setAutoSwitchTimerForApi(1);
        QSignalSpy noIp(c.get(), &Controller::autoProxyPortNoIP);
        const QString link = c->createApiLink(
            QStringLiteral("[US] United States"), QString(), QStringLiteral("New York"), QString(),
            QStringLiteral("a&b"), QString(), QString(), QStringLiteral("0"),
            QStringLiteral("40000"), QStringLiteral("json"));
        QVERIFY(link.contains(QStringLiteral("&city=New%20York&isp=a%26b&")));
        QCOMPARE(c->startApiAutoProxy(), true);
        QCOMPARE(c->startApiAutoProxy(), true);
        QVERIFY(standin.waitForRequests(QStringLiteral("/api/batch_get_ip"), 1, kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!noIp.isEmpty(), TestTime::ms(kWaitMs));
        // The extraction page builds another link: the running auto proxy keeps its own.
        c->createApiLink(QStringLiteral("DE"), QString(), QString(), QString(), QString(),
                         QString(), QString(), QStringLiteral("3"), QStringLiteral("40000"),
                         QStringLiteral("txt"));
        QVERIFY(standin.waitForRequests(QStringLiteral("/api/batch_get_ip"), 3, kWaitMs));
        const QList<QJsonObject> calls = standin.requests(QStringLiteral("/api/batch_get_ip"));
        const QString first = calls.first().value(QStringLiteral("query")).toString();
        const QUrlQuery query(first);
        QCOMPARE(query.queryItemValue(QStringLiteral("city"), QUrl::FullyDecoded),
                 QStringLiteral("New York"));
        QCOMPARE(query.queryItemValue(QStringLiteral("isp"), QUrl::FullyDecoded),
                 QStringLiteral("a&b"));
        QCOMPARE(query.queryItemValue(QStringLiteral("num")), QStringLiteral("0"));
        for (const QJsonObject &r : calls)
            QCOMPARE(r.value(QStringLiteral("query")).toString(), first);
        QVERIFY(c->stopApiAutoProxy());
        QVERIFY(!c->findChild<QTimer *>(QStringLiteral("apiAutoProxyTimer"))->isActive());
        c->stopProxyV2();
        c.reset();
        ProgramProxyControl::setTimerScale({});
        UserInfo::getInstance()->setUserName(QString());
    }
};

QTEST_GUILESS_MAIN(TestAutoModes)
#include "tst_automodes.moc"

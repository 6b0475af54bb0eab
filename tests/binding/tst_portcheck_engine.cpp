// A port check end to end: the stand-in engine fetches the check page through the bound
// port's real SOCKS5 server and the client reports what the page said; once the port is
// freed the check fails with the port's number.
#include <QtTest>

#include <memory>

#include "checkpage.h"
#include "core/controller.h"
#include "enginelinereply.h"
#include "enginestandin.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/httptransport.h"
#include "testenv.h"
#include "testports.h"
#include "testtime.h"

namespace {

// The account signed in for these tests.
const QString kUser = QStringLiteral("bob@kiv.test");

AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app = env.appEnvironment();
    // The engine is reached on the loopback address.
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    return app;
}

} // namespace

class TestPortCheckEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Controller> c;
    std::unique_ptr<EngineStandin> m_standin;
    int m_start = 0;

    // Looks a line up by IP in the loaded catalogue, or returns nullptr when no line has that IP.
    ProxyServerInfo *catalogueLine(const QString &ip)
    {
        for (QObject *o : c->getProxyServerInfo()) {
            auto *line = qobject_cast<ProxyServerInfo *>(o);
            if (line->getIp() == ip)
                return line;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { EngineStandin::adoptOrphans(); }

    void init()
    {
        m_env = std::make_unique<TestEnv>();
        // Puts the test engine's executable into the program folder so the controller can start
        // it.
        QVERIFY(EngineStandin::install(m_env->programDir(), EngineStandin::Executable));
        m_standin = std::make_unique<EngineStandin>(m_env->programDir());
        c = std::make_unique<Controller>(environmentOf(*m_env));
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->initTimer();
        c->setServerStatusInterval(50);
        const int api = EngineStandin::freeTcpPort();
        // Both API ranges hold a single free port, so the engine's API can only land on that port.
        c->setEngineApiRanges({api, api + 1}, {api, api + 1});
        // Four consecutive ports: three for lines, from m_start to m_start + 2, and the fourth as
        // the program port.
        m_start = TestPorts::take(4);
        QVERIFY(m_start > 0);
        c->setStartPort(m_start);
        c->setPortNum(3);
        c->setPortForProgrameProxy(m_start + 3);
        c->createPortInfoList();
        // Lengthens request time-outs so a slow engine start does not read as a failed request.
        c->transport()->setTimeoutPeriod(TestTime::ms(5000));
        // Signed in as a sign-in leaves it.
        UserInfo *user = UserInfo::getInstance();
        user->setUserName(kUser);
        user->setPassword(QStringLiteral("pw"));
        user->setIpNums(10);
        user->setFlowBalance(100);
        c->setIsLogin(true);

        // The engine's datagrams reach the client as the main window hands them on.
        c->createUDPServerThread();
        connect(c.get(), &Controller::getProxyServerInfoFromLocal, c.get(),
                &Controller::dealMsgFromLocalUDP);
        QSignalSpy ready(c.get(), &Controller::sendServerStatus);
        // Starts the engine, then waits until the latest server status reports it as running.
        QVERIFY(c->startProxyV2());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.last().at(0).toBool(),
                                 TestTime::ms(10000));
        // Loads two lines into the catalogue as an "all" answer, so `catalogueLine()` can find
        // 5.6.7.1.
        c->dealProxyServerInfoV2(
            engineLineReply(*c, {QStringLiteral("5.6.7.1"), QStringLiteral("5.6.7.2")}),
            QStringLiteral("all"));
    }

    void cleanup()
    {
        // Stops the engine only if it started, before the controller that runs it is destroyed.
        if (c && c->getIsStart())
            c->stopProxyV2();
        c.reset();
        m_standin.reset();
        m_env.reset();
    }

    void checkThroughTheBoundPort()
    {
        CheckPage page;
        QVERIFY(page.isListening());
        // The check page only answers locally, so the engine must reach it through the bound
        // port's SOCKS5 server.
        c->setCheckIpUrl(page.url());
        QSignalSpy bound(c.get(), &Controller::setPortSessionStatus);
        ProxyServerInfo *line = catalogueLine(QStringLiteral("5.6.7.1"));
        QVERIFY(line);
        c->setPortSessionV2(line->getPoolType(), line->getOperatorType(), line->getSessionId(),
                            line->getIp(), m_start, line->getProxyIp(), line->getSn(), 0,
                            QStringLiteral("DE-random-Berlin"), line->getRegion(), true, false,
                            true);
        QTRY_COMPARE_WITH_TIMEOUT(bound.size(), 1, TestTime::ms(10000));
        QCOMPARE(bound.at(0).at(0).toBool(), true);
        QCOMPARE(line->getBindPort(), m_start);

        QSignalSpy checked(c.get(), &Controller::sendCheckPortStatus);
        c->checkPortStatus(m_start, 0);
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, TestTime::ms(15000));
        QCOMPARE(checked.at(0).at(0).toBool(), true);
        const QStringList report = checked.at(0).at(1).toString().split(QStringLiteral("\r\n"));
        // Fields of the report by position: the IP first, latitude sixth, hosting eighth.
        QCOMPARE(report.value(0), QStringLiteral("IP:\t203.0.113.7"));
        QCOMPARE(report.value(5), QStringLiteral("Lat:\t52.52"));
        QCOMPARE(report.value(7), QStringLiteral("Hosting:\tfalse"));
        QCOMPARE(page.requests, 1); // fetched through the port, once
        QCOMPARE(m_standin->requests(QStringLiteral("/api/check_port_status")).size(), 1);

        QSignalSpy freed(c.get(), &Controller::freeOnePortStatus);
        // After the free the line's port reads 0, and a second check of the same port must fail
        // without fetching the page again.
        c->freeOneProxyPort(m_start);
        QTRY_VERIFY_WITH_TIMEOUT(line->getBindPort() == 0, TestTime::ms(10000));
        c->checkPortStatus(m_start, 0);
        QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 2, TestTime::ms(15000));
        QCOMPARE(checked.at(1).at(0).toBool(), false);
        QCOMPARE(checked.at(1).at(1).toString(), QStringLiteral("port is not bound"));
        QCOMPARE(page.requests, 1);
    }
};

QTEST_GUILESS_MAIN(TestPortCheckEngine)
#include "tst_portcheck_engine.moc"

// Port sessions against the stand-in engine: the form of every kind of bind as the engine
// received it, and one line bound end to end, with real traffic through its SOCKS5 port.
#include <QtTest>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include "binding/porttable.h"
#include "core/controller.h"
#include "enginelinereply.h"
#include "enginestandin.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/httptransport.h"
#include "testenv.h"
#include "testports.h"
#include "testtime.h"

namespace {

const QString kUser = QStringLiteral("bob@kiv.test");

AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app = env.appEnvironment();
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    return app;
}

// Each entry in "fields" is a two-element [name, value] array; names are added to `order` as sent,
// while the map allows lookup by name.
QMap<QString, QString> fieldsOf(const QJsonObject &request, QStringList *order)
{
    QMap<QString, QString> map;
    for (const QJsonValue &pair : request.value(QStringLiteral("fields")).toArray()) {
        const QJsonArray kv = pair.toArray();
        order->append(kv.at(0).toString());
        map.insert(kv.at(0).toString(), kv.at(1).toString());
    }
    return map;
}

// Answers every request with a fixed body; the far end of the SOCKS5 test.
class BodyServer : public QTcpServer
{
public:
    // Replies once a request's header end has arrived, declaring the body length, then closes;
    // each socket is deleted when it disconnects.
    explicit BodyServer(const QByteArray &body) : m_body(body)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                             QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" +
                             m_body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_body;
};

} // namespace

class TestPortSessionEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Controller> c;
    std::unique_ptr<EngineStandin> m_standin;
    int m_start = 0;

    ProxyServerInfo *catalogueLine(const QString &ip)
    {
        for (QObject *o : c->getProxyServerInfo()) {
            auto *line = qobject_cast<ProxyServerInfo *>(o);
            if (line->getIp() == ip)
                return line;
        }
        return nullptr;
    }

    // Every bind uses the same area text and no pool count; only the port, charge and counting
    // mode vary.
    void bind(ProxyServerInfo *line, int port, bool charge, bool byIp)
    {
        c->setPortSessionV2(line->getPoolType(), line->getOperatorType(), line->getSessionId(),
                            line->getIp(), port, line->getProxyIp(), line->getSn(), 0,
                            QStringLiteral("DE-random-Berlin"), line->getRegion(), charge, false,
                            byIp);
    }

private slots:
    void initTestCase() { EngineStandin::adoptOrphans(); }

    void init()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY(EngineStandin::install(m_env->programDir(), EngineStandin::Executable));
        m_standin = std::make_unique<EngineStandin>(m_env->programDir());
        c = std::make_unique<Controller>(environmentOf(*m_env));
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->initTimer();
        c->setServerStatusInterval(50);
        const int api = EngineStandin::freeTcpPort();
        c->setEngineApiRanges({api, api + 1}, {api, api + 1});
        m_start = TestPorts::take(4);
        QVERIFY(m_start > 0);
        c->setStartPort(m_start);
        c->setPortNum(3);
        c->setPortForProgrameProxy(m_start + 3);
        c->createPortInfoList();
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
        QVERIFY(c->startProxyV2());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.last().at(0).toBool(),
                                 TestTime::ms(10000));
        c->dealProxyServerInfoV2(
            engineLineReply(*c, {QStringLiteral("5.6.7.1"), QStringLiteral("5.6.7.2")}),
            QStringLiteral("all"));
    }

    void cleanup()
    {
        if (c && c->getIsStart())
            c->stopProxyV2();
        c.reset();
        m_standin.reset();
        m_env.reset();
    }

    // Each kind of bind in turn; the engine recorded every form in the order sent.
    void formOfEveryKind()
    {
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        ProxyServerInfo *a = catalogueLine(QStringLiteral("5.6.7.1"));
        ProxyServerInfo *b = catalogueLine(QStringLiteral("5.6.7.2"));
        c->setSelectRegion(0);
        // Region choice 0 and a bind by IP count give region "EU" and check_type "0" in the form.
        bind(a, m_start, true, true); // charged, by IP count
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 1, TestTime::ms(10000));
        // Region choice 2 with a bind by traffic gives region "DE" and check_type "1".
        c->setSelectRegion(2);
        bind(b, m_start + 1, true, false); // charged, by traffic; region forced
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, TestTime::ms(10000));
        c->setSelectRegion(0);
        // Re-sends the bind on the first port without a charge, with the same line, port and
        // region as the first request.
        c->setPortSessionToday(QString::number(m_start)); // the re-send without charge
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 3, TestTime::ms(10000));
        c->setIsStartProgramAutoProxy(true); // the answer of a running rotation
        c->dealProxyServerInfoV2(engineLineReply(*c, {QStringLiteral("5.6.7.9")}),
                                 QStringLiteral("auto"));
        c->setPortSessionForAutoProxy(); // the rotation, on the program port
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 4, TestTime::ms(10000));
        for (const QList<QVariant> &s : qAsConst(status))
            QCOMPARE(s.at(0).toBool(), true);

        const QList<QJsonObject> requests =
            m_standin->requests(QStringLiteral("/api/set_port_session"));
        // One form per bind above, four in all, in the order sent.
        QCOMPARE(requests.size(), 4);
        struct Expected
        {
            QString ip;
            int port;
            QString checkType;
            QString region;
        };
        const QList<Expected> expected{
            {QStringLiteral("5.6.7.1"), m_start, QStringLiteral("0"), QStringLiteral("EU")},
            {QStringLiteral("5.6.7.2"), m_start + 1, QStringLiteral("1"), QStringLiteral("DE")},
            {QStringLiteral("5.6.7.1"), m_start, QStringLiteral("0"), QStringLiteral("EU")},
            {QStringLiteral("5.6.7.9"), m_start + 3, QStringLiteral("0"), QStringLiteral("EU")},
        };
        const QStringList names{QStringLiteral("user_session"), QStringLiteral("area"),
                                QStringLiteral("session_id"),   QStringLiteral("port"),
                                QStringLiteral("sn"),           QStringLiteral("server"),
                                QStringLiteral("client_ip"),    QStringLiteral("region"),
                                QStringLiteral("user_type"),    QStringLiteral("flow_limit"),
                                QStringLiteral("expired_time"), QStringLiteral("check_type"),
                                QStringLiteral("pool_tag"),     QStringLiteral("operator")};
        QSet<QString> tokens;
        for (int i = 0; i < 4; ++i) {
            QStringList order;
            const QMap<QString, QString> f = fieldsOf(requests.at(i), &order);
            // All four kinds send the same fourteen fields in the same order.
            QCOMPARE(order, names);
            // The session field decrypts to the signed-in user, yet the four tokens differ.
            QCOMPARE(QString::fromUtf8(c->getTextCipher().decrypt(
                         f.value(QStringLiteral("user_session")).toUtf8())),
                     kUser);
            tokens.insert(f.value(QStringLiteral("user_session")));
            QCOMPARE(f.value(QStringLiteral("client_ip")), expected.at(i).ip);
            QCOMPARE(f.value(QStringLiteral("port")), QString::number(expected.at(i).port));
            QCOMPARE(f.value(QStringLiteral("check_type")), expected.at(i).checkType);
            QCOMPARE(f.value(QStringLiteral("region")), expected.at(i).region);
            QCOMPARE(f.value(QStringLiteral("area")), QStringLiteral("DE-random-Berlin"));
            // These values are the same in all four forms, so they depend on neither the charge,
            // the region nor the rotation.
            QCOMPARE(f.value(QStringLiteral("pool_tag")), QStringLiteral("pool-a"));
            QCOMPARE(f.value(QStringLiteral("operator")), QStringLiteral("op-b"));
            QCOMPARE(f.value(QStringLiteral("user_type")), QStringLiteral("1"));
            QCOMPARE(f.value(QStringLiteral("flow_limit")), QStringLiteral("1024000"));
            QCOMPARE(f.value(QStringLiteral("expired_time")), QStringLiteral("1667690228"));
            QVERIFY(!f.value(QStringLiteral("sn")).isEmpty());
            QVERIFY(!f.value(QStringLiteral("server")).isEmpty());
        }
        QCOMPARE(tokens.size(), 4); // a fresh token for every request
        // Only the first bind took an IP: the rotation leaves the local balance to the
        // balance request that follows its success.
        QCOMPARE(UserInfo::getInstance()->getIpNums(), 9);
    }

    // The product's main job: a bound line is a working SOCKS5 proxy on its local port.
    void boundLineCarriesTraffic()
    {
        BodyServer far(QByteArrayLiteral("hello through the port"));
        // Port 0 lets the system pick a free local port, read back later through `serverPort()`.
        QVERIFY(far.listen(QHostAddress::LocalHost, 0));

        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        ProxyServerInfo *line = catalogueLine(QStringLiteral("5.6.7.1"));
        // Port 0 asks for the first free port; the port is assigned at once, before the engine
        // answers.
        bind(line, 0, true, true); // the first free port: the program port comes after
        QCOMPARE(line->getBindPort(), m_start);
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 1, TestTime::ms(10000));
        QCOMPARE(status.at(0).at(0).toBool(), true);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("Bind Success!"));
        // The port table marks the entry as used once the bind succeeds.
        QVERIFY(c->getPortTable().entry(m_start)->getUsed());

        QNetworkAccessManager nam;
        // Every request from this manager goes through the bound line's SOCKS5 port.
        nam.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"),
                                   quint16(m_start)));
        QByteArray body;
        QElapsedTimer t;
        t.start();
        // The SOCKS5 server needs a moment to listen after the engine started it.
        while (body.isEmpty() && t.elapsed() < TestTime::ms(8000)) {
            QNetworkReply *reply = nam.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(far.serverPort()))));
            QSignalSpy done(reply, &QNetworkReply::finished);
            // Each attempt waits up to 5 seconds; on an error the loop pauses 100 ms and retries
            // until 8 seconds have passed.
            QVERIFY(done.wait(TestTime::ms(5000)));
            if (reply->error() == QNetworkReply::NoError)
                body = reply->readAll();
            else
                QTest::qWait(100);
            reply->deleteLater();
        }
        QCOMPARE(body, QByteArrayLiteral("hello through the port"));
    }

    // The SOCKS5 ports the engine serves.
    QStringList enginePorts() const
    {
        // The engine lists its ports as comma-separated text; empty parts are dropped, so an
        // engine serving no port gives an empty list.
        return EngineStandin::control(c->getLocalPort(), QStringLiteral("/control/ports"), {})
            .value(QStringLiteral("data"))
            .toString()
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    void bindBoth()
    {
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        // Binds one line to the first port and the other to the program port, m_start + 3.
        bind(catalogueLine(QStringLiteral("5.6.7.1")), m_start, true, true);
        bind(catalogueLine(QStringLiteral("5.6.7.2")), m_start + 3, true, true);
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, TestTime::ms(10000));
        QCOMPARE(enginePorts(),
                 (QStringList{QString::number(m_start), QString::number(m_start + 3)}));
    }

    // Frees end to end, also when the engine reports each by datagram as well: the engine
    // stops serving the port and the client's table and lines agree with it.
    void freesEndToEnd_data()
    {
        QTest::addColumn<bool>("datagrams");
        QTest::newRow("answer only") << false;
        QTest::newRow("answer and datagram") << true;
    }
    void freesEndToEnd()
    {
        QFETCH(bool, datagrams);
        bindBoth();
        ProxyServerInfo *a = catalogueLine(QStringLiteral("5.6.7.1"));
        ProxyServerInfo *program = catalogueLine(QStringLiteral("5.6.7.2"));
        // Switches whether the engine also reports each free by datagram, alongside its answer.
        EngineStandin::control(
            c->getLocalPort(), QStringLiteral("/control/free_datagram"),
            {{QStringLiteral("on"), datagrams ? QStringLiteral("1") : QStringLiteral("0")}});
        QSignalSpy one(c.get(), &Controller::freeOnePortStatus);
        c->freeOneProxyPort(m_start);
        QTRY_VERIFY_WITH_TIMEOUT(!one.isEmpty(), TestTime::ms(10000));
        QVERIFY(one.at(0).at(0).toBool());
        QCOMPARE(enginePorts(), QStringList{QString::number(m_start + 3)});
        // The line's port may clear after the answer has been handled, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(a->getBindPort(), 0, TestTime::ms(5000));
        QVERIFY(!c->getPortTable().entry(m_start)->getUsed());
        // Of the two bound ports, only the program port is still counted.
        QCOMPARE(c->getQTotalBindPort(), 1);

        // "Free All" with the program port's line: its entry reads free, its line keeps
        // the port.
        QSignalSpy all(c.get(), &Controller::freePortStatus);
        c->freeProxyPort();
        QTRY_VERIFY_WITH_TIMEOUT(!all.isEmpty(), TestTime::ms(10000));
        QVERIFY(all.at(0).at(0).toBool());
        QVERIFY(enginePorts().isEmpty());
        QVERIFY(!c->getPortTable().entry(m_start + 3)->getUsed());
        QCOMPARE(program->getBindPort(), m_start + 3);
        if (datagrams)
            QTRY_COMPARE_WITH_TIMEOUT(all.size() + one.size(), 4, TestTime::ms(5000));
        QCOMPARE(program->getBindPort(), m_start + 3);
        QCOMPARE(a->getBindPort(), 0);
    }

    void freeRefusedAndListed()
    {
        bindBoth();
        ProxyServerInfo *a = catalogueLine(QStringLiteral("5.6.7.1"));
        const int api = c->getLocalPort();
        // Makes the engine refuse the next single free with code 3, so the line keeps its port and
        // its table entry stays used.
        EngineStandin::control(api, QStringLiteral("/control/answer"),
                               {{QStringLiteral("path"), QStringLiteral("/api/del_port_session")},
                                {QStringLiteral("code"), QStringLiteral("3")},
                                {QStringLiteral("msg"), QStringLiteral("session busy")}});
        QSignalSpy one(c.get(), &Controller::freeOnePortStatus);
        c->freeOneProxyPort(m_start);
        QTRY_VERIFY_WITH_TIMEOUT(!one.isEmpty(), TestTime::ms(10000));
        QCOMPARE(one.at(0).at(0).toBool(), false);
        QCOMPARE(one.at(0).at(1).toString(), QStringLiteral("session busy"));
        QCOMPARE(a->getBindPort(), m_start);
        QVERIFY(c->getPortTable().entry(m_start)->getUsed());

        // Asked for both, the engine frees and names one of them.
        EngineStandin::control(api, QStringLiteral("/control/answer"),
                               {{QStringLiteral("path"), QStringLiteral("/api/free_port")},
                                {QStringLiteral("code"), QStringLiteral("0")},
                                {QStringLiteral("msg"), QStringLiteral("partly")},
                                {QStringLiteral("data"), QString::number(m_start)}});
        // Both ports in one comma-separated request; the outcome comes back through the
        // single-port status signal.
        c->freeSomeProxyPort(QStringLiteral("%1,%2").arg(m_start).arg(m_start + 3));
        QTRY_COMPARE_WITH_TIMEOUT(one.size(), 2, TestTime::ms(10000));
        QCOMPARE(one.at(1).at(1).toString(), QStringLiteral("partly"));
        QCOMPARE(a->getBindPort(), 0);
        QCOMPARE(catalogueLine(QStringLiteral("5.6.7.2"))->getBindPort(), m_start + 3);
        QCOMPARE(c->getQTotalBindPort(), 1);
    }

    void freeTimeouts()
    {
        const int api = c->getLocalPort();
        // Requests time out after 300 ms while the engine holds both free requests for 2000 ms, so
        // each kind of free times out.
        c->transport()->setTimeoutPeriod(300);
        for (const char *path : {"/api/del_port_session", "/api/freed_proxy_port"})
            EngineStandin::control(api, QStringLiteral("/control/delay"),
                                   {{QStringLiteral("path"), QLatin1String(path)},
                                    {QStringLiteral("ms"), QStringLiteral("2000")}});
        QSignalSpy one(c.get(), &Controller::freeOnePortTimeout);
        QSignalSpy all(c.get(), &Controller::freePortTimeout);
        c->freeOneProxyPort(m_start);
        c->freeProxyPort();
        // Each free reports its own time-out once.
        QTRY_COMPARE_WITH_TIMEOUT(one.size(), 1, TestTime::ms(10000));
        QTRY_COMPARE_WITH_TIMEOUT(all.size(), 1, TestTime::ms(10000));
    }
};

QTEST_GUILESS_MAIN(TestPortSessionEngine)
#include "tst_portsession_engine.moc"

// Static binds and batch requests against the stand-in engine over real sockets: what
// the engine received and when the transport sent it.
#include <QtTest>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

#include "binding/porttable.h"
#include "core/controller.h"
#include "enginestandin.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"
#include "model/userinfo.h"
#include "service/httptransport.h"
#include "testenv.h"
#include "testtime.h"

namespace {

const QString kUser = QStringLiteral("carol@kiv.test");
// Used to filter the engine's recorded requests and, in batchChunks, the keys the transport
// reports as posted; kStaticPath is also the path whose answer staticBinds makes the engine
// refuse.
const QString kBatchPath = QStringLiteral("/api/batch_set_port_session");
const QString kStaticPath = QStringLiteral("/api/set_static_port_session");

// Takes the test environment's settings and sets only the deployment's local IP, to the loopback
// address 127.0.0.1.
AppEnvironment environmentOf(const TestEnv &env)
{
    AppEnvironment app = env.appEnvironment();
    app.deployment.localIp = QStringLiteral("127.0.0.1");
    return app;
}

// Every row gets region JP, which staticBinds later expects from the program-port signal, and the
// same expire_time; the list sits under ret_data with code 0.
QJsonObject staticReply(const QStringList &ips, qint64 expire)
{
    QJsonArray rows;
    for (const QString &ip : ips)
        rows.append(QJsonObject{{QStringLiteral("region"), QStringLiteral("JP")},
                                {QStringLiteral("isp"), QStringLiteral("Static Net")},
                                {QStringLiteral("ip"), ip},
                                {QStringLiteral("expire_time"), double(expire)}});
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), true},
                       {QStringLiteral("ret_data"), rows}};
}

// Builds a reply of count lines under data, not ret_data, with sn and server encrypted by the
// controller's own text cipher.
QJsonObject lineReply(const Controller &c, int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        const QString ip = QStringLiteral("10.2.%1.%2").arg(i / 250).arg(i % 250 + 1);
        rows.append(QJsonObject{
            {QStringLiteral("country"), QStringLiteral("DE")},
            {QStringLiteral("ip"), ip},
            {QStringLiteral("sn"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArray("sn-") + ip.toUtf8()))},
            {QStringLiteral("server"),
             QString::fromLatin1(c.getTextCipher().encrypt(QByteArrayLiteral("gw.test:9000")))}});
    }
    return QJsonObject{{QStringLiteral("code"), 0},
                       {QStringLiteral("msg"), QString()},
                       {QStringLiteral("data"), rows}};
}

} // namespace

// Each test starts its own environment, engine and controller through startEngine, and cleanup
// destroys all three after every test.
class TestStaticSessionsEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Controller> c;
    std::unique_ptr<EngineStandin> m_standin;
    // Port of the engine API, read from getEngineApiBase; control requests go to this port.
    int m_api = 0;

    // Sets up the engine program and a logged-in user with 1000 allowed IPs, and gives the
    // controller portNum ports of its own. It returns once the engine reports ready and its API
    // port is known.
    void startEngine(int portNum)
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY(EngineStandin::install(m_env->programDir(), EngineStandin::Executable));
        m_standin = std::make_unique<EngineStandin>(m_env->programDir());
        c = std::make_unique<Controller>(environmentOf(*m_env));
        c->initCountryNameMapEn();
        c->initCountryNameMapCn();
        c->initTimer();
        EngineStandin::useOwnPorts(*c, portNum);
        c->createPortInfoList();
        c->transport()->setTimeoutPeriod(TestTime::ms(10000));
        UserInfo *user = UserInfo::getInstance();
        user->setUserName(kUser);
        user->setPassword(QStringLiteral("pw"));
        user->setIpNums(1000);
        c->setIsLogin(true);
        // The spy exists before startProxyV2 so a status sent while starting is not lost; only the
        // last status must be true, so earlier false ones are allowed.
        QSignalSpy ready(c.get(), &Controller::sendServerStatus);
        QVERIFY(c->startProxyV2());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.last().at(0).toBool(),
                                 TestTime::ms(10000));
        // QUrl::port() gives -1 when the URL has no port, which the next check rejects.
        m_api = QUrl(c->getEngineApiBase()).port();
        QVERIFY(m_api > 0);
    }

    // Linear search of the static list by IP; returns nullptr when no line has that IP.
    ProxyServerInfo *staticLine(const QString &ip) const
    {
        for (QObject *o : c->getStaticProxyServerInfo()) {
            auto *line = qobject_cast<ProxyServerInfo *>(o);
            if (line->getIp() == ip)
                return line;
        }
        return nullptr;
    }

    // The ports the engine serves now.
    QList<int> enginePorts() const
    {
        QList<int> ports;
        // The engine answers with its ports as one comma-separated string; SkipEmptyParts turns an
        // empty string into an empty list rather than one port 0.
        const QString data = EngineStandin::control(m_api, QStringLiteral("/control/ports"), {})
                                 .value(QStringLiteral("data"))
                                 .toString();
        for (const QString &p : data.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ports.append(p.toInt());
        return ports;
    }

    // Binds and waits for the answer; its status.
    bool bindStatic(const QString &ip, int port)
    {
        // The spy is made before the call so a status emitted at once is still caught; a timeout
        // yields false, and only the first emission's first argument counts.
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        c->setStaticPortSession(ip, port);
        if (!status.wait(TestTime::ms(10000)))
            return false;
        return status.at(0).at(0).toBool();
    }

private slots:
    void initTestCase() { EngineStandin::adoptOrphans(); }

    // Stops the engine only if it is running, then frees the controller, the EngineStandin and the
    // environment, the reverse of their creation.
    void cleanup()
    {
        if (c && c->getIsStart())
            c->stopProxyV2();
        c.reset();
        m_standin.reset();
        m_env.reset();
    }

    // Re-bound to another port, refused by the engine, and bound on the program port. The
    // port it left carries no traffic: the engine frees it, and then it is shown free.
    void staticBinds()
    {
        // Three ports: start, start + 1 and start + 2 are all used below.
        startEngine(3);
        const int start = c->getStartPort();
        const int program = c->getPortForProgrameProxy();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Expiry is three days ahead: 86400 seconds times 3.
        c->dealGetStaticLine(staticReply({QStringLiteral("7.7.7.1")}, now + 86400 * 3));
        ProxyServerInfo *line = staticLine(QStringLiteral("7.7.7.1"));
        QVERIFY(line);

        QVERIFY(bindStatic(line->getIp(), start));
        const int firstBindTime = line->getBindTime();
        line->setBindTime(firstBindTime - 100); // so the re-bind's time is seen to be new
        QVERIFY(bindStatic(line->getIp(), start + 1));
        const PortTable &table = c->getPortTable();
        // Freeing the old port is not done by the time the bind status arrives, so this polls.
        QTRY_VERIFY_WITH_TIMEOUT(!table.entry(start)->getUsed(), TestTime::ms(10000));
        QVERIFY(!enginePorts().contains(start));
        QVERIFY(enginePorts().contains(start + 1));
        QCOMPARE(table.entry(start)->getLineInfo(), nullptr);
        QVERIFY(table.entry(start + 1)->getUsed());
        QCOMPARE(table.entry(start + 1)->getLineInfo(), line);
        QCOMPARE(line->getBindPort(), start + 1);
        QVERIFY(line->getBindTime() >= firstBindTime);
        // One request per successful bind so far; fields are [name, value] pairs, with the port
        // sent as a string.
        const QList<QJsonObject> sent = m_standin->requests(kStaticPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).value(QStringLiteral("fields")).toArray(),
                 (QJsonArray{QJsonArray{QStringLiteral("ip"), QStringLiteral("7.7.7.1")},
                             QJsonArray{QStringLiteral("port"), QString::number(start + 1)}}));

        // A refusal changes nothing.
        EngineStandin::control(m_api, QStringLiteral("/control/answer"),
                               {{QStringLiteral("path"), kStaticPath},
                                {QStringLiteral("code"), QStringLiteral("7")},
                                {QStringLiteral("msg"), QStringLiteral("static port refused")}});
        // The armed answer has code 7 and its msg reaches the status signal as the second
        // argument; the table and the line must keep the start + 1 binding.
        QSignalSpy status(c.get(), &Controller::setPortSessionStatus);
        c->setStaticPortSession(line->getIp(), start + 2);
        QVERIFY(status.wait(TestTime::ms(10000)));
        QCOMPARE(status.at(0).at(0).toBool(), false);
        QCOMPARE(status.at(0).at(1).toString(), QStringLiteral("static port refused"));
        QVERIFY(!table.entry(start + 2)->getUsed());
        QCOMPARE(line->getBindPort(), start + 1);
        QCOMPARE(table.entry(start + 1)->getLineInfo(), line);

        // The program port tells the program page.
        QSignalSpy programSignal(c.get(), &Controller::bindPortForProgramProxyStatus);
        // Binding on the program port emits bindPortForProgramProxyStatus once, carrying the
        // line's IP and its region from staticReply.
        QVERIFY(bindStatic(line->getIp(), program));
        QCOMPARE(programSignal.size(), 1);
        QCOMPARE(programSignal.at(0).at(1).toString(), QStringLiteral("7.7.7.1"));
        QCOMPARE(programSignal.at(0).at(2).toString(), QStringLiteral("JP"));
        QTRY_VERIFY_WITH_TIMEOUT(!table.entry(start + 1)->getUsed(), TestTime::ms(10000));
        // After the move, the program port is the only port the engine serves.
        QCOMPARE(enginePorts(), QList<int>{program});

        // Stopping the engine empties the static list; its file is not written with that.
        c->stopProxyV2();
        QVERIFY(c->getStaticProxyServerInfo().isEmpty());
        QVERIFY(c->isStaticListHeldByStop());
    }

    // The batch requests as the engine recorded them, and the transport's send times: a
    // full chunk is followed by 10 ms before the next send.
    void batchChunks_data()
    {
        // Chunks are sized at most 30 and listed largest first; 100 lines give 30, 30, 30 and 10.
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("chunks");
        QTest::newRow("1") << 1 << QList<int>{1};
        QTest::newRow("30") << 30 << QList<int>{30};
        QTest::newRow("31") << 31 << QList<int>{30, 1};
        QTest::newRow("61") << 61 << QList<int>{30, 30, 1};
        QTest::newRow("100") << 100 << QList<int>{30, 30, 30, 10};
    }
    void batchChunks()
    {
        QFETCH(int, lines);
        QFETCH(QList<int>, chunks);
        // One port per line, so every line can be bound.
        startEngine(lines);
        // Only the items count here: no SOCKS5 server per port.
        QCOMPARE(EngineStandin::control(m_api, QStringLiteral("/control/record_only"),
                                        {{QStringLiteral("on"), QStringLiteral("1")}})
                     .value(QStringLiteral("code"))
                     .toInt(),
                 0);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> posted;
        connect(c->transport(), &HttpTransport::requestPosted, this,
                [&posted, &clock](const QString &key) {
                    // Other requests pass through the same signal; only keys naming the batch path
                    // are timed.
                    if (key.contains(kBatchPath))
                        posted.append(clock.nsecsElapsed());
                });
        QSignalSpy over(c.get(), &Controller::batchSetPortSessionOver);
        // The request is for lines lines; feeding the reply must finish the whole batch operation
        // with exactly one true batchSetPortSessionOver before the next check.
        c->getLineList(QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                       lines, false, true);
        c->dealProxyServerInfoV2(lineReply(*c, lines), QStringLiteral("all"));
        QCOMPARE(over.size(), 1);
        QVERIFY(over.at(0).at(0).toBool());
        // Waits up to 15000 ms until the engine has recorded one batch per expected chunk.
        QVERIFY(m_standin->waitFor(QStringLiteral("batch"), chunks.size(), 15000));

        QList<int> sizes;
        QList<int> ports;
        for (const QJsonObject &batch : m_standin->records(QStringLiteral("batch"))) {
            sizes.append(batch.value(QStringLiteral("count")).toInt());
            for (const QJsonValue &item : batch.value(QStringLiteral("items")).toArray())
                ports.append(item.toObject().value(QStringLiteral("port")).toInt());
        }
        // They leave in order; over parallel connections a small one may arrive first.
        std::sort(sizes.begin(), sizes.end(), std::greater<int>());
        // Sorting in descending order makes the arrival order irrelevant and matches the data
        // rows.
        QCOMPARE(sizes, chunks);
        QCOMPARE(ports.size(), lines);
        // After sorting, the ports must be exactly start, start + 1, …, start + lines − 1: each
        // line bound once, with no gap or repeat.
        std::sort(ports.begin(), ports.end());
        for (int i = 0; i < ports.size(); ++i)
            QCOMPARE(ports.at(i), c->getStartPort() + i);
        // One post per chunk. Only the last chunk may be partial, so every gap checked follows a
        // full chunk and must be at least 10 ms, that is 10,000,000 ns.
        QCOMPARE(posted.size(), chunks.size());
        for (int i = 1; i < posted.size(); ++i)
            QVERIFY2(posted.at(i) - posted.at(i - 1) >= 10 * 1000 * 1000,
                     qPrintable(QStringLiteral("send %1 after %2 ns")
                                    .arg(i)
                                    .arg(posted.at(i) - posted.at(i - 1))));
    }
};

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestStaticSessionsEngine)
#include "tst_staticsessions_engine.moc"

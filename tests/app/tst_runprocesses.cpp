// The real program run as the run command runs it: its own program folder with the
// stand-in engine executable, the stand-in NSQ client and the driver tool among the
// driver files (a fresh profile: the tool is there only once the engine start has copied
// it), "killScope": "ownTree", signed in to the demo account of the stand-in backend by
// itself. Each process it starts has a child of its own. While it runs, another local
// process tells its driver channel "listenPort" with a port of its own and "exitOK";
// then SIGTERM ends the program the way "Quit" does. Every process the run started is
// listed, and none is left. No orphan is adopted: what the program starts detached belongs
// to no one here, as on a desktop, so only the program's own stops can end it.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QUdpSocket>

#include <csignal>

#include "clientprofile.h"
#include "democatalogue.h"
#include "enginestandin.h"
#include "jsonlines.h"
#include "nsqstandin.h"
#include "proctree.h"
#include "runsetup.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testports.h"
#include "testtime.h"

namespace {

constexpr int kStartMs = 60000; // start-up, sign-in, engine and tool under the sanitizers
constexpr int kExitMs = 60000;  // from SIGTERM to the end (the leak check at exit included)

qint64 number(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toVariant().toLongLong();
}

} // namespace

class TestRunProcesses : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    StandinBackend m_backend;
    QProcess m_client;
    QByteArray m_output;
    // name -> pid of every process the run started
    QList<QPair<QString, qint64>> m_started;

    QString configDir() const { return m_env.documentsDir() + QStringLiteral("/KIV_Config"); }
    QString driverRecord() const { return m_env.root() + QStringLiteral("/driver.jsonl"); }

    bool waitForLog(const QByteArray &text, int timeoutMs = kStartMs)
    {
        return QTest::qWaitFor([&] { return m_output.contains(text); }, TestTime::ms(timeoutMs));
    }

    QString listing() const
    {
        QStringList lines;
        for (const auto &p : m_started)
            lines << QStringLiteral("%1 %2%3").arg(p.first).arg(p.second).arg(
                ProcTree::alive(p.second) ? QStringLiteral(" RUNNING") : QStringLiteral(" gone"));
        return lines.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        const QString program = TestEnv::builtProgramDir() + QStringLiteral("/kiv-s5-proxy");
        QVERIFY(QFileInfo(program).isExecutable());
        QVERIFY(RunSetup::installTools(m_env.programDir(),
                                       QStringLiteral(KIV_STANDIN_DRIVER_DIR "/KIVdrivert.exe")));

        m_backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        QVERIFY(m_backend.listen());
        m_backend.installDemoAccount();
        installDemoCatalogue(m_backend);

        QVERIFY(RunSetup::writeProfile(m_env.programDir(), configDir(), m_backend));
    }

    void cleanupTestCase()
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(TestTime::ms(5000));
        }
        // Whatever a failed run left: all of it was started for this test.
        for (const auto &p : m_started) {
            if (ProcTree::alive(p.second))
                ::kill(pid_t(p.second), SIGKILL);
        }
    }

    void nothingOutlivesTheProgram()
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KIV_PROGRAM_DIR"), m_env.programDir());
        e.insert(QStringLiteral("KIV_DRIVER_RECORD"), driverRecord());
        e.insert(QStringLiteral("KIV_DRIVER_MODE"), QStringLiteral("child"));
        // The deployment's kill scope alone decides, as in the run command.
        e.remove(QStringLiteral("KIV_KILL_SCOPE_PID"));
        e.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_client.setProcessEnvironment(e);
        m_client.setProcessChannelMode(QProcess::MergedChannels);
        connect(&m_client, &QProcess::readyRead, this, [this] { m_output += m_client.readAll(); });

        // The engine executable takes the lowest free API port from 1024: a run of this
        // test in another build could take the same one until its engine listens, unless
        // the test has a network namespace of its own.
        QLockFile engineStart(ClientProfile::engineStartLockPath());
        engineStart.setStaleLockTime(0);
        if (!TestEnv::ownNetwork()) {
            QVERIFY2(engineStart.tryLock(TestTime::ms(kStartMs)),
                     "another run kept the engine start lock "
                     "(kiv-tst-runprocesses-engine-start.lock)");
        }
        m_client.start(TestEnv::builtProgramDir() + QStringLiteral("/kiv-s5-proxy"), QStringList());
        QVERIFY(m_client.waitForStarted(TestTime::ms(10000)));
        m_started.append({QStringLiteral("client"), m_client.processId()});

        // The engine: signed in, started, listening; one SOCKS5 server of its own.
        EngineStandin engine(m_env.programDir());
        QVERIFY2(engine.waitFor(QStringLiteral("start"), 1, kStartMs), m_output.right(3000));
        const QJsonObject start = engine.records(QStringLiteral("start")).first();
        m_started.append({QStringLiteral("engine executable"), number(start, "pid")});
        const int api = start.value(QStringLiteral("values"))
                            .toObject()
                            .value(QStringLiteral("api_port"))
                            .toInt();
        QVERIFY(QTest::qWaitFor([api] { return EngineStandin::canConnect(api); },
                                TestTime::ms(kStartMs)));
        if (engineStart.isLocked())
            engineStart.unlock();
        const int proxyPort = start.value(QStringLiteral("values"))
                                  .toObject()
                                  .value(QStringLiteral("proxy_port_start"))
                                  .toInt();
        QCOMPARE(EngineStandin::control(api, QStringLiteral("/api/set_static_port_session"),
                                        {{QStringLiteral("port"), QString::number(proxyPort)}},
                                        kStartMs)
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        QVERIFY2(engine.waitFor(QStringLiteral("socks"), 1, kStartMs),
                 "the engine started no SOCKS5 server for the bind");
        m_started.append({QStringLiteral("engine's SOCKS5 server"),
                          number(engine.records(QStringLiteral("socks")).first(), "pid")});

        // The NSQ client of the sign-in, with its child.
        NsqStandin nsq(m_env.programDir());
        QVERIFY2(nsq.waitForStarts(1, kStartMs), m_output.right(3000));
        QVERIFY(QTest::qWaitFor([&] { return !nsq.records(QStringLiteral("child")).isEmpty(); },
                                TestTime::ms(kStartMs)));
        m_started.append({QStringLiteral("NSQ client"),
                          number(nsq.records(QStringLiteral("started")).first(), "pid")});
        m_started.append({QStringLiteral("NSQ client's child"),
                          number(nsq.records(QStringLiteral("child")).first(), "child")});

        // The driver tool, started once the engine start had copied it, told the rule.
        QVERIFY2(QTest::qWaitFor(
                     [this] {
                         return JsonLines::read(driverRecord(), QStringLiteral("command")).size() >=
                                2;
                     },
                     TestTime::ms(kStartMs)),
                 m_output.right(3000));
        QVERIFY(QTest::qWaitFor(
            [this] { return !JsonLines::read(driverRecord(), QStringLiteral("child")).isEmpty(); },
            TestTime::ms(kStartMs)));
        const QJsonObject toolStart =
            JsonLines::read(driverRecord(), QStringLiteral("start")).first();
        m_started.append({QStringLiteral("driver tool"), number(toolStart, "pid")});
        m_started.append(
            {QStringLiteral("driver tool's child"),
             number(JsonLines::read(driverRecord(), QStringLiteral("child")).first(), "child")});
        QCOMPARE(JsonLines::read(driverRecord(), QStringLiteral("start")).size(), 1);
        for (const auto &p : m_started)
            QVERIFY2(ProcTree::alive(p.second), qPrintable(listing()));

        // Another local process on the driver channel: a command port of its own, then an
        // "exitOK" nobody asked for.
        const quint16 channel =
            quint16(toolStart.value(QStringLiteral("args")).toArray().at(6).toString().toUInt());
        QVERIFY(channel > 0);
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
        stranger.writeDatagram("{\"state\":\"listenPort\",\"Port\":\"" +
                                   QByteArray::number(stranger.localPort()) + "\"}",
                               QHostAddress::LocalHost, channel);
        stranger.writeDatagram("{\"state\":\"exitOK\"}", QHostAddress::LocalHost, channel);
        QVERIFY2(QTest::qWaitFor([this] { return m_output.count("(not the driver tool's)") >= 2; },
                                 TestTime::ms(kStartMs)),
                 m_output.right(3000));

        // SIGTERM: the program ends the way "Quit" does, with 0.
        const int offset = m_output.size();
        QVERIFY(::kill(pid_t(m_client.processId()), SIGTERM) == 0);
        QVERIFY2(QTest::qWaitFor([this] { return m_client.state() == QProcess::NotRunning; },
                                 TestTime::ms(kExitMs)),
                 m_output.mid(offset).constData());
        m_output += m_client.readAll();
        QCOMPARE(m_client.exitStatus(), QProcess::NormalExit);
        QVERIFY2(m_client.exitCode() == 0, m_output.mid(offset).constData());

        // The program still knew its tool: it told it "Exit" (the tool may be ended before
        // it reads it), and the stranger heard nothing.
        QVERIFY2(m_output.mid(offset).contains("sendMessageToDriver : Exit"),
                 m_output.mid(offset).constData());
        QVERIFY(!stranger.hasPendingDatagrams());

        // Every process the run started, and none left.
        qInfo().noquote() << "processes of the run:" << listing();
        for (const auto &p : m_started)
            QTRY_VERIFY2_WITH_TIMEOUT(!ProcTree::alive(p.second), qPrintable(listing()),
                                      TestTime::ms(10000));
    }
};

QTEST_GUILESS_MAIN(TestRunProcesses)
#include "tst_runprocesses.moc"

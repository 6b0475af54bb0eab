// The real program killed as a crash kills it (SIGKILL) while signed in, with its own tools
// running: the stand-in engine executable with a SOCKS5 server of its own, the stand-in NSQ
// client and the driver tool, each with a child. Then it starts again in the same home.
// What the first run started is gone before the second starts anything of its own, and
// after the second run's end nothing of either run is left. Twice: with tools that end
// with the client (the parent-death signal it starts them with), and with tools that keep
// running after it (only the record file of the first run can end them). Nothing here
// adopts orphans, as on a desktop.
#include <QtTest>

#include <QJsonArray>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>

#include <csignal>
#include <memory>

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

// Start-up, sign-in, engine and tools under the sanitizers; the end with the leak check.
const int kStartMs = TestTime::ms(60000);
const int kExitMs = TestTime::ms(60000);

qint64 number(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toVariant().toLongLong();
}

struct Process
{
    QString what;
    qint64 pid = 0;
};

} // namespace

class TestCrashRestart : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    StandinBackend m_backend;
    QProcess m_client;
    QByteArray m_output;
    QList<Process> m_started; // every process of both runs
    std::unique_ptr<QLockFile> m_engineStart;

    QString configDir() const { return m_env->documentsDir() + QStringLiteral("/KIV_Config"); }
    QString driverRecord() const { return m_env->root() + QStringLiteral("/driver.jsonl"); }

    QString listing() const
    {
        QStringList lines;
        for (const Process &p : m_started)
            lines << QStringLiteral("%1 %2%3").arg(p.what).arg(p.pid).arg(
                ProcTree::alive(p.pid) ? QStringLiteral(" RUNNING") : QStringLiteral(" gone"));
        return lines.join(QStringLiteral("; "));
    }

    void startClient(bool outlive)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("KIV_PROGRAM_DIR"), m_env->programDir());
        e.insert(QStringLiteral("KIV_DRIVER_RECORD"), driverRecord());
        e.insert(QStringLiteral("KIV_DRIVER_MODE"), QStringLiteral("child"));
        if (outlive)
            e.insert(QStringLiteral("KIV_STANDIN_OUTLIVE_CLIENT"), QStringLiteral("1"));
        // The deployment's kill scope alone decides, as in the run command.
        e.remove(QStringLiteral("KIV_KILL_SCOPE_PID"));
        e.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_output.clear();
        // The engine executable takes the lowest free API port from 1024: another test
        // starting one meanwhile could take the same one until this one listens, unless the
        // test has a network namespace of its own.
        if (!TestEnv::ownNetwork()) {
            m_engineStart = std::make_unique<QLockFile>(ClientProfile::engineStartLockPath());
            m_engineStart->setStaleLockTime(0);
            QVERIFY2(m_engineStart->tryLock(kStartMs), "another run kept the engine start lock "
                                                       "(kiv-tst-runprocesses-engine-start.lock)");
        }
        m_client.setProcessEnvironment(e);
        m_client.setProcessChannelMode(QProcess::MergedChannels);
        m_client.start(TestEnv::builtProgramDir() + QStringLiteral("/kiv-s5-proxy"), QStringList());
    }

    // Waits until the `run`-th run (1 or 2) has its engine (listening, with a SOCKS5 server),
    // its NSQ client and its driver tool, each with its child, and lists them.
    void waitForTools(int run, QList<Process> *processes)
    {
        EngineStandin engine(m_env->programDir());
        QVERIFY2(engine.waitFor(QStringLiteral("start"), run, kStartMs), m_output.right(3000));
        const QJsonObject start = engine.records(QStringLiteral("start")).at(run - 1);
        processes->append({QStringLiteral("engine executable"), number(start, "pid")});
        const QJsonObject values = start.value(QStringLiteral("values")).toObject();
        const int api = values.value(QStringLiteral("api_port")).toInt();
        QVERIFY2(QTest::qWaitFor([api] { return EngineStandin::canConnect(api); }, kStartMs),
                 "the engine's API listens");
        m_engineStart.reset();
        QCOMPARE(EngineStandin::control(
                     api, QStringLiteral("/api/set_static_port_session"),
                     {{QStringLiteral("port"),
                       QString::number(values.value(QStringLiteral("proxy_port_start")).toInt())}})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        QVERIFY2(engine.waitFor(QStringLiteral("socks"), run, kStartMs),
                 "the engine's SOCKS5 server has started");
        processes->append({QStringLiteral("engine's SOCKS5 server"),
                           number(engine.records(QStringLiteral("socks")).at(run - 1), "pid")});

        NsqStandin nsq(m_env->programDir());
        QVERIFY2(nsq.waitForStarts(run, kStartMs), m_output.right(3000));
        QVERIFY2(QTest::qWaitFor([&] { return nsq.records(QStringLiteral("child")).size() >= run; },
                                 kStartMs),
                 "the NSQ client's child has started");
        processes->append({QStringLiteral("NSQ client"),
                           number(nsq.records(QStringLiteral("started")).at(run - 1), "pid")});
        processes->append({QStringLiteral("NSQ client's child"),
                           number(nsq.records(QStringLiteral("child")).at(run - 1), "child")});

        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return JsonLines::read(driverRecord(), QStringLiteral("child")).size() >=
                                run;
                     },
                     kStartMs),
                 m_output.right(3000));
        processes->append(
            {QStringLiteral("driver tool"),
             number(JsonLines::read(driverRecord(), QStringLiteral("start")).at(run - 1), "pid")});
        processes->append(
            {QStringLiteral("driver tool's child"),
             number(JsonLines::read(driverRecord(), QStringLiteral("child")).at(run - 1),
                    "child")});
    }

    // Starts the `run`-th client (1 or 2) and waits for its tools, which it lists.
    void startRun(int run, bool outlive, QList<Process> *tools)
    {
        startClient(outlive);
        QVERIFY(m_client.waitForStarted(TestTime::ms(10000)));
        m_started.append(
            {run == 1 ? QStringLiteral("first client") : QStringLiteral("second client"),
             m_client.processId()});
        waitForTools(run, tools);
        m_started += *tools;
    }

    // What ran when each of the second run's tools started.
    QList<QPair<QString, QJsonArray>> runningAtSecondStarts() const
    {
        const QString dir = m_env->programDir();
        return {
            {QStringLiteral("engine executable"), EngineStandin(dir)
                                                      .records(QStringLiteral("running"))
                                                      .value(1)
                                                      .value(QStringLiteral("running"))
                                                      .toArray()},
            {QStringLiteral("NSQ client"), NsqStandin(dir)
                                               .records(QStringLiteral("started"))
                                               .value(1)
                                               .value(QStringLiteral("running"))
                                               .toArray()},
            {QStringLiteral("driver tool"), JsonLines::read(driverRecord(), QStringLiteral("start"))
                                                .value(1)
                                                .value(QStringLiteral("running"))
                                                .toArray()}};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(
            QFileInfo(TestEnv::builtProgramDir() + QStringLiteral("/kiv-s5-proxy")).isExecutable());
        m_backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        QVERIFY(m_backend.listen());
        m_backend.installDemoAccount();
        installDemoCatalogue(m_backend);
        connect(&m_client, &QProcess::readyRead, this, [this] { m_output += m_client.readAll(); });
    }

    void init()
    {
        m_env = std::make_unique<TestEnv>();
        QVERIFY(m_env->isValid());
        m_started.clear();
        QVERIFY(RunSetup::installTools(m_env->programDir(),
                                       QStringLiteral(KIV_STANDIN_DRIVER_DIR "/KIVdrivert.exe")));
        QVERIFY(RunSetup::writeProfile(m_env->programDir(), configDir(), m_backend));
    }

    void cleanup()
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(TestTime::ms(5000));
        }
        m_engineStart.reset();
        // Whatever a failed run left: all of it was started for this test.
        for (const Process &p : m_started) {
            if (ProcTree::alive(p.pid))
                ::kill(pid_t(p.pid), SIGKILL);
        }
        m_env.reset();
    }

    void nothingOfACrashedRunIsLeft_data()
    {
        QTest::addColumn<bool>("outlive");
        QTest::newRow("tools that end with the client") << false;
        QTest::newRow("tools that outlive the client") << true;
    }

    void nothingOfACrashedRunIsLeft()
    {
        QFETCH(bool, outlive);

        // The first run, signed in with everything it starts running.
        QList<Process> first;
        startRun(1, outlive, &first);
        if (QTest::currentTestFailed())
            return;
        for (const Process &p : m_started)
            QVERIFY2(ProcTree::alive(p.pid), qPrintable(listing()));

        // The crash.
        QVERIFY(::kill(pid_t(m_client.processId()), SIGKILL) == 0);
        QVERIFY(m_client.waitForFinished(kExitMs));
        QCOMPARE(m_client.exitStatus(), QProcess::CrashExit);
        const QStringList tools{QStringLiteral("engine executable"), QStringLiteral("NSQ client"),
                                QStringLiteral("driver tool")};
        for (const Process &p : first) {
            if (!tools.contains(p.what))
                continue;
            if (outlive)
                QVERIFY2(ProcTree::alive(p.pid), qPrintable(listing()));
            else
                QTRY_VERIFY2_WITH_TIMEOUT(!ProcTree::alive(p.pid), qPrintable(listing()),
                                          TestTime::ms(10000));
        }

        // The second run in the same home: before it starts a tool, nothing of the first
        // run runs any more.
        QList<Process> second;
        startRun(2, false, &second);
        if (QTest::currentTestFailed())
            return;
        for (const auto &atStart : runningAtSecondStarts()) {
            QVERIFY2(!atStart.second.isEmpty(),
                     qPrintable(atStart.first + QStringLiteral(" recorded nothing")));
            for (const Process &p : first) {
                QVERIFY2(!atStart.second.contains(double(p.pid)),
                         qPrintable(QStringLiteral("%1 %2 of the first run still ran when the "
                                                   "second run's %3 started")
                                        .arg(p.what)
                                        .arg(p.pid)
                                        .arg(atStart.first)));
            }
        }

        // The second run ends the way "Quit" ends it; then nothing of either run is left.
        const int offset = m_output.size();
        QVERIFY(::kill(pid_t(m_client.processId()), SIGTERM) == 0);
        QVERIFY2(
            QTest::qWaitFor([this] { return m_client.state() == QProcess::NotRunning; }, kExitMs),
            m_output.mid(offset).constData());
        QCOMPARE(m_client.exitStatus(), QProcess::NormalExit);
        QVERIFY2(m_client.exitCode() == 0, m_output.mid(offset).constData());
        qInfo().noquote() << "processes of both runs:" << listing();
        for (const Process &p : m_started)
            QTRY_VERIFY2_WITH_TIMEOUT(!ProcTree::alive(p.pid), qPrintable(listing()),
                                      TestTime::ms(10000));
    }
};

QTEST_GUILESS_MAIN(TestCrashRestart)
#include "tst_crashrestart.moc"

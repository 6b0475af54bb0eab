// "Quit" in the tray menu of the real program, chosen the way a user does it: on an X
// display of this test's own with a real tray host (trayer), the docked icon is
// right-clicked and the menu entry picked with the keyboard (xdotool). The program runs
// against the stand-in backend (HTTPS, the test CA) and the stand-in engine, signed in to
// the demo account by itself. What shut-down must leave behind is read from outside: the
// exit code, the files it writes and the processes it ends.
#include <QtTest>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

#include "enginestandin.h"
#include "platform/credentialprotector.h"
#include "proctree.h"
#include "standinbackend.h"
#include "storage/windowsflags.h"
#include "testcerts.h"
#include "testenv.h"

namespace {

using ProcTree::alive;
using ProcTree::childrenOf;

constexpr int kStartMs = 30000; // start-up, sign-in and engine under the sanitizers
constexpr int kExitMs = 15000;  // from the menu entry to the process's end
constexpr int kToolMs = 5000;

QString program()
{
    return TestEnv::builtProgramDir() + QStringLiteral("/kiv-s5-proxy");
}

// Every live process below `root`.
QList<qint64> descendantsOf(qint64 root)
{
    QList<qint64> all;
    QList<qint64> todo{root};
    while (!todo.isEmpty()) {
        for (qint64 child : childrenOf(todo.takeFirst())) {
            todo.append(child);
            if (alive(child))
                all.append(child);
        }
    }
    return all;
}

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(const Rect &r) const
    {
        return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h;
    }
};

} // namespace

class TestQuit : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;
    StandinBackend m_backend;
    QProcess m_xserver;
    QString m_display;
    QProcess m_trayHost;
    QProcess m_client;
    QByteArray m_output;
    QProcess m_nsq;
    int m_startPort = 0;

    QString configDir() const { return m_env.documentsDir() + QStringLiteral("/KIV_Config"); }

    QProcessEnvironment displayEnvironment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), m_display);
        e.remove(QStringLiteral("XAUTHORITY"));
        return e;
    }

    // Runs an X tool on the test's display; its output, or an empty text on failure.
    QByteArray tool(const QString &name, const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(displayEnvironment());
        p.start(name, args);
        if (!p.waitForFinished(kToolMs)) {
            p.kill();
            p.waitForFinished(kToolMs);
            return {};
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                   ? p.readAllStandardOutput()
                   : QByteArray();
    }

    QList<QByteArray> windows(const QStringList &criteria) const
    {
        QList<QByteArray> ids;
        for (const QByteArray &line :
             tool(QStringLiteral("xdotool"),
                  QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria)
                 .split('\n')) {
            if (!line.trimmed().isEmpty())
                ids.append(line.trimmed());
        }
        return ids;
    }

    // Where a window is on the screen ("Position: X,Y" and "Geometry: WxH").
    Rect geometry(const QByteArray &id) const
    {
        static const QRegularExpression re(
            QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = re.match(
            QString::fromUtf8(tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                               QString::fromLatin1(id)})));
        if (!m.hasMatch())
            return {};
        return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                m.captured(4).toInt()};
    }

    // The program's visible windows: the main window, the docked icon, an open menu.
    QList<Rect> clientWindows() const
    {
        QList<Rect> list;
        for (const QByteArray &id :
             windows({QStringLiteral("--pid"), QString::number(m_client.processId())}))
            list.append(geometry(id));
        return list;
    }

    Rect trayPanel() const
    {
        const QList<QByteArray> ids =
            windows({QStringLiteral("--class"), QStringLiteral("trayer")});
        for (const QByteArray &id : ids) {
            const Rect r = geometry(id);
            if (r.w > 20 && r.h > 10)
                return r;
        }
        return {};
    }

    // The program's icon as trayer shows it: a small window of the program's inside the
    // panel.
    Rect dockedIcon() const
    {
        const Rect panel = trayPanel();
        for (const Rect &r : clientWindows()) {
            if (r.w > 0 && r.w <= 64 && r.h <= 64 && panel.contains(r))
                return r;
        }
        return {};
    }

    bool startXServer()
    {
        // Its own display: the keys and clicks sent below reach no other test's windows,
        // and no other tray host takes the tray selection.
        m_xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"),
                                                 QStringLiteral("1280x800x24")});
        if (!m_xserver.waitForStarted(kToolMs))
            return false;
        QElapsedTimer t;
        t.start();
        QByteArray number;
        while (!number.endsWith('\n') && t.elapsed() < 10000) {
            m_xserver.waitForReadyRead(200);
            number += m_xserver.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }

    bool startTrayHost()
    {
        m_trayHost.setProcessEnvironment(displayEnvironment());
        m_trayHost.start(QStringLiteral("trayer"),
                         {QStringLiteral("--edge"), QStringLiteral("top"),
                          QStringLiteral("--align"), QStringLiteral("right"),
                          QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                          QStringLiteral("--width"), QStringLiteral("120"),
                          QStringLiteral("--height"), QStringLiteral("24")});
        if (!m_trayHost.waitForStarted(kToolMs))
            return false;
        return QTest::qWaitFor([this] { return trayPanel().w > 0; }, 10000);
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(kToolMs)) {
            process.kill();
            process.waitForFinished(kToolMs);
        }
    }

    bool startClient()
    {
        QProcessEnvironment e = displayEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // No GL on this display: the program's OpenGL probe fails and it draws in
        // software, so no GL driver is loaded whose leaks LeakSanitizer cannot name.
        e.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        // Without a session bus the tray icon is an XEmbed icon that trayer docks.
        e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        e.insert(QStringLiteral("KIV_PROGRAM_DIR"), m_env.programDir());
        m_client.setProcessEnvironment(e);
        m_client.setProcessChannelMode(QProcess::MergedChannels);
        connect(&m_client, &QProcess::readyRead, this, [this] { m_output += m_client.readAll(); });
        m_client.start(program(), QStringList());
        return m_client.waitForStarted(kToolMs);
    }

    bool waitForLog(const QByteArray &text, int timeoutMs = kStartMs)
    {
        return QTest::qWaitFor([&] { return m_output.contains(text); }, timeoutMs);
    }

    // An NSQ client as a sign-in would leave it running: a copy of the shell under the
    // NSQ client's image name with two children. Started after start-up, which ends
    // every NSQ client it finds.
    bool startNsqStandin(QList<qint64> *children)
    {
        const QString dir = m_env.root() + QStringLiteral("/standins");
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/nsqclient.exe");
        if (!QFile::exists(path) && !QFile::copy(QStringLiteral("/bin/sh"), path))
            return false;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_nsq.start(path, {QStringLiteral("-c"), QStringLiteral("sleep 60 & sleep 60 & wait")});
        if (!m_nsq.waitForStarted(kToolMs))
            return false;
        const bool both =
            QTest::qWaitFor([this] { return childrenOf(m_nsq.processId()).size() == 2; }, kToolMs);
        *children = childrenOf(m_nsq.processId());
        return both;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        QVERIFY(QFileInfo(program()).isExecutable());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                 "xdotool is missing (scripts/debian-packages.txt)");
        // What the program starts detached comes back to this process, so that the
        // program's kills by image name (kept to this test's processes) and the check
        // for leftovers reach it.
        EngineStandin::adoptOrphans();
        // The library form: no process of the engine's image name that tests counting
        // those could see.
        QVERIFY(EngineStandin::install(m_env.programDir(), EngineStandin::Library));

        m_backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        QVERIFY(m_backend.listen());
        m_backend.installDemoAccount();

        // Every host is the stand-in, trusted through the test CA; the local address is
        // the loopback address.
        QFile deployment(m_env.programDir() + QStringLiteral("/deployment.json"));
        QVERIFY(deployment.open(QIODevice::WriteOnly | QIODevice::Truncate));
        deployment.write(
            QJsonDocument(QJsonObject{
                              {QStringLiteral("localIp"), QStringLiteral("127.0.0.1")},
                              {QStringLiteral("accountHost"), m_backend.baseUrl()},
                              {QStringLiteral("catalogueHostSocks"), m_backend.baseUrl()},
                              {QStringLiteral("catalogueHostHttp"), m_backend.baseUrl()},
                              {QStringLiteral("extraCaFile"), TestCerts::caFile()},
                          })
                .toJson());
        deployment.close();

        // The demo account in the clear, as an earlier version stored it, and a port
        // range of this test's own.
        m_startPort = EngineStandin::freeTcpPort();
        QVERIFY(QDir().mkpath(configDir()));
        QFile config(configDir() + QStringLiteral("/proxy.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QJsonDocument(QJsonObject{
                                       {QStringLiteral("username"),
                                        QString::fromLatin1(StandinBackend::kDemoUser)},
                                       {QStringLiteral("password"),
                                        QString::fromLatin1(StandinBackend::kDemoPassword)},
                                       {QStringLiteral("startPort"), m_startPort},
                                       {QStringLiteral("portNum"), 3},
                                   })
                         .toJson(QJsonDocument::Compact));
        config.close();

        QVERIFY2(startXServer(), "Xvfb did not start");
        QVERIFY2(startTrayHost(), "trayer did not show its panel");
    }

    void cleanupTestCase()
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(kToolMs);
        }
        stop(m_trayHost);
        stop(m_xserver);
        // Whatever a failed case left (the engine's SOCKS5 servers of a killed program,
        // the NSQ stand-in's children): all of it was started here.
        for (qint64 pid : descendantsOf(QCoreApplication::applicationPid()))
            ::kill(pid_t(pid), SIGKILL);
        m_nsq.waitForFinished(kToolMs);
    }

    void quitFromTheTrayMenuEndsTheProgram()
    {
        QVERIFY(startClient());

        // Signed in by itself, the engine started and ready.
        EngineStandin engine(m_env.programDir());
        QVERIFY2(QTest::qWaitFor([&] { return !engine.records(QStringLiteral("start")).isEmpty(); },
                                 kStartMs),
                 m_output.constData());
        const QJsonObject values = engine.records(QStringLiteral("start"))
                                       .constFirst()
                                       .value(QStringLiteral("values"))
                                       .toObject();
        QCOMPARE(values.value(QStringLiteral("user")).toString(),
                 QString::fromLatin1(StandinBackend::kDemoUser));
        const int apiPort = values.value(QStringLiteral("api_port")).toInt();
        QVERIFY(engine.waitForRequests(QStringLiteral("/api/get_server_status"), 1, kStartMs));
        QVERIFY(EngineStandin::canConnect(apiPort));

        // One SOCKS5 server of the engine, as a bind makes it.
        QCOMPARE(EngineStandin::control(apiPort, QStringLiteral("/api/set_static_port_session"),
                                        {{QStringLiteral("port"), QString::number(m_startPort)}})
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        QVERIFY(engine.waitFor(QStringLiteral("socks")));
        const qint64 socksPid = engine.records(QStringLiteral("socks"))
                                    .constFirst()
                                    .value(QStringLiteral("pid"))
                                    .toVariant()
                                    .toLongLong();
        QVERIFY(alive(socksPid));
        QVERIFY(EngineStandin::canConnect(m_startPort));

        QList<qint64> nsqChildren;
        QVERIFY(startNsqStandin(&nsqChildren));

        // The main window exists (both window flags are written) and the icon docked.
        const QString flagsPath = configDir() + QLatin1Char('/') + WindowsFlagFile::fileName();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const WindowsFlags f = WindowsFlagFile::read(flagsPath);
                return f.flag && f.startFlag;
            },
            kStartMs));
        Rect icon;
        QVERIFY2(QTest::qWaitFor([&] { return (icon = dockedIcon()).w > 0; }, kStartMs),
                 "the tray icon did not dock");

        // The sign-in saved the file already; what is there afterwards comes from the
        // shut-down.
        const QString configPath = configDir() + QStringLiteral("/proxy.json");
        QVERIFY(QFile::remove(configPath));
        const int offset = m_output.size();

        // A right click on the icon opens the menu; "Up" from no entry picks the last
        // one, "Quit", and Return chooses it. The menu grabs the keyboard, so the keys
        // reach it without a window manager.
        const QString x = QString::number(icon.x + icon.w / 2);
        const QString y = QString::number(icon.y + icon.h / 2);
        const int before = clientWindows().size();
        bool menuOpen = false;
        for (int attempt = 0; attempt < 3 && !menuOpen; ++attempt) {
            tool(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("3")});
            menuOpen = QTest::qWaitFor([&] { return clientWindows().size() > before; }, 3000);
        }
        QVERIFY2(menuOpen, "the tray menu did not open");
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});

        // It ends by itself, with 0.
        QVERIFY2(QTest::qWaitFor([&] { return m_client.state() == QProcess::NotRunning; }, kExitMs),
                 m_output.mid(offset).constData());
        m_output += m_client.readAll();
        const QByteArray shutdown = m_output.mid(offset);
        QCOMPARE(m_client.exitStatus(), QProcess::NormalExit);
        QVERIFY2(m_client.exitCode() == 0, shutdown.constData());
        QVERIFY(sinceQuit.elapsed() < kExitMs);
        QVERIFY2(!shutdown.contains("worker did not stop"), shutdown.constData());

        // "Quit" saves and stops the engine; after the event loop the program stops it
        // again (nothing left to stop) and saves once more.
        const int quitSave = shutdown.indexOf("saveConfigToFile!");
        const int quitStop = shutdown.indexOf("stopProxyV2", quitSave);
        const int loopStop = shutdown.indexOf("stopProxyV2", quitStop + 1);
        const int loopSave = shutdown.indexOf("saveConfigToFile!", loopStop);
        QVERIFY2(quitSave >= 0 && quitStop > quitSave && loopStop > quitStop && loopSave > loopStop,
                 shutdown.constData());

        // The configuration, with the password only in its protected form.
        QFile config(configPath);
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(config.readAll()).object();
        QCOMPARE(saved.value(QStringLiteral("username")).toString(),
                 QString::fromLatin1(StandinBackend::kDemoUser));
        QCOMPARE(saved.value(QStringLiteral("startPort")).toInt(), m_startPort);
        const QByteArray password = saved.value(QStringLiteral("password")).toString().toLatin1();
        QVERIFY(!password.isEmpty());
        QVERIFY(!password.contains(StandinBackend::kDemoPassword));
        CredentialProtector protector;
        QCOMPARE(protector.unprotect(password).value_or(QByteArray()),
                 QByteArray(StandinBackend::kDemoPassword));

        // Both window flags cleared, so a later launch raises nothing.
        bool opened = false;
        const WindowsFlags flags = WindowsFlagFile::read(flagsPath, &opened);
        QVERIFY(opened);
        QVERIFY(!flags.flag);
        QVERIFY(!flags.startFlag);

        // The engine was reset: its API port, its SOCKS5 server and its process are gone.
        QVERIFY(!engine.records(QStringLiteral("reset")).isEmpty());
        QVERIFY(!EngineStandin::canConnect(apiPort));
        QVERIFY(!alive(socksPid));
        QVERIFY(!EngineStandin::canConnect(m_startPort));
        // The NSQ client with its children.
        QTRY_COMPARE(m_nsq.state(), QProcess::NotRunning);
        QCOMPARE(m_nsq.exitStatus(), QProcess::CrashExit);
        for (qint64 child : nsqChildren)
            QTRY_VERIFY(!alive(child));

        // The single-instance channel is released.
        const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
        QVERIFY(
            !QFileInfo::exists(runtime + QStringLiteral("/local_trans_kiv_id-%1").arg(getuid())));

        // Nothing this test started is left but the display and the tray host.
        QList<qint64> left = descendantsOf(QCoreApplication::applicationPid());
        for (qint64 fixture : {m_xserver.processId(), m_trayHost.processId()})
            left.removeAll(fixture);
        QVERIFY2(
            left.isEmpty(),
            qPrintable(QStringLiteral("left running: %1").arg(QString::number(left.value(0)))));
    }
};

QTEST_GUILESS_MAIN(TestQuit)
#include "tst_quit.moc"

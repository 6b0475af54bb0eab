// The two ways the real program is ended by hand, each chosen as a user or the system
// does it, on an X display of this test's own with a real tray host (trayer): "Quit" in
// the docked icon's menu (a right click and the keyboard, through xdotool), and a close
// request to the main window (the WM_DELETE_WINDOW message a window manager sends when
// its close button is pressed). The program runs against the stand-in backend (HTTPS,
// the test CA) and the stand-in engine, signed in to the demo account by itself. What
// shut-down must leave behind is read from outside: the exit code, the files it writes
// and the processes it ends. Built once per path (KIV_QUIT_FROM_TRAY 1 or 0), so that the
// two runs of the program go in parallel.
#include <QtTest>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

#include "clientprofile.h"
#include "democatalogue.h"
#include "enginestandin.h"
#include "nsqstandin.h"
#include "platform/credentialprotector.h"
#include "proctree.h"
#include "standinbackend.h"
#include "storage/windowsflags.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

namespace {

using ProcTree::alive;
using ProcTree::childrenOf;

// How long a wait for what must happen lasts (start-up, sign-in and engine, the tray icon,
// the end after "Quit" with the leak check at exit): far above the slowest run seen under
// the sanitizers on a loaded machine, so that only what never comes ends a wait. The
// events themselves end each wait.
constexpr int kEventMs = 60000;
// One run of an X tool (xdotool, xwininfo) or the end of a helper asked to stop.
constexpr int kToolMs = 30000;

QString program()
{
    return TestEnv::builtProgramDir() + QStringLiteral("/kiv-s5-proxy");
}

// Every live process below `root`, leaving out the subtrees of `kept`.
QList<qint64> descendantsOf(qint64 root, const QList<qint64> &kept = {})
{
    QList<qint64> all;
    QList<qint64> todo{root};
    while (!todo.isEmpty()) {
        for (qint64 child : childrenOf(todo.takeFirst())) {
            if (kept.contains(child))
                continue;
            todo.append(child);
            if (alive(child))
                all.append(child);
        }
    }
    return all;
}

// "pid command line" of each process, for a failure message.
QString describe(const QList<qint64> &pids)
{
    QStringList lines;
    for (qint64 pid : pids) {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray cmd =
            f.open(QIODevice::ReadOnly) ? f.read(512).replace('\0', ' ') : QByteArray();
        lines << QString::number(pid) + QLatin1Char(' ') + QString::fromLocal8Bit(cmd);
    }
    return lines.join(QStringLiteral("; "));
}

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    QByteArray id; // the X window
    bool contains(const Rect &r) const
    {
        return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h;
    }
};

// What a window manager sends a window when the user closes it: WM_PROTOCOLS with
// WM_DELETE_WINDOW.
bool sendCloseRequest(const QString &display, const QByteArray &windowId)
{
    bool ok = false;
    const xcb_window_t window = xcb_window_t(windowId.toULong(&ok, 0));
    if (!ok)
        return false;
    xcb_connection_t *c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char *>(&event));
    xcb_generic_error_t *error = xcb_request_check(c, sent);
    ok = error == nullptr && event.type != XCB_ATOM_NONE;
    std::free(error);
    xcb_disconnect(c);
    return ok;
}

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
    QByteArray m_firstTrayHostOutput;
    QProcess m_client;
    QByteArray m_output;
    QProcess m_nsq;
    int m_startPort = 0;

    QString configDir() const { return m_env.documentsDir() + QStringLiteral("/KIV_Config"); }
    QString driverRecord() const { return m_env.root() + QStringLiteral("/driver.jsonl"); }

    // The stand-in driver tool's records of one kind ("listening", "command").
    QList<QJsonObject> driverRecords(const QString &event) const
    {
        QList<QJsonObject> out;
        QFile f(driverRecord());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("event")).toString() == event)
                out << o;
        }
        return out;
    }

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
        if (!p.waitForFinished(TestTime::ms(kToolMs))) {
            p.kill();
            p.waitForFinished(TestTime::ms(kToolMs));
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
                m.captured(4).toInt(), id};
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

    // Whether the display takes an X connection now.
    bool displayAnswers() const
    {
        xcb_connection_t *c = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        const bool answers = !xcb_connection_has_error(c);
        xcb_disconnect(c);
        return answers;
    }

    bool startXServerOnce()
    {
        // Its own display: the keys and clicks sent below reach no other test's windows,
        // and no other tray host takes the tray selection. It writes its display number
        // to its standard output. No reset when its last client leaves: the check below,
        // and every xdotool run, would otherwise reset it while trayer or the program is
        // still connecting.
        m_xserver.setStandardErrorFile(QProcess::nullDevice());
        m_xserver.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x800x24")});
        if (!m_xserver.waitForStarted(TestTime::ms(kToolMs)))
            return false;
        QElapsedTimer t;
        t.start();
        QByteArray number;
        while (!number.endsWith('\n') && t.elapsed() < TestTime::ms(10000) &&
               m_xserver.state() == QProcess::Running) {
            m_xserver.waitForReadyRead(TestTime::ms(200));
            number += m_xserver.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        // The number alone does not prove the display can be used: the server may still
        // end (the other build of this test, or another run on this machine, starts its
        // own beside it). Trayer starts only once this server answers.
        return QTest::qWaitFor(
                   [this] { return m_xserver.state() != QProcess::Running || displayAnswers(); },
                   TestTime::ms(10000)) &&
               m_xserver.state() == QProcess::Running;
    }

    bool startXServer()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (startXServerOnce())
                return true;
            qWarning().noquote() << "Xvfb" << m_display << "did not answer; starting another";
            stop(m_xserver);
        }
        return false;
    }

    bool startTrayHostOnce()
    {
        m_trayHost.setProcessEnvironment(displayEnvironment());
        m_trayHost.setProcessChannelMode(QProcess::MergedChannels);
        m_trayHost.start(QStringLiteral("trayer"),
                         {QStringLiteral("--edge"), QStringLiteral("top"),
                          QStringLiteral("--align"), QStringLiteral("right"),
                          QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                          QStringLiteral("--width"), QStringLiteral("120"),
                          QStringLiteral("--height"), QStringLiteral("24")});
        if (!m_trayHost.waitForStarted(TestTime::ms(kToolMs)))
            return false;
        return QTest::qWaitFor(
                   [this] {
                       return m_trayHost.state() == QProcess::NotRunning || trayPanel().w > 0;
                   },
                   TestTime::ms(kEventMs)) &&
               m_trayHost.state() == QProcess::Running;
    }

    // Trayer that ends at once (it could not open the display) gets one more start.
    bool startTrayHost()
    {
        if (startTrayHostOnce())
            return true;
        if (m_trayHost.state() == QProcess::Running)
            return false;
        m_firstTrayHostOutput = m_trayHost.readAll();
        qWarning().noquote() << "trayer ended at start, starting it again:"
                             << QString::fromLocal8Bit(m_firstTrayHostOutput);
        return startTrayHostOnce();
    }

    // What trayer and the display say, for a failure message.
    QByteArray trayHostReport()
    {
        return "trayer on " + m_display.toLatin1() + ' ' +
               QByteArray(m_trayHost.state() == QProcess::Running ? "running" : "ended") + ": " +
               m_trayHost.readAll() +
               (m_firstTrayHostOutput.isEmpty() ? QByteArray()
                                                : "\nits first start: " + m_firstTrayHostOutput) +
               "\nwindows:\n" +
               tool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    }

    // What the engine recorded and the program wrote, for a failure message.
    QByteArray engineReport(const EngineStandin &engine) const
    {
        QByteArray report = "engine records:\n";
        for (const QJsonObject &r : engine.records())
            report += QJsonDocument(r).toJson(QJsonDocument::Compact).left(300) + '\n';
        return report + "program output:\n" + m_output.right(4000);
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(TestTime::ms(kToolMs))) {
            process.kill();
            process.waitForFinished(TestTime::ms(kToolMs));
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
        // Its own runtime folder: a shared one holds the single-instance lock of any other
        // client of this user on the machine, and the program would end as a second launch.
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_env.runtimeDir());
        e.insert(QStringLiteral("KIV_PROGRAM_DIR"), m_env.programDir());
        e.insert(QStringLiteral("KIV_DRIVER_RECORD"), driverRecord());
        m_client.setProcessEnvironment(e);
        m_client.setProcessChannelMode(QProcess::MergedChannels);
        connect(
            &m_client, &QProcess::readyRead, this, [this] { m_output += m_client.readAll(); },
            Qt::UniqueConnection);
        m_output.clear();
        m_client.start(program(), QStringList());
        return m_client.waitForStarted(TestTime::ms(kToolMs));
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
        if (!m_nsq.waitForStarted(TestTime::ms(kToolMs)))
            return false;
        const bool both = QTest::qWaitFor(
            [this] { return childrenOf(m_nsq.processId()).size() == 2; }, TestTime::ms(kToolMs));
        *children = childrenOf(m_nsq.processId());
        return both;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        QString why;
        QVERIFY2(TestEnv::makeRuntimeFolder(m_env.runtimeDir(), &why), qPrintable(why));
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
        // The NSQ client that the sign-in starts.
        QVERIFY(NsqStandin::install(m_env.programDir()));
        // The driver tool the main window starts: the stand-in, in the driver folder.
        QVERIFY(QDir().mkpath(configDir() + QStringLiteral("/KIVDriver")));
        QVERIFY(QFile::copy(QStringLiteral(KIV_STANDIN_DRIVER_DIR "/KIVdrivert.exe"),
                            configDir() + QStringLiteral("/KIVDriver/KIVdrivert.exe")));

        m_backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        QVERIFY(m_backend.listen());
        m_backend.installDemoAccount();
        installDemoCatalogue(m_backend);

        // Every host is the stand-in, trusted through the test CA; the local address is
        // the loopback address.
        QVERIFY(ClientProfile::writeDeployment(
            m_env.programDir() + QStringLiteral("/deployment.json"), m_backend));

        // The demo account in the clear, as an earlier version stored it, and a port
        // range of this test's own.
        m_startPort = EngineStandin::freeTcpPort();
        QVERIFY(QDir().mkpath(configDir()));
        QVERIFY(ClientProfile::writeDemoAccount(configDir() + QStringLiteral("/proxy.json"),
                                                m_startPort, 3));

        QVERIFY2(startXServer(), "Xvfb did not start");
        QVERIFY2(startTrayHost(), trayHostReport().constData());
    }

    // Whatever a failed case left (the program, the engine's SOCKS5 servers of a killed
    // program, the NSQ clients and their children; all of it was started here) ends before
    // the next case, which then starts from a clean state: only the display and the tray
    // host stay.
    void cleanup()
    {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(TestTime::ms(kToolMs));
        }
        const QList<qint64> kept{m_xserver.processId(), m_trayHost.processId()};
        for (qint64 pid : descendantsOf(QCoreApplication::applicationPid(), kept))
            ::kill(pid_t(pid), SIGKILL);
        m_nsq.waitForFinished(TestTime::ms(kToolMs));
        (void)QTest::qWaitFor(
            [&] { return descendantsOf(QCoreApplication::applicationPid(), kept).isEmpty(); },
            TestTime::ms(kToolMs));
    }

    void cleanupTestCase()
    {
        stop(m_trayHost);
        stop(m_xserver);
    }

    // Both paths run the same stop sequence, and then the shut-down after the event loop.
    void quitEndsTheProgram()
    {
        const bool fromTheTray = KIV_QUIT_FROM_TRAY;
        EngineStandin engine(m_env.programDir());
        // The program's engine takes the lowest engine API port from 4000 that no socket
        // holds. Two programs that start side by side (the other build of this test, or
        // another run on this machine) can pick the same one: the second engine cannot
        // listen, and its program's polls reach the first one. In a network namespace of
        // its own the test has those ports alone; without one, each run starts its program
        // alone, up to a listening engine, under a lock of this machine. Never stale by
        // age: only a run that died leaves it behind.
        QLockFile engineStart(QDir::tempPath() + QStringLiteral("/kiv-tst-quit-engine-start.lock"));
        engineStart.setStaleLockTime(0);
        if (!TestEnv::ownNetwork()) {
            QVERIFY2(engineStart.tryLock(TestTime::ms(kEventMs)),
                     "another run kept the engine start lock (kiv-tst-quit-engine-start.lock)");
        }
        QVERIFY(startClient());

        // Signed in by itself, the engine started and ready.
        QVERIFY2(QTest::qWaitFor([&] { return !engine.records(QStringLiteral("start")).isEmpty(); },
                                 TestTime::ms(kEventMs)),
                 m_output.constData());
        const QJsonObject values = engine.records(QStringLiteral("start"))
                                       .constFirst()
                                       .value(QStringLiteral("values"))
                                       .toObject();
        QCOMPARE(values.value(QStringLiteral("user")).toString(),
                 QString::fromLatin1(StandinBackend::kDemoUser));
        const int apiPort = values.value(QStringLiteral("api_port")).toInt();
        QVERIFY2(engine.waitForRequests(QStringLiteral("/api/get_server_status"), 1, kEventMs),
                 engineReport(engine).constData());
        QVERIFY(EngineStandin::canConnect(apiPort, kEventMs));
        if (engineStart.isLocked())
            engineStart.unlock();

        // One SOCKS5 server of the engine, as a bind makes it.
        QCOMPARE(EngineStandin::control(apiPort, QStringLiteral("/api/set_static_port_session"),
                                        {{QStringLiteral("port"), QString::number(m_startPort)}},
                                        kEventMs)
                     .value(QStringLiteral("code"))
                     .toInt(-1),
                 0);
        QVERIFY(engine.waitFor(QStringLiteral("socks"), 1, kEventMs));
        const qint64 socksPid = engine.records(QStringLiteral("socks"))
                                    .constFirst()
                                    .value(QStringLiteral("pid"))
                                    .toVariant()
                                    .toLongLong();
        QVERIFY(alive(socksPid));
        // Recorded once the SOCKS5 server's process runs, which may be before it listens.
        QVERIFY(QTest::qWaitFor([this] { return EngineStandin::canConnect(m_startPort); },
                                TestTime::ms(kEventMs)));

        QList<qint64> nsqChildren;
        QVERIFY(startNsqStandin(&nsqChildren));

        // The main window exists (both window flags are written) and the icon docked.
        const QString flagsPath = configDir() + QLatin1Char('/') + WindowsFlagFile::fileName();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const WindowsFlags f = WindowsFlagFile::read(flagsPath);
                return f.flag && f.startFlag;
            },
            TestTime::ms(kEventMs)));
        Rect icon;
        QVERIFY2(
            QTest::qWaitFor([&] { return (icon = dockedIcon()).w > 0; }, TestTime::ms(kEventMs)),
            "the tray icon did not dock");
        // The main window started the driver tool, which said where it listens and got
        // the proxy rule.
        QVERIFY2(
            QTest::qWaitFor([&] { return driverRecords(QStringLiteral("command")).size() >= 2; },
                            TestTime::ms(kEventMs)),
            m_output.constData());
        const qint64 driverPid = driverRecords(QStringLiteral("listening"))
                                     .constFirst()
                                     .value(QStringLiteral("pid"))
                                     .toVariant()
                                     .toLongLong();
        QVERIFY(alive(driverPid));

        // The sign-in saved the file already; what is there afterwards comes from the
        // shut-down.
        const QString configPath = configDir() + QStringLiteral("/proxy.json");
        QVERIFY(QFile::remove(configPath));
        const int offset = m_output.size();

        QElapsedTimer sinceQuit;
        if (fromTheTray) {
            // A right click on the icon opens the menu; "Up" from no entry picks the last
            // one, "Quit", and Return chooses it. The menu grabs the keyboard, so the keys
            // reach it without a window manager.
            const QString x = QString::number(icon.x + icon.w / 2);
            const QString y = QString::number(icon.y + icon.h / 2);
            const int before = clientWindows().size();
            bool menuOpen = false;
            for (int attempt = 0; attempt < 3 && !menuOpen; ++attempt) {
                tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), x, y,
                                                 QStringLiteral("click"), QStringLiteral("3")});
                menuOpen = QTest::qWaitFor([&] { return clientWindows().size() > before; },
                                           TestTime::ms(3000));
            }
            QVERIFY2(menuOpen, "the tray menu did not open");
            sinceQuit.start();
            tool(QStringLiteral("xdotool"),
                 {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
        } else {
            Rect main;
            for (const Rect &r : clientWindows()) {
                if (r.w >= 1200 && r.h >= 720)
                    main = r;
            }
            QVERIFY2(!main.id.isEmpty(), "the main window is not shown");
            sinceQuit.start();
            QVERIFY(sendCloseRequest(m_display, main.id));
        }

        // It ends by itself, with 0.
        QVERIFY2(QTest::qWaitFor([&] { return m_client.state() == QProcess::NotRunning; },
                                 TestTime::ms(kEventMs)),
                 m_output.mid(offset).constData());
        m_output += m_client.readAll();
        const QByteArray shutdown = m_output.mid(offset);
        QCOMPARE(m_client.exitStatus(), QProcess::NormalExit);
        QVERIFY2(m_client.exitCode() == 0, shutdown.constData());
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

        // The engine was reset, which closes its API port, and its SOCKS5 server ended.
        // (The ports are not probed now: once free, a test running beside this one may
        // take them.)
        QCOMPARE(engine.records(QStringLiteral("reset")).size(), 1);
        QVERIFY(!alive(socksPid));
        // The driver tool was told to end, and it did. (Its end follows the "Exit" at once,
        // so the tool may be gone before it has read it.)
        QTRY_VERIFY_WITH_TIMEOUT(!alive(driverPid), TestTime::ms(kEventMs));
        QVERIFY2(shutdown.contains("sendMessageToDriver : Exit"), shutdown.constData());
        // The NSQ client left running with its children.
        QTRY_COMPARE_WITH_TIMEOUT(m_nsq.state(), QProcess::NotRunning, TestTime::ms(kEventMs));
        QCOMPARE(m_nsq.exitStatus(), QProcess::CrashExit);
        for (qint64 child : nsqChildren)
            QTRY_VERIFY_WITH_TIMEOUT(!alive(child), TestTime::ms(kEventMs));
        // The NSQ client that the program's own sign-in started, with the signed-in user's
        // device code, talked to and ended with the program.
        const NsqStandin nsq(m_env.programDir());
        const QList<QJsonObject> started = nsq.records(QStringLiteral("started"));
        QCOMPARE(started.size(), 1);
        const QString uuid = started.first().value(QStringLiteral("uuid")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{9}$")).match(uuid).hasMatch(),
                 qPrintable(uuid));
        const int nsqPort = started.first().value(QStringLiteral("port")).toInt();
        QVERIFY2(nsqPort >= 3000 && nsqPort < 4000, qPrintable(QString::number(nsqPort)));
        const qint64 nsqPid = started.first().value(QStringLiteral("pid")).toVariant().toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(!alive(nsqPid), TestTime::ms(kEventMs));

        // The single-instance channel is released.
        QVERIFY(!QFileInfo::exists(m_env.runtimeDir() +
                                   QStringLiteral("/local_trans_kiv_id-%1").arg(getuid())));

        // Nothing this test started is left but the display and the tray host (with the
        // keymap compiler the display may run). What the program killed as it ended may
        // still be on its way out for a moment.
        const QList<qint64> kept{m_xserver.processId(), m_trayHost.processId()};
        QList<qint64> left;
        const bool ended = QTest::qWaitFor(
            [&] {
                left = descendantsOf(QCoreApplication::applicationPid(), kept);
                return left.isEmpty();
            },
            TestTime::ms(kEventMs));
        QVERIFY2(ended, qPrintable(QStringLiteral("left running: ") + describe(left)));
    }
};

QTEST_GUILESS_MAIN(TestQuit)
#include "tst_quit.moc"

#include <QtTest>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTcpServer>
#include <QtEndian>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "proctree.h"
#include "storage/windowsflags.h"
#include "testenv.h"
#include "testtime.h"

namespace {

using ProcTree::alive;
using ProcTree::childrenOf;

// How long a test waits for what must happen (a start, a message, an end): far above the
// slowest run seen under the sanitizers on a loaded machine, so that only what never comes
// ends a wait.
constexpr int kEventMs = 60000;

QString program()
{
    return TestEnv::builtProgramDir() + QStringLiteral("/kiv-s5-proxy");
}

// A file tree snapshot: path -> size and modification time.
QMap<QString, QString> snapshot(const QStringList &roots)
{
    QMap<QString, QString> files;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo fi = it.fileInfo();
            files.insert(fi.filePath(), QStringLiteral("%1 %2").arg(fi.size()).arg(
                                            fi.lastModified().toMSecsSinceEpoch()));
        }
    }
    return files;
}

// Stand-ins under the names the client ends at start-up: "nsqclient.exe" is a copy
// of the shell with two children, "KIVdrivert.exe" a link to sleep (matched by argv[0]).
struct StandIns
{
    QProcess nsq;
    QProcess driver;
    QList<qint64> nsqChildren;

    bool start(const QString &dir)
    {
        QDir().mkpath(dir);
        const QString nsqPath = dir + QStringLiteral("/nsqclient.exe");
        const QString drvPath = dir + QStringLiteral("/KIVdrivert.exe");
        if (!QFile::exists(nsqPath) && !QFile::copy(QStringLiteral("/bin/sh"), nsqPath))
            return false;
        QFile::setPermissions(nsqPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!QFile::exists(drvPath) && !QFile::link(QStringLiteral("/bin/sleep"), drvPath))
            return false;
        nsq.start(nsqPath, {QStringLiteral("-c"), QStringLiteral("sleep 60 & sleep 60 & wait")});
        driver.start(drvPath, {QStringLiteral("60")});
        if (!nsq.waitForStarted(TestTime::ms(kEventMs)) ||
            !driver.waitForStarted(TestTime::ms(kEventMs)))
            return false;
        (void)QTest::qWaitFor([this] { return childrenOf(nsq.processId()).size() >= 2; },
                              TestTime::ms(kEventMs));
        nsqChildren = childrenOf(nsq.processId());
        return nsqChildren.size() == 2;
    }
    bool allAlive() const
    {
        if (!alive(nsq.processId()) || !alive(driver.processId()))
            return false;
        for (qint64 c : nsqChildren)
            if (!alive(c))
                return false;
        return true;
    }
    bool allEnded() const
    {
        for (qint64 c : nsqChildren)
            if (alive(c))
                return false;
        return !alive(nsq.processId()) && !alive(driver.processId());
    }
    void stop()
    {
        for (qint64 c : nsqChildren)
            ::kill(pid_t(c), SIGKILL);
        nsq.kill();
        driver.kill();
        nsq.waitForFinished(TestTime::ms(30000));
        driver.waitForFinished(TestTime::ms(30000));
    }
};

// The backend of every instance here accepts connections and never answers, so no
// request leaves the machine and the splash never hands over: the window flags stay
// the ones a test writes.
quint16 silentBackendPort()
{
    static QTcpServer *server = [] {
        auto *s = new QTcpServer(QCoreApplication::instance());
        s->listen(QHostAddress::LocalHost, 0);
        return s;
    }();
    return server->serverPort();
}

// The deployment of every instance here: the loopback address and the silent backend,
// and `extra` (more "key": value pairs, with a leading comma) after them.
QByteArray silentDeployment(const QString &extra = QString())
{
    const QString host = QStringLiteral("https://127.0.0.1:%1").arg(silentBackendPort());
    return QStringLiteral("{\"localIp\": \"127.0.0.1\", \"accountHost\": \"%1\", "
                          "\"catalogueHostSocks\": \"%1\", "
                          "\"catalogueHostHttp\": \"%1\"%2}\n")
        .arg(host, extra)
        .toUtf8();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// One first instance of the client with its own runtime and program folder.
struct Instance
{
    QProcess process;
    QByteArray output;
    QString runtimeDir;
    QString programDir;
    // A home of its own when set (else the test's): what a client that keeps running
    // writes there (the Qt Quick cache, its files) stays out of the files a case compares.
    QString home;
    int marker = 0;

    QString documentsDir() const
    {
        return (home.isEmpty() ? QDir::homePath() : home) + QStringLiteral("/Documents");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        if (!home.isEmpty()) {
            e.insert(QStringLiteral("HOME"), home);
            e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
            e.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
            e.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
            e.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), documentsDir());
        }
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        e.insert(QStringLiteral("KIV_PROGRAM_DIR"), programDir);
        e.insert(QStringLiteral("KIV_KILL_SCOPE_PID"),
                 QString::number(QCoreApplication::applicationPid()));
        return e;
    }
    QString lockPath() const
    {
        return runtimeDir + QStringLiteral("/local_trans_kiv_id-%1.lock").arg(getuid());
    }
    QString socketPath() const
    {
        return runtimeDir + QStringLiteral("/local_trans_kiv_id-%1").arg(getuid());
    }

    // False, with the reason in `output`, when it did not start.
    bool start(const QStringList &args = {})
    {
        QString why;
        if (!TestEnv::makeRuntimeFolder(runtimeDir, &why)) {
            output = why.toUtf8();
            return false;
        }
        QDir().mkpath(programDir);
        if (!home.isEmpty())
            QDir().mkpath(documentsDir());
        // No run reaches this computer's real address.
        QFile deployment(programDir + QStringLiteral("/deployment.json"));
        if (!deployment.exists() && deployment.open(QIODevice::WriteOnly))
            deployment.write(silentDeployment());
        deployment.close();
        output.clear();
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(
            &process, &QProcess::readyRead, &process, [this] { output += process.readAll(); },
            Qt::UniqueConnection);
        process.start(program(), args);
        if (process.waitForStarted(TestTime::ms(30000)))
            return true;
        output = process.errorString().toUtf8();
        return false;
    }
    void pump() { output += process.readAll(); }

    // Messages are read in the event loop, which runs only after start-up is complete.
    bool waitReady()
    {
        (void)QTest::qWaitFor(
            [this] {
                return QFileInfo::exists(socketPath()) || process.state() == QProcess::NotRunning;
            },
            TestTime::ms(kEventMs));
        return process.state() == QProcess::Running && sync();
    }

    // Sends a marker straight through the channel and waits until it was received, so
    // everything sent before it has been handled. The marker goes once: every copy the
    // instance reads is a line of the channel's log, which writes at most 10 a second, so a
    // marker sent again and again while the instance is busy would push the rows' own
    // lines out of it.
    bool sync()
    {
        const QString text = QStringLiteral("--glmarker%1").arg(++marker);
        QElapsedTimer t;
        t.start();
        // Until the instance listens (a crashed one's socket file may still be there) the
        // marker is offered again; once it is acknowledged it was read.
        while (!sendRaw(text, kEventMs - t.elapsed())) {
            if (t.elapsed() >= kEventMs || process.state() != QProcess::Running)
                return false;
            (void)QTest::qWaitFor([&] { return process.state() != QProcess::Running; },
                                  TestTime::ms(100));
        }
        // The log line follows the acknowledgement at once.
        return QTest::qWaitFor([&] { return hasReceived(text); }, TestTime::ms(kEventMs));
    }
    // A client that never takes the instance lock: 32-bit big-endian length, UTF-8. True
    // once the instance has acknowledged the message.
    bool sendRaw(const QString &text, qint64 budgetMs) const
    {
        QDeadlineTimer deadline(qMax<qint64>(1, budgetMs));
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (!socket.waitForConnected(TestTime::ms(1000)))
            return false;
        const QByteArray bytes = text.toUtf8();
        QByteArray frame(4, '\0');
        qToBigEndian<quint32>(quint32(bytes.size()), frame.data());
        socket.write(frame + bytes);
        QByteArray answer;
        while (answer.size() < 3 && socket.state() == QLocalSocket::ConnectedState &&
               !deadline.hasExpired()) {
            if (socket.bytesToWrite() > 0)
                socket.waitForBytesWritten(int(qMin<qint64>(100, deadline.remainingTime())));
            else if (socket.waitForReadyRead(int(qMin<qint64>(100, deadline.remainingTime()))))
                answer += socket.readAll();
        }
        answer += socket.readAll();
        socket.disconnectFromServer();
        return answer == "ack";
    }
    // The plain log ends a line with "\n", the debug console with "\r\n".
    bool hasReceived(const QString &text) const
    {
        const QByteArray line = "instance channel: received " + text.toUtf8();
        return output.contains(line + '\n') || output.contains(line + "\r\n");
    }

    // Whether a launch's output says it found this instance's lock (and not one in a
    // shared folder, which another client of the machine may hold).
    bool foundOwnLock(const QByteArray &launchOutput) const
    {
        return launchOutput.contains("another instance holds \"" + lockPath().toUtf8() + '"');
    }

    // Messages received since `offset`, markers left out.
    QStringList messagesSince(int offset) const
    {
        QStringList list;
        const QList<QByteArray> lines = output.mid(offset).split('\n');
        for (const QByteArray &l : lines) {
            const int at = l.indexOf("instance channel: received ");
            if (at < 0)
                continue;
            const QString text = QString::fromUtf8(l.mid(at + 27)).remove(QLatin1Char('\r'));
            if (!text.startsWith(QLatin1String("--glmarker")))
                list.append(text);
        }
        return list;
    }

    struct Result
    {
        int exitCode = -99;
        QByteArray output;
        // Empty when the launch ended by itself; else what it did instead.
        QByteArray failure;
    };
    Result second(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program(), args);
        Result r;
        // With the event loop running: a first instance of this process answers meanwhile.
        if (!p.waitForStarted(TestTime::ms(kEventMs)))
            r.failure = "the second launch did not start: " + p.errorString().toUtf8();
        else if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; },
                                  TestTime::ms(20000)))
            r.failure = "the second launch did not end by itself";
        else if (p.exitStatus() != QProcess::NormalExit)
            r.failure = "the second launch crashed";
        else
            r.exitCode = p.exitCode();
        r.output = p.readAll();
        return r;
    }

    int terminate(int sig = SIGTERM)
    {
        ::kill(pid_t(process.processId()), sig);
        // The client's shutdown under the sanitizers on a loaded machine.
        if (!process.waitForFinished(TestTime::ms(kEventMs)))
            return -98;
        pump();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -97;
    }
};

// A first instance of this test process: it holds the instance lock of `runtimeDir` and
// takes the channel's messages the way the client does (a 32-bit big-endian length, the
// UTF-8 text, "ack" back), keeping each text whole and in order. A later launch against it
// shows exactly what it hands over, without the client's log, which writes at most 10
// lines of a channel a second.
class FirstInstanceStandIn : public QObject
{
public:
    explicit FirstInstanceStandIn(const QString &runtimeDir)
        : m_lock(runtimeDir + QStringLiteral("/local_trans_kiv_id-%1.lock").arg(getuid())),
          m_socketPath(runtimeDir + QStringLiteral("/local_trans_kiv_id-%1").arg(getuid()))
    {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&m_server, &QLocalServer::newConnection, this, [this] { acceptAll(); });
    }

    bool start(QString *why)
    {
        if (!m_lock.tryLock(0)) {
            *why = QStringLiteral("instance lock not taken: %1").arg(m_lock.error());
            return false;
        }
        QLocalServer::removeServer(m_socketPath);
        if (!m_server.listen(m_socketPath)) {
            *why = m_server.errorString();
            return false;
        }
        return true;
    }

    // Once the launch has ended, everything it sent is here: its connections wait to be
    // taken or are at their end.
    QStringList receivedAfterLaunch()
    {
        while (m_server.waitForNewConnection(0))
            acceptAll();
        acceptAll();
        for (QLocalSocket *socket : m_server.findChildren<QLocalSocket *>()) {
            while (socket->state() == QLocalSocket::ConnectedState &&
                   socket->waitForReadyRead(TestTime::ms(kEventMs)))
                read(socket);
            read(socket);
        }
        return m_received;
    }
    void clear() { m_received.clear(); }

private:
    void acceptAll()
    {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
            read(socket);
        }
    }
    void read(QLocalSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (buffer.size() < 4)
            return;
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        if (quint32(buffer.size()) - 4 < length)
            return;
        m_received.append(QString::fromUtf8(buffer.constData() + 4, int(length)));
        buffer.clear();
        if (socket->state() == QLocalSocket::ConnectedState) {
            socket->write("ack");
            socket->flush();
        }
    }

    QLockFile m_lock;
    QString m_socketPath;
    QLocalServer m_server;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    QStringList m_received;
};

} // namespace

class TestLaunch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        QVERIFY(QFileInfo(program()).isExecutable());
        m_first.runtimeDir = m_env.runtimeDir();
        m_first.programDir = m_env.programDir();
        // The first client runs through most cases; the cases that compare this test's
        // home around a launch must not see what it writes meanwhile.
        m_first.home = m_env.root() + QStringLiteral("/home-first");
        m_flagsPath = m_first.documentsDir() + QStringLiteral("/KIV_Config/windowsFlag.json");
    }

    // The first instance ends the driver tool and the NSQ client at start-up, each with
    // its children.
    void firstInstanceEndsStandIns()
    {
        StandIns old;
        QVERIFY(old.start(m_env.root() + QStringLiteral("/standins")));
        QVERIFY(old.allAlive());
        QVERIFY2(m_first.start(), m_first.output.constData());
        QVERIFY2(m_first.waitReady(), m_first.output.constData());
        QTRY_VERIFY_WITH_TIMEOUT(old.allEnded(), TestTime::ms(kEventMs));
        old.stop();
        QVERIFY(m_first.output.contains("check param: " + program().toUtf8()));
        QVERIFY(m_first.output.contains("load dll failed!"));
        // Its backend never answers, so after its failed checks the splash hands over
        // (writing "startFlag") to the main window, which writes both flags: the last write
        // of the run, since once the splash has handed over no failed check is reported
        // again. Let that happen now: the later cases write the flags file themselves and
        // compare the files around a launch.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                const WindowsFlags written = WindowsFlagFile::read(m_flagsPath);
                return written.flag && written.startFlag;
            }(),
            TestTime::ms(kEventMs));
    }

    void secondLaunch_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("flags"); // empty: no file
        QTest::addColumn<QStringList>("expected");
        const QByteArray both = "{\"flag\":true,\"startFlag\":true}";
        QTest::newRow("gl") << QStringList{QStringLiteral("--gl1")} << QByteArray()
                            << QStringList{QStringLiteral("--gl1")};
        QTest::newRow("fb") << QStringList{QStringLiteral("--fb1")} << QByteArray()
                            << QStringList{QStringLiteral("--fb1")};
        QTest::newRow("gl wins over fb")
            << QStringList{QStringLiteral("--fb2"), QStringLiteral("--gl2")} << QByteArray()
            << QStringList{QStringLiteral("--gl2")};
        QTest::newRow("nothing to forward")
            << QStringList{QStringLiteral("--version"), QStringLiteral("1.0")} << QByteArray()
            << QStringList();
        QTest::newRow("main window shown")
            << QStringList() << both << QStringList{QStringLiteral("raise_window_noop")};
        QTest::newRow("gl and main window shown")
            << QStringList{QStringLiteral("--gl3")} << both
            << QStringList{QStringLiteral("--gl3"), QStringLiteral("raise_window_noop")};
        QTest::newRow("splash still shown") << QStringList{QStringLiteral("--fb4")}
                                            << QByteArray("{\"flag\":true,\"startFlag\":false}")
                                            << QStringList{QStringLiteral("--fb4")};
        QTest::newRow("main window flag missing")
            << QStringList() << QByteArray("{\"startFlag\":true}") << QStringList();
        QTest::newRow("truncated flags file")
            << QStringList() << QByteArray("{\"flag\":true,\"startF") << QStringList();
        QTest::newRow("debug asks for no log")
            << QStringList{QStringLiteral("--debug"), QStringLiteral("--gl5")} << QByteArray()
            << QStringList{QStringLiteral("--gl5")};
    }
    // A later launch hands over what the first instance needs and exits with 0 at
    // once; it writes no file and ends no process. The first instance here is the test's
    // own, which keeps every text it gets.
    void secondLaunch()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, flags);
        QFETCH(QStringList, expected);

        Instance launcher;
        launcher.runtimeDir = m_env.root() + QStringLiteral("/run-second");
        launcher.programDir = m_env.programDir();
        QString why;
        QVERIFY2(TestEnv::makeRuntimeFolder(launcher.runtimeDir, &why), qPrintable(why));
        FirstInstanceStandIn first(launcher.runtimeDir);
        QVERIFY2(first.start(&why), qPrintable(why));

        // The flags of this test's home, which the launch reads.
        const QString flagsPath =
            m_env.documentsDir() + QStringLiteral("/KIV_Config/windowsFlag.json");
        QFile::remove(flagsPath);
        if (!flags.isEmpty())
            QVERIFY(writeFile(flagsPath, flags));
        StandIns standIns;
        QVERIFY(standIns.start(m_env.root() + QStringLiteral("/standins")));
        const QStringList roots{m_env.home(), m_env.programDir()};
        const auto before = snapshot(roots);

        const Instance::Result r = launcher.second(args);
        QVERIFY2(r.failure.isEmpty(), (r.failure + "\n" + r.output).constData());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.output.contains("APP IS Running......"));
        QVERIFY2(launcher.foundOwnLock(r.output), r.output.constData());
        QCOMPARE(first.receivedAfterLaunch(), expected);
        QCOMPARE(snapshot(roots), before);
        QVERIFY(standIns.allAlive());
        QVERIFY(!QFileInfo::exists(m_env.programDir() + QStringLiteral("/log.txt")));
        QFile::remove(flagsPath);
        standIns.stop();
    }

    // What a later launch hands over reaches the running client, in order.
    void secondLaunchReachesTheClient()
    {
        QVERIFY(m_first.process.state() == QProcess::Running);
        QVERIFY(writeFile(m_flagsPath, "{\"flag\":true,\"startFlag\":true}"));
        QVERIFY(m_first.sync()); // nothing of an earlier case is still on its way
        const int offset = m_first.output.size();

        const Instance::Result r = m_first.second({QStringLiteral("--gl6")});
        QVERIFY2(r.failure.isEmpty(), (r.failure + "\n" + r.output).constData());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(m_first.foundOwnLock(r.output), r.output.constData());
        QFile::remove(m_flagsPath);
        QVERIFY(m_first.sync());
        QCOMPARE(m_first.messagesSince(offset),
                 QStringList({QStringLiteral("--gl6"), QStringLiteral("raise_window_noop")}));
    }

    // SIGTERM leaves the event loop and runs the shut-down; the channel is released.
    void terminationShutsDown()
    {
        // The flags file says the main window exists; shut-down clears both flags.
        QDir().mkpath(QFileInfo(m_flagsPath).path());
        QFile flags(m_flagsPath);
        QVERIFY(flags.open(QIODevice::WriteOnly));
        flags.write("{\"flag\":true,\"startFlag\":true}");
        flags.close();
        QFile::remove(m_first.documentsDir() + QStringLiteral("/KIV_Config/proxy.json"));
        QCOMPARE(m_first.terminate(SIGTERM), 0);
        bool opened = false;
        const WindowsFlags saved = WindowsFlagFile::read(m_flagsPath, &opened);
        QVERIFY(opened);
        QVERIFY(!saved.flag);
        QVERIFY(!saved.startFlag);
        QVERIFY(
            QFileInfo::exists(m_first.documentsDir() + QStringLiteral("/KIV_Config/proxy.json")));
        QVERIFY(!QFileInfo::exists(m_first.socketPath()));
        QVERIFY(!QFileInfo::exists(m_first.lockPath()));
        QVERIFY(!QFileInfo::exists(m_env.programDir() + QStringLiteral("/log.txt")));
    }

    // A first instance that crashed leaves its lock and socket behind; the next launch
    // takes over as the first instance.
    void staleLockAndSocket()
    {
        Instance crashed;
        crashed.runtimeDir = m_env.root() + QStringLiteral("/run-stale");
        crashed.programDir = m_env.root() + QStringLiteral("/program-stale");
        QVERIFY2(crashed.start(), crashed.output.constData());
        QVERIFY2(crashed.waitReady(), crashed.output.constData());
        QCOMPARE(crashed.terminate(SIGKILL), -97);
        QVERIFY(QFileInfo::exists(crashed.lockPath()));
        QVERIFY(QFileInfo::exists(crashed.socketPath()));

        Instance next;
        next.runtimeDir = crashed.runtimeDir;
        next.programDir = crashed.programDir;
        QVERIFY2(next.start(), next.output.constData());
        QVERIFY2(next.waitReady(), next.output.constData());
        QVERIFY(!next.output.contains("APP IS Running"));
        QCOMPARE(next.terminate(SIGINT), 0);
    }

    // "--debug" appends every record to "log.txt" in the program folder and writes the
    // message to the console.
    void debugLog()
    {
        Instance debug;
        debug.runtimeDir = m_env.root() + QStringLiteral("/run-debug");
        debug.programDir = m_env.root() + QStringLiteral("/program-debug");
        QVERIFY2(debug.start({QStringLiteral("--debug")}), debug.output.constData());
        QVERIFY2(debug.waitReady(), debug.output.constData());
        QCOMPARE(debug.terminate(), 0);
        QFile f(debug.programDir + QStringLiteral("/log.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        const QRegularExpression record(
            QStringLiteral("\\[\\d{4}-\\d\\d-\\d\\d "
                           "\\d\\d:\\d\\d:\\d\\d\\]\\[File:[^\\]]*main\\.cpp\\]\\[Line:\\d+\\]"
                           "\\[Function:int main\\(int, char \\*\\*\\)\\]\\r\\n【msg】:\\[check "
                           "param: --debug\\]\\r\\n\\r\\n"));
        QVERIFY2(record.match(log).hasMatch(), qPrintable(log));
        QVERIFY(log.contains(
            QStringLiteral("【msg】:[instance channel: received --glmarker1]\r\n\r\n")));
        QVERIFY(debug.output.contains("check param: --debug\r\n\n"));
    }

    void badDeploymentStopsTheStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("plain") << QStringList();
        QTest::newRow("debug") << QStringList{QStringLiteral("--debug")};
    }
    // A deployment file whose pinned address is not a text would leave the build defaults
    // in its place: the program says why on standard error and in the log and ends before
    // it reads, writes, starts or ends anything.
    void badDeploymentStopsTheStart()
    {
        QFETCH(QStringList, args);
        Instance bad;
        bad.runtimeDir =
            m_env.root() + QStringLiteral("/run-bad-") + QLatin1String(QTest::currentDataTag());
        bad.programDir =
            m_env.root() + QStringLiteral("/program-bad-") + QLatin1String(QTest::currentDataTag());
        const QString home =
            m_env.root() + QStringLiteral("/home-bad-") + QLatin1String(QTest::currentDataTag());
        QString why;
        QVERIFY2(TestEnv::makeRuntimeFolder(bad.runtimeDir, &why), qPrintable(why));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(writeFile(bad.programDir + QStringLiteral("/deployment.json"),
                          "{\"localIp\": 127001, \"accountHost\": \"https://127.0.0.1:1\"}\n"));
        StandIns standIns;
        QVERIFY(standIns.start(m_env.root() + QStringLiteral("/standins")));

        QProcess p;
        QProcessEnvironment e = bad.environment();
        e.insert(QStringLiteral("HOME"), home);
        e.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
        p.setProcessEnvironment(e);
        p.start(program(), args);
        if (!p.waitForFinished(TestTime::ms(kEventMs))) {
            ::kill(pid_t(p.processId()), SIGTERM);
            p.waitForFinished(TestTime::ms(15000));
            standIns.stop();
            QFAIL("the program started on a bad deployment file");
        }
        const bool standInsAlive = standIns.allAlive();
        standIns.stop();
        const QByteArray err = p.readAllStandardError();
        const QByteArray out = p.readAllStandardOutput();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() != 0, (out + err).constData());
        QVERIFY2(err.contains("cannot start") && err.contains("deployment.json") &&
                     err.contains("\"localIp\" must be a text"),
                 err.constData());
        // It stopped before the command line was even logged: no window, no Controller,
        // no kills.
        QVERIFY(!(out + err).contains("check param:"));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Documents/KIV_Config")));
        QVERIFY(!QFileInfo::exists(bad.socketPath()));
        QVERIFY(standInsAlive);
        const QString logPath = bad.programDir + QStringLiteral("/log.txt");
        if (args.contains(QStringLiteral("--debug"))) {
            QFile log(logPath);
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(log.readAll().contains("\"localIp\" must be a text"));
        } else {
            QVERIFY(!QFileInfo::exists(logPath));
        }
    }

    // "killScope": "ownTree" keeps the start-up kills, and the engine stop's, inside the
    // program's own tree: processes of those names that it did not start survive.
    void ownTreeKillScopeSparesOthers()
    {
        Instance scoped;
        scoped.runtimeDir = m_env.root() + QStringLiteral("/run-scoped");
        scoped.programDir = m_env.root() + QStringLiteral("/program-scoped");
        QVERIFY(writeFile(scoped.programDir + QStringLiteral("/deployment.json"),
                          silentDeployment(QStringLiteral(", \"killScope\": \"ownTree\""))));
        // Started by this test, so inside the scope the tests give every program.
        StandIns decoys;
        QVERIFY(decoys.start(m_env.root() + QStringLiteral("/standins")));
        QVERIFY2(scoped.start(), scoped.output.constData());
        QVERIFY2(scoped.waitReady(), scoped.output.constData());
        QVERIFY(decoys.allAlive());
        QCOMPARE(scoped.terminate(), 0);
        QVERIFY(decoys.allAlive());
        decoys.stop();
    }

    void cleanupTestCase()
    {
        if (m_first.process.state() != QProcess::NotRunning)
            m_first.terminate(SIGKILL);
    }

private:
    TestEnv m_env;
    Instance m_first;
    QString m_flagsPath;
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "core/base/workertracker.h"
#include "core/controller.h"
#include "enginestandin.h"
#include "fakesockettable.h"
#include "foreignsender.h"
#include "logcapture.h"
#include "model/userinfo.h"
#include "runtime/enginelistener.h"
#include "runtime/enginemessage.h"
#include "testenv.h"
#include "testtime.h"

Q_DECLARE_METATYPE(SocketRow)

namespace {

// How long a test waits for what must come (on a loaded machine under the sanitizers).
constexpr int kWaitMs = 10000;

// The texts the listener handed over, from its thread.
struct Received
{
    mutable QMutex mutex;
    QStringList texts;

    EngineListener::Handler handler()
    {
        return [this](const QString &text) {
            QMutexLocker lock(&mutex);
            texts << text;
        };
    }
    QStringList all() const
    {
        QMutexLocker lock(&mutex);
        return texts;
    }
    bool waitFor(int count, int timeoutMs = kWaitMs) const
    {
        return QTest::qWaitFor([&] { return all().size() >= count; }, TestTime::ms(timeoutMs));
    }
};

// Sockets of this process that send to a listener. Each stays open until the case ends: the
// listener hears only a socket that is still there when it looks the sender up.
class Senders
{
public:
    void send(const QString &from, int port, const QByteArray &bytes)
    {
        m_sockets.push_back(std::make_unique<QUdpSocket>());
        QUdpSocket &s = *m_sockets.back();
        QVERIFY(s.bind(QHostAddress(from), 0));
        QCOMPARE(s.writeDatagram(bytes, QHostAddress(QStringLiteral("127.0.0.1")), quint16(port)),
                 qint64(bytes.size()));
    }
    void clear() { m_sockets.clear(); }

private:
    std::vector<std::unique_ptr<QUdpSocket>> m_sockets;
};

// What the kernel dropped at the UDP socket bound to `port` because its buffer was full:
// those never reached the listener. The last column of /proc/net/udp.
qint64 kernelDrops(int port)
{
    QFile f(QStringLiteral("/proc/net/udp"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QString portHex = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    qint64 drops = 0;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList fields =
            QString::fromLatin1(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() > 12 && fields.at(1).endsWith(portHex))
            drops += fields.last().toLongLong();
    }
    return drops;
}

// The datagrams waiting in the receive queue of the UDP socket bound to `port`; -1 when
// there is no such socket. The "rx_queue" half of the fifth column of /proc/net/udp.
qint64 receiveQueue(int port)
{
    QFile f(QStringLiteral("/proc/net/udp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString portHex = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QStringList fields =
            QString::fromLatin1(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() > 4 && fields.at(1).endsWith(portHex))
            return fields.at(4).section(QLatin1Char(':'), 1).toLongLong(nullptr, 16);
    }
    return -1;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether every listener thread of this process ("engine listener") sleeps in its receive:
// its state is S and the system call it is in is recvmsg (/proc/self/task/N). A receive
// sleeps only while its socket has nothing queued, so a listener seen so holds no datagram
// it has not handed over. False while a listener handles a datagram, and when there is none.
bool listenersWaitInReceive()
{
    int waiting = 0;
    const QString tasks = QStringLiteral("/proc/self/task/");
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (readAll(tasks + tid + QStringLiteral("/comm")).trimmed() != "engine listener")
            continue;
        const QByteArray stat = readAll(tasks + tid + QStringLiteral("/stat"));
        const int close = stat.lastIndexOf(')');
        if (close < 0 || stat.mid(close + 2, 1) != "S")
            return false;
        bool ok = false;
        const long call =
            readAll(tasks + tid + QStringLiteral("/syscall")).split(' ').value(0).toLong(&ok);
        if (!ok || call != SYS_recvmsg)
            return false;
        ++waiting;
    }
    return waiting > 0;
}

// Whether the listener of `port` has taken every datagram that reached its socket: it
// sleeps in its receive with nothing queued (a datagram still on its way from the sender
// would be seen in the queue).
bool listenerTookEverything(int port)
{
    return listenersWaitInReceive() && receiveQueue(port) == 0 && listenersWaitInReceive();
}

// Waits until `done` without running the event loop of this thread (so that nothing is
// delivered to it meanwhile), looking again every millisecond.
bool waitWithoutEvents(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        ::usleep(1000);
    }
    return true;
}

// The number in "<channel>: <n> ...<what>" lines of the log, one entry per line.
QList<qint64> countsIn(const QStringList &messages, const QString &what)
{
    const QRegularExpression re(QStringLiteral(": (\\d+) ") + QRegularExpression::escape(what));
    QList<qint64> counts;
    for (const QString &m : messages) {
        const QRegularExpressionMatch match = re.match(m);
        if (match.hasMatch())
            counts << match.captured(1).toLongLong();
    }
    return counts;
}

// A Controller whose engine messages reach dealMsgFromLocalUDP as the main window hands
// them over. The engine library is loaded: the engine runs in this process, so a socket of
// this test's own speaks for the engine.
struct ListeningController
{
    TestEnv env;
    Controller c{env.appEnvironment()};
    bool libraryLoaded = false;
    ListeningController()
    {
        libraryLoaded =
            EngineStandin::install(env.programDir(), EngineStandin::Library) && c.loadS5Dll();
        QObject::connect(&c, &Controller::getProxyServerInfoFromLocal, &c,
                         &Controller::dealMsgFromLocalUDP);
        c.createUDPServerThread();
    }
    ~ListeningController()
    {
        c.setStopUdpServer(true);
        WorkerTracker::instance().waitForAll(3000);
        c.freeDLL();
    }
};

} // namespace

class TstEngineListener : public QObject
{
    Q_OBJECT
    Senders m_senders;
private slots:
    void cleanup() { m_senders.clear(); }
    void senderRule_data();
    void senderRule();
    void engineSocketRule_data();
    void engineSocketRule();
    void engineSocketCheckKeepsWhatHolds();
    void oneTableReadingServesABurst_data();
    void oneTableReadingServesABurst();
    void dropsOtherProcessesSockets();
    void datagramText_data();
    void datagramText();
    void receivesLocalDatagrams();
    void dropsForeignSenders();
    void dropsOversizedAndGoesOn();
    void stopsWhileBlockedInReceive();
    void controllerListenerAndShutDown();
    void floodWhileGuiThreadIsBlocked();
    void floodOfLogLinesIsLimited();
    void largeDatagramsAreCutInTheLog_data();
    void largeDatagramsAreCutInTheLog();
    void forgedFloodLeavesTheWindowAnswering();
};

void TstEngineListener::senderRule_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<bool>("accepted");

    const QStringList own{QStringLiteral("192.168.7.20"), QStringLiteral("10.1.0.5")};
    QTest::newRow("loopback") << "127.0.0.1" << own << true;
    QTest::newRow("loopback, no own addresses") << "127.0.0.1" << QStringList() << true;
    QTest::newRow("loopback as IPv4-mapped IPv6") << "::ffff:127.0.0.1" << own << true;
    QTest::newRow("own address, first") << "192.168.7.20" << own << true;
    QTest::newRow("own address, second") << "10.1.0.5" << own << true;
    QTest::newRow("neighbour on the same network") << "192.168.7.21" << own << false;
    QTest::newRow("foreign host") << "203.0.113.9" << own << false;
    QTest::newRow("another loopback address") << "127.0.0.2" << own << false;
    QTest::newRow("IPv6 loopback") << "::1" << own << false;
    QTest::newRow("own list with junk")
        << "192.168.7.20" << QStringList{QStringLiteral("x"), QString()} << false;
    QTest::newRow("null sender") << QString() << own << false;
}

void TstEngineListener::senderRule()
{
    QFETCH(QString, sender);
    QFETCH(QStringList, own);
    QFETCH(bool, accepted);
    QCOMPARE(EngineListener::acceptsSender(QHostAddress(sender), own), accepted);
}

void TstEngineListener::engineSocketRule_data()
{
    QTest::addColumn<QList<SocketRow>>("udp");
    QTest::addColumn<QList<qint64>>("engine"); // the engine's processes
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("accepted");

    const SocketAddress any{};
    const SocketAddress anyV4 = socketAddressV4(0);
    const SocketAddress loopback = socketAddressV4(0x7f000001);
    const SocketAddress lan = socketAddressV4(0xc0a80714); // 192.168.7.20
    // Process 10 is the engine (process 11 its child), process 20 someone else; the
    // engine holds socket 100 (and its child 101), process 20 socket 200.
    const QList<qint64> engine{10, 11};
    const QString local = QStringLiteral("127.0.0.1");
    QTest::newRow("engine's socket on every address")
        << QList<SocketRow>{{5000, 100, anyV4}} << engine << local << true;
    QTest::newRow("engine's socket on every IPv6 address")
        << QList<SocketRow>{{5000, 100, any}} << engine << local << true;
    QTest::newRow("engine's socket on the sender's address")
        << QList<SocketRow>{{5000, 100, loopback}} << engine << local << true;
    QTest::newRow("engine child's socket")
        << QList<SocketRow>{{5000, 101, anyV4}} << engine << local << true;
    QTest::newRow("another process's socket")
        << QList<SocketRow>{{5000, 200, anyV4}, {5001, 100, anyV4}} << engine << local << false;
    QTest::newRow("no socket on the port any more")
        << QList<SocketRow>{{5001, 100, anyV4}} << engine << local << false;
    QTest::newRow("no engine") << QList<SocketRow>{{5000, 100, anyV4}} << QList<qint64>{} << local
                               << false;
    // The engine on 127.0.0.1:5000, another process on 192.168.7.20:5000.
    const QList<SocketRow> split{{5000, 100, loopback}, {5000, 200, lan}};
    QTest::newRow("same port on another address: the engine's") << split << engine << local << true;
    QTest::newRow("same port on another address: the other one's")
        << split << engine << QStringLiteral("192.168.7.20") << false;
    // Two sockets on one address and port: the datagram may be either one's.
    QTest::newRow("shared with another process")
        << QList<SocketRow>{{5000, 100, anyV4}, {5000, 200, loopback}} << engine << local << false;
    QTest::newRow("row without an owner")
        << QList<SocketRow>{{5000, 0, anyV4}} << engine << local << false;
    QTest::newRow("IPv6 sender") << QList<SocketRow>{{5000, 100, any}} << engine
                                 << QStringLiteral("::1") << false;
}

void TstEngineListener::engineSocketRule()
{
    QFETCH(QList<SocketRow>, udp);
    QFETCH(QList<qint64>, engine);
    QFETCH(QString, sender);
    QFETCH(bool, accepted);
    FakeSocketTable table;
    table.udp = udp;
    table.processSockets = {{10, {100}}, {11, {101}}, {20, {200}}};
    EngineSocketCheck check(table, [engine] { return engine; });
    QCOMPARE(check.accepts(QHostAddress(sender), 5000), accepted);
}

// What the check learnt is kept only as long as it holds: a flood from one socket costs
// one look at the engine's processes, yet a socket the engine opens later is heard, a port
// the engine gave up is refused once another process holds it, and a process that is no
// longer the engine's is refused once the engine's processes changed.
void TstEngineListener::engineSocketCheckKeepsWhatHolds()
{
    const SocketAddress any = socketAddressV4(0);
    const QHostAddress local(QStringLiteral("127.0.0.1"));
    FakeSocketTable table;
    table.udp = {{5000, 100, any}, {6000, 200, any}};
    table.processSockets = {{10, {100}}, {20, {200}}};
    QList<qint64> engine{10};
    int looks = 0;
    EngineSocketCheck check(table, [&] {
        ++looks;
        return engine;
    });

    for (int i = 0; i < 100; ++i) {
        QVERIFY(!check.accepts(local, 6000));
        QVERIFY(check.accepts(local, 5000));
    }
    QCOMPARE(looks, 1);

    // A new socket of the engine.
    table.udp.append({5001, 101, any});
    table.processSockets[10].insert(101);
    QVERIFY(check.accepts(local, 5001));
    QCOMPARE(looks, 2);

    // The engine gives up port 5000; the other process binds it.
    table.udp[0] = {5000, 201, any};
    table.processSockets[10].remove(100);
    table.processSockets[20].insert(201);
    QVERIFY(!check.accepts(local, 5000));

    // The engine restarts as process 30; process 10 lingers with socket 101.
    engine = {30};
    table.udp.append({5002, 300, any});
    table.processSockets[30] = {300};
    QVERIFY(check.accepts(local, 5002));
    QVERIFY(!check.accepts(local, 5001));
}

void TstEngineListener::oneTableReadingServesABurst_data()
{
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<qint64>("arrived"); // after the first reading began (ns)
    QTest::addColumn<qint64>("now");     // likewise
    QTest::addColumn<bool>("readAgain");

    const qint64 ms = 1000 * 1000;
    QTest::newRow("arrived before the reading") << true << qint64(-5) << 20 * ms << false;
    QTest::newRow("arrived as the reading began") << true << qint64(0) << 20 * ms << false;
    QTest::newRow("arrived after the reading began") << true << qint64(1) << 20 * ms << true;
    QTest::newRow("the reading is too old")
        << true << qint64(-5) << EngineSocketCheck::kTableFor << true;
    QTest::newRow("the clock went back") << true << qint64(-5) << -ms << true;
    QTest::newRow("no arrival stamp") << false << qint64(-5) << 20 * ms << true;
}

// After a first reading, the engine's port goes to another process: a datagram the reading
// may not speak for is judged on a new one, and refused.
void TstEngineListener::oneTableReadingServesABurst()
{
    QFETCH(bool, stamped);
    QFETCH(qint64, arrived);
    QFETCH(qint64, now);
    QFETCH(bool, readAgain);
    const SocketAddress any = socketAddressV4(0);
    const QHostAddress local(QStringLiteral("127.0.0.1"));
    const qint64 start = qint64(1000) * 1000 * 1000 * 1000;
    FakeSocketTable table;
    table.udp = {{5000, 100, any}};
    table.processSockets = {{10, {100}}, {20, {200}}};
    qint64 clock = start;
    EngineSocketCheck check(
        table, [] { return QList<qint64>{10}; }, [&] { return clock; });
    for (int i = 0; i < 100; ++i)
        QVERIFY(check.accepts(local, 5000, start - 10));
    QCOMPARE(table.udpReads, 1);

    table.udp = {{5000, 200, any}};
    clock = start + now;
    QCOMPARE(check.accepts(local, 5000, stamped ? start + arrived : 0), !readAgain);
    QCOMPARE(table.udpReads, readAgain ? 2 : 1);
}

// The listener's own rule (the engine library in this process): a live socket of another
// process is refused, one of this process is heard.
void TstEngineListener::dropsOtherProcessesSockets()
{
    std::atomic<bool> stop{false};
    Received received;
    EngineListener listener;
    QVERIFY(listener.start(&stop, received.handler()));
    LogCapture log;
    ForeignSender other(quint16(listener.port()), {QByteArrayLiteral("{\"code\":100}")});
    QVERIFY2(other.waitUntilSent(TestTime::ms(10000)), "the other process sent nothing");
    const QString dropped =
        QStringLiteral("127.0.0.1:%1 dropped (not the engine's socket)").arg(other.sourcePort());
    QTRY_VERIFY2_WITH_TIMEOUT(log.contains(dropped), "the other process's datagram was not dropped",
                              TestTime::ms(10000));
    m_senders.send(QStringLiteral("127.0.0.1"), listener.port(), "own");
    QVERIFY2(received.waitFor(1, TestTime::ms(10000)), "this process's datagram did not arrive");
    QCOMPARE(received.all(), QStringList{QStringLiteral("own")});
}

void TstEngineListener::datagramText_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("{\"code\":100}") << QStringLiteral("{\"code\":100}");
    QTest::newRow("cut at the first zero byte")
        << QByteArray("{\"code\":100}\0\0junk", 18) << QStringLiteral("{\"code\":100}");
    QTest::newRow("utf-8") << QByteArray("{\"msg\":\"\xe5\xa4\xb1\xe6\x95\x97\"}")
                           << QString::fromUtf8("{\"msg\":\"失敗\"}");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TstEngineListener::datagramText()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, text);
    QCOMPARE(EngineMessage::datagramText(datagram), text);
}

void TstEngineListener::receivesLocalDatagrams()
{
    std::atomic<bool> stop{false};
    Received received;
    EngineListener listener;
    QVERIFY(listener.start(&stop, received.handler()));
    QVERIFY(listener.port() > 0);
    QVERIFY(listener.isRunning());

    m_senders.send(QStringLiteral("127.0.0.1"), listener.port(),
                   QByteArray("{\"code\":100}\0\0\0", 15));
    // Nothing is cut below the buffer size: a datagram near the IPv4 limit arrives whole.
    const QByteArray big = "{\"code\":7,\"msg\":\"" + QByteArray(60000, 'm') + "\"}";
    m_senders.send(QStringLiteral("127.0.0.1"), listener.port(), big);
    QVERIFY(received.waitFor(2));
    QCOMPARE(received.all().at(0), QStringLiteral("{\"code\":100}"));
    QCOMPARE(received.all().at(1).size(), big.size());
}

void TstEngineListener::dropsForeignSenders()
{
    // 127.0.0.2 stands for an address that is not this computer's own, until the
    // address source says it is.
    std::atomic<bool> stop{false};
    Received received;
    std::atomic<bool> ownIncludesIt{false};
    EngineListener::Options options;
    options.ownAddresses = [&ownIncludesIt] {
        return ownIncludesIt ? QStringList{QStringLiteral("127.0.0.2")} : QStringList();
    };
    EngineListener listener;
    QVERIFY(listener.start(&stop, received.handler(), options));

    LogCapture log;
    m_senders.send(QStringLiteral("127.0.0.2"), listener.port(), "{\"code\":100}");
    m_senders.send(QStringLiteral("127.0.0.1"), listener.port(), "after");
    QVERIFY(received.waitFor(1));
    QCOMPARE(received.all(), QStringList{QStringLiteral("after")});
    QVERIFY(log.contains(QStringLiteral("127.0.0.2")));

    // Own addresses are asked again per datagram: one that appears later is accepted.
    ownIncludesIt = true;
    m_senders.send(QStringLiteral("127.0.0.2"), listener.port(), "own");
    QVERIFY(received.waitFor(2));
    QCOMPARE(received.all().at(1), QStringLiteral("own"));
}

void TstEngineListener::dropsOversizedAndGoesOn()
{
    std::atomic<bool> stop{false};
    Received received;
    EngineListener::Options options;
    options.bufferSize = 64;
    EngineListener listener;
    QVERIFY(listener.start(&stop, received.handler(), options));

    LogCapture log;
    m_senders.send(QStringLiteral("127.0.0.1"), listener.port(), QByteArray(65, 'x'));
    m_senders.send(QStringLiteral("127.0.0.1"), listener.port(), QByteArray(64, 'y'));
    QVERIFY(received.waitFor(1));
    QCOMPARE(received.all(), QStringList{QString(64, QLatin1Char('y'))});
    QVERIFY(log.contains(QStringLiteral("65")));
    QVERIFY(listener.isRunning());
}

void TstEngineListener::stopsWhileBlockedInReceive()
{
    std::atomic<bool> stop{false};
    Received received;
    EngineListener listener;
    QVERIFY(listener.start(&stop, received.handler()));
    // The loop sits in a receive with nothing to read.
    QVERIFY(QTest::qWaitFor(listenersWaitInReceive, TestTime::ms(kWaitMs)));
    QElapsedTimer t;
    t.start();
    stop = true;
    QVERIFY(listener.wait(TestTime::ms(1000)));
    // The receive time-out is the bound: 200 ms, with room for a slow sanitizer build.
    QVERIFY2(t.elapsed() < 200 + TestTime::ms(400), qPrintable(QString::number(t.elapsed())));
    QVERIFY(!listener.isRunning());
    QVERIFY(listener.finishedProbe()());
}

void TstEngineListener::controllerListenerAndShutDown()
{
    TestEnv env;
    Controller c(env.appEnvironment());
    // The engine library in this process: a socket of this test's own is the engine's.
    QVERIFY(EngineStandin::install(env.programDir(), EngineStandin::Library) && c.loadS5Dll());
    QCOMPARE(c.getLocalUDPPort(), 5000);
    LogCapture log;
    c.createUDPServerThread();
    QVERIFY(c.isEngineListenerRunning());
    QVERIFY(c.getLocalUDPPort() != 5000 && c.getLocalUDPPort() > 0);
    QVERIFY(log.contains(QStringLiteral("localUDPPort =========== ")));
    QVERIFY(log.contains(QStringLiteral("createUDPServerThread over")));

    // The datagram becomes the signal on the GUI thread.
    QSignalSpy spy(&c, &Controller::getProxyServerInfoFromLocal);
    QThread *signalThread = nullptr;
    connect(
        &c, &Controller::getProxyServerInfoFromLocal, this,
        [&signalThread] { signalThread = QThread::currentThread(); }, Qt::DirectConnection);
    m_senders.send(QStringLiteral("127.0.0.1"), c.getLocalUDPPort(), "{\"code\":100}");
    QVERIFY(spy.wait(TestTime::ms(5000)));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("{\"code\":100}"));
    QCOMPARE(signalThread, QThread::currentThread());

    // Shut-down, while the loop waits for the next datagram: the flag, then the bounded
    // wait for the workers.
    QVERIFY(QTest::qWaitFor(listenersWaitInReceive, TestTime::ms(kWaitMs)));
    QElapsedTimer t;
    t.start();
    c.setStopUdpServer(true);
    const QStringList stuck = WorkerTracker::instance().waitForAll(3000);
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(QLatin1Char(','))));
    QVERIFY2(t.elapsed() < 200 + TestTime::ms(400), qPrintable(QString::number(t.elapsed())));
    QVERIFY(!c.isEngineListenerRunning());
}

// A local process floods the engine message port while the GUI thread is busy: at most
// 256 datagrams wait for it, the rest are dropped, counted and reported in one line.
void TstEngineListener::floodWhileGuiThreadIsBlocked()
{
    ListeningController f;
    QVERIFY(f.c.isEngineListenerRunning());
    const int port = f.c.getLocalUDPPort();
    QSignalSpy delivered(&f.c, &Controller::getProxyServerInfoFromLocal);
    LogCapture log;

    const int sent = 1000;
    const qint64 kernelBefore = kernelDrops(port);
    QUdpSocket s;
    QVERIFY(s.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    // This thread is the GUI thread and runs no event loop until the flood is over.
    for (int i = 0; i < sent; ++i) {
        const QByteArray text = "{\"code\":7,\"msg\":\"" + QByteArray::number(i) + "\"}";
        QCOMPARE(s.writeDatagram(text, QHostAddress(QStringLiteral("127.0.0.1")), quint16(port)),
                 qint64(text.size()));
        // Paced, so that the socket's own buffer keeps up with the listener.
        if (i % 16 == 15)
            ::usleep(200);
    }
    // Still without an event loop: the listener takes what reached its socket.
    QVERIFY2(waitWithoutEvents([port] { return listenerTookEverything(port); }, kWaitMs),
             qPrintable(QStringLiteral("%1 datagrams still queued").arg(receiveQueue(port))));
    const qint64 reached = sent - (kernelDrops(port) - kernelBefore);
    QVERIFY2(reached > 256, qPrintable(QString::number(reached)));

    // Now the GUI thread runs its loop: the 256 that waited arrive, one per turn.
    QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 256, TestTime::ms(kWaitMs));
    // The first ones, in order.
    QCOMPARE(delivered.at(0).at(0).toString(), QStringLiteral("{\"code\":7,\"msg\":\"0\"}"));
    QCOMPARE(delivered.at(255).at(0).toString(), QStringLiteral("{\"code\":7,\"msg\":\"255\"}"));
    const QList<qint64> reports =
        countsIn(log.messages(), QStringLiteral("dropped, 256 were waiting for the GUI thread"));
    QCOMPARE(reports, QList<qint64>{reached - 256});

    // Once the GUI thread has caught up, datagrams arrive again; nothing else waited, so
    // this one is the next delivery.
    s.writeDatagram("{\"code\":100}", QHostAddress(QStringLiteral("127.0.0.1")), quint16(port));
    QVERIFY(delivered.wait(TestTime::ms(kWaitMs)));
    QCOMPARE(delivered.count(), 257);
    QCOMPARE(delivered.last().at(0).toString(), QStringLiteral("{\"code\":100}"));
}

// One datagram of 1,000 elements without a port would write 1,000 lines: at most 10 a
// second are written, then one line says how many were left out.
void TstEngineListener::floodOfLogLinesIsLimited()
{
    ListeningController f;
    const int port = f.c.getLocalUDPPort();
    QSignalSpy delivered(&f.c, &Controller::getProxyServerInfoFromLocal);
    QSignalSpy status(&f.c, &Controller::getLineListFromLocalStatus);
    LogCapture log;

    QByteArray text = "{\"code\":0,\"data\":[{}";
    for (int i = 1; i < 1000; ++i)
        text += ",{}";
    text += "]}";
    QVERIFY(text.size() < 3100);
    m_senders.send(QStringLiteral("127.0.0.1"), port, text);
    QVERIFY(delivered.wait(TestTime::ms(5000)));
    QCOMPARE(status.count(), 1);

    const int written = log.count(QStringLiteral("without a usable port"));
    QVERIFY2(written <= 10, qPrintable(QString::number(written)));
    // The count follows once the second is over, without any further datagram.
    QList<qint64> leftOut;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(leftOut = countsIn(log.messages(), QStringLiteral("log lines left out"))).isEmpty(),
        TestTime::ms(kWaitMs));
    QCOMPARE(leftOut.size(), 1);
    QVERIFY(leftOut.at(0) >= 1000 - written);
    QVERIFY(log.messages().size() < 30);
}

void TstEngineListener::largeDatagramsAreCutInTheLog_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("tail");
    // Each datagram is head + about 60,000 filler bytes + tail.
    QTest::newRow("not JSON") << QByteArray("x") << QByteArray();
    QTest::newRow("failure with a long text")
        << QByteArray("{\"code\":7,\"msg\":\"") << QByteArray("\"}");
    QTest::newRow("long list of freed ports")
        << QByteArray("{\"code\":50,\"data\":\"40000,") << QByteArray("\"}");
    QTest::newRow("line with a long port text")
        << QByteArray("{\"code\":0,\"data\":[{\"port\":\"") << QByteArray("\"}]}");
}

// A local sender's large datagrams cost the log a bounded number of characters each, so
// "log.txt" grows by a bounded amount a second whatever arrives.
void TstEngineListener::largeDatagramsAreCutInTheLog()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, tail);
    ListeningController f;
    const int port = f.c.getLocalUDPPort();
    QSignalSpy delivered(&f.c, &Controller::getProxyServerInfoFromLocal);
    LogCapture log;

    const QByteArray datagram = head + QByteArray(60000, '7') + tail;
    const int sent = 20;
    QUdpSocket s;
    QVERIFY(s.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    for (int i = 0; i < sent; ++i) {
        QCOMPARE(
            s.writeDatagram(datagram, QHostAddress(QStringLiteral("127.0.0.1")), quint16(port)),
            qint64(datagram.size()));
        // One at a time, so that none is lost in the socket's buffer.
        QVERIFY(delivered.count() > i || delivered.wait(TestTime::ms(5000)));
    }
    QCOMPARE(delivered.count(), sent);
    QCOMPARE(delivered.last().at(0).toString().size(), datagram.size());

    qint64 logged = 0;
    for (const QString &m : log.messages()) {
        QVERIFY2(m.size() < 300, qPrintable(m.left(300)));
        logged += m.size();
    }
    // A few lines a datagram at most; whole, each datagram alone would be 60,000.
    QVERIFY2(logged < sent * 3 * 300, qPrintable(QString::number(logged)));
}

// Another process floods the engine message port with what a forger sends: lines that
// would fill the today list and drain the balance. The listener drops every datagram on
// its own thread, none reaches the GUI thread, nothing changes, and the window answers as
// quickly as without the flood: the gaps of a 10 ms timer on the GUI thread stay within
// 100 ms of those measured before the flood.
void TstEngineListener::forgedFloodLeavesTheWindowAnswering()
{
    ListeningController f;
    QVERIFY2(f.libraryLoaded, "the engine library did not load");
    UserInfo::getInstance()->setIpNums(100);
    const int port = f.c.getLocalUDPPort();
    QSignalSpy delivered(&f.c, &Controller::getProxyServerInfoFromLocal);

    QByteArray forged = "{\"code\":0,\"data\":[";
    for (int i = 0; i < 150; ++i) {
        forged += (i ? "," : "") + QByteArrayLiteral("{\"port\":") + QByteArray::number(40001 + i) +
                  ",\"ip\":\"" + QByteArray(200, 'B') +
                  "\",\"check_type\":0,\"country\":\"US\",\"sn\":\"x\",\"server\":\"y\"}";
    }
    forged += "]}";
    QVERIFY(forged.size() < 65000);
    QList<QByteArray> flood;
    for (int i = 0; i < 2000; ++i)
        flood.append(forged);

    QElapsedTimer clock;
    qint64 last = -1;
    qint64 worstGap = 0;
    int ticks = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    connect(&probe, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0)
            worstGap = qMax(worstGap, now - last);
        last = now;
        ++ticks;
    });
    clock.start();
    probe.start();
    // The floor: the same timer without the flood, in this run.
    QVERIFY2(QTest::qWaitFor([&] { return ticks >= 50; }, TestTime::ms(30000)),
             "the GUI thread's timer did not run");
    const qint64 floor = worstGap;
    worstGap = 0;

    LogCapture log;
    const qint64 floodStart = clock.elapsed();
    ForeignSender forger(quint16(port), flood);
    QVERIFY2(forger.waitUntilSent(TestTime::ms(60000)), "the flood was not sent");
    QVERIFY2(QTest::qWaitFor([port] { return listenerTookEverything(port); }, TestTime::ms(60000)),
             qPrintable(QStringLiteral("%1 datagrams still queued").arg(receiveQueue(port))));
    probe.stop();
    const qint64 floodSeconds = (clock.elapsed() - floodStart) / 1000 + 1;

    QCOMPARE(forger.sent(), flood.size());
    QCOMPARE(delivered.count(), 0);
    QVERIFY(f.c.getProxyTodayServerInfoList().isEmpty());
    QCOMPARE(UserInfo::getInstance()->getIpNums(), 100);
    QVERIFY(log.contains(QStringLiteral("dropped (not the engine's socket)")));
    // The drops are written at the channel's rate, not one line per datagram.
    const int dropLines = log.count(QStringLiteral("dropped (not the engine's socket)"));
    QVERIFY2(dropLines <= 10 * floodSeconds,
             qPrintable(QStringLiteral("%1 lines in %2 s").arg(dropLines).arg(floodSeconds)));
    qInfo().noquote() << "worst gap of the GUI thread's 10 ms timer:" << floor
                      << "ms before the flood," << worstGap << "ms during it";
    QVERIFY2(
        worstGap <= floor + TestTime::ms(100),
        qPrintable(
            QStringLiteral("%1 ms during the flood, %2 ms before it").arg(worstGap).arg(floor)));
}

QTEST_GUILESS_MAIN(TstEngineListener)
#include "tst_enginelistener.moc"

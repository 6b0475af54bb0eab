#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <atomic>

#include "core/controller.h"
#include "core/workertracker.h"
#include "logcapture.h"
#include "runtime/enginelistener.h"
#include "runtime/enginemessage.h"
#include "testenv.h"

namespace {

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
    bool waitFor(int count, int timeoutMs = 5000) const
    {
        QElapsedTimer t;
        t.start();
        while (all().size() < count && t.elapsed() < timeoutMs)
            QTest::qWait(10);
        return all().size() >= count;
    }
};

void sendFrom(const QString &from, int port, const QByteArray &bytes)
{
    QUdpSocket s;
    QVERIFY(s.bind(QHostAddress(from), 0));
    QCOMPARE(s.writeDatagram(bytes, QHostAddress(QStringLiteral("127.0.0.1")), quint16(port)),
             qint64(bytes.size()));
}

} // namespace

class TstEngineListener : public QObject
{
    Q_OBJECT
private slots:
    void senderRule_data();
    void senderRule();
    void datagramText_data();
    void datagramText();
    void receivesLocalDatagrams();
    void dropsForeignSenders();
    void dropsOversizedAndGoesOn();
    void stopsWhileBlockedInReceive();
    void controllerListenerAndShutDown();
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

    sendFrom(QStringLiteral("127.0.0.1"), listener.port(), QByteArray("{\"code\":100}\0\0\0", 15));
    // Nothing is cut below the buffer size: a datagram near the IPv4 limit arrives whole.
    const QByteArray big = "{\"code\":7,\"msg\":\"" + QByteArray(60000, 'm') + "\"}";
    sendFrom(QStringLiteral("127.0.0.1"), listener.port(), big);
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
    sendFrom(QStringLiteral("127.0.0.2"), listener.port(), "{\"code\":100}");
    sendFrom(QStringLiteral("127.0.0.1"), listener.port(), "after");
    QVERIFY(received.waitFor(1));
    QCOMPARE(received.all(), QStringList{QStringLiteral("after")});
    QVERIFY(log.contains(QStringLiteral("127.0.0.2")));

    // Own addresses are asked again per datagram: one that appears later is accepted.
    ownIncludesIt = true;
    sendFrom(QStringLiteral("127.0.0.2"), listener.port(), "own");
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
    sendFrom(QStringLiteral("127.0.0.1"), listener.port(), QByteArray(65, 'x'));
    sendFrom(QStringLiteral("127.0.0.1"), listener.port(), QByteArray(64, 'y'));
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
    // Let the loop sit in a receive with nothing to read.
    QTest::qWait(300);
    QElapsedTimer t;
    t.start();
    stop = true;
    QVERIFY(listener.wait(1000));
    // The receive time-out is the bound: 200 ms, with room for a slow sanitizer build.
    QVERIFY2(t.elapsed() < 600, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!listener.isRunning());
    QVERIFY(listener.finishedProbe()());
}

void TstEngineListener::controllerListenerAndShutDown()
{
    TestEnv env;
    Controller c(env.appEnvironment());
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
    sendFrom(QStringLiteral("127.0.0.1"), c.getLocalUDPPort(), "{\"code\":100}");
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("{\"code\":100}"));
    QCOMPARE(signalThread, QThread::currentThread());

    // Shut-down: the flag, then the bounded wait for the workers.
    QTest::qWait(250);
    QElapsedTimer t;
    t.start();
    c.setStopUdpServer(true);
    const QStringList stuck = WorkerTracker::instance().waitForAll(3000);
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(QLatin1Char(','))));
    QVERIFY2(t.elapsed() < 600, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!c.isEngineListenerRunning());
}

QTEST_GUILESS_MAIN(TstEngineListener)
#include "tst_enginelistener.moc"

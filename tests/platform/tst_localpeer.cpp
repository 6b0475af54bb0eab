/*
 * Tests the single-instance channel of LocalPeer. The first peer for an id and folder becomes the
 * owner and listens on a socket guarded by a lock file; later peers are clients that send
 * length-prefixed UTF-8 messages and may wait for an "ack". The tests cover delivery, frame
 * parsing through readFrame without a socket, size limits, stale lock and socket files, cleanup on
 * destruction, and limits on stalled connections and log lines. Senders run on pool threads so the
 * owner's event loop can keep running on the test thread, and main also serves as the child
 * process that holds the channel for staleLockAndSocket.
 */
#include <QtTest>

#include <QLocalSocket>
#include <QtConcurrent>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "logcapture.h"
#include "platform/localpeer.h"
#include "testenv.h"
#include "testtime.h"

namespace {

// A sender in a thread of its own, so that it can wait for the answer while the
// owner's event loop runs here.
QFuture<bool> sendFromThread(const QString &id, const QString &folder, const QString &text,
                             int timeout)
{
    // The lambda captures by value, so the caller's strings may go out of scope while the pool
    // thread runs; the sender peer is created and destroyed on that thread.
    return QtConcurrent::run([=] {
        LocalPeer sender(id, nullptr, folder);
        // If the sender became an owner itself (no owner found), sendMessage is never tried and
        // the future yields false.
        return sender.isClient() && sender.sendMessage(text, timeout);
    });
}

// Polls with qWait so the calling thread's event loop keeps serving the owner's socket. result()
// is read only after isFinished(), so it never blocks; a timeout and a false result both give
// false.
bool waitFor(const QFuture<bool> &f, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!f.isFinished() && t.elapsed() < ms)
        QTest::qWait(10);
    return f.isFinished() && f.result();
}

// Builds a wire frame: a 4-byte big-endian length, then the bytes. The length is passed separately
// so tests can announce more or less than they send; frame("hello", 5) gives 00 00 00 05 followed
// by "hello", 9 bytes in all.
QByteArray frame(const QByteArray &text, quint32 length)
{
    QByteArray f(4, '\0');
    qToBigEndian<quint32>(length, f.data());
    return f + text;
}

} // namespace

class TestLocalPeer : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function, so each test gets its own folder and no socket or lock of
    // one test reaches the next.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    // Ownership goes by id: a second peer with the same id is a client, while one with another id
    // in the same folder owns its own channel.
    void firstIsOwnerLaterIsClient()
    {
        LocalPeer owner(m_id, nullptr, m_dir->path());
        QVERIFY(!owner.isClient());
        LocalPeer later(m_id, nullptr, m_dir->path());
        QVERIFY(later.isClient());
        LocalPeer otherId(m_id + QStringLiteral("x"), nullptr, m_dir->path());
        QVERIFY(!otherId.isClient());
        // Only this user may open the channel.
        QCOMPARE(QFileInfo(owner.socketPath()).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFileDevice::Permissions());
        // The socket name ends in the user id, so users sharing a folder get separate channels.
        QVERIFY(owner.socketPath().endsWith(QStringLiteral("-%1").arg(getuid())));
    }

    void delivery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("timeout");
        // With a timeout of 0 the sender does not wait for the ack, yet the message must still
        // arrive.
        QTest::newRow("waits for ack") << QStringLiteral("raise_window_noop") << 1000;
        QTest::newRow("does not wait") << QStringLiteral("--gl") << 0;
        QTest::newRow("empty") << QString() << 1000;
        // Contains multi-byte characters, so its byte length is larger than its character count.
        QTest::newRow("UTF-8") << QStringLiteral("--fb 中文 ✓") << 1000;
        // kMaxMessageBytes ASCII characters are exactly that many UTF-8 bytes, the largest text
        // accepted; it gets a longer timeout.
        QTest::newRow("largest") << QString(int(LocalPeer::kMaxMessageBytes), QLatin1Char('a'))
                                 << 5000;
    }
    void delivery()
    {
        QFETCH(QString, text);
        QFETCH(int, timeout);
        LocalPeer owner(m_id, nullptr, m_dir->path());
        QSignalSpy spy(&owner, &LocalPeer::messageReceived);
        // The message is checked through the spy separately, because with timeout 0 the send can
        // return before the owner has read anything.
        QVERIFY(waitFor(sendFromThread(m_id, m_dir->path(), text, timeout)));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, TestTime::ms(5000));
        QCOMPARE(spy.at(0).at(0).toString(), text);
    }

    void oversizedIsRefused()
    {
        LocalPeer owner(m_id, nullptr, m_dir->path());
        LocalPeer later(m_id, nullptr, m_dir->path());
        // A text one byte over the limit is refused by the sending side itself.
        QVERIFY(
            !later.sendMessage(QString(int(LocalPeer::kMaxMessageBytes) + 1, QLatin1Char('a')), 0));

        // A raw client announcing too much is dropped; the channel keeps working.
        QSignalSpy spy(&owner, &LocalPeer::messageReceived);
        QLocalSocket raw;
        raw.connectToServer(owner.socketPath());
        QVERIFY(raw.waitForConnected(TestTime::ms(1000)));
        raw.write(frame("x", 0x7fffffff));
        raw.flush();
        QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QLocalSocket::UnconnectedState, TestTime::ms(5000));
        QVERIFY(later.sendMessage(QStringLiteral("after"), 0));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, TestTime::ms(5000));
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("after"));
    }

    // What the owner makes of the bytes a client has sent so far, without a socket.
    void frames_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("message");
        // The verdicts are stored as ints so the enum fits a plain int column.
        const int incomplete = int(LocalPeer::Frame::Incomplete);
        const int whole = int(LocalPeer::Frame::Whole);
        const int oversized = int(LocalPeer::Frame::Oversized);
        const quint32 max = LocalPeer::kMaxMessageBytes;
        QTest::newRow("nothing") << QByteArray() << incomplete << QString();
        QTest::newRow("part of the length") << QByteArray(3, '\0') << incomplete << QString();
        // A zero length with no text is a whole, empty message.
        QTest::newRow("empty text") << frame("", 0) << whole << QString();
        QTest::newRow("part of the text") << frame("hel", 5) << incomplete << QString();
        QTest::newRow("whole") << frame("hello", 5) << whole << QStringLiteral("hello");
        // Only the announced 5 bytes are taken; the rest stays unread.
        QTest::newRow("bytes after the frame")
            << frame("hello, more", 5) << whole << QStringLiteral("hello");
        QTest::newRow("largest allowed") << frame(QByteArray(int(max), 'a'), max) << whole
                                         << QString(int(max), QLatin1Char('a'));
        // Announcing exactly the maximum is allowed, so a short buffer is merely Incomplete; only
        // a length above the maximum is Oversized, as the next rows show.
        QTest::newRow("largest allowed, cut")
            << frame(QByteArray(10, 'a'), max) << incomplete << QString();
        QTest::newRow("one byte too many, before any text")
            << frame(QByteArray(), max + 1) << oversized << QString();
        QTest::newRow("largest length") << frame("x", 0xffffffffu) << oversized << QString();
        // An invalid UTF-8 byte decodes to the replacement character U+FFFD instead of failing the
        // frame.
        QTest::newRow("not UTF-8") << frame("a\xff", 2) << whole << QStringLiteral("a\ufffd");
    }

    void frames()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, verdict);
        QFETCH(QString, message);
        // Preset so the test can show that readFrame writes the text only on a Whole verdict.
        QString text = QStringLiteral("untouched");
        QCOMPARE(int(LocalPeer::readFrame(received, &text)), verdict);
        if (verdict == int(LocalPeer::Frame::Whole))
            QCOMPARE(text, message);
        else
            QCOMPARE(text, QStringLiteral("untouched"));
    }

    // A message may arrive in pieces; only a whole one is delivered, and answered.
    void pieces()
    {
        LocalPeer owner(m_id, nullptr, m_dir->path());
        QSignalSpy spy(&owner, &LocalPeer::messageReceived);
        QLocalSocket raw;
        raw.connectToServer(owner.socketPath());
        QVERIFY(raw.waitForConnected(TestTime::ms(1000)));
        // The 9-byte frame is sent as 2 bytes (part of the length), then 4 (the rest of the length
        // and "he"), then "llo". The waits let the owner read each piece.
        const QByteArray all = frame("hello", 5);
        raw.write(all.left(2));
        raw.flush();
        QTest::qWait(50);
        raw.write(all.mid(2, 4));
        raw.flush();
        QTest::qWait(50);
        // Nothing is delivered while the text is incomplete.
        QCOMPARE(spy.count(), 0);
        raw.write(all.mid(6));
        raw.flush();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, TestTime::ms(5000));
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("hello"));
        // The ack may arrive slightly after the signal, so the loop either sees 3 bytes or waits
        // for more.
        QTRY_VERIFY_WITH_TIMEOUT(raw.bytesAvailable() >= 3 || raw.waitForReadyRead(10),
                                 TestTime::ms(5000));
        QCOMPARE(raw.readAll(), QByteArray("ack"));
    }

    // No owner listening (the lock is held, the socket is not there): the sender gives
    // up within its time.
    void noListenerIsBounded()
    {
        // Holds the lock under the peer's name pattern (id-uid.lock) without creating a socket, so
        // the sender sees an owner that is not listening.
        QLockFile held(m_dir->path() + QStringLiteral("/%1-%2.lock").arg(m_id).arg(getuid()));
        QVERIFY(held.tryLock(0));
        QFuture<bool> f = QtConcurrent::run([this] {
            LocalPeer sender(m_id, nullptr, m_dir->path());
            QElapsedTimer t;
            t.start();
            const bool ok = sender.sendMessage(QStringLiteral("x"), 300);
            // Given up at its limit, not at some later one of its own.
            return sender.isClient() && !ok && t.elapsed() < 300 + TestTime::ms(1700);
        });
        QVERIFY(waitFor(f));
    }

    // A crashed owner leaves its lock (naming a dead process) and its socket file
    // behind: the next process becomes the owner.
    void staleLockAndSocket()
    {
        // The child is this same test binary, started with --hold (see main); its output is
        // forwarded to this process.
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedChannels);
        holder.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--hold"), m_id, m_dir->path()});
        QVERIFY(holder.waitForStarted(TestTime::ms(30000)));
        const QString base = m_dir->path() + QStringLiteral("/%1-%2").arg(m_id).arg(getuid());
        // The socket file appearing shows that the child has become the owner.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(base), TestTime::ms(5000));
        {
            // Scoped so this client is gone before the owner is killed.
            LocalPeer later(m_id, nullptr, m_dir->path());
            QVERIFY(later.isClient());
        }
        // A kill gives the child no chance to clean up, which leaves both files behind, as the
        // next lines check.
        holder.kill();
        QVERIFY(holder.waitForFinished(TestTime::ms(30000)));
        QVERIFY(QFileInfo::exists(base));
        QVERIFY(QFileInfo::exists(base + QStringLiteral(".lock")));

        LocalPeer owner(m_id, nullptr, m_dir->path());
        QVERIFY(!owner.isClient());
        QSignalSpy spy(&owner, &LocalPeer::messageReceived);
        QVERIFY(waitFor(sendFromThread(m_id, m_dir->path(), QStringLiteral("back"), 1000)));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, TestTime::ms(5000));
    }

    // A socket file without a lock (the temporary folder was cleaned) is replaced too.
    void staleSocketOnly()
    {
        const QString base = m_dir->path() + QStringLiteral("/%1-%2").arg(m_id).arg(getuid());
        // Binding a Unix socket creates its file; closing it without listening leaves a file that
        // nothing serves.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zero-initialised, so the copied path stays terminated.
        struct sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(base);
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(base));

        LocalPeer owner(m_id, nullptr, m_dir->path());
        QVERIFY(!owner.isClient());
        QSignalSpy spy(&owner, &LocalPeer::messageReceived);
        QVERIFY(waitFor(sendFromThread(m_id, m_dir->path(), QStringLiteral("back"), 1000)));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, TestTime::ms(5000));
    }

    // The owner's lock does not go stale with age.
    void longRunningOwnerStaysOwner()
    {
        LocalPeer owner(m_id, nullptr, m_dir->path());
        const QString lockPath = owner.lockPath();
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        QFile f(lockPath);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        f.close();
        LocalPeer later(m_id, nullptr, m_dir->path());
        QVERIFY(later.isClient());
    }

    // Destroying the owner removes the socket and the lock, so a new peer becomes the owner
    // without any stale-file handling.
    void releasedOnDestruction()
    {
        QString socket, lock;
        {
            LocalPeer owner(m_id, nullptr, m_dir->path());
            socket = owner.socketPath();
            lock = owner.lockPath();
            QVERIFY(QFileInfo::exists(socket));
        }
        QVERIFY(!QFileInfo::exists(socket));
        QVERIFY(!QFileInfo::exists(lock));
        LocalPeer next(m_id, nullptr, m_dir->path());
        QVERIFY(!next.isClient());
    }

    // A local process that opens connections and never completes a message: at most 256 are
    // read at a time, the others are refused at once and counted in one line, and the
    // channel serves a whole message again once the stalled ones are gone.
    void stalledConnectionsAreBounded()
    {
        LocalPeer owner(m_id, nullptr, m_dir->path());
        // No stalled client is dropped by its deadline until the test lets them go, so
        // every refusal below is the limit's, however slowly the connections come.
        owner.setStalledClientTimeout(10 * 60 * 1000);
        QSignalSpy spy(&owner, &LocalPeer::messageReceived);
        LogCapture log;
        // 300 connections against kMaxPendingConnections (256 in the expected log line) should
        // give 44 refused.
        const int opened = 300;
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        std::vector<std::unique_ptr<QLocalSocket>> stalled;
        for (int i = 0; i < opened; ++i) {
            stalled.push_back(std::make_unique<QLocalSocket>());
            stalled.back()->connectToServer(owner.socketPath());
            // Every 20 connections the test waits 10 ms so the owner's event loop can accept them.
            if (i % 20 == 19)
                QTest::qWait(10);
        }
        const auto refused = [&stalled] {
            return int(std::count_if(stalled.begin(), stalled.end(), [](const auto &socket) {
                return socket->state() == QLocalSocket::UnconnectedState;
            }));
        };
        QTRY_COMPARE_WITH_TIMEOUT(refused(), opened - LocalPeer::kMaxPendingConnections,
                                  TestTime::ms(30000));
        // Rechecks after a pause so that no late refusal beyond the limit goes unseen.
        QTest::qWait(200);
        QCOMPARE(refused(), opened - LocalPeer::kMaxPendingConnections);
        // Reported at most once a second.
        const QRegularExpression report(QStringLiteral(
            "^instance channel: (\\d+) dropped, 256 were waiting for the GUI thread$"));
        const auto reports = [&log, &report] {
            QList<qint64> counts;
            for (const QString &m : log.messages()) {
                const QRegularExpressionMatch match = report.match(m);
                if (match.hasMatch())
                    counts << match.captured(1).toLongLong();
            }
            return counts;
        };
        const auto sum = [&reports] {
            qint64 n = 0;
            for (qint64 c : reports())
                n += c;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(sum(), qint64(opened - LocalPeer::kMaxPendingConnections),
                                  TestTime::ms(30000));
        // However long the refusals took on this machine: one report per second begun.
        const qint64 secondsBegun = sinceFirst.elapsed() / 1000 + 1;
        QVERIFY2(reports().size() <= secondsBegun, qPrintable(QStringLiteral("%1 reports in %2 ms")
                                                                  .arg(reports().size())
                                                                  .arg(sinceFirst.elapsed())));
        QCOMPARE(spy.count(), 0);

        // The owner sees the stalled ones go, then has room again.
        stalled.clear();
        // Lets the owner see the disconnections and free their slots before the new sender
        // connects.
        QTest::qWait(300);
        QVERIFY(waitFor(sendFromThread(m_id, m_dir->path(), QStringLiteral("after"), 2000)));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, TestTime::ms(5000));
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("after"));
    }

    // Every message writes a line: at most 10 a second, then the count of the others.
    void floodOfMessagesLogsLimited()
    {
        LocalPeer owner(m_id, nullptr, m_dir->path());
        QSignalSpy spy(&owner, &LocalPeer::messageReceived);
        LogCapture log;
        // Sent with timeout 0, so the 60 messages come as fast as the sender can write.
        const int sent = 60;
        QElapsedTimer t;
        t.start();
        QFuture<bool> f = QtConcurrent::run([this] {
            LocalPeer sender(m_id, nullptr, m_dir->path());
            bool all = sender.isClient();
            for (int i = 0; i < sent; ++i)
                all = sender.sendMessage(QStringLiteral("--fb %1").arg(i), 0) && all;
            return all;
        });
        QVERIFY(waitFor(f));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), sent, TestTime::ms(5000));
        QCOMPARE(spy.at(sent - 1).at(0).toString(), QStringLiteral("--fb %1").arg(sent - 1));
        // For example, 1200 ms gives 2 seconds, so at most 20 "received" lines.
        const qint64 seconds = t.elapsed() / 1000 + 1;

        const int written = log.count(QStringLiteral("instance channel: received"));
        QVERIFY2(written <= 10 * seconds, qPrintable(QString::number(written)));
        // The others are counted, also those of the last second.
        const QRegularExpression leftOut(
            QStringLiteral("^instance channel: (\\d+) log lines left out"));
        const auto counted = [&] {
            qint64 n = 0;
            for (const QString &m : log.messages()) {
                const QRegularExpressionMatch match = leftOut.match(m);
                if (match.hasMatch())
                    n += match.captured(1).toLongLong();
            }
            return n;
        };
        // The count for the last second may be logged later, so the test waits until logged plus
        // left-out lines equal all 60.
        QTRY_COMPARE_WITH_TIMEOUT(written + counted(), qint64(sent), TestTime::ms(3000));
    }

    void defaultFolderIsRuntimeFolder()
    {
        TestEnv env;
        // With TestEnv in place, the default is the run folder under its root.
        QCOMPARE(LocalPeer::defaultFolder(), env.root() + QStringLiteral("/run"));
        // Without one: a private folder of this user, not the shared temporary folder.
        qunsetenv("XDG_RUNTIME_DIR");
        const QString fallback = LocalPeer::defaultFolder();
        QVERIFY(fallback != QDir::tempPath());
        const QFileInfo info(fallback);
        QVERIFY(info.isDir());
        QCOMPARE(info.ownerId(), getuid());
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFileDevice::Permissions());
    }

private:
    // The same id is used by every peer in these tests; the file names are built from it and the
    // user id.
    const QString m_id = QStringLiteral("tst_localpeer");
    QScopedPointer<QTemporaryDir> m_dir;
};

int main(int argc, char **argv)
{
    // Created before the --hold branch so the child has an event loop to serve its channel.
    QCoreApplication app(argc, argv);
    // The child half of staleLockAndSocket: own the channel until killed.
    if (argc == 4 && qstrcmp(argv[1], "--hold") == 0) {
        LocalPeer owner(QString::fromLocal8Bit(argv[2]), nullptr, QString::fromLocal8Bit(argv[3]));
        // Exits with 1 if the channel already has an owner, or else runs until killed.
        return owner.isClient() ? 1 : app.exec();
    }
    // Without --hold the binary runs the tests as usual.
    TestLocalPeer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_localpeer.moc"

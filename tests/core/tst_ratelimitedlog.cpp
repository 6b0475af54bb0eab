#include <QtTest>

#include <QtConcurrent>

#include <memory>

#include "core/base/logging.h"
#include "core/base/ratelimitedlog.h"
#include "logcapture.h"
#include "testtime.h"

namespace {

// The clock of the limiter: it stands still until the test moves it.
struct FakeMs
{
    qint64 now = 5000;
    RateLimitedLog::Milliseconds source()
    {
        return [this] { return now; };
    }
};

// The counts of the "left out" lines of the channel "test", in order.
QList<qint64> leftOutLines(const LogCapture &log)
{
    return log.capturedNumbers(
        QStringLiteral("test: (\\d+) log lines left out \\(more than 10 a second\\)"));
}

} // namespace

class TestRateLimitedLog : public QObject
{
    Q_OBJECT
private slots:
    // `lines` lines `gapMs` apart, then a flush a second after the last one.
    void pace_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("allowed");
        QTest::addColumn<QList<qint64>>("leftOut");

        QTest::newRow("burst") << 1000 << 0 << 10 << QList<qint64>{990};
        QTest::newRow("burst of exactly the limit") << 10 << 0 << 10 << QList<qint64>{};
        QTest::newRow("steady, 20 a second for 3 s") << 60 << 50 << 30 << QList<qint64>{10, 10, 10};
        QTest::newRow("steady, 11 in every second") << 33 << 91 << 30 << QList<qint64>{1, 1, 1};
        QTest::newRow("quiet, 5 a second") << 20 << 200 << 20 << QList<qint64>{};
        QTest::newRow("quiet, one line") << 1 << 0 << 1 << QList<qint64>{};
    }
    void pace()
    {
        QFETCH(int, lines);
        QFETCH(int, gapMs);
        QFETCH(int, allowed);
        QFETCH(QList<qint64>, leftOut);
        FakeMs clock;
        RateLimitedLog limiter(QStringLiteral("test"), &lcCore, clock.source());
        LogCapture log;
        int written = 0;
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                clock.now += gapMs;
            if (limiter.allow())
                ++written;
        }
        clock.now += 1000;
        limiter.flush();
        QCOMPARE(written, allowed);
        QCOMPARE(leftOutLines(log), leftOut);
        QCOMPARE(limiter.leftOut(), qint64(0));
    }

    // The count waits until its second is over; then the next line or a flush writes it,
    // once, and the next second has its full 10 lines again.
    void countOfABurstAfterQuiet()
    {
        FakeMs clock;
        RateLimitedLog limiter(QStringLiteral("test"), &lcCore, clock.source());
        LogCapture log;
        for (int i = 0; i < 25; ++i)
            limiter.allow();
        QCOMPARE(limiter.leftOut(), qint64(15));
        clock.now += 999;
        limiter.flush();
        QVERIFY(!limiter.allow());
        QCOMPARE(leftOutLines(log), QList<qint64>{});

        clock.now += 1;
        QVERIFY(limiter.allow());
        QCOMPARE(leftOutLines(log), QList<qint64>{16});
        limiter.flush();
        clock.now += 5000;
        limiter.flush();
        QCOMPARE(leftOutLines(log), QList<qint64>{16});
        for (int i = 0; i < 10; ++i)
            QVERIFY(limiter.allow());
        QVERIFY(!limiter.allow());

        // A clock that goes back starts a new second.
        clock.now -= 60000;
        QVERIFY(limiter.allow());
        QCOMPARE(leftOutLines(log), (QList<qint64>{16, 1}));
    }

    // Two threads of one channel share its 10 lines.
    void threadsShareTheLimit()
    {
        FakeMs clock;
        RateLimitedLog limiter(QStringLiteral("test"), &lcCore, clock.source());
        const auto run = [&limiter] {
            int n = 0;
            for (int i = 0; i < 5000; ++i)
                n += limiter.allow() ? 1 : 0;
            return n;
        };
        QFuture<int> a = QtConcurrent::run(run);
        QFuture<int> b = QtConcurrent::run(run);
        QCOMPARE(a.result() + b.result(), 10);
        QCOMPARE(limiter.leftOut(), qint64(9990));
    }

    // Code that handles a channel's input asks allowHere(): limited inside the channel's
    // Scope, always true outside any, and on each thread by its own scope.
    void scope()
    {
        FakeMs clock;
        RateLimitedLog limiter(QStringLiteral("test"), &lcCore, clock.source(), 2);
        QVERIFY(RateLimitedLog::allowHere());
        {
            RateLimitedLog::Scope scope(&limiter);
            QVERIFY(RateLimitedLog::allowHere());
            QVERIFY(RateLimitedLog::allowHere());
            QVERIFY(!RateLimitedLog::allowHere());
            bool otherThread = false;
            std::unique_ptr<QThread> thread(
                QThread::create([&otherThread] { otherThread = RateLimitedLog::allowHere(); }));
            thread->start();
            QVERIFY(thread->wait(TestTime::ms(5000)));
            QVERIFY(otherThread);
            {
                RateLimitedLog::Scope none(nullptr);
                QVERIFY(RateLimitedLog::allowHere());
            }
            QVERIFY(!RateLimitedLog::allowHere());
        }
        QVERIFY(RateLimitedLog::allowHere());
        QCOMPARE(limiter.leftOut(), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestRateLimitedLog)
#include "tst_ratelimitedlog.moc"

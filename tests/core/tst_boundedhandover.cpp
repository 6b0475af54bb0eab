#include <QtTest>

#include <QtConcurrent>

#include "core/base/boundedhandover.h"
#include "core/base/logging.h"
#include "core/base/ratelimitedlog.h"
#include "logcapture.h"
#include "testtime.h"

namespace {

// The counts of the drop reports of the channel "test".
QList<qint64> dropReports(const LogCapture &log)
{
    return log.capturedNumbers(
        QStringLiteral("test: (\\d+) dropped, (\\d+) were waiting for the GUI thread"));
}

} // namespace

class TestBoundedHandover : public QObject
{
    Q_OBJECT
private slots:
    // Another thread offers while this one (the owner's) runs no event loop: the first 256
    // wait and arrive in order, one per turn of the loop; the rest are counted and reported
    // in one line before the first delivery.
    void floodWhileTheOwnerIsBlocked_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("delivered");
        QTest::newRow("fewer than the bound") << 100 << 100;
        QTest::newRow("exactly the bound") << 256 << 256;
        QTest::newRow("one more") << 257 << 256;
        QTest::newRow("flood") << 10000 << 256;
    }
    void floodWhileTheOwnerIsBlocked()
    {
        QFETCH(int, offered);
        QFETCH(int, delivered);
        RateLimitedLog channelLog(QStringLiteral("test"), &lcCore);
        BoundedHandover handover(channelLog);
        QCOMPARE(handover.capacity(), 256);
        QStringList received;
        connect(&handover, &BoundedHandover::delivered, this,
                [&received](const QString &text) { received << text; });
        LogCapture log;

        const int accepted = QtConcurrent::run([&handover, offered] {
                                 int n = 0;
                                 for (int i = 0; i < offered; ++i)
                                     n += handover.offer(QString::number(i)) ? 1 : 0;
                                 return n;
                             }).result();
        QCOMPARE(accepted, delivered);
        QCOMPARE(handover.waiting(), delivered);
        QCOMPARE(handover.droppedTotal(), qint64(offered - delivered));
        QVERIFY(received.isEmpty());

        // One turn of the event loop, one text.
        QCoreApplication::processEvents();
        QCOMPARE(received, QStringList{QStringLiteral("0")});
        QCOMPARE(dropReports(log),
                 offered > delivered ? QList<qint64>{offered - delivered} : QList<qint64>{});
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), delivered, TestTime::ms(5000));
        QCOMPARE(received.last(), QString::number(delivered - 1));
        QCOMPARE(handover.waiting(), 0);
        QTest::qWait(1200);
        QCOMPARE(dropReports(log).size(), offered > delivered ? 1 : 0);
    }

    // Drops within a second of the last report are reported a second after it, without
    // anything else arriving; refused connections count with them.
    void laterDropsAreReportedByTheTimer()
    {
        RateLimitedLog channelLog(QStringLiteral("test"), &lcCore);
        BoundedHandover handover(channelLog, nullptr, 2);
        LogCapture log;
        for (int i = 0; i < 5; ++i)
            handover.offer(QString::number(i));
        QTRY_COMPARE_WITH_TIMEOUT(handover.waiting(), 0, TestTime::ms(5000));
        QCOMPARE(dropReports(log), QList<qint64>{3});

        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 3; ++i)
            handover.offer(QString::number(i));
        handover.countDropped();
        QTRY_COMPARE_WITH_TIMEOUT(handover.waiting(), 0, TestTime::ms(5000));
        QCOMPARE(dropReports(log), QList<qint64>{3});
        QTRY_COMPARE_WITH_TIMEOUT(dropReports(log), (QList<qint64>{3, 2}), TestTime::ms(3000));
        QVERIFY(t.elapsed() >= 700);
        QCOMPARE(handover.droppedTotal(), qint64(5));
    }

    // What a delivery logs is in the channel's scope: limited with the channel's lines.
    void deliveriesRunInTheChannelScope()
    {
        RateLimitedLog channelLog(QStringLiteral("test"), &lcCore, {}, 3);
        BoundedHandover handover(channelLog);
        int allowed = 0;
        connect(&handover, &BoundedHandover::delivered, this, [&allowed] {
            for (int i = 0; i < 2; ++i)
                allowed += RateLimitedLog::allowHere() ? 1 : 0;
        });
        handover.offer(QStringLiteral("a"));
        handover.offer(QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(handover.waiting(), 0, TestTime::ms(5000));
        QCoreApplication::processEvents();
        QCOMPARE(allowed, 3);
        QCOMPARE(channelLog.leftOut(), qint64(1));
        QVERIFY(RateLimitedLog::allowHere());
    }
};

QTEST_GUILESS_MAIN(TestBoundedHandover)
#include "tst_boundedhandover.moc"

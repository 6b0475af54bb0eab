#include <QtTest>

#include <QtConcurrent>

#include <atomic>

#include "core/base/workertracker.h"
#include "testtime.h"

// Shut-down waits a bounded time for the worker tasks and names the ones that hang.
class TestWorkerTracker : public QObject
{
    Q_OBJECT
private slots:
    void finishedWorkersAreForgotten()
    {
        WorkerTracker tracker;
        std::atomic<bool> stop{false};
        QFuture<void> listener = QtConcurrent::run([&stop] {
            while (!stop)
                QThread::msleep(5);
        });
        tracker.track(QStringLiteral("engine listener"), listener);
        tracker.track(QStringLiteral("ISP cache read"), [] { return true; });
        QCOMPARE(tracker.count(), 2);
        stop = true;
        // Back as soon as both have ended, long before the limit.
        const int limitMs = TestTime::ms(20000);
        QElapsedTimer t;
        t.start();
        QCOMPARE(tracker.waitForAll(limitMs), QStringList());
        QVERIFY2(t.elapsed() < limitMs / 2, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(tracker.count(), 0);
    }

    // A task per list-file write: those that ended do not pile up until shut-down.
    void endedWorkersDoNotPileUp()
    {
        WorkerTracker tracker;
        for (int i = 0; i < 1000; ++i)
            tracker.track(QStringLiteral("list file writer"), [] { return true; });
        QCOMPARE(tracker.count(), 1);
        tracker.track(QStringLiteral("phone relay"), [] { return false; });
        tracker.track(QStringLiteral("list file writer"), [] { return true; });
        QCOMPARE(tracker.count(), 2);
        QCOMPARE(tracker.waitForAll(0), QStringList{QStringLiteral("phone relay")});
    }

    void stuckWorkerIsNamedAfterTheTimeOut()
    {
        WorkerTracker tracker;
        tracker.track(QStringLiteral("phone relay"), [] { return false; });
        tracker.track(QStringLiteral("done"), [] { return true; });
        QElapsedTimer t;
        t.start();
        QCOMPARE(tracker.waitForAll(200), QStringList{QStringLiteral("phone relay")});
        QVERIFY(t.elapsed() >= 200);
        // Back at the limit, not at some later one of its own.
        QVERIFY2(t.elapsed() < 200 + TestTime::ms(1800), qPrintable(QString::number(t.elapsed())));
        QCOMPARE(tracker.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkerTracker)
#include "tst_workertracker.moc"

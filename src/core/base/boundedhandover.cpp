/*
 * Queues texts from any thread under one mutex and hands them to this object's thread through
 * queued calls of deliverOne, one text per call, with at most one call pending. offer() and
 * countDropped() both count drops, and reportDrops() turns the count into at most one warning a
 * second. It runs at each delivery and from the single-shot timer.
 */
#include "core/base/boundedhandover.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutexLocker>

#include "core/base/ratelimitedlog.h"

namespace {

constexpr qint64 kReportGapMs = 1000;

qint64 monotonicMs()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

} // namespace

// A capacity below 1 is raised to 1.
BoundedHandover::BoundedHandover(RateLimitedLog &log, QObject *parent, int capacity)
    : QObject(parent), m_log(log), m_capacity(qMax(1, capacity))
{
    m_reportTimer.setSingleShot(true);
    connect(&m_reportTimer, &QTimer::timeout, this, &BoundedHandover::reportDrops);
}

BoundedHandover::~BoundedHandover() = default;

bool BoundedHandover::offer(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    if (m_waiting.size() >= m_capacity) {
        ++m_dropsToReport;
        ++m_droppedTotal;
        // A full queue always has a delivery scheduled, and that one reports.
        return false;
    }
    m_waiting.enqueue(text);
    scheduleLocked();
    return true;
}

void BoundedHandover::countDropped()
{
    QMutexLocker lock(&m_mutex);
    ++m_dropsToReport;
    ++m_droppedTotal;
    // Scheduling here means a drop seen while nothing waits is still reported, by the next
    // delivery.
    scheduleLocked();
}

int BoundedHandover::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return m_waiting.size();
}

qint64 BoundedHandover::droppedTotal() const
{
    QMutexLocker lock(&m_mutex);
    return m_droppedTotal;
}

void BoundedHandover::scheduleLocked()
{
    // m_scheduled keeps at most one queued deliverOne pending, however many texts arrive.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &BoundedHandover::deliverOne, Qt::QueuedConnection);
}

void BoundedHandover::deliverOne()
{
    QString text;
    bool hasText = false;
    {
        QMutexLocker lock(&m_mutex);
        // Cleared under the same lock before the dequeue, so an offer() made after this point
        // schedules a new call.
        m_scheduled = false;
        if (!m_waiting.isEmpty()) {
            text = m_waiting.dequeue();
            hasText = true;
        }
        // The next text waits for the next turn of the event loop.
        if (!m_waiting.isEmpty())
            scheduleLocked();
    }
    reportDrops();
    if (hasText) {
        // The Scope makes allowHere() in the receivers count against this channel's limiter.
        RateLimitedLog::Scope scope(&m_log);
        emit delivered(text);
    }
}

void BoundedHandover::reportDrops()
{
    qint64 count = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_dropsToReport == 0)
            return;
        const qint64 now = monotonicMs();
        if (m_lastReportMs >= 0 && now - m_lastReportMs < kReportGapMs) {
            if (!m_reportTimer.isActive())
                m_reportTimer.start(int(kReportGapMs - (now - m_lastReportMs)));
            return;
        }
        count = m_dropsToReport;
        m_dropsToReport = 0;
        m_lastReportMs = now;
    }
    qCWarning(m_log.category()).noquote()
        << QStringLiteral("%1: %2 dropped, %3 were waiting for the GUI thread")
               .arg(m_log.channel())
               .arg(count)
               .arg(m_capacity);
}

#pragma once

#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

class RateLimitedLog;

// Hands texts from any thread to the thread of this object, one per turn of its event loop
// (so the window keeps drawing and answering in between), with a bound on what waits: a
// text offered while `capacity` texts wait is dropped and counted. A local process can send
// a channel more than the GUI thread handles; without the bound, everything it sent would
// wait in memory for minutes. The drops are reported in one warning line of the channel's
// log at the next delivery, at most one such line a second (a timer writes the last one).
class BoundedHandover : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(BoundedHandover)

public:
    static constexpr int kCapacity = 256;

    // `log` is the channel's limiter (it names the channel and its category): every
    // delivery runs in its Scope. It must outlive this object.
    explicit BoundedHandover(RateLimitedLog &log, QObject *parent = nullptr,
                             int capacity = kCapacity);
    ~BoundedHandover() override;

    // Any thread. False when the text was dropped.
    bool offer(const QString &text);
    // Counts one text of the channel that was dropped before it could be offered (a
    // connection refused because too many wait). Any thread.
    void countDropped();

    int capacity() const { return m_capacity; }
    // Any thread.
    int waiting() const;
    qint64 droppedTotal() const;

signals:
    // On this object's thread, in the order of offer().
    void delivered(const QString &text);

private:
    void scheduleLocked();
    void deliverOne();
    void reportDrops();

    RateLimitedLog &m_log;
    const int m_capacity;
    mutable QMutex m_mutex;
    QQueue<QString> m_waiting;
    bool m_scheduled = false;
    qint64 m_dropsToReport = 0;
    qint64 m_droppedTotal = 0;
    qint64 m_lastReportMs = -1; // of the monotonic clock; -1: never reported
    QTimer m_reportTimer;
};

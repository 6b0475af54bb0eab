#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>

#include "service/transport.h"

class QTimer;

// The engine requests of the batch binds and the restores, in the order they were asked
// for. A request marked `pauseAfter` is followed by at least `pauseMs` milliseconds of
// quiet before the next one goes out; the others are followed at once. The callers' loops
// run to their end in one go while the queue paces the sends on the GUI thread's timer,
// so nothing sleeps on the GUI thread. GUI thread only.
class PacedPoster : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PacedPoster)

public:
    explicit PacedPoster(Transport &transport, int pauseMs = 10, QObject *parent = nullptr);
    ~PacedPoster() override;

    // Sends now when nothing waits and no pause runs, else queues behind the others.
    void post(const QString &url, const Transport::Fields &fields, const QString &requestTag,
              bool pauseAfter);
    // The requests still waiting.
    int waiting() const { return int(m_queue.size()); }

signals:
    // The queue ran empty (every request asked for so far has gone out).
    void drained();

private:
    struct Request
    {
        QString url;
        Transport::Fields fields;
        QString tag;
        bool pauseAfter = false;
    };

    void sendWaiting();

    Transport &m_transport;
    const int m_pauseMs;
    std::deque<Request> m_queue;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_sincePause; // runs from the last send that asked for a pause
    bool m_pausing = false;
};

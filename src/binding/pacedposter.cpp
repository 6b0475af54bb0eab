/*
 * Sends queued form posts through the transport in request order; after a request marked
 * pauseAfter, sendWaiting arms the single-shot timer for the rest of the pause, and the timer's
 * timeout resumes the drain.
 */
#include "binding/pacedposter.h"

#include <QTimer>

PacedPoster::PacedPoster(Transport &transport, int pauseMs, QObject *parent)
    : QObject(parent), m_transport(transport), m_pauseMs(pauseMs), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PacedPoster::sendWaiting);
}

PacedPoster::~PacedPoster() = default;

void PacedPoster::post(const QString &url, const Transport::Fields &fields,
                       const QString &requestTag, bool pauseAfter)
{
    m_queue.push_back(Request{url, fields, requestTag, pauseAfter});
    // Only the first waiting request starts a drain: with more queued, the timer is already armed
    // and its sendWaiting takes them.
    if (m_queue.size() == 1)
        sendWaiting();
}

void PacedPoster::sendWaiting()
{
    while (!m_queue.empty()) {
        if (m_pausing) {
            // With pauseMs 10 and 4 ms elapsed, left is 6 and the timer restarts for 6 ms.
            const qint64 left = m_pauseMs - m_sincePause.elapsed();
            if (left > 0) {
                // A timer may fire a little early; the pause is a lower bound.
                m_timer->start(int(left));
                return;
            }
            m_pausing = false;
        }
        const Request request = m_queue.front();
        m_queue.pop_front();
        m_transport.postForm(request.url, request.fields, request.tag);
        if (request.pauseAfter) {
            m_pausing = true;
            m_sincePause.start();
        }
    }
    emit drained();
}

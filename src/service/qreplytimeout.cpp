/*
 * Turns a reply's deadline into a single timeout() signal: a precise timer starts only for a
 * running reply, and expire() pulls a pending deadline forward to the next event-loop pass.
 */
#include "service/qreplytimeout.h"

#include <QNetworkReply>
#include <QTimerEvent>

QReplyTimeout::QReplyTimeout(QNetworkReply *reply, int timeoutMs) : QObject(reply)
{
    // Precise: a coarse timer may fire up to 5% before the deadline it stands for.
    if (reply && reply->isRunning())
        m_timer.start(timeoutMs, Qt::PreciseTimer, this);
}

QReplyTimeout::~QReplyTimeout() = default;

void QReplyTimeout::expire()
{
    if (m_timer.isActive())
        m_timer.start(0, Qt::PreciseTimer, this);
}

void QReplyTimeout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Stopped before the check, so the one-shot timer fires timeout() at most once.
    m_timer.stop();
    auto *reply = qobject_cast<QNetworkReply *>(parent());
    if (reply && reply->isRunning())
        emit timeout();
}

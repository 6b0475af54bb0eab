#include "service/qreplytimeout.h"

#include <QNetworkReply>
#include <QTimerEvent>

QReplyTimeout::QReplyTimeout(QNetworkReply *reply, int timeoutMs) : QObject(reply)
{
    if (reply && reply->isRunning())
        m_timer.start(timeoutMs, this);
}

QReplyTimeout::~QReplyTimeout() = default;

void QReplyTimeout::expire()
{
    if (m_timer.isActive())
        m_timer.start(0, this);
}

void QReplyTimeout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timer.stop();
    auto *reply = qobject_cast<QNetworkReply *>(parent());
    if (reply && reply->isRunning())
        emit timeout();
}

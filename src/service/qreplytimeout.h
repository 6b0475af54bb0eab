#pragma once

#include <QBasicTimer>
#include <QObject>

class QNetworkReply;

// A one-shot deadline owned by a reply: it lives and dies with the reply, and fires
// timeout() at most once, only while the reply is still running, never before the
// deadline. A reply that has already finished when this is made starts no timer.
class QReplyTimeout : public QObject
{
    Q_OBJECT
public:
    QReplyTimeout(QNetworkReply *reply, int timeoutMs);
    ~QReplyTimeout() override;

    // Lets the deadline pass now (from the event loop): a deadline that already fired or
    // never started stays as it is.
    void expire();

signals:
    void timeout();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
};

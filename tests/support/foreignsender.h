#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <sys/types.h>

// Datagrams from another process on this computer: a child forked to send them to
// 127.0.0.1 from a socket of its own, optionally as another user (only root can take one).
// The child keeps its socket until the sender is destroyed, so the receiving side meets a
// live socket of another process, not one that has gone. Its progress is read without
// blocking, so the test's event loop keeps running while it sends.
class ForeignSender
{
    Q_DISABLE_COPY(ForeignSender)

public:
    // `asUser`: the user id the child sends as (-1: this process's).
    ForeignSender(quint16 port, const QList<QByteArray> &datagrams, uid_t asUser = uid_t(-1));
    // Ends the child and takes its exit status.
    ~ForeignSender();

    // The child started, has its socket and has sent every datagram (runs the event loop
    // while it waits).
    bool waitUntilSent(int timeoutMs);
    qint64 pid() const { return m_pid; }
    // The port the child sends from (after waitUntilSent).
    quint16 sourcePort() const { return m_sourcePort; }
    // How many datagrams the child handed to the system (after waitUntilSent).
    int sent() const { return m_sent; }

    // The id of the user "nobody", or -1 when this process may not send as another user.
    static uid_t otherUser();

private:
    qint64 m_pid = 0;
    int m_report = -1; // the child writes its port, then the count it sent
    int m_hold = -1;   // closed to let the child end
    quint16 m_sourcePort = 0;
    int m_sent = -1;
    QByteArray m_read;
};

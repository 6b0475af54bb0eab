#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/base/boundedhandover.h"
#include "core/base/ratelimitedlog.h"

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running instance per user: the first process to take the lock file owns a
// user-only local socket; every later process is a client that hands over a text.
// A message is a 32-bit big-endian length followed by UTF-8 bytes; the owner answers
// "ack". Both files live in the user's runtime folder ($XDG_RUNTIME_DIR), keyed by the
// application id and the uid, so a test with its own runtime folder has its own peer.
// Any process of the user can knock, as often as it likes: at most 256 connections are read
// at a time and at most 256 messages wait for the GUI thread (more are refused or dropped
// and counted), and the lines they cause are limited to 10 a second.
class LocalPeer : public QObject
{
    Q_OBJECT
public:
    // `folder` empty: the runtime folder described above.
    explicit LocalPeer(const QString &appId, QObject *parent = nullptr,
                       const QString &folder = QString());
    ~LocalPeer() override;

    // True when another live process already owns the channel.
    bool isClient() const { return !m_server; }

    // Delivers `message` to the owner. timeoutMs > 0: true only when "ack" arrived in
    // time. timeoutMs == 0: connect, write and flush, never wait for the answer.
    bool sendMessage(const QString &message, int timeoutMs);

    // How long a connected client may take to complete its message (5 s); tests that
    // must not see stalled clients dropped meanwhile set a longer one.
    void setStalledClientTimeout(int ms) { m_stalledClientMs = ms; }

    QString socketPath() const { return m_socketPath; }
    QString lockPath() const { return m_lockPath; }

    static QString defaultFolder();
    static constexpr quint32 kMaxMessageBytes = 64 * 1024;

    // What the bytes a client has sent so far hold. Whole: `message` gets the text of the
    // first frame (bytes after it are never read); Oversized: the length is above
    // kMaxMessageBytes, and the connection is dropped.
    enum class Frame
    {
        Incomplete,
        Whole,
        Oversized,
    };
    static Frame readFrame(const QByteArray &received, QString *message);
    static constexpr int kMaxPendingConnections = BoundedHandover::kCapacity;

signals:
    // A whole message from another process of this user (GUI thread).
    void messageReceived(const QString &message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    // RateLimitedLog::allow() of the channel; a line left out arms the flush of its count.
    bool mayLog();

    QString m_socketPath;
    QString m_lockPath;
    QLockFile *m_lock = nullptr;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_pending;
    int m_stalledClientMs = 5000; // a client that never completes its message
    RateLimitedLog m_log;
    QTimer m_logFlush;
    BoundedHandover m_handover{m_log};
};

#include "platform/localpeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

#include "core/base/logging.h"

namespace {

const QByteArray kAck = QByteArrayLiteral("ack");
constexpr int kConnectBudgetMs = 1000; // connecting when the caller does not wait
constexpr int kLogFlushMs = 1000;      // the count of the lines left out follows this late

bool peerIsThisUser(QLocalSocket *socket)
{
    struct ucred cred = {};
    socklen_t len = sizeof(cred);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == geteuid();
}

} // namespace

QString LocalPeer::defaultFolder()
{
    // $XDG_RUNTIME_DIR, else a private "runtime-<user>" folder that Qt creates with mode
    // 0700 and checks for its owner: never a name in the shared temporary folder, where
    // another user could take it first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

LocalPeer::LocalPeer(const QString &appId, QObject *parent, const QString &folder)
    : QObject(parent), m_log(QStringLiteral("instance channel"), &lcPlatform)
{
    m_logFlush.setSingleShot(true);
    m_logFlush.setTimerType(Qt::PreciseTimer);
    connect(&m_logFlush, &QTimer::timeout, this, [this] {
        m_log.flush();
        // Not due yet, or more left out since: once more.
        if (m_log.leftOut() > 0)
            m_logFlush.start(kLogFlushMs);
    });
    // A whole message reaches the receivers one per turn of the event loop.
    connect(&m_handover, &BoundedHandover::delivered, this, &LocalPeer::messageReceived);

    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    const QString key = appId + QLatin1Char('-') + QString::number(geteuid());
    m_socketPath = dir + QLatin1Char('/') + key;
    m_lockPath = m_socketPath + QStringLiteral(".lock");

    m_lock = new QLockFile(m_lockPath);
    // Only a dead holder makes the lock stale, never its age: the first instance may
    // run for weeks. A crashed holder's lock is taken over here.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            qCInfo(lcPlatform) << "another instance holds" << m_lockPath;
            return; // client
        }
        // An unusable folder must not keep the program from starting.
        qCWarning(lcPlatform) << "cannot take the instance lock" << m_lockPath << m_lock->error();
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a crashed holder would make listen() fail.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        qCWarning(lcPlatform) << "instance channel not listening:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &LocalPeer::acceptConnections);
}

LocalPeer::~LocalPeer()
{
    if (m_server)
        m_server->close(); // removes the socket file
    delete m_lock;         // unlocks and removes the lock file when held
}

bool LocalPeer::sendMessage(const QString &message, int timeoutMs)
{
    const QByteArray text = message.toUtf8();
    if (quint32(text.size()) > kMaxMessageBytes)
        return false;
    QDeadlineTimer deadline(timeoutMs > 0 ? timeoutMs : kConnectBudgetMs);

    QLocalSocket socket;
    // The owner may hold the lock a moment before it listens: try again until the budget ends.
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(0, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }

    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(text.size()), frame.data());
    frame += text;
    socket.write(frame);
    if (timeoutMs <= 0) {
        socket.flush();
        socket.waitForBytesWritten(0);
        const bool written = socket.bytesToWrite() == 0;
        socket.disconnectFromServer();
        return written;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(0, deadline.remainingTime()))))
            return false;
    }
    QByteArray answer;
    while (answer.size() < kAck.size()) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime()))))
            break;
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer == kAck;
}

void LocalPeer::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            if (mayLog())
                qCWarning(lcPlatform) << "instance channel: connection of another user refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_pending.size() >= kMaxPendingConnections) {
            // Each one holds a socket for up to m_stalledClientMs: a flood of them would use
            // up the process's files.
            m_handover.countDropped();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_pending.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrom(socket); // a sender that does not wait closes right after writing
            drop(socket);
        });
        QTimer::singleShot(m_stalledClientMs, socket, [this, socket] { drop(socket); });
        readFrom(socket);
    }
}

void LocalPeer::readFrom(QLocalSocket *socket)
{
    auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    it->append(socket->readAll());
    QString message;
    switch (readFrame(*it, &message)) {
    case Frame::Incomplete:
        return;
    case Frame::Oversized:
        if (mayLog())
            qCWarning(lcPlatform) << "instance channel: oversized message dropped";
        drop(socket);
        return;
    case Frame::Whole:
        break;
    }
    m_pending.erase(it);
    if (socket->state() == QLocalSocket::ConnectedState) {
        socket->write(kAck);
        socket->flush();
        socket->disconnectFromServer();
    }
    // Long texts are cut in the log; the signal carries the whole message.
    if (mayLog())
        qCInfo(lcPlatform).noquote()
            << "instance channel: received" << RateLimitedLog::excerpt(message);
    m_handover.offer(message);
}

LocalPeer::Frame LocalPeer::readFrame(const QByteArray &received, QString *message)
{
    if (received.size() < 4)
        return Frame::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    if (length > kMaxMessageBytes)
        return Frame::Oversized;
    if (quint32(received.size()) - 4 < length)
        return Frame::Incomplete;
    if (message)
        *message = QString::fromUtf8(received.constData() + 4, int(length));
    return Frame::Whole;
}

bool LocalPeer::mayLog()
{
    if (m_log.allow())
        return true;
    if (!m_logFlush.isActive())
        m_logFlush.start(kLogFlushMs);
    return false;
}

void LocalPeer::drop(QLocalSocket *socket)
{
    m_pending.remove(socket);
    if (socket->state() != QLocalSocket::UnconnectedState)
        socket->abort();
    socket->deleteLater();
}

/*
 * Runs the relay task behind RelayChannel. start stores the port, stop flag, handler and clamped
 * options, then runs run() on its own QThread. run waits out the start delay, binds a UDP socket
 * to a kernel-chosen loopback port and publishes it under m_socketMutex. It then polls, resends
 * "start" until a datagram is accepted and hands each accepted datagram to the handler on the task
 * thread. send, wake and localPort reach the same descriptor from other threads through that
 * mutex. m_finished is shared, so a finishedProbe still answers after the object is gone.
 */
#include "phone/relaychannel.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/base/logging.h"
#include "core/base/ratelimitedlog.h"

namespace {

// Converts to network byte order; port 0 lets the kernel pick a free one at bind.
sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

} // namespace

// Starts as true so that a channel that was never started reads as finished.
RelayChannel::RelayChannel() : m_finished(std::make_shared<std::atomic<bool>>(true)) {}

RelayChannel::~RelayChannel()
{
    // Dereferences the caller's stop flag, so that flag must outlive the thread.
    if (m_thread) {
        if (m_stop)
            m_stop->store(true);
        wake();
        m_thread->wait();
    }
}

bool RelayChannel::start(quint16 nsqPort, std::atomic<bool> *stopFlag, Handler handler,
                         const Options &options)
{
    // m_thread stays set after run ends, so each object can start only once. A null stop flag or
    // log is refused with nothing changed.
    if (m_thread || !stopFlag || !options.log)
        return false;
    m_stop = stopFlag;
    m_nsqPort = nsqPort;
    m_handler = std::move(handler);
    m_options = options;
    // A waitMs of 0 or less becomes 1, so poll never gets a negative timeout (which would block
    // indefinitely) and the loop's sleeps never shrink to nothing.
    if (m_options.bufferSize < 1)
        m_options.bufferSize = 1;
    if (m_options.waitMs < 1)
        m_options.waitMs = 1;
    // Cleared before the thread exists, so isRunning is true as soon as start returns.
    m_finished->store(false);
    // The lambda captures this; the destructor joins the thread before the members go away.
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("phone relay"));
    m_thread->start();
    return true;
}

bool RelayChannel::send(const QByteArray &bytes, quint16 port)
{
    QMutexLocker lock(&m_socketMutex);
    // Before the bind and after the close this fails without a system call. MSG_NOSIGNAL
    // suppresses SIGPIPE, and a partial or failed send both count as false.
    if (m_fd < 0)
        return false;
    const sockaddr_in to = loopback(port);
    return ::sendto(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr *>(&to), sizeof to) == bytes.size();
}

void RelayChannel::wake()
{
    QMutexLocker lock(&m_socketMutex);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

bool RelayChannel::wait(int ms)
{
    // A negative ms waits indefinitely; with no thread it reports done at once.
    return !m_thread || m_thread->wait(ms < 0 ? ULONG_MAX : ulong(ms));
}

bool RelayChannel::isRunning() const
{
    return m_thread && !m_finished->load();
}

std::function<bool()> RelayChannel::finishedProbe() const
{
    // Captures a copy of the shared pointer, so the probe stays valid after the channel is
    // destroyed.
    std::shared_ptr<std::atomic<bool>> finished = m_finished;
    return [finished] { return finished->load(); };
}

quint16 RelayChannel::localPort() const
{
    QMutexLocker lock(&m_socketMutex);
    return m_localPort;
}

void RelayChannel::run()
{
    RateLimitedLog &log = *m_options.log;
    // The NSQ client process needs a moment to bind its own port.
    QElapsedTimer waited;
    waited.start();
    // Naps in slices of at most waitMs, so a stop is noticed within one slice: a 1000 ms delay
    // with a 200 ms wait takes five naps.
    while (!m_stop->load() && waited.elapsed() < m_options.startDelayMs)
        QThread::msleep(
            ulong(qMin<qint64>(m_options.waitMs, m_options.startDelayMs - waited.elapsed())));

    int fd = -1;
    // A stop during the delay skips the socket; the cleanup below still runs and finished is set.
    if (!m_stop->load()) {
        // SOCK_CLOEXEC keeps the descriptor out of processes started later with exec.
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in own = loopback(0);
        socklen_t length = sizeof own;
        // getsockname reads back the port the kernel chose for the port-0 bind.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&own), sizeof own) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &length) != 0) {
            qCWarning(lcPhone) << "phone relay: no socket:" << std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        } else {
            // Published under the mutex, so send and localPort on other threads see the descriptor
            // and port together.
            QMutexLocker lock(&m_socketMutex);
            m_fd = fd;
            m_localPort = ntohs(own.sin_port);
        }
    }

    QByteArray buffer(m_options.bufferSize, '\0');
    bool heard = false;
    QElapsedTimer sinceStart;
    while (fd >= 0 && !m_stop->load()) {
        log.flush();
        // sinceStart is invalid on the first pass, so "start" goes out at once. With resendMs 1000
        // and waitMs 200 it repeats after about five idle polls.
        if (!heard && (!sinceStart.isValid() || sinceStart.elapsed() >= m_options.resendMs)) {
            static const QByteArray start("start");
            send(start, m_nsqPort);
            sinceStart.start();
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, m_options.waitMs);
        // Tested after poll, so a wake-up caused by a stop is not read as data.
        if (m_stop->load())
            break;
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            if (log.allow())
                qCWarning(lcPhone) << "phone relay: wait failed:" << std::strerror(errno);
            // Sleeps so that a persistent poll error does not spin.
            QThread::msleep(ulong(m_options.waitMs));
            continue;
        }
        if (ready == 0)
            continue;
        std::memset(buffer.data(), 0, size_t(buffer.size()));
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC: the result is the datagram's real length, so a cut one is seen.
        const ssize_t received =
            ::recvfrom(fd, buffer.data(), size_t(buffer.size()), MSG_TRUNC | MSG_DONTWAIT,
                       reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            if (log.allow())
                qCWarning(lcPhone) << "phone relay: receive failed:" << std::strerror(errno);
            // A failing socket must not turn the loop into a busy one.
            if (!m_stop->load())
                QThread::msleep(ulong(m_options.waitMs));
            continue;
        }
        // Tested before the empty check, so empty datagrams from other hosts are logged as well.
        if (from.sin_family != AF_INET || ntohl(from.sin_addr.s_addr) != INADDR_LOOPBACK) {
            if (log.allow())
                qCWarning(lcPhone) << "phone relay: datagram from another address dropped";
            continue;
        }
        if (received == 0)
            continue;
        // With MSG_TRUNC a 1500-byte datagram returns 1500 against a 1024-byte buffer and is
        // dropped, and heard stays false.
        if (received > buffer.size()) {
            if (log.allow())
                qCWarning(lcPhone) << "phone relay: datagram of" << qint64(received)
                                   << "bytes dropped (larger than" << buffer.size() << ")";
            continue;
        }
        // Any accepted datagram stops the resends, not only an answer to "start".
        heard = true;
        QByteArray text = buffer.left(int(received));
        // Bytes "ab\0cd" reach the handler as "ab".
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        // Called on the task thread, so the handler must move work to other threads itself.
        if (m_handler)
            m_handler(text, ntohs(from.sin_port));
    }

    {
        QMutexLocker lock(&m_socketMutex);
        // Closing under the mutex means a concurrent send either finishes first or sees -1 and
        // returns false.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_localPort = 0;
    }
    qCInfo(lcPhone) << "createUDPClient over-->";
    // Set last, so a true probe means the socket is already closed.
    m_finished->store(true);
}

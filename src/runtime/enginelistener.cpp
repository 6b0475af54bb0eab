/*
 * Receives the engine's UDP datagrams on a socket bound to a system-chosen port on every IPv4
 * interface, and hands the text of accepted ones to a handler on a thread of their own. start
 * fills in defaults for unset options, creates and binds the socket on the calling thread, then
 * runs loop until the stop flag is set. Each datagram passes three checks in order: the sender
 * address must be loopback or an own IPv4 address, EngineSocketCheck must find the sending port
 * held only by engine processes, and the datagram must fit the buffer. The finished flag sits in a
 * shared_ptr so probes can outlive the listener.
 */
#include "runtime/enginelistener.h"

#include <QByteArray>
#include <QSet>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "core/base/logging.h"
#include "core/base/ratelimitedlog.h"
#include "platform/networkcardsource.h"
#include "platform/sockettable.h"
#include "runtime/enginemessage.h"

namespace {

// Sockets found foreign are remembered up to this many, then forgotten all at once (a
// flood from ever new sockets must not grow the set without end).
constexpr int kForgottenAfter = 4096;
// How long a look at the engine's sockets vouches for them.
constexpr qint64 kLookFor = 1000;

const QHostAddress kLoopback(QStringLiteral("127.0.0.1"));

// The kernel's arrival stamp of a received datagram (real-time nanoseconds); 0 without one.
qint64 arrivalTime(msghdr &message)
{
    // The length test makes sure the payload holds a whole timespec before it is read. memcpy is
    // used because CMSG_DATA need not be aligned for a timespec.
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS &&
            c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            timespec at{};
            std::memcpy(&at, CMSG_DATA(c), sizeof at);
            // For example, 2 s and 5 ns give 2000000005.
            return qint64(at.tv_sec) * 1000000000 + at.tv_nsec;
        }
    }
    return 0;
}

} // namespace

// The flag starts true, so a listener that never started reports finished.
EngineListener::EngineListener() : m_finished(std::make_shared<std::atomic<bool>>(true)) {}

EngineListener::~EngineListener()
{
    if (m_thread) {
        // The flag is set before the shutdown so that the loop, once woken, sees it and leaves.
        if (m_stop)
            m_stop->store(true);
        // Ends a receive that is waiting at once instead of at its time-out.
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
        // The thread is waited for before the descriptor is closed, so the loop never reads a
        // closed or reused descriptor.
        m_thread->wait();
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

bool EngineListener::acceptsSender(const QHostAddress &sender, const QStringList &ownAddresses)
{
    bool isV4 = false;
    // An IPv6 address that maps an IPv4 one reads as that IPv4 address; any other IPv6 address is
    // refused.
    const quint32 v4 = sender.toIPv4Address(&isV4);
    if (!isV4)
        return false;
    const QHostAddress address(v4);
    if (address == kLoopback)
        return true;
    for (const QString &own : ownAddresses) {
        // Own addresses that do not parse as IPv4 never match.
        const QHostAddress ownAddress(own);
        if (ownAddress.protocol() == QAbstractSocket::IPv4Protocol && ownAddress == address)
            return true;
    }
    return false;
}

QStringList EngineListener::systemOwnAddresses()
{
    return NetworkCardSource::instance().localIpv4Addresses();
}

EngineSocketCheck::EngineSocketCheck(const SocketTable &table,
                                     std::function<QList<qint64>()> processes, Clock clock)
    : m_table(table), m_processes(std::move(processes)),
      m_clock(clock ? std::move(clock) : Clock(&EngineSocketCheck::systemClock))
{
}

qint64 EngineSocketCheck::systemClock()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool EngineSocketCheck::accepts(const QHostAddress &sender, quint16 port, qint64 arrivedAt)
{
    bool isV4 = false;
    const quint32 v4 = sender.toIPv4Address(&isV4);
    if (!isV4)
        return false;
    const SocketAddress address = socketAddressV4(v4);
    const qint64 now = m_clock();
    // A reading that began before the datagram arrived, or long ago (or a clock that went
    // back), may show the port before it changed hands.
    if (arrivedAt <= 0 || m_rowsReadAt < arrivedAt || now - m_rowsReadAt >= kTableFor ||
        now < m_rowsReadAt) {
        m_rowsReadAt = now;
        m_rows = m_table.udpRows();
    }
    // This collects every UDP socket on that port that is bound to the sender's address or to all
    // addresses. With none, nothing of the engine's sent from there.
    QList<quint64> sockets;
    for (const SocketRow &row : qAsConst(m_rows)) {
        if (row.localPort == port && row.bindsAddress(address))
            sockets.append(row.inode);
    }
    if (sockets.isEmpty())
        return false;
    bool looked = false;
    for (quint64 inode : sockets) {
        // Inode 0 or a socket already known as foreign refuses the datagram at once, without a
        // look. A single foreign socket among those sharing the port refuses it.
        if (inode == 0 || m_foreign.contains(inode))
            return false;
        const bool stale = !m_lookedAt.isValid() || m_lookedAt.hasExpired(kLookFor);
        // There is at most one look per call. It happens when a socket is unknown or the last look
        // is older than kLookFor (1000 ms), and the sockets checked after it use that fresh
        // result.
        if ((!m_engine.contains(inode) || stale) && !looked) {
            look();
            looked = true;
        }
        if (!m_engine.contains(inode)) {
            // A socket remembered as foreign stays refused until look clears the set.
            m_foreign.insert(inode);
            return false;
        }
    }
    return true;
}

void EngineSocketCheck::look()
{
    const QList<qint64> processes = m_processes();
    // Other processes (a restarted engine) may hold what the last ones did not.
    if (processes != m_lastProcesses || m_foreign.size() > kForgottenAfter)
        m_foreign.clear();
    m_lastProcesses = processes;
    m_lookedAt.start();
    m_engine.clear();
    for (qint64 pid : processes)
        m_engine.unite(m_table.socketInodesOf(pid));
}

bool EngineListener::isRunning() const
{
    return m_thread && !m_finished->load();
}

std::function<bool()> EngineListener::finishedProbe() const
{
    std::shared_ptr<std::atomic<bool>> finished = m_finished;
    // The lambda holds its own copy of the shared_ptr, so it stays usable after the listener is
    // destroyed.
    return [finished] { return finished->load(); };
}

bool EngineListener::wait(int ms)
{
    // No thread counts as ended. A negative ms waits without limit.
    return !m_thread || m_thread->wait(ms < 0 ? ULONG_MAX : ulong(ms));
}

bool EngineListener::start(std::atomic<bool> *stopFlag, Handler handler, const Options &options)
{
    // A second start, or a null stop flag, is refused before anything changes.
    if (m_thread || m_fd >= 0 || !stopFlag)
        return false;
    m_stop = stopFlag;
    m_handler = std::move(handler);
    m_options = options;
    if (!m_options.ownAddresses)
        m_options.ownAddresses = &EngineListener::systemOwnAddresses;
    if (!m_options.engineProcesses)
        m_options.engineProcesses = [] { return QList<qint64>{qint64(::getpid())}; };
    if (!m_options.socketTable)
        m_options.socketTable = &SocketTable::instance();
    // The buffer must hold at least one byte, since its size is also the receive length.
    if (m_options.bufferSize < 1)
        m_options.bufferSize = 1;
    if (!m_options.log) {
        m_ownLog = std::make_unique<RateLimitedLog>(QStringLiteral("engine listener"), &lcRuntime);
        m_options.log = m_ownLog.get();
    }

    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        qCWarning(lcRuntime).noquote()
            << QString::fromUtf8("Failed to create udp server socket ！\n") << std::strerror(errno);
        return false;
    }
    timeval timeout{};
    // A waitMs of 1500 gives 1 s and 500000 µs; 200 gives 0 s and 200000 µs.
    timeout.tv_sec = m_options.waitMs / 1000;
    timeout.tv_usec = (m_options.waitMs % 1000) * 1000;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
        qCWarning(lcRuntime) << "engine listener: no receive time-out:" << std::strerror(errno);
    // Arrival stamps let one reading of the socket table serve a burst; without them the
    // table is read for every datagram.
    const int stamp = 1;
    // Without stamps arrivalTime returns 0, and accepts reads the table for every datagram.
    if (::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &stamp, sizeof stamp) != 0)
        qCWarning(lcRuntime) << "engine listener: no arrival stamps:" << std::strerror(errno);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system choose, and getsockname reads back which port it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        qCWarning(lcRuntime) << "engine listener: bind failed:" << std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    qCInfo(lcRuntime).noquote() << "localUDPPort =========== " << m_port;

    // The flag is cleared before the thread starts, so isRunning never sees a started thread as
    // already finished.
    m_finished->store(false);
    // The lambda captures this. The destructor waits for the thread, so the object outlives the
    // loop.
    m_thread.reset(QThread::create([this] { loop(); }));
    m_thread->setObjectName(QStringLiteral("engine listener"));
    m_thread->start();
    return true;
}

void EngineListener::loop()
{
    QByteArray buffer(m_options.bufferSize, '\0');
    RateLimitedLog &log = *m_options.log;
    // The check lives on the listener's thread alone, so its caches need no lock. It uses the
    // real-time clock the stamps come from.
    EngineSocketCheck engineSockets(*m_options.socketTable, m_options.engineProcesses);
    while (!m_stop->load()) {
        // At least every receive time-out: the count of a flood's last second gets written.
        log.flush();
        // The buffer is cleared each round, so no bytes of an earlier datagram remain in it.
        std::memset(buffer.data(), 0, size_t(buffer.size()));
        sockaddr_in from{};
        iovec data{buffer.data(), size_t(buffer.size())};
        // The control area holds exactly one timespec control message. The header is rebuilt every
        // round because recvmsg overwrites the name and control lengths.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_TRUNC: the result is the datagram's real length, so a cut one is seen.
        const ssize_t received = ::recvmsg(m_fd, &message, MSG_TRUNC);
        if (received < 0) {
            // A time-out or an interrupted receive only loops back to test the stop flag.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            qCWarning(lcRuntime) << "engine listener: receive failed:" << std::strerror(errno);
            // A failing socket must not turn the loop into a busy one.
            if (!m_stop->load())
                QThread::msleep(ulong(m_options.waitMs));
            continue;
        }
        // A datagram, or the empty return after a shutdown, that arrives once stop is set is not
        // handed on.
        if (m_stop->load())
            break;
        const QHostAddress sender(ntohl(from.sin_addr.s_addr));
        if (from.sin_family != AF_INET ||
            !acceptsSender(sender,
                           sender == kLoopback ? QStringList() : m_options.ownAddresses())) {
            if (log.allow())
                qCWarning(lcRuntime) << "engine listener: datagram from" << sender.toString()
                                     << "dropped (not this computer)";
            continue;
        }
        const quint16 senderPort = ntohs(from.sin_port);
        if (!engineSockets.accepts(sender, senderPort, arrivalTime(message))) {
            if (log.allow())
                qCWarning(lcRuntime).noquote()
                    << "engine listener: datagram from"
                    << sender.toString() + QLatin1Char(':') + QString::number(senderPort)
                    << "dropped (not the engine's socket)";
            continue;
        }
        // A received length above the buffer size means the datagram was cut. It is dropped only
        // after the sender checks, so this log line appears only for the engine's sockets.
        if (received > buffer.size()) {
            if (log.allow())
                qCWarning(lcRuntime) << "engine listener: datagram of" << qint64(received)
                                     << "bytes dropped (larger than" << buffer.size() << ")";
            continue;
        }
        // Only the received bytes are read, then cut at the first zero byte.
        const QString text = EngineMessage::datagramText(buffer.left(int(received)));
        if (log.allow())
            qCDebug(lcRuntime).noquote() << "[BUF]:" << RateLimitedLog::excerpt(text);
        if (m_handler)
            m_handler(text);
    }
    // This is reached on every exit from the loop, whether by break or by the stop flag.
    m_finished->store(true);
}

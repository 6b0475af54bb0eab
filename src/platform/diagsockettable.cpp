/*
 * Lists TCP sockets by asking the kernel for a sock_diag dump over a netlink socket, with one
 * request per address family. dumpTcp sends the request and passes each received datagram to
 * readDatagram, which appends rows until it meets a done or error message. tcpRows needs both
 * families to succeed; otherwise it falls back to the base class's proc tables.
 */
#include "platform/diagsockettable.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "core/base/logging.h"

namespace {

// The kernel answers at once; a dump that stalls this long is given up.
constexpr int kReplyWaitMs = 1000;

class Fd
{
public:
    // Owns the descriptor and closes it on every return path of dumpTcp.
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool DiagSocketTable::dumpTcp(int family, QList<SocketRow> *rows)
{
    const Fd fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (fd.get() < 0)
        return false;
    // 1000 ms becomes 1 second and 0 microseconds. A recv that waits longer than that fails and
    // ends the dump.
    timeval wait{kReplyWaitMs / 1000, (kReplyWaitMs % 1000) * 1000};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = quint8(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u; // every state, as the proc table lists them
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd.get(), &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel),
                 sizeof kernel) != ssize_t(sizeof message))
        return false;

    // Rows collect here and reach the caller's list only on Done, so a failed dump leaves that
    // list untouched.
    QList<SocketRow> found;
    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        switch (readDatagram(buffer, size_t(n), &found)) {
        case Dump::More:
            break;
        case Dump::Done:
            rows->append(found);
            return true;
        case Dump::Failed:
            return false;
        }
    }
}

DiagSocketTable::Dump DiagSocketTable::readDatagram(const char *data, size_t size,
                                                    QList<SocketRow> *rows)
{
    // The messages of one datagram, each aligned to NLMSG_ALIGNTO.
    size_t at = 0;
    // A trailing piece shorter than a header is ignored, and the dump goes on.
    while (at + sizeof(nlmsghdr) <= size) {
        nlmsghdr h;
        std::memcpy(&h, data + at, sizeof h);
        // Rejects a length below a header, which would never advance `at`, and a length that runs
        // past the end of the datagram.
        if (h.nlmsg_len < sizeof(nlmsghdr) || h.nlmsg_len > size - at)
            return Dump::Failed;
        if (h.nlmsg_type == NLMSG_DONE)
            return Dump::Done;
        if (h.nlmsg_type == NLMSG_ERROR)
            return Dump::Failed;
        // Messages of other types, and those too short to hold an inet_diag_msg, are skipped.
        if (h.nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            h.nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            inet_diag_msg d;
            std::memcpy(&d, data + at + NLMSG_HDRLEN, sizeof d);
            SocketAddress address{};
            if (d.idiag_family == AF_INET)
                address = socketAddressV4(ntohl(d.id.idiag_src[0]));
            else
                std::memcpy(address.data(), d.id.idiag_src, address.size());
            rows->append(SocketRow{ntohs(d.id.idiag_sport), quint64(d.idiag_inode), address});
        }
        // For example, a message of length 93 moves `at` forward by 96.
        at += NLMSG_ALIGN(h.nlmsg_len);
    }
    return Dump::More;
}

QList<SocketRow> DiagSocketTable::tcpRows() const
{
    QList<SocketRow> rows;
    // If either dump fails, the rows gathered so far are dropped and the base class's rows are
    // returned instead.
    if (dumpTcp(AF_INET, &rows) && dumpTcp(AF_INET6, &rows))
        return rows;
    qCDebug(lcPlatform) << "socket monitoring not answering; reading proc/net/tcp";
    return ProcSocketTable::tcpRows();
}

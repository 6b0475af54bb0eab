/*
 * Sends UDP datagrams to a loopback port from a forked child, optionally running as another user,
 * and keeps the child's socket open until the sender is destroyed. Through one pipe, the child
 * reports its bound source port and then how many datagrams it sent; waitUntilSent reads those
 * bytes without blocking. The destructor closes the other pipe, which releases the child, and then
 * reaps it.
 */
#include "foreignsender.h"

#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// In the child: only calls that are safe after a fork in a process with threads.
[[noreturn]] void sendAndHold(quint16 port, const std::vector<const QByteArray *> &datagrams,
                              uid_t asUser, gid_t asGroup, int report, int hold)
{
    // The group is set before the user, because once setuid drops root the process can no longer
    // change its group.
    if (asUser != uid_t(-1) && (::setgid(asGroup) != 0 || ::setuid(asUser) != 0))
        ::_exit(2);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    // Binding to port 0 on loopback lets the kernel pick the source port, which getsockname then
    // reads back.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        ::_exit(3);
    const quint16 sourcePort = ntohs(local.sin_port);
    // Each failing step exits with its own code.
    if (::write(report, &sourcePort, sizeof sourcePort) != ssize_t(sizeof sourcePort))
        ::_exit(4);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    int sent = 0;
    for (const QByteArray *d : datagrams) {
        if (::sendto(fd, d->constData(), size_t(d->size()), 0, reinterpret_cast<sockaddr *>(&to),
                     sizeof to) == ssize_t(d->size()))
            ++sent;
    }
    if (::write(report, &sent, sizeof sent) != ssize_t(sizeof sent))
        ::_exit(5);
    // The socket stays open until the test lets go.
    char byte = 0;
    // Blocks until the parent closes its end of the hold pipe, at which point read returns 0;
    // EINTR retries the read.
    while (::read(hold, &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
}

} // namespace

uid_t ForeignSender::otherUser()
{
    // Only root can switch to another user; otherwise uid_t(-1) means the datagrams are sent as
    // the current user.
    if (::geteuid() != 0)
        return uid_t(-1);
    const passwd *nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : uid_t(65534);
}

ForeignSender::ForeignSender(quint16 port, const QList<QByteArray> &datagrams, uid_t asUser)
{
    // The child uses pointers into datagrams, which stay valid after fork because the child gets a
    // copy of the whole address space.
    std::vector<const QByteArray *> bytes;
    for (const QByteArray &d : datagrams)
        bytes.push_back(&d);
    gid_t group = gid_t(-1);
    if (asUser != uid_t(-1)) {
        const passwd *user = ::getpwuid(asUser);
        group = user ? user->pw_gid : gid_t(65534);
    }
    int report[2] = {-1, -1};
    int hold[2] = {-1, -1};
    // O_CLOEXEC keeps these pipe ends out of any program this process later executes.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return;
    if (::pipe2(hold, O_CLOEXEC) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::close(hold[1]);
        sendAndHold(port, bytes, asUser, group, report[1], hold[0]);
    }
    ::close(report[1]);
    ::close(hold[0]);
    m_report = report[0];
    m_hold = hold[1];
    ::fcntl(m_report, F_SETFL, O_NONBLOCK);
    // A failed fork leaves m_pid at 0, which waitUntilSent reports as false.
    m_pid = child > 0 ? child : 0;
}

ForeignSender::~ForeignSender()
{
    // Closing the hold end first lets the child exit, so the waitpid below returns.
    if (m_hold >= 0)
        ::close(m_hold);
    if (m_report >= 0)
        ::close(m_report);
    if (m_pid > 0) {
        int status = 0;
        while (::waitpid(pid_t(m_pid), &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ForeignSender::waitUntilSent(int timeoutMs)
{
    if (m_pid <= 0)
        return false;
    return QTest::qWaitFor(
        [this] {
            char chunk[16];
            ssize_t n = 0;
            while ((n = ::read(m_report, chunk, sizeof chunk)) > 0)
                m_read.append(chunk, int(n));
            // Report bytes may arrive split across reads. The port is taken once its bytes have
            // all come in, and the count once the bytes after the port have too.
            if (m_sourcePort == 0 && m_read.size() >= int(sizeof m_sourcePort))
                std::memcpy(&m_sourcePort, m_read.constData(), sizeof m_sourcePort);
            if (m_sent < 0 && m_read.size() >= int(sizeof m_sourcePort + sizeof m_sent))
                std::memcpy(&m_sent, m_read.constData() + sizeof m_sourcePort, sizeof m_sent);
            return m_sent >= 0;
        },
        timeoutMs);
}

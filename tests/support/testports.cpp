#include "testports.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpServer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kBlockSize = 32;
// Below the usual ephemeral range (32768-60999) and above the well-known services, and
// above the program's own fixed ranges there: the engine's API ports (from 1024 to 2000 for
// the executable, from 4000 to 5000 for the library) and the NSQ client's (3000-3999).
constexpr int kLowest = 12000;
// The program port, which every client of this machine takes from this range: a test's
// block never lies in it, so no client's choice meets a port a test listens on.
constexpr int kProgramPortFirst = 19000;
constexpr int kProgramPortEnd = 20000;

bool meetsFixedRange(int first)
{
    return first < kProgramPortEnd && first + kBlockSize > kProgramPortFirst;
}

QMutex g_mutex;
int g_next = 0; // the next port of the claimed block
int g_end = 0;  // one past its last port

bool isFree(int port)
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, quint16(port));
}

// Claims a block for the rest of the process: the lock file's descriptor is never closed.
bool claimBlock(int first)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/kiv-test-ports");
    QDir().mkpath(dir);
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/%1.lock").arg(first));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}

bool claimNewBlock()
{
    int ephemeralFirst = 0;
    int ephemeralLast = 0;
    TestPorts::ephemeralRange(&ephemeralFirst, &ephemeralLast);
    int low = kLowest;
    int high = ephemeralFirst;
    if (high - low < 64 * kBlockSize) {
        // An unusual ephemeral range: take the ports above it instead.
        low = qMax(ephemeralLast + 1, kLowest);
        high = 65536;
    }
    const int blocks = (high - low) / kBlockSize;
    if (blocks <= 0)
        return false;
    const int offset = int(QRandomGenerator::global()->bounded(quint32(blocks)));
    for (int i = 0; i < blocks; ++i) {
        const int first = low + ((offset + i) % blocks) * kBlockSize;
        if (!meetsFixedRange(first) && claimBlock(first)) {
            g_next = first;
            g_end = first + kBlockSize;
            return true;
        }
    }
    return false;
}

} // namespace

namespace TestPorts {

void ephemeralRange(int *first, int *last)
{
    *first = 32768;
    *last = 60999;
    QFile f(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> parts = f.readAll().simplified().split(' ');
    bool okFirst = false;
    bool okLast = false;
    const int a = parts.value(0).toInt(&okFirst);
    const int b = parts.value(1).toInt(&okLast);
    if (okFirst && okLast && a > 0 && b >= a && b < 65536) {
        *first = a;
        *last = b;
    }
}

int take(int count)
{
    if (count < 1 || count > kBlockSize)
        return 0;
    QMutexLocker lock(&g_mutex);
    for (int blocks = 0; blocks < 64; ++blocks) {
        while (g_end - g_next >= count) {
            const int first = g_next;
            int taken = -1;
            for (int p = first; p < first + count && taken < 0; ++p) {
                if (!isFree(p))
                    taken = p;
            }
            if (taken < 0) {
                g_next = first + count;
                return first;
            }
            // Someone outside the claims holds it: go on after it.
            g_next = taken + 1;
        }
        if (!claimNewBlock())
            return 0;
    }
    return 0;
}

} // namespace TestPorts

#include "platform/procsockettable.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <climits>
#include <cstring>
#include <unistd.h>

#include "core/base/logging.h"
#include "platform/procrows.h"

namespace {

// Far above any real table; a file beyond it is cut, never read without end.
constexpr qint64 kTableLimit = 64 * 1024 * 1024;

// procfs reports a size of 0, so the table is read in chunks up to the cap rather than
// into one buffer of the cap's size.
QByteArray readCapped(QFile &file, qint64 limit)
{
    QByteArray data;
    char chunk[16384];
    while (data.size() < limit) {
        const qint64 n = file.read(chunk, qMin<qint64>(sizeof chunk, limit - data.size()));
        if (n <= 0)
            break;
        data.append(chunk, int(n));
    }
    return data;
}

// The local address as the table prints it: the address's 32-bit words, each in this
// machine's byte order, 8 hex digits apiece (1 word for IPv4, 4 for IPv6).
bool parseAddress(const QByteArray &hex, SocketAddress *address)
{
    if (hex.size() != 8 && hex.size() != 32)
        return false;
    quint8 bytes[16] = {};
    for (int word = 0; word < hex.size() / 8; ++word) {
        bool ok = false;
        const quint32 value = hex.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(bytes + 4 * word, &value, 4);
    }
    if (hex.size() == 8) {
        quint32 networkOrder = 0;
        std::memcpy(&networkOrder, bytes, 4);
        *address = socketAddressV4(ntohl(networkOrder));
    } else {
        std::memcpy(address->data(), bytes, 16);
    }
    return true;
}

} // namespace

ProcSocketTable::ProcSocketTable(const QString &root) : m_root(root) {}

QList<SocketRow> ProcSocketTable::parseTable(const QByteArray &text)
{
    QList<SocketRow> rows;
    const QList<QByteArray> lines = text.split('\n');
    // Columns: sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).simplified().split(' ');
        if (f.size() < 10)
            continue;
        const QByteArray &local = f.at(1);
        const int colon = local.lastIndexOf(':');
        if (colon < 0)
            continue;
        bool portOk = false;
        bool inodeOk = false;
        const uint port = local.mid(colon + 1).toUInt(&portOk, 16);
        const quint64 inode = f.at(9).toULongLong(&inodeOk);
        SocketAddress address{};
        if (!portOk || !inodeOk || port > 0xFFFF || !parseAddress(local.left(colon), &address))
            continue;
        rows.append({quint16(port), inode, address});
    }
    return rows;
}

QList<SocketRow> ProcSocketTable::readTables(const char *v4, const char *v6) const
{
    QList<SocketRow> rows;
    for (const char *name : {v4, v6}) {
        QFile f(QDir(m_root).filePath(QStringLiteral("proc/net/") + QLatin1String(name)));
        if (!f.open(QIODevice::ReadOnly)) {
            // A kernel without IPv6 has no tcp6 or udp6; that is no fault.
            qCDebug(lcPlatform) << "socket table unreadable:" << f.fileName();
            continue;
        }
        rows += parseTable(readCapped(f, kTableLimit));
    }
    return rows;
}

QList<SocketRow> ProcSocketTable::tcpRows() const
{
    return readTables("tcp", "tcp6");
}

QList<SocketRow> ProcSocketTable::udpRows() const
{
    return readTables("udp", "udp6");
}

QSet<quint64> ProcSocketTable::socketInodesOf(qint64 pid) const
{
    QSet<quint64> inodes;
    if (pid <= 0)
        return inodes;
    const QDir fdDir(QDir(m_root).filePath(QStringLiteral("proc/%1/fd").arg(pid)));
    const QStringList fds = fdDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : fds) {
        const QByteArray path = QFile::encodeName(fdDir.filePath(fd));
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        // A socket shows as "socket:[INODE]".
        const quint64 inode = ProcRows::socketInode(QByteArray(target, int(n)));
        if (inode != 0)
            inodes.insert(inode);
    }
    return inodes;
}

/*
 * Finds free local ports from a SocketTable. The used ports are gathered into a sorted list, which
 * lets lowestNotListed() binary-search it while scanning the range upward. The TCP list can leave
 * out the sockets of given processes by matching socket inodes, and the UDP list can leave out one
 * port. The free-port searches pass 0 for both.
 */
#include "platform/freeports.h"

#include <algorithm>

#include "platform/sockettable.h"

namespace FreePorts {

namespace {

quint16 lowestNotListed(const QVector<quint16> &used, quint16 start, quint16 end)
{
    // Scans upward and returns the first port that is not in use: with used {8000, 8001, 8003} and
    // range [8000, 8005), the result is 8002. When start >= end, the loop never runs and the
    // result is 0.
    for (quint32 p = start; p < end; ++p) {
        if (!std::binary_search(used.cbegin(), used.cend(), quint16(p)))
            return quint16(p);
    }
    return 0;
}

} // namespace

QVector<quint16> getAllTcpPortList(const SocketTable &table, qint64 pid)
{
    // A pid of 0 or below gives an empty owner list, so it is the rows without an inode that are
    // left out.
    return getAllTcpPortList(table, pid > 0 ? QList<qint64>{pid} : QList<qint64>());
}

QVector<quint16> getAllTcpPortList(const SocketTable &table, const QList<qint64> &owners)
{
    const QList<SocketRow> rows = table.tcpRows();
    QSet<quint64> skipped;
    for (const qint64 pid : owners) {
        // Owners that are not positive add nothing. A list holding only such pids still counts as
        // having an owner, so nothing is skipped, not even rows with inode 0.
        if (pid > 0)
            skipped.unite(table.socketInodesOf(pid));
    }
    const bool anyOwner = !owners.isEmpty();
    QVector<quint16> ports;
    ports.reserve(rows.size());
    for (const SocketRow &row : rows) {
        // A row without a socket inode belongs to no process, that is to process 0.
        const bool ownedBySkipped = anyOwner ? skipped.contains(row.inode) : row.inode == 0;
        if (!ownedBySkipped)
            ports.append(row.localPort);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

QVector<quint16> getAllUdpPortList(const SocketTable &table, quint16 skipPort)
{
    const QList<SocketRow> rows = table.udpRows();
    QVector<quint16> ports;
    ports.reserve(rows.size());
    for (const SocketRow &row : rows) {
        if (row.localPort != skipPort)
            ports.append(row.localPort);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

quint16 getOneFreeTcpPort(const SocketTable &table, quint16 start, quint16 end)
{
    return lowestNotListed(getAllTcpPortList(table, 0), start, end);
}

quint16 getOneFreeUdpPort(const SocketTable &table, quint16 start, quint16 end)
{
    return lowestNotListed(getAllUdpPortList(table, 0), start, end);
}

quint16 getOneFreeTcpPort(quint16 start, quint16 end)
{
    return getOneFreeTcpPort(SocketTable::instance(), start, end);
}

quint16 getOneFreeUdpPort(quint16 start, quint16 end)
{
    return getOneFreeUdpPort(SocketTable::instance(), start, end);
}

} // namespace FreePorts

#pragma once

#include <QList>
#include <QSet>
#include <QtGlobal>

// One row of the system's socket table: the local port and the kernel's socket inode
// (0 for rows no process owns any more, such as connections in TIME_WAIT).
struct SocketRow
{
    quint16 localPort = 0;
    quint64 inode = 0;
};

// The system's TCP and UDP tables (IPv4 and IPv6 together: a port taken on "::" is taken
// for IPv4 as well). Tests install their own through setInstance().
class SocketTable
{
public:
    virtual ~SocketTable();

    virtual QList<SocketRow> tcpRows() const = 0;
    virtual QList<SocketRow> udpRows() const = 0;
    // The socket inodes a process holds open; empty when it cannot be read.
    virtual QSet<quint64> socketInodesOf(qint64 pid) const = 0;

    // The installed table, or the system's own when none is installed.
    static const SocketTable &instance();
    // Not owned; nullptr goes back to the system's table.
    static void setInstance(const SocketTable *table);
};

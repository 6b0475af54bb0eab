#pragma once

#include <QList>
#include <QSet>
#include <QtGlobal>

#include <array>

// A local address of the socket table in its IPv6 form: an IPv4 address as ::ffff:a.b.c.d.
using SocketAddress = std::array<quint8, 16>;

// The IPv6 form of an IPv4 address given in host byte order.
SocketAddress socketAddressV4(quint32 address);

// One row of the system's socket table: the local port, the kernel's socket inode (0 for
// rows no process owns any more, such as connections in TIME_WAIT) and the local address
// (all zero, "::", also where the table did not say; "::ffff:0.0.0.0" is the IPv4 "any").
struct SocketRow
{
    quint16 localPort = 0;
    quint64 inode = 0;
    SocketAddress localAddress{};

    // Whether the socket is bound to `address` itself or to every address, so that it can
    // be the one that sends from it.
    bool bindsAddress(const SocketAddress &address) const;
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

#pragma once

#include <cstddef>

#include "platform/procsockettable.h"

// The system's socket tables, its TCP rows asked of the kernel's socket monitoring
// (sock_diag over netlink, as ss does): reading proc/net/tcp walks the kernel's whole
// connection table for every read call, twice a file at the least, where one dump per
// address family walks it once. The UDP rows and the open files come from proc, as does
// TCP when the kernel does not answer the dump.
class DiagSocketTable : public ProcSocketTable
{
public:
    QList<SocketRow> tcpRows() const override;

    // The TCP rows of one address family (AF_INET, AF_INET6) by sock_diag; false when the
    // dump failed, and then `rows` is left as it was.
    static bool dumpTcp(int family, QList<SocketRow> *rows);

    // One datagram of the kernel's answer to a dump: its rows appended to `rows`, and
    // whether the dump goes on, is done or failed (an error, or a message that does not
    // fit the datagram). Reads the bytes as they are, aligned or not.
    enum class Dump
    {
        More,
        Done,
        Failed,
    };
    static Dump readDatagram(const char *data, size_t size, QList<SocketRow> *rows);
};

#pragma once

#include <QHash>

#include "platform/sockettable.h"

// Socket rows a test makes up, with the inodes each made-up process holds.
class FakeSocketTable : public SocketTable
{
public:
    QList<SocketRow> tcp;
    QList<SocketRow> udp;
    QHash<qint64, QSet<quint64>> processSockets;
    mutable int udpReads = 0;

    QList<SocketRow> tcpRows() const override { return tcp; }
    QList<SocketRow> udpRows() const override
    {
        ++udpReads;
        return udp;
    }
    QSet<quint64> socketInodesOf(qint64 pid) const override { return processSockets.value(pid); }
};

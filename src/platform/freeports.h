#pragma once

#include <QList>
#include <QVector>
#include <QtGlobal>

class SocketTable;

// Free local ports as the system's socket tables show them. Ranges are half open
// [start, end); 0 means no port of the range is free.
namespace FreePorts {

// The local TCP ports of every row not owned by `pid`, ascending, repeats kept. With pid
// 0 the rows no process owns (TIME_WAIT and the like) are the ones left out.
QVector<quint16> getAllTcpPortList(const SocketTable &table, qint64 pid);
// The same, leaving out the rows of every process of `owners` (a process and its
// descendants); no owner at all is pid 0.
QVector<quint16> getAllTcpPortList(const SocketTable &table, const QList<qint64> &owners);
// The local UDP ports of every row whose port is not `skipPort`, ascending.
QVector<quint16> getAllUdpPortList(const SocketTable &table, quint16 skipPort);

quint16 getOneFreeTcpPort(const SocketTable &table, quint16 start, quint16 end);
quint16 getOneFreeUdpPort(const SocketTable &table, quint16 start, quint16 end);

// The same over SocketTable::instance().
quint16 getOneFreeTcpPort(quint16 start, quint16 end);
quint16 getOneFreeUdpPort(quint16 start, quint16 end);

} // namespace FreePorts

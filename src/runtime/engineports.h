#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// The port rules of the engine: where its API port is searched for and how a new local
// proxy port range is reported to the user.
namespace EnginePorts {

// Half open: [start, end).
struct Range
{
    int start = 0;
    int end = 0;
    bool contains(int port) const { return port >= start && port < end; }
};

// The engine API port with the library form.
Range libraryApiRange();
// The engine API port with the executable form: [1000, 2000), but never below the first
// port an unprivileged process may bind, since the engine runs as this user (Windows has
// no such limit; Linux sets it in net.ipv4.ip_unprivileged_port_start).
Range executableApiRange(int unprivilegedPortStart);

// net.ipv4.ip_unprivileged_port_start; 1024 (the kernel default) when it cannot be read.
int unprivilegedPortStart(
    const QString &path = QStringLiteral("/proc/sys/net/ipv4/ip_unprivileged_port_start"));

// The report of a new proxy port range: one line per port from start up to end (counted
// in 16 bits, as the port numbers are), then an empty line and the two counts. `used`
// is the sorted list of ports in use. English unless `english` is false (the interface's
// Traditional Chinese).
QStringList portRangeReport(quint16 start, quint16 end, const QVector<quint16> &used,
                            bool english = true);

} // namespace EnginePorts

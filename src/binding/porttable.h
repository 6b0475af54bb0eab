#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <vector>

class PortInfo;

// The client's picture of the engine's local SOCKS5 ports (`portInfoList`): one entry for
// each port of the configured range, one for the program port, and every used entry of a
// port outside the range, in ascending port order at all times and at most one entry per
// port. An index by port keeps every lookup by port constant-time; entries never change
// their port once they are in the table.
//
// Entries are created without a parent and owned here; one that leaves the table stays
// valid until the table is destroyed, because a view may still hold it.
class PortTable
{
    Q_DISABLE_COPY(PortTable)

public:
    PortTable() = default;
    ~PortTable();

    // The table in port order, as the QML gets it.
    const QList<QObject *> &entries() const { return m_entries; }
    int size() const { return m_entries.size(); }
    PortInfo *at(int index) const;
    // The entry of a port, or null.
    PortInfo *entry(int port) const { return m_byPort.value(port, nullptr); }

    // The entry of a port, added free and without a line at its place in port order when
    // the table lacks one.
    PortInfo *ensureEntry(int port);

    // Drops every free entry except the program port's, then adds a free entry for every
    // port of [startPort, startPort + portNum) and for the program port that the table
    // lacks. Used entries stay with their lines, whatever their port. A program port of 0
    // (none was free at start-up) gets no entry.
    void rebuild(int startPort, int portNum, int programPort);

    // The port of the first free entry in port order (so a free program port below the
    // range comes first); 0 when every entry is used.
    int firstFreePort() const;

    // Ascending port order: the first entry's port is less than the second's.
    static bool comparePortAsc(const QObject *a, const QObject *b);

private:
    PortInfo *newEntry(int port);

    QList<QObject *> m_entries;
    QHash<int, PortInfo *> m_byPort;
    std::vector<PortInfo *> m_owned;
};

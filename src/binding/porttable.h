#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

#include <array>
#include <memory>
#include <set>
#include <vector>

class PortInfo;

// The client's picture of the engine's local SOCKS5 ports (`portInfoList`): one entry for
// each port of the configured range, one for the program port, and every used entry of a
// port outside the range, in ascending port order at all times and at most one entry per
// port. An index by port keeps every lookup by port constant-time; entries never change
// their port once they are in the table.
//
// Two more indexes follow every change of an entry in the table, whoever makes it (they
// listen to the entries' change signals): the free ports in order, and the entries by the IP
// of the line they link, used or not. So the first free port and the entries of an address
// cost the same at 10,000 ports as at 100. A line's IP never changes once it is listed.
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
    PortInfo *entry(int port) const
    {
        if (port >= 0 && port < kSocketPorts) {
            const std::unique_ptr<PortPage> &page = m_bySocketPort[size_t(port) / kPageSize];
            return page ? (*page)[size_t(port) % kPageSize] : nullptr;
        }
        return m_byOtherPort.value(port, nullptr);
    }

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

    // The entries of the table that link a line with this IP (used or not), in no order.
    QVector<PortInfo *> entriesLinking(const QString &ip) const;
    // The same into a small buffer, which a bind fills without a heap allocation.
    using Linking = QVarLengthArray<PortInfo *, 4>;
    void entriesLinking(const QString &ip, Linking *out) const;

    // Ascending port order: the first entry's port is less than the second's.
    static bool comparePortAsc(const QObject *a, const QObject *b);

private:
    // The free ports, smallest first in constant time: a two-level bitmap of the ports a
    // socket can have, and a set for any other number a table may be given.
    class FreePorts
    {
    public:
        void insert(int port);
        void erase(int port);
        int first() const; // 0 when none is free
    private:
        static constexpr int kPorts = 65536;
        std::array<quint64, kPorts / 64> m_words{};
        std::array<quint64, kPorts / 64 / 64> m_summary{};
        std::set<int> m_others;
    };

    // The ports a socket can have; the index by port is an array over them in pages of
    // kPageSize ports, each made when the first port of its page is indexed: a table of a
    // few ranges costs a few pages, not an array of every port.
    static constexpr int kSocketPorts = 65536;
    static constexpr size_t kPageSize = 1024;
    using PortPage = std::array<PortInfo *, kPageSize>;

    PortInfo *newEntry(int port);
    void indexPort(PortInfo *entry);
    void clearPortIndex();
    // An entry joins or leaves the indexes that follow its changes.
    void watch(PortInfo *entry);
    void unwatch(PortInfo *entry);
    void entryChanged(PortInfo *entry);

    QList<QObject *> m_entries;
    // The index by port: the pages for the socket ports, a hash for any other number.
    std::array<std::unique_ptr<PortPage>, kSocketPorts / kPageSize> m_bySocketPort;
    QHash<int, PortInfo *> m_byOtherPort;
    std::vector<PortInfo *> m_owned;
    // Receives the change signals of the entries in the table.
    std::unique_ptr<QObject> m_watcher = std::make_unique<QObject>();
    FreePorts m_freePorts;
    QMultiHash<QString, PortInfo *> m_byLineIp;
    // The IP each entry is indexed under (empty: it links no line).
    QHash<const PortInfo *, QString> m_linkedIp;
};

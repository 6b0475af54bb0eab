/*
 * Keeps the port-ordered list of PortInfo entries together with three indexes that follow it: a
 * lookup by port (paged array or hash), a bitmap of free ports, and a multi-hash from a linked
 * line's IP to its entries. newEntry creates an entry and records it in m_owned. ensureEntry and
 * rebuild place the entry, index it by port and call watch. watch routes the entry's used and
 * line-info signals through the watcher object to entryChanged, which keeps the free-port and IP
 * indexes current. Entries that rebuild drops are unwatched but stay allocated until the
 * destructor deletes everything in m_owned.
 */
#include "binding/porttable.h"

#include <algorithm>

#include "model/portinfo.h"
#include "model/proxyserverinfo.h"

PortTable::~PortTable()
{
    // Destroying the watcher first drops every connection it is the context of, so no entry signal
    // can reach entryChanged while the entries are deleted.
    m_watcher.reset();
    for (PortInfo *entry : m_owned)
        delete entry;
}

PortInfo *PortTable::at(int index) const
{
    // Every element of m_entries was made by newEntry as a PortInfo, so the downcast needs no
    // check.
    return static_cast<PortInfo *>(m_entries.at(index));
}

bool PortTable::comparePortAsc(const QObject *a, const QObject *b)
{
    return static_cast<const PortInfo *>(a)->getPort() <
           static_cast<const PortInfo *>(b)->getPort();
}

void PortTable::watch(PortInfo *entry)
{
    QObject::connect(entry, &PortInfo::usedChanged, m_watcher.get(),
                     [this, entry] { entryChanged(entry); });
    QObject::connect(entry, &PortInfo::lineInfoChanged, m_watcher.get(),
                     [this, entry] { entryChanged(entry); });
    // The signals only report later changes, so one call now indexes the entry's current used
    // state and line.
    entryChanged(entry);
}

void PortTable::unwatch(PortInfo *entry)
{
    // Only the connections to the watcher go; other receivers of the entry keep theirs.
    QObject::disconnect(entry, nullptr, m_watcher.get(), nullptr);
    // A dropped entry must no longer be reported free; erasing a port that is not marked free
    // changes nothing.
    m_freePorts.erase(entry->getPort());
    const auto linked = m_linkedIp.find(entry);
    if (linked != m_linkedIp.end()) {
        m_byLineIp.remove(linked.value(), entry);
        m_linkedIp.erase(linked);
    }
}

void PortTable::entryChanged(PortInfo *entry)
{
    if (entry->getUsed())
        m_freePorts.erase(entry->getPort());
    else
        m_freePorts.insert(entry->getPort());

    const auto *line = qobject_cast<const ProxyServerInfo *>(entry->getLineInfo());
    const QString ip = line ? line->getIp() : QString();
    const auto linked = m_linkedIp.constFind(entry);
    // An empty value means the entry is not in m_byLineIp.
    const QString before = linked == m_linkedIp.constEnd() ? QString() : linked.value();
    // The free-port update above has already run, so an unchanged IP (both empty included) leaves
    // nothing more to do.
    if (before == ip)
        return;
    // Removes only this entry's pair under the old IP, not the other entries sharing it.
    if (!before.isEmpty())
        m_byLineIp.remove(before, entry);
    if (ip.isEmpty()) {
        m_linkedIp.remove(entry);
    } else {
        m_byLineIp.insert(ip, entry);
        m_linkedIp.insert(entry, ip);
    }
}

PortInfo *PortTable::newEntry(int port)
{
    auto *entry = new PortInfo();
    m_owned.push_back(entry);
    entry->setPort(port);
    // These setters run before watch connects anything, so they notify no index; watch then
    // indexes the free, unlinked state.
    entry->setUsed(false);
    entry->setLineInfo(nullptr);
    return entry;
}

void PortTable::indexPort(PortInfo *entry)
{
    const int port = entry->getPort();
    if (port >= 0 && port < kSocketPorts) {
        // Example: port 3000 lands on page 3000 / 1024 = 2, slot 3000 % 1024 = 952.
        std::unique_ptr<PortPage> &page = m_bySocketPort[size_t(port) / kPageSize];
        if (!page)
            page = std::make_unique<PortPage>(); // value-initialised: every slot null
        (*page)[size_t(port) % kPageSize] = entry;
    } else {
        // Negative numbers and numbers of 65536 and above go to the hash.
        m_byOtherPort.insert(port, entry);
    }
}

void PortTable::clearPortIndex()
{
    for (std::unique_ptr<PortPage> &page : m_bySocketPort) {
        if (page)
            page->fill(nullptr);
    }
    m_byOtherPort.clear();
}

QVector<PortInfo *> PortTable::entriesLinking(const QString &ip) const
{
    Linking found;
    entriesLinking(ip, &found);
    return QVector<PortInfo *>(found.begin(), found.end());
}

void PortTable::entriesLinking(const QString &ip, Linking *out) const
{
    out->clear();
    // Values of one key follow each other in a QMultiHash's iteration, so the loop stops at the
    // first other key.
    for (auto it = m_byLineIp.constFind(ip); it != m_byLineIp.constEnd() && it.key() == ip; ++it)
        out->append(it.value());
}

PortInfo *PortTable::ensureEntry(int port)
{
    // An existing entry comes back as it is, used or not.
    if (PortInfo *found = entry(port))
        return found;
    PortInfo *created = newEntry(port);
    // Binary search for the place keeps the order without sorting the whole table.
    auto pos = std::lower_bound(m_entries.begin(), m_entries.end(), created, comparePortAsc);
    m_entries.insert(pos, created);
    indexPort(created);
    watch(created);
    return created;
}

void PortTable::rebuild(int startPort, int portNum, int programPort)
{
    QList<QObject *> kept;
    kept.reserve(m_entries.size());
    for (QObject *object : qAsConst(m_entries)) {
        auto *entry = static_cast<PortInfo *>(object);
        // Dropped entries are unwatched but not deleted; they stay in m_owned because a view may
        // still hold them.
        if (entry->getUsed() || (programPort > 0 && entry->getPort() == programPort))
            kept.append(entry);
        else
            unwatch(entry);
    }
    m_entries = kept;
    // The slots of dropped entries would still point at them, so the index is rebuilt from the
    // kept entries only.
    clearPortIndex();
    for (QObject *object : qAsConst(m_entries))
        indexPort(static_cast<PortInfo *>(object));

    // Appended first, sorted once at the end: a rebuild is linear apart from that sort.
    if (programPort > 0 && !entry(programPort)) {
        PortInfo *created = newEntry(programPort);
        m_entries.append(created);
        indexPort(created);
        watch(created);
    }
    for (int i = 0; i < portNum; ++i) {
        const int port = startPort + i;
        // Skips ports already held by a kept used entry or by the program port, keeping one entry
        // per port.
        if (entry(port))
            continue;
        PortInfo *created = newEntry(port);
        m_entries.append(created);
        indexPort(created);
        watch(created);
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), comparePortAsc);
    // Every entry may come to link a line: grown once here, not while binding.
    m_linkedIp.reserve(m_entries.size());
    m_byLineIp.reserve(m_entries.size());
}

int PortTable::firstFreePort() const
{
    return m_freePorts.first();
}

void PortTable::FreePorts::insert(int port)
{
    if (port < 0 || port >= kPorts) {
        m_others.insert(port);
        return;
    }
    const int word = port / 64;
    // Example: port 5000 sets bit 8 of word 78, and bit 14 of summary word 1.
    m_words[size_t(word)] |= quint64(1) << (port % 64);
    m_summary[size_t(word / 64)] |= quint64(1) << (word % 64);
}

void PortTable::FreePorts::erase(int port)
{
    if (port < 0 || port >= kPorts) {
        m_others.erase(port);
        return;
    }
    const int word = port / 64;
    m_words[size_t(word)] &= ~(quint64(1) << (port % 64));
    // A summary bit is cleared only when its word has no free port left, so a set summary bit
    // always means a nonzero word, which first relies on.
    if (m_words[size_t(word)] == 0)
        m_summary[size_t(word / 64)] &= ~(quint64(1) << (word % 64));
}

int PortTable::FreePorts::first() const
{
    // Numbers below the bitmap come first, those above it last.
    if (!m_others.empty() && *m_others.begin() < 0)
        return *m_others.begin();
    for (size_t s = 0; s < m_summary.size(); ++s) {
        if (m_summary[s] == 0)
            continue;
        // At most 16 summary words are scanned; the lowest set bit of each level gives the
        // smallest free socket port.
        const size_t word = s * 64 + size_t(__builtin_ctzll(m_summary[s]));
        return int(word * 64 + size_t(__builtin_ctzll(m_words[word])));
    }
    // Any number left in m_others here is at least 65536, so it sorts after the bitmap.
    return m_others.empty() ? 0 : *m_others.begin();
}

/*
 * Applies binds, frees and the expiry sweep to line lists and a port table held elsewhere, sending
 * nothing itself. The lists come in through Lists; lines are found by address through a
 * BindingIndex, which index() syncs with the catalogue, favourite and today lists before each use.
 * Without a given index the object makes and owns one. A bind links a PortInfo entry to its line,
 * writes the line's bind fields and unlinks the address from its other idle ports. Frees, the
 * sweep and undoBind remove those links, and the effect structs tell the caller what to send or
 * refresh.
 */
#include "binding/localbinding.h"

#include <QSet>

#include "binding/bindingindex.h"
#include "binding/porttable.h"
#include "core/base/logging.h"
#include "model/phoneinfo.h"
#include "model/portinfo.h"
#include "model/proxyserverinfo.h"

namespace {

// Unlike the sort's lookup, this always takes the full qobject_cast; null or non-line objects give
// null.
ProxyServerInfo *lineOf(QObject *object)
{
    return qobject_cast<ProxyServerInfo *>(object);
}

ProxyServerInfo *lineOf(const PortInfo *entry)
{
    return qobject_cast<ProxyServerInfo *>(entry->getLineInfo());
}

// The bind time is now cut to int seconds. Online, not expired and not from another device, with
// no invalid time, so the counts treat the line as freshly bound.
void setBindFields(ProxyServerInfo *line, int port, qint64 now)
{
    line->setBindPort(port);
    line->setBindTime(static_cast<int>(now));
    line->setOnLine(true);
    line->setInvalidTime(0);
    line->setIsExpired(false);
    line->setIsFromOtherDevice(false);
    // A new binding is looked at again by the sweep.
    line->setIsCheck(false);
}

// IP authorisation gives auth type 0 and leaves the bind type as it is; otherwise auth type 1 and
// bind type 3.
void setBillingFields(ProxyServerInfo *line, bool isAuthByIp)
{
    if (isAuthByIp) {
        line->setAuthType(0);
    } else {
        line->setAuthType(1);
        line->setBindType(3); // bound with a charge under traffic billing
    }
}

// Seconds in a day: a sweep-released line bound longer than this also leaves the today list.
constexpr qint64 kOneDay = 86400;

} // namespace

// With no index in the lists, the object makes its own and points m_lists at it, so every later
// index() works either way.
LocalBinding::LocalBinding(const Lists &lists) : m_lists(lists)
{
    if (!m_lists.index) {
        m_ownIndex = std::make_unique<BindingIndex>();
        m_lists.index = m_ownIndex.get();
    }
}

LocalBinding::LocalBinding(LocalBinding &&) noexcept = default;

LocalBinding::~LocalBinding() = default;

// Sync first, so lookups see lines added to or removed from the lists since the last call.
BindingIndex &LocalBinding::index() const
{
    m_lists.index->sync(m_lists.catalogue, m_lists.favorites, m_lists.today);
    return *m_lists.index;
}

ProxyServerInfo *LocalBinding::todayLine(const QString &ip) const
{
    return index().firstInToday(ip);
}

// A linear walk in list order: the first line with the exact address wins, and null when none has
// it.
ProxyServerInfo *LocalBinding::firstWithIp(const QList<QObject *> &list, const QString &ip)
{
    for (QObject *object : list) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getIp() == ip)
            return line;
    }
    return nullptr;
}

// Unlinks this address from every idle port but keepPort. It returns the ports the engine still
// uses, which stay linked until the engine frees them.
QList<int> LocalBinding::movedAwayPorts(ProxyServerInfo *line, const QString &ip,
                                        int keepPort) const
{
    QList<int> moved;
    // `line` has this IP, so the entries of the IP are all that can hold either.
    PortTable::Linking holding;
    m_lists.ports->entriesLinking(ip, &holding);
    for (PortInfo *entry : holding) {
        if (entry->getPort() == keepPort)
            continue;
        ProxyServerInfo *held = lineOf(entry);
        if (!held || (held != line && held->getIp() != ip))
            continue;
        if (entry->getUsed()) {
            // The engine still carries traffic there: shown free only once it freed it.
            moved.append(entry->getPort());
            continue;
        }
        entry->setLineInfo(nullptr);
        // A line that has moved on to another port keeps it.
        if (held != line && held->getBindPort() == entry->getPort())
            held->setBindPort(0);
    }
    return moved;
}

// Only the first phone on the port is linked; with no phone list nothing happens.
void LocalBinding::linkPhones(int port, ProxyServerInfo *line) const
{
    if (!m_lists.phones)
        return;
    for (QObject *object : *m_lists.phones) {
        auto *phone = qobject_cast<PhoneInfo *>(object);
        if (phone && phone->getPort() == port) {
            phone->setLineInfo(line);
            return;
        }
    }
}

// Two paths: a charged bind may take its line from any list, while a free re-bind only takes a
// line already in today. ipNums is lowered by one only for an IP-authorised charged bind with a
// count above 0.
LocalBinding::BindEffects LocalBinding::applyBind(const QString &ip, int port, bool isNeedCharge,
                                                  bool isAuthByIp, qint64 now, int *ipNums) const
{
    BindEffects effects;
    BindingIndex &lines = index();
    const QList<QObject *> &today = *m_lists.today;

    // Lookup order is catalogue, today, favourites; the first list holding the address gives the
    // line.
    if (isNeedCharge) {
        enum class Source
        {
            Catalogue,
            Today,
            Favorite
        } source = Source::Catalogue;
        ProxyServerInfo *line = lines.firstInCatalogue(ip);
        if (!line) {
            line = lines.firstInToday(ip);
            source = Source::Today;
        }
        if (!line) {
            line = lines.firstInFavorites(ip);
            source = Source::Favorite;
        }
        if (!line) {
            qCWarning(lcBinding) << "bind of an address that no list holds:" << ip << port;
            return effects;
        }
        // A catalogue or favourite line that was bound before is already the today
        // line: it is rebound in place, never listed twice.
        if (source != Source::Today && lines.inToday(line))
            source = Source::Today;

        // effects.ipNumsLowered lets the caller know the count was spent.
        if (isAuthByIp && ipNums && *ipNums > 0) {
            --*ipNums;
            effects.ipNumsLowered = true;
        }
        // Another today line on this port loses it, since one port carries one line.
        if (ProxyServerInfo *other = lines.firstInTodayOnPort(port)) {
            other->setBindPort(0);
            other->setInvalidTime(0);
        }
        switch (source) {
        case Source::Catalogue: {
            setBindFields(line, port, now);
            setBillingFields(line, isAuthByIp);
            // The new line's id is one above the current head's, or 0 for an empty today list;
            // prepended, it becomes the new head.
            ProxyServerInfo *first = today.isEmpty() ? nullptr : lineOf(today.first());
            line->setId(first ? first->getId() + 1 : 0);
            lines.prependToday(line);
            line->setIsHideForAll(true);
            effects.todayListChanged = true;
            break;
        }
        case Source::Today:
            setBindFields(line, port, now);
            break;
        case Source::Favorite:
            setBindFields(line, port, now);
            setBillingFields(line, isAuthByIp);
            lines.prependToday(line);
            effects.todayListChanged = true;
            break;
        }
        // A re-bind to another port: the old one is freed on the engine.
        effects.movedFrom = movedAwayPorts(line, ip, port);
        // A previous line still claiming this port loses it before the entry is relinked; the
        // entry is made if the table lacks it.
        PortInfo *entry = m_lists.ports->ensureEntry(port);
        ProxyServerInfo *previous = lineOf(entry);
        if (previous && previous != line && previous->getBindPort() == port)
            previous->setBindPort(0);
        entry->setUsed(true);
        entry->setLineInfo(line);
        effects.line = line;
    } else {
        // A free re-bind needs the today line; without one nothing changes and the effects stay
        // empty.
        ProxyServerInfo *line = lines.firstInToday(ip);
        if (!line) {
            qCWarning(lcBinding) << "re-bind of an address the today list lacks:" << ip << port;
            return effects;
        }
        // The old owner is cleared even when it is this line, because its port is written again
        // just below.
        if (PortInfo *entry = m_lists.ports->entry(port)) {
            ProxyServerInfo *previous = lineOf(entry);
            if (previous && previous->getBindPort() == port)
                previous->setBindPort(0);
            entry->setUsed(true);
            entry->setLineInfo(nullptr);
        }
        effects.movedFrom = movedAwayPorts(line, ip, port);
        line->setBindPort(port);
        PortInfo *entry = m_lists.ports->ensureEntry(port);
        entry->setUsed(true);
        entry->setLineInfo(line);
        effects.line = line;
    }
    linkPhones(port, effects.line);
    // programPort tells the caller the bind landed on the program's own port (only when that port
    // is above 0).
    effects.programPort = m_lists.programPort > 0 && port == m_lists.programPort;
    return effects;
}

LocalBinding::Counts LocalBinding::countBound(qint64 now) const
{
    const BindingIndex::Counts indexed = index().count(now);
    Counts counts;
    counts.bound = indexed.bound;
    counts.invalid = indexed.invalid;
    return counts;
}

// Bound, offline and not yet expired: the lines shown as invalid.
QList<QObject *> LocalBinding::invalidTodayLines() const
{
    QList<QObject *> result;
    for (QObject *object : qAsConst(*m_lists.today)) {
        ProxyServerInfo *line = lineOf(object);
        if (line && line->getBindPort() != 0 && !line->getOnLine() && !line->getIsExpired())
            result.append(line);
    }
    return result;
}

void LocalBinding::freeListedPorts(const QString &ports) const
{
    QSet<int> listed;
    // The text is split at commas and each item read as an integer; non-numbers and ports of 0 or
    // less are skipped, and duplicates collapse. Example: "8080,abc,0,8080" frees 8080 once.
    const QStringList items = ports.split(QLatin1Char(','));
    for (const QString &item : items) {
        const int port = item.toInt();
        if (port > 0)
            listed.insert(port);
    }
    BindingIndex &lines = index();
    for (int port : qAsConst(listed)) {
        PortInfo *entry = m_lists.ports->entry(port);
        if (!entry)
            continue;
        entry->setUsed(false);
        ProxyServerInfo *line = lineOf(entry);
        if (line && line->getBindPort() == port) {
            line->setBindPort(0);
            line->setInvalidTime(0);
        }
        entry->setLineInfo(nullptr);
    }
    // The second pass catches today lines still holding a freed port that no table entry linked.
    for (int port : qAsConst(listed)) {
        const QVector<ProxyServerInfo *> holding = lines.todayOnPort(port);
        for (ProxyServerInfo *line : holding) {
            line->setBindPort(0);
            line->setInvalidTime(0);
        }
    }
}

// Every entry is marked unused, and lines keep their link. The program port's line keeps its bind
// port.
void LocalBinding::freeAll() const
{
    for (QObject *object : m_lists.ports->entries()) {
        auto *entry = static_cast<PortInfo *>(object);
        entry->setUsed(false);
        ProxyServerInfo *line = lineOf(entry);
        if (line && line->getBindPort() != m_lists.programPort) {
            line->setBindPort(0);
            line->setInvalidTime(0);
        }
    }
}

// Only used, linked entries whose line has ip type 0 are swept. Example: effectiveTime 3600 and a
// bind 4000 s ago releases the port and marks the line expired; a bind 90000 s ago also leaves the
// today list.
LocalBinding::SweepEffects LocalBinding::releaseExpired(qint64 now, int effectiveTime) const
{
    SweepEffects effects;
    QSet<QString> overADay;
    for (QObject *object : m_lists.ports->entries()) {
        auto *entry = static_cast<PortInfo *>(object);
        ProxyServerInfo *line = lineOf(entry);
        if (!entry->getUsed() || !line || line->getIpType() != 0)
            continue;
        const qint64 age = now - line->getBindTime();
        if (age <= effectiveTime)
            continue;
        entry->setUsed(false);
        entry->setLineInfo(nullptr);
        line->setIsExpired(true);
        line->setBindPort(0);
        ++effects.released;
        if (age > kOneDay)
            overADay.insert(line->getIp());
    }
    // Removing the address from the set means only its first today line goes, even when several
    // share it.
    if (!overADay.isEmpty()) {
        // The first today line of each address goes, in one pass.
        QList<QObject *> &today = *m_lists.today;
        QList<QObject *> kept;
        kept.reserve(today.size());
        for (QObject *object : qAsConst(today)) {
            ProxyServerInfo *line = lineOf(object);
            if (line && overADay.remove(line->getIp())) {
                ++effects.removedFromToday;
                continue;
            }
            kept.append(object);
        }
        today = kept;
    }
    if (m_lists.extraction) {
        QList<QObject *> &extraction = *m_lists.extraction;
        QList<QObject *> kept;
        kept.reserve(extraction.size());
        for (QObject *object : qAsConst(extraction)) {
            ProxyServerInfo *line = lineOf(object);
            // Extraction lines go once their age reaches effectiveTime; lines never bound (bind
            // time 0) stay. The list is replaced only when something went.
            if (line && line->getBindTime() != 0 && now - line->getBindTime() >= effectiveTime) {
                ++effects.removedFromExtraction;
                continue;
            }
            kept.append(object);
        }
        if (effects.removedFromExtraction > 0)
            extraction = kept;
    }
    return effects;
}

// Undoes a bind only while the line still holds this port and the entry still links it; otherwise
// nothing changes and false returns. addedToToday also takes the line back out of the today list.
bool LocalBinding::undoBind(ProxyServerInfo *line, int port, bool addedToToday) const
{
    if (!line || port <= 0 || line->getBindPort() != port)
        return false;
    PortInfo *entry = m_lists.ports->entry(port);
    if (!entry || entry->getLineInfo() != line)
        return false;
    entry->setUsed(false);
    entry->setLineInfo(nullptr);
    line->setBindPort(0);
    if (addedToToday)
        index().removeFromToday(line);
    return true;
}

// One "localIp:port" line per used entry, in table order, the program port left out.
QString LocalBinding::copyAllText(const QString &localIp) const
{
    QString text;
    for (QObject *object : m_lists.ports->entries()) {
        auto *entry = static_cast<PortInfo *>(object);
        if (entry->getUsed() && entry->getPort() != m_lists.programPort)
            text +=
                localIp + QLatin1Char(':') + QString::number(entry->getPort()) + QLatin1Char('\n');
    }
    return text;
}

// Language 0 takes the English prefix, any other value the other one. The end is startPort +
// portNum: 10000 and 50 give "10000-10050".
QString LocalBinding::portRangeLabel(int currentLanguage, int startPort, int portNum)
{
    const QString prefix =
        currentLanguage == 0 ? QStringLiteral("Forword ") : QString::fromUtf8("轉發范围 ");
    return prefix + QString::number(startPort) + QLatin1Char('-') +
           QString::number(startPort + portNum);
}

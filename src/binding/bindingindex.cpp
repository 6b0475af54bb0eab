#include "binding/bindingindex.h"

#include <algorithm>
#include <atomic>

#include "model/proxyserverinfo.h"

namespace {

bool unchanged(const QList<QObject *> *list, const QList<QObject *> *indexed,
               const QList<QObject *> &seen)
{
    return list == indexed && (!list || list->isSharedWith(seen));
}

// The indexes by the mark of the lines they index now. GUI thread.
QHash<quint64, BindingIndex *> &marks()
{
    static QHash<quint64, BindingIndex *> indexes;
    return indexes;
}

// Also taken on a reader thread, for an index made ahead.
std::atomic<quint64> g_lastMark{0};

} // namespace

BindingIndex::BindingIndex() : m_watcher(std::make_unique<QObject>())
{
    ProxyServerInfo::setBindingWatch(&BindingIndex::dispatch);
    takeNewMark();
}

BindingIndex::~BindingIndex()
{
    marks().remove(m_mark);
}

void BindingIndex::takeNewMark()
{
    marks().remove(m_mark);
    m_mark = ++g_lastMark;
    marks().insert(m_mark, this);
}

void BindingIndex::dispatch(quint64 mark, ProxyServerInfo *line)
{
    if (BindingIndex *index = marks().value(mark))
        index->lineChanged(line);
}

QHash<QString, ProxyServerInfo *> BindingIndex::byIp(const QList<QObject *> &list)
{
    QHash<QString, ProxyServerInfo *> index;
    index.reserve(list.size());
    for (QObject *object : list) {
        auto *line = qobject_cast<ProxyServerInfo *>(object);
        if (!line)
            continue;
        const QString ip = line->getIp();
        if (!index.contains(ip))
            index.insert(ip, line);
    }
    return index;
}

struct BindingIndex::TodayAhead : ListFileHost::TodayListAhead
{
    QList<QObject *> seen;
    TodayData data;
    quint64 mark = 0;                  // taken for the lines, which carry it already
    QVector<ProxyServerInfo *> marked; // lines that carried another mark before
};

void BindingIndex::sync(const QList<QObject *> *catalogue, const QList<QObject *> *favorites,
                        QList<QObject *> *today)
{
    bool reindexed = false;
    if (!unchanged(catalogue, m_catalogueList, m_catalogueSeen)) {
        m_catalogueList = catalogue;
        m_catalogueSeen = catalogue ? *catalogue : QList<QObject *>();
        m_catalogue = byIp(m_catalogueSeen);
        reindexed = true;
    }
    if (!unchanged(favorites, m_favoritesList, m_favoritesSeen)) {
        m_favoritesList = favorites;
        m_favoritesSeen = favorites ? *favorites : QList<QObject *>();
        m_favorites = byIp(m_favoritesSeen);
        reindexed = true;
    }
    if (!m_todayIndexed || !unchanged(today, m_todayList, m_todaySeen)) {
        // A refresh that only adds lines at an end (after the sorted ones) costs what it
        // added; any other change indexes the list again.
        if (!m_todayIndexed || today != m_todayList || !extendToday()) {
            m_todayList = today;
            indexToday();
            reindexed = true;
        }
    }
    if (reindexed) {
        // Binds move catalogue and favourite lines into the today list: its indexes are
        // grown for them once here rather than rehashed while binding.
        const int room = m_todaySeen.size() + m_catalogue.size() + m_favorites.size();
        m_today.lines.reserve(room);
        m_today.byIp.reserve(room);
        m_today.byPort.reserve(room);
    }
}

void BindingIndex::clearToday()
{
    // A new mark and a new receiver end the watch of every line, also of lines deleted
    // since.
    takeNewMark();
    m_watcher = std::make_unique<QObject>();
    m_today = TodayData();
}

void BindingIndex::TodayData::index(const QList<QObject *> &list)
{
    lines.reserve(list.size());
    byIp.reserve(list.size());
    qint64 order = 0;
    for (QObject *object : list) {
        if (auto *line = qobject_cast<ProxyServerInfo *>(object))
            add(line, order);
        ++order;
    }
    backOrder = order - 1;
}

void BindingIndex::indexToday()
{
    clearToday();
    m_todaySeen = m_todayList ? *m_todayList : QList<QObject *>();
    m_today.index(m_todaySeen);
    for (auto it = m_today.lines.constBegin(); it != m_today.lines.constEnd(); ++it)
        watch(static_cast<ProxyServerInfo *>(const_cast<QObject *>(it.key())));
    m_todayIndexed = true;
}

bool BindingIndex::extendToday()
{
    if (!m_todayList)
        return false;
    const QList<QObject *> &now = *m_todayList;
    const int added = now.size() - m_todaySeen.size();
    if (added < 0)
        return false;
    if (std::equal(m_todaySeen.constBegin(), m_todaySeen.constEnd(), now.constBegin())) {
        for (int i = now.size() - added; i < now.size(); ++i) {
            const qint64 order = m_today.backOrder + 1;
            if (auto *line = qobject_cast<ProxyServerInfo *>(now.at(i)))
                addToday(line, order);
            m_today.backOrder = order;
        }
    } else if (std::equal(m_todaySeen.constBegin(), m_todaySeen.constEnd(),
                          now.constBegin() + added)) {
        for (int i = added - 1; i >= 0; --i) {
            const qint64 order = m_today.frontOrder - 1;
            if (auto *line = qobject_cast<ProxyServerInfo *>(now.at(i)))
                addToday(line, order);
            m_today.frontOrder = order;
        }
    } else {
        return false;
    }
    m_todaySeen = now;
    return true;
}

std::shared_ptr<ListFileHost::TodayListAhead>
BindingIndex::indexAhead(const QList<QObject *> &today)
{
    auto ahead = std::make_shared<TodayAhead>();
    ahead->seen = today;
    ahead->data.index(today);
    // The mark of the index that will take the list, so that taking it costs no pass over
    // the lines; it answers only once that index has it.
    ahead->mark = ++g_lastMark;
    for (auto it = ahead->data.lines.constBegin(); it != ahead->data.lines.constEnd(); ++it) {
        auto *line = static_cast<ProxyServerInfo *>(const_cast<QObject *>(it.key()));
        if (line->bindingMark() == 0)
            line->setBindingMark(ahead->mark);
        else
            ahead->marked.append(line);
    }
    return ahead;
}

void BindingIndex::adoptToday(QList<QObject *> *today,
                              std::shared_ptr<ListFileHost::TodayListAhead> made)
{
    // Made for this very list (sharing its data), or else of no use.
    const std::shared_ptr<TodayAhead> ahead = std::dynamic_pointer_cast<TodayAhead>(made);
    if (!today || !ahead || !today->isSharedWith(ahead->seen)) {
        m_todayList = today;
        indexToday();
        return;
    }
    // The lines carry the mark taken for them: from now on it answers to this index, and
    // the marks and connections of the lines indexed before end with the old mark and
    // receiver.
    marks().remove(m_mark);
    m_mark = ahead->mark;
    marks().insert(m_mark, this);
    m_watcher = std::make_unique<QObject>();
    m_todayList = today;
    m_todaySeen = ahead->seen;
    m_today = std::move(ahead->data);
    for (ProxyServerInfo *line : qAsConst(ahead->marked))
        watch(line);
    m_todayIndexed = true;
}

void BindingIndex::TodayData::place(ProxyServerInfo *line, TodayLine &entry, int sign)
{
    if (sign > 0) {
        entry.port = line->getBindPort();
        entry.invalid = entry.port != 0 && !line->getIsExpired() && !line->getOnLine();
        if (entry.port != 0)
            byPort.insert(entry.port, line);
    } else if (entry.port != 0) {
        byPort.remove(entry.port, line);
    }
    if (entry.port != 0)
        bound += sign * entry.copies;
    if (entry.invalid)
        invalid += sign * entry.copies;
}

bool BindingIndex::TodayData::add(ProxyServerInfo *line, qint64 order)
{
    frontOrder = qMin(frontOrder, order);
    backOrder = qMax(backOrder, order);
    auto it = lines.find(line);
    if (it != lines.end()) {
        // Listed twice: counted twice, as a recount over the list would.
        place(line, it.value(), -1);
        ++it.value().copies;
        it.value().order = qMin(it.value().order, order);
        place(line, it.value(), 1);
        return false;
    }
    TodayLine entry;
    entry.order = order;
    entry.copies = 1;
    it = lines.insert(line, entry);
    place(line, it.value(), 1);
    byIp.insert(line->getIp(), line);
    // A count stamps bound lines only; an unbound one is queued when it is bound.
    if (it.value().port != 0)
        queueStamp(line, it.value());
    return true;
}

void BindingIndex::addToday(ProxyServerInfo *line, qint64 order)
{
    if (m_today.add(line, order))
        watch(line);
}

void BindingIndex::watch(ProxyServerInfo *line)
{
    // A list of tens of thousands of lines is indexed again at a sign-in: the mark costs
    // no connection. A line that another index follows keeps its mark and is followed
    // here through its change signals (one functor per line and signal: QObject::sender()
    // would walk every connection of the receiver; the highest signal first, so that the
    // line's signal table grows once).
    if (!marks().contains(line->bindingMark())) {
        line->setBindingMark(m_mark);
    } else if (line->bindingMark() != m_mark) {
        QObject *watcher = m_watcher.get();
        auto changed = [this, line] { lineChanged(line); };
        QObject::connect(line, &ProxyServerInfo::invalidTimeChanged, watcher, changed);
        QObject::connect(line, &ProxyServerInfo::isExpiredChanged, watcher, changed);
        QObject::connect(line, &ProxyServerInfo::onLineChanged, watcher, changed);
        QObject::connect(line, &ProxyServerInfo::bindPortChanged, watcher, changed);
    }
}

void BindingIndex::forgetToday(ProxyServerInfo *line)
{
    auto it = m_today.lines.find(line);
    if (it == m_today.lines.end())
        return;
    QObject::disconnect(line, nullptr, m_watcher.get(), nullptr);
    if (line->bindingMark() == m_mark)
        line->setBindingMark(0);
    m_today.place(line, it.value(), -1);
    m_today.lines.erase(it);
    m_today.byIp.remove(line->getIp(), line);
}

void BindingIndex::TodayData::queueStamp(ProxyServerInfo *line, TodayLine &entry)
{
    if (entry.toStamp)
        return;
    entry.toStamp = true;
    toStamp.append(line);
}

void BindingIndex::lineChanged(ProxyServerInfo *line)
{
    auto it = m_today.lines.find(line);
    if (it == m_today.lines.end())
        return;
    m_today.place(line, it.value(), -1);
    m_today.place(line, it.value(), 1);
    if (!m_stamping)
        m_today.queueStamp(line, it.value());
}

void BindingIndex::prependToday(ProxyServerInfo *line)
{
    // Let go of the copy first so that the edit does not copy the whole list.
    m_todaySeen = QList<QObject *>();
    m_todayList->prepend(line);
    m_todaySeen = *m_todayList;
    addToday(line, m_today.frontOrder - 1);
}

bool BindingIndex::removeFromToday(ProxyServerInfo *line)
{
    m_todaySeen = QList<QObject *>();
    const bool removed = m_todayList->removeOne(line);
    m_todaySeen = *m_todayList;
    if (!removed)
        return false;
    const auto it = m_today.lines.constFind(line);
    if (it != m_today.lines.constEnd() && it.value().copies > 1)
        indexToday(); // where the next copy stands is known only to the list
    else
        forgetToday(line);
    return true;
}

template <typename Key>
ProxyServerInfo *BindingIndex::frontmost(const QMultiHash<Key, ProxyServerInfo *> &lines,
                                         const Key &key) const
{
    ProxyServerInfo *best = nullptr;
    qint64 bestOrder = 0;
    for (auto it = lines.constFind(key); it != lines.constEnd() && it.key() == key; ++it) {
        const qint64 order = m_today.lines.value(it.value()).order;
        if (!best || order < bestOrder) {
            best = it.value();
            bestOrder = order;
        }
    }
    return best;
}

ProxyServerInfo *BindingIndex::firstInCatalogue(const QString &ip) const
{
    return m_catalogue.value(ip, nullptr);
}

ProxyServerInfo *BindingIndex::firstInFavorites(const QString &ip) const
{
    return m_favorites.value(ip, nullptr);
}

ProxyServerInfo *BindingIndex::firstInToday(const QString &ip) const
{
    return frontmost(m_today.byIp, ip);
}

ProxyServerInfo *BindingIndex::firstInTodayOnPort(int port) const
{
    return frontmost(m_today.byPort, port);
}

QVector<ProxyServerInfo *> BindingIndex::todayOnPort(int port) const
{
    return m_today.byPort.values(port).toVector();
}

BindingIndex::Counts BindingIndex::count(qint64 now)
{
    m_stamping = true;
    for (ProxyServerInfo *line : qAsConst(m_today.toStamp)) {
        const auto it = m_today.lines.find(line);
        if (it == m_today.lines.end())
            continue; // left the list
        it.value().toStamp = false;
        if (line->getBindPort() == 0)
            continue;
        if (!line->getIsExpired() && line->getOnLine()) {
            if (line->getInvalidTime() != 0)
                line->setInvalidTime(0);
        } else if (line->getInvalidTime() == 0) {
            line->setInvalidTime(static_cast<int>(now));
        }
    }
    m_today.toStamp.clear();
    m_stamping = false;
    Counts counts;
    counts.bound = m_today.bound;
    counts.invalid = m_today.invalid;
    return counts;
}

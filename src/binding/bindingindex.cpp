#include "binding/bindingindex.h"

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

quint64 g_lastMark = 0;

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
        m_todayList = today;
        indexToday();
        reindexed = true;
    }
    if (reindexed) {
        // Binds move catalogue and favourite lines into the today list: its indexes are
        // grown for them once here rather than rehashed while binding.
        const int room = m_todaySeen.size() + m_catalogue.size() + m_favorites.size();
        m_today.reserve(room);
        m_todayByIp.reserve(room);
        m_todayByPort.reserve(room);
    }
}

void BindingIndex::clearToday()
{
    // A new mark and a new receiver end the watch of every line, also of lines deleted
    // since.
    takeNewMark();
    m_watcher = std::make_unique<QObject>();
    m_today.clear();
    m_todayByIp.clear();
    m_todayByPort.clear();
    m_toStamp.clear();
    m_bound = 0;
    m_invalid = 0;
    m_frontOrder = 0;
}

void BindingIndex::indexToday()
{
    clearToday();
    m_todaySeen = m_todayList ? *m_todayList : QList<QObject *>();
    m_today.reserve(m_todaySeen.size());
    m_todayByIp.reserve(m_todaySeen.size());
    qint64 order = 0;
    for (QObject *object : qAsConst(m_todaySeen)) {
        if (auto *line = qobject_cast<ProxyServerInfo *>(object))
            addToday(line, order);
        ++order;
    }
    m_todayIndexed = true;
}

void BindingIndex::place(ProxyServerInfo *line, TodayLine &entry, int sign)
{
    if (sign > 0) {
        entry.port = line->getBindPort();
        entry.invalid = entry.port != 0 && !line->getIsExpired() && !line->getOnLine();
        if (entry.port != 0)
            m_todayByPort.insert(entry.port, line);
    } else if (entry.port != 0) {
        m_todayByPort.remove(entry.port, line);
    }
    if (entry.port != 0)
        m_bound += sign * entry.copies;
    if (entry.invalid)
        m_invalid += sign * entry.copies;
}

void BindingIndex::addToday(ProxyServerInfo *line, qint64 order)
{
    auto it = m_today.find(line);
    if (it != m_today.end()) {
        // Listed twice: counted twice, as a recount over the list would.
        place(line, it.value(), -1);
        ++it.value().copies;
        it.value().order = qMin(it.value().order, order);
        place(line, it.value(), 1);
        return;
    }
    TodayLine entry;
    entry.order = order;
    entry.copies = 1;
    it = m_today.insert(line, entry);
    place(line, it.value(), 1);
    m_todayByIp.insert(line->getIp(), line);
    // A count stamps bound lines only; an unbound one is queued when it is bound.
    if (it.value().port != 0)
        queueStamp(line, it.value());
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
    auto it = m_today.find(line);
    if (it == m_today.end())
        return;
    QObject::disconnect(line, nullptr, m_watcher.get(), nullptr);
    if (line->bindingMark() == m_mark)
        line->setBindingMark(0);
    place(line, it.value(), -1);
    m_today.erase(it);
    m_todayByIp.remove(line->getIp(), line);
}

void BindingIndex::queueStamp(ProxyServerInfo *line, TodayLine &entry)
{
    if (entry.toStamp)
        return;
    entry.toStamp = true;
    m_toStamp.append(line);
}

void BindingIndex::lineChanged(ProxyServerInfo *line)
{
    auto it = m_today.find(line);
    if (it == m_today.end())
        return;
    place(line, it.value(), -1);
    place(line, it.value(), 1);
    if (!m_stamping)
        queueStamp(line, it.value());
}

void BindingIndex::prependToday(ProxyServerInfo *line)
{
    // Let go of the copy first so that the edit does not copy the whole list.
    m_todaySeen = QList<QObject *>();
    m_todayList->prepend(line);
    m_todaySeen = *m_todayList;
    addToday(line, --m_frontOrder);
}

bool BindingIndex::removeFromToday(ProxyServerInfo *line)
{
    m_todaySeen = QList<QObject *>();
    const bool removed = m_todayList->removeOne(line);
    m_todaySeen = *m_todayList;
    if (!removed)
        return false;
    const auto it = m_today.constFind(line);
    if (it != m_today.constEnd() && it.value().copies > 1)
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
        const qint64 order = m_today.value(it.value()).order;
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
    return frontmost(m_todayByIp, ip);
}

ProxyServerInfo *BindingIndex::firstInTodayOnPort(int port) const
{
    return frontmost(m_todayByPort, port);
}

QVector<ProxyServerInfo *> BindingIndex::todayOnPort(int port) const
{
    return m_todayByPort.values(port).toVector();
}

BindingIndex::Counts BindingIndex::count(qint64 now)
{
    m_stamping = true;
    for (ProxyServerInfo *line : qAsConst(m_toStamp)) {
        const auto it = m_today.find(line);
        if (it == m_today.end())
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
    m_toStamp.clear();
    m_stamping = false;
    Counts counts;
    counts.bound = m_bound;
    counts.invalid = m_invalid;
    return counts;
}

/*
 * Finds the records one save of a list must drop and put, by comparing the list with the shallow
 * copy kept at the last take. A take writes the list whole when a replace was asked for, when most
 * of it changed, or when an ordered list's order broke. Otherwise only the span between the common
 * front and back is counted, by net copies per object. Lines noted as changed add one put per id
 * on top of that. take always runs after a replaceAll or adopt, and noteChanged and noteDestroyed
 * run between takes.
 */
#include "storage/listchanges.h"

#include "model/proxyserverinfo.h"

namespace {

// Two lists of equal size that start at the same address share one buffer, so nothing was edited
// since the copy. Any two empty lists count as the same.
bool sharesData(const QList<QObject *> &a, const QList<QObject *> &b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constBegin() == b.constBegin());
}

} // namespace

ListChanges::ListChanges(bool keepsOrder) : m_keepsOrder(keepsOrder) {}

// A line the list never held is ignored, so only listed lines reach the next take's puts.
void ListChanges::noteChanged(ProxyServerInfo *line)
{
    if (m_ids.contains(line))
        m_changed.insert(line);
}

void ListChanges::noteDestroyed(const QObject *line)
{
    // Its entry can no longer be told from a new line at the same address.
    if (m_ids.contains(line))
        m_replace = true;
}

// Ids start again from zero, because the drops of a whole write are implied. Objects that are not
// lines get no id, yet stay in m_seen so that later comparisons line up.
ListChanges::Taken ListChanges::replaceAll(const QList<QObject *> &now, quint64 mark)
{
    Taken taken;
    taken.replace = true;
    m_ids.clear();
    m_ids.reserve(now.size());
    m_changed.clear();
    m_nextId = 0;
    taken.putIds.reserve(size_t(now.size()));
    taken.values.reserve(now.size());
    for (QObject *object : now) {
        auto *line = qobject_cast<ProxyServerInfo *>(object);
        if (!line)
            continue;
        line->setRecordMark(mark);
        const int id = newId();
        // A line listed twice gets two ids here, one per place it holds.
        m_ids[object].append(id);
        taken.putIds.push_back(id);
        taken.values.append(*line);
    }
    m_seen = now;
    m_replace = false;
    return taken;
}

// The whole write is made now and kept in m_whole. adopt carries it over to the store's object,
// and the first take returns it.
ListChanges ListChanges::ahead(bool keepsOrder, const QList<QObject *> &list, quint64 mark)
{
    ListChanges changes(keepsOrder);
    changes.m_whole = std::make_shared<Taken>(changes.replaceAll(list, mark));
    return changes;
}

void ListChanges::adopt(ListChanges &&ahead)
{
    m_keepsOrder = ahead.m_keepsOrder;
    m_replace = ahead.m_replace;
    m_whole = std::move(ahead.m_whole);
    m_seen = std::move(ahead.m_seen);
    m_ids = std::move(ahead.m_ids);
    m_changed = std::move(ahead.m_changed);
    m_nextId = ahead.m_nextId;
}

// The recursive take runs with m_whole already moved out, so it compares against the list as it
// was read ahead.
ListChanges::Taken ListChanges::take(const QList<QObject *> &now, quint64 mark)
{
    if (m_replace) {
        m_whole.reset();
        return replaceAll(now, mark);
    }
    if (m_whole) {
        // The whole list as it was made ahead, then what changed since.
        const std::shared_ptr<Taken> whole = std::move(m_whole);
        Taken since = take(now, mark);
        // A replace found since then makes the ahead write useless, so that write is dropped.
        if (since.replace)
            return since;
        if (!since.isEmpty())
            whole->then = std::make_shared<Taken>(std::move(since));
        return std::move(*whole);
    }
    Taken taken;
    QSet<int> put;
    if (!sharesData(m_seen, now)) {
        // The part between the longest common front and back is what the edit changed.
        const int before = m_seen.size();
        const int after = now.size();
        int front = 0;
        while (front < before && front < after && m_seen.at(front) == now.at(front))
            ++front;
        int back = 0;
        while (back < before - front && back < after - front &&
               m_seen.at(before - 1 - back) == now.at(after - 1 - back))
            ++back;
        // A negative count means copies left the list and a positive one means copies came in. A
        // line that only moved inside the span nets to zero.
        QHash<QObject *, int> copies;
        for (int i = front; i < before - back; ++i)
            --copies[m_seen.at(i)];
        for (int i = front; i < after - back; ++i)
            ++copies[now.at(i)];
        // Example: with 200 lines after the edit, more than 164 net copies moved force a whole
        // write.
        int churn = 0;
        for (int d : qAsConst(copies))
            churn += qAbs(d);
        // Most of the list changed: a whole write costs less than its changes.
        if (churn > after / 2 + 64)
            return replaceAll(now, mark);
        if (m_keepsOrder) {
            // Kept lines in their order, new ones after all of them.
            QVector<QObject *> keptBefore;
            QVector<QObject *> keptAfter;
            bool added = false;
            // New lines may only follow every kept line of the span; a kept line after a new one
            // would break the ascending ids.
            for (int i = front; i < after - back; ++i) {
                QObject *object = now.at(i);
                if (!m_ids.contains(object)) {
                    added = true;
                } else {
                    if (added)
                        return replaceAll(now, mark);
                    keptAfter.append(object);
                }
            }
            for (int i = front; i < before - back; ++i) {
                QObject *object = m_seen.at(i);
                const int d = copies.value(object);
                // A line that came or went more than once, or that is listed twice, has ids that
                // cannot be kept in order, so the list is written whole.
                if (d < -1 || d > 1 || m_ids.value(object).size() > 1)
                    return replaceAll(now, mark);
                if (d == 0)
                    keptBefore.append(object);
            }
            // New lines with a common back before them would sit ahead of old ids.
            if ((added && back > 0) || keptBefore != keptAfter)
                return replaceAll(now, mark);
        }
        for (auto it = copies.constBegin(); it != copies.constEnd(); ++it) {
            if (it.value() == 0)
                continue;
            // A line that left the list is still alive: its destruction would have asked
            // for a whole write.
            auto *line = qobject_cast<ProxyServerInfo *>(it.key());
            if (!line)
                continue;
            if (it.value() < 0) {
                const auto found = m_ids.find(it.key());
                if (found == m_ids.end())
                    continue;
                // The newest ids are dropped first, one for each copy that left.
                for (int n = it.value(); n < 0 && !found->isEmpty(); ++n) {
                    taken.drops.push_back(found->last());
                    found->removeLast();
                }
                if (found->isEmpty())
                    m_ids.erase(found);
                continue;
            }
            auto &ids = m_ids[it.key()];
            line->setRecordMark(mark);
            for (int n = 0; n < it.value(); ++n) {
                const int id = newId();
                ids.append(id);
                put.insert(id);
                taken.putIds.push_back(id);
                taken.values.append(*line);
            }
        }
    }
    for (ProxyServerInfo *line : qAsConst(m_changed)) {
        const auto found = m_ids.constFind(line);
        if (found == m_ids.constEnd())
            continue;
        for (int id : *found) {
            // A line put just now for its new copies is not put a second time.
            if (put.contains(id))
                continue;
            taken.putIds.push_back(id);
            taken.values.append(*line);
        }
    }
    m_changed.clear();
    m_seen = now;
    return taken;
}

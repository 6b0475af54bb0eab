#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QVarLengthArray>
#include <QVector>

#include <memory>
#include <vector>

#include "storage/linerecord.h"

class ProxyServerInfo;
class QObject;

// What changed in one list of lines since its last save, found without walking the list.
// The list belongs to others and any code may replace or edit it: a shallow copy of it as
// it was saved shares its data until somebody changes the list (Qt's implicit sharing), so
// an unchanged list is seen in constant time, and a changed one is compared from both ends
// to where they differ, which costs what the edit moved. The fields of the listed lines are
// followed by their record watch (ProxyServerInfo::RecordWatch), which the owner of this
// object relays to noteChanged and noteDestroyed.
//
// Each listed line has one record id per time it is listed; ids grow, so that a list that
// keeps its order (the static list) lists its records in ascending ids, and a change of that
// order makes the next save write the list whole.
//
// GUI thread only.
class ListChanges
{
public:
    // What a save writes: the records to drop, and the ids and values of the records to
    // put; with `replace`, the puts are the whole list.
    struct Taken
    {
        bool replace = false;
        std::vector<int> drops;
        std::vector<int> putIds;
        LineRecord::Snapshot values; // in the order of putIds
        // Written right after this one (the changes since a whole list made ahead).
        std::shared_ptr<Taken> then;
        bool isEmpty() const { return !replace && drops.empty() && putIds.empty(); }
    };

    explicit ListChanges(bool keepsOrder);

    // The changes of a list that nothing else sees yet (lines just read, on the thread that
    // read them), so that the work of one pass over the list is done there: every line gets
    // `mark`, and the first take after `adopt` writes the list whole as it was here, then
    // what changed since.
    static ListChanges ahead(bool keepsOrder, const QList<QObject *> &list, quint64 mark);
    // Takes over the state of `ahead` (of the same kind of list); the list it was made for
    // is the one the store holds now.
    void adopt(ListChanges &&ahead);

    // The changes since the last take, which from now on count as saved; every line that the
    // list holds from now on carries `mark`.
    Taken take(const QList<QObject *> &now, quint64 mark);
    // The next take writes the list whole (after a read, a failed write, a user change).
    void reset() { m_replace = true; }
    bool needsReplace() const { return m_replace; }
    // Whether the next take writes the list whole.
    bool startsWhole() const { return m_replace || m_whole; }
    bool lists(const QObject *line) const { return m_ids.contains(line); }

    void noteChanged(ProxyServerInfo *line);
    void noteDestroyed(const QObject *line);

private:
    Taken replaceAll(const QList<QObject *> &now, quint64 mark);
    int newId() { return m_nextId++; }

    bool m_keepsOrder;
    bool m_replace = true;
    std::shared_ptr<Taken> m_whole; // made ahead, for the next take
    QList<QObject *> m_seen;
    // One id per time a line is listed: most are listed once, which needs no allocation.
    QHash<const QObject *, QVarLengthArray<int, 1>> m_ids;
    QSet<ProxyServerInfo *> m_changed;
    int m_nextId = 0;
};

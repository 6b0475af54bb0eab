#include "service/linekeeper.h"

#include <algorithm>

LineKeeper::~LineKeeper()
{
    for (const Entry &entry : qAsConst(m_lines))
        delete entry.object.data();
    // Deleting an object also drops its pending deferred delete.
    for (const QPointer<QObject> &object : qAsConst(m_released))
        delete object.data();
}

void LineKeeper::keep(QObject *object)
{
    if (object)
        m_lines.append(Entry{object, false});
}

int LineKeeper::endGeneration(const Held &held)
{
    ++m_generation;
    m_released.erase(std::remove_if(m_released.begin(), m_released.end(),
                                    [](const QPointer<QObject> &o) { return o.isNull(); }),
                     m_released.end());
    int released = 0;
    int out = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        Entry &entry = m_lines[i];
        QObject *object = entry.object.data();
        if (!object)
            continue; // deleted elsewhere
        if (held.contains(object)) {
            entry.unheld = false;
        } else if (entry.unheld) {
            object->deleteLater();
            m_released.append(entry.object);
            ++released;
            continue;
        } else {
            entry.unheld = true;
        }
        if (out != i)
            m_lines[out] = std::move(entry);
        ++out;
    }
    m_lines.resize(out);
    return released;
}

void LineKeeper::addList(Held &held, const QList<QObject *> &list)
{
    for (QObject *object : list)
        held.insert(object);
}

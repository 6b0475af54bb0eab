#include "service/linekeeper.h"

#include <algorithm>
#include <vector>

namespace {

// The lines one generation gave back. The event loop deletes this object like any other
// deleteLater'd one, and it deletes its lines with it: one deferred delete for thousands
// of lines instead of one event each.
class ReleasedLines : public QObject
{
public:
    std::vector<QPointer<QObject>> lines;

    ~ReleasedLines() override
    {
        for (const QPointer<QObject> &line : lines)
            delete line.data(); // null when someone else deleted it meanwhile
    }
};

} // namespace

LineKeeper::~LineKeeper()
{
    for (const Entry &entry : qAsConst(m_lines))
        delete entry.object.data();
    // Given back but not deleted yet: deleting the batch also drops its deferred delete.
    for (const QPointer<QObject> &batch : qAsConst(m_released))
        delete batch.data();
}

void LineKeeper::keep(QObject *object)
{
    if (object)
        m_lines.append(Entry{object, false});
}

int LineKeeper::endGeneration(const HeldLines &held)
{
    ++m_generation;
    m_released.erase(std::remove_if(m_released.begin(), m_released.end(),
                                    [](const QPointer<QObject> &o) { return o.isNull(); }),
                     m_released.end());
    ReleasedLines *batch = nullptr;
    int out = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        Entry &entry = m_lines[i];
        QObject *object = entry.object.data();
        if (!object)
            continue; // deleted elsewhere
        if (held.contains(object)) {
            entry.unheld = false;
        } else if (entry.unheld) {
            if (!batch) {
                batch = new ReleasedLines;
                // At most every line from here on goes; usually a whole reply's worth.
                batch->lines.reserve(size_t(m_lines.size() - i));
            }
            batch->lines.push_back(std::move(entry.object));
            continue;
        } else {
            entry.unheld = true;
        }
        if (out != i)
            m_lines[out] = std::move(entry);
        ++out;
    }
    m_lines.resize(out);
    if (!batch)
        return 0;
    batch->deleteLater();
    m_released.append(batch);
    return int(batch->lines.size());
}

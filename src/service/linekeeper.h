#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

#include "service/heldlines.h"

// Owns the line objects one subsystem made and gives back those nobody needs any more.
//
// A line that leaves its list may still be shown by a view for a while: the views take
// the new list when they hear the reply that replaced the old one, and a delegate or a
// script may keep the line it last touched until then. So a line is not deleted when it
// leaves, but one reply generation later: each endGeneration() is told which lines the
// client still holds (a list, the rotation's line, a port entry, a phone, a request in
// flight); a line found unheld at two generations in a row is deleteLater'd (the lines of
// one generation together, in one deferred delete). A line held again in between starts
// over. At any moment the keeper thus owns the held lines, the lines of the previous
// generation and nothing older.
//
// Lines that someone else deleted meanwhile are skipped; the rest go with the keeper, also
// released ones the event loop has not deleted yet. GUI thread only.
class LineKeeper
{
    Q_DISABLE_COPY(LineKeeper)

public:
    LineKeeper() = default;
    ~LineKeeper();

    void keep(QObject *object);
    // Room for `count` more lines, ahead of a reply's worth of keep().
    void reserve(int count) { m_lines.reserve(m_lines.size() + count); }
    // Lines owned now, released ones that still wait for the event loop excluded.
    int size() const { return m_lines.size(); }
    // How many generations have ended.
    quint64 generation() const { return m_generation; }

    // One reply generation has ended; `held` are the lines the client holds now. Returns
    // how many lines were given back (deleted when the event loop next runs).
    int endGeneration(const HeldLines &held);

private:
    struct Entry
    {
        QPointer<QObject> object;
        bool unheld = false; // found unheld when the last generation ended
    };

    QVector<Entry> m_lines;
    // The batches of lines given back, deleteLater'd and maybe not deleted yet.
    QVector<QPointer<QObject>> m_released;
    quint64 m_generation = 0;
};

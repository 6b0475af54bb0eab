#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

// Keeps the line objects the catalogue made alive for as long as the Controller lives. A
// line that leaves its list may still be shown by a view, so it is never deleted early;
// one that someone else deleted meanwhile is simply skipped at the end.
class LineKeeper
{
    Q_DISABLE_COPY(LineKeeper)

public:
    LineKeeper() = default;
    ~LineKeeper();

    void keep(QObject *object) { m_objects.append(object); }
    int size() const { return m_objects.size(); }

private:
    QList<QPointer<QObject>> m_objects;
};

#pragma once

#include <QList>
#include <QString>

// What /proc says about processes a test started: used to check that a kill reached
// a whole tree and nothing else.
namespace ProcTree {

QList<qint64> childrenOf(qint64 parent);
// Running and not a zombie.
bool alive(qint64 pid);
// The id a shell wrote to `path` ("echo $! > PATH"), once it is there; 0 when none came
// within `timeoutMs` (runs the event loop while it waits).
qint64 pidWrittenTo(const QString &path, int timeoutMs);

} // namespace ProcTree

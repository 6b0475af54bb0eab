#pragma once

#include <QList>

// What /proc says about processes a test started: used to check that a kill reached
// a whole tree and nothing else.
namespace ProcTree {

QList<qint64> childrenOf(qint64 parent);
// Running and not a zombie.
bool alive(qint64 pid);

} // namespace ProcTree

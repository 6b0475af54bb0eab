#include "service/linekeeper.h"

LineKeeper::~LineKeeper()
{
    for (const QPointer<QObject> &object : qAsConst(m_objects))
        delete object.data();
}

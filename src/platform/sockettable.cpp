#include "platform/sockettable.h"

#include "platform/diagsockettable.h"

namespace {
const SocketTable *g_installed = nullptr;
}

SocketTable::~SocketTable() = default;

const SocketTable &SocketTable::instance()
{
    if (g_installed)
        return *g_installed;
    static const DiagSocketTable system;
    return system;
}

void SocketTable::setInstance(const SocketTable *table)
{
    g_installed = table;
}

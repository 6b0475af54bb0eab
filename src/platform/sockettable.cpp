/*
 * Builds IPv4 addresses in their IPv6 form and matches a row's local address against a wildcard or
 * an exact address. It also hands out the process-wide socket table: a test's installed one when
 * set, otherwise a DiagSocketTable built on first use.
 */
#include "platform/sockettable.h"

#include "platform/diagsockettable.h"

namespace {
const SocketTable *g_installed = nullptr;
}

SocketAddress socketAddressV4(quint32 address)
{
    SocketAddress bytes{};
    // Bytes 0 to 9 stay zero and 10 and 11 are 0xff, which gives the ::ffff: prefix; for example,
    // 0x7f000001 puts 127, 0, 0, 1 into bytes 12 to 15, most significant byte first.
    bytes[10] = 0xff;
    bytes[11] = 0xff;
    for (int i = 0; i < 4; ++i)
        bytes[size_t(12 + i)] = quint8(address >> (24 - 8 * i));
    return bytes;
}

bool SocketRow::bindsAddress(const SocketAddress &address) const
{
    static const SocketAddress any{};
    static const SocketAddress anyV4 = socketAddressV4(0);
    return localAddress == any || localAddress == anyV4 || localAddress == address;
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

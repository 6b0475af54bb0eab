/*
 * Returns the network card source every caller uses: the installed one when set, else one system
 * source built on first need.
 */
#include "platform/networkcardsource.h"

#include "platform/linuxnetworkcardsource.h"

namespace {
const NetworkCardSource *g_installed = nullptr;
}

NetworkCardSource::~NetworkCardSource() = default;

const NetworkCardSource &NetworkCardSource::instance()
{
    if (g_installed)
        return *g_installed;
    // Built on the first call that finds nothing installed, so a source installed beforehand keeps
    // the system's source from being built.
    static const LinuxNetworkCardSource system;
    return system;
}

void NetworkCardSource::setInstance(const NetworkCardSource *source)
{
    g_installed = source;
}

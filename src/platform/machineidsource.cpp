/*
 * Keeps a process-wide pointer to an installed source. instance() returns it when set, else a
 * LinuxMachineIdSource over "/" that is built on first use.
 */
#include "platform/machineidsource.h"

#include "platform/linuxmachineidsource.h"

namespace {
const MachineIdSource *g_installed = nullptr;
}

MachineIdSource::~MachineIdSource() = default;

const MachineIdSource &MachineIdSource::instance()
{
    if (g_installed)
        return *g_installed;
    static const LinuxMachineIdSource system;
    return system;
}

void MachineIdSource::setInstance(const MachineIdSource *source)
{
    g_installed = source;
}

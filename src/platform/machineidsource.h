#pragma once

#include <QString>

// The machine's own id text, the stand-in of the Windows product UUID that the device
// identity hashes. Tests install their own through setInstance().
class MachineIdSource
{
public:
    virtual ~MachineIdSource();

    // The id text; empty when the machine has none.
    virtual QString machineUuidText() const = 0;

    // The installed source, or the system's own when none is installed.
    static const MachineIdSource &instance();
    // Not owned; nullptr goes back to the system's source.
    static void setInstance(const MachineIdSource *source);
};

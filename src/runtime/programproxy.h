#pragma once

// Per-program proxying: the driver tool and its channel, the program list and the
// automatic modes' preparations of the listed programs.
class ProgramProxy
{
public:
    virtual ~ProgramProxy() = default;

    // Shut-down and the program page: stops the driver tool's proxying.
    virtual void stopProgramProxy(bool operType) = 0;
    // The engine start: the driver files are copied when they changed.
    virtual void checkDirverIsChanged() = 0;
    // The rotation's bind: end the listed programs, and start them after the delay.
    virtual void autoCloseFilterProgram() = 0;
    virtual void delayedAutoRunApps() = 0;
};

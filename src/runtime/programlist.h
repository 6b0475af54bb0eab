#pragma once

// The programs whose traffic the driver tool diverts: what the driver channel and the
// automatic rotation ask of the list.
class ProgramList
{
public:
    virtual ~ProgramList() = default;

    // Flushes the DNS cache, then "ADD " + name for every listed program.
    virtual void addAllProxyProgramToDriver() = 0;
    // "DELETE " + name for every listed program.
    virtual void delAllProxyProgramToDriver() = 0;
    // Ends every listed program (the rotation's bind, with autoCloseApp).
    virtual void autoCloseFilterProgram() = 0;
    // Starts every listed program with its launch options (after the rotation's delay).
    virtual void autoRunAppWhenProxyChangeFunc() = 0;
};

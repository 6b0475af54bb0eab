#pragma once

#include <QString>

// Per-program proxying: the driver tool and its channel, the program list and the
// automatic modes' preparations of the listed programs.
class ProgramProxy
{
public:
    virtual ~ProgramProxy() = default;

    // Shut-down and the program page: stops the driver tool's proxying.
    virtual void stopProgramProxy(bool operType) = 0;
    // The main window's completion: the driver channel and the tool, unless they run (or
    // the tool's file is not in place yet).
    virtual void startProgramProxyThread() = 0;
    // The engine start: the driver files are copied when they changed; then the tool the
    // main window asked for starts when it does not run.
    virtual void checkDirverIsChanged() = 0;
    // The rotation's bind: end the listed programs, and start them after the delay
    // (delayedAutoRunApps schedules that start; a stop of the rotation cancels it).
    virtual void autoCloseFilterProgram() = 0;
    virtual void delayedAutoRunApps() = 0;
    // The automatic rotation (the program page and a phone start and stop it).
    virtual bool startAutoProxy(const QString &countryName, const QString &stateName,
                                const QString &cityName, const QString &zipNum, const QString &isp,
                                const QString &startIp, const QString &endIp) = 0;
    virtual bool stopAutoProxy() = 0;
    // The proxy rule of the driver tool (0 global, 1 filter, 2 block others).
    virtual void changeProxyModel(int model) = 0;
    // The local extraction link and the API auto proxy that calls it on a timer.
    virtual QString createApiLink(const QString &country, const QString &state, const QString &city,
                                  const QString &zip, const QString &isp, const QString &startIp,
                                  const QString &endIp, const QString &num,
                                  const QString &startPort, const QString &dataType) = 0;
    virtual bool startApiAutoProxy() = 0;
    virtual bool stopApiAutoProxy() = 0;
};

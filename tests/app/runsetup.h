#pragma once

// The run command's setup in a test's home, for the tests that start the real program and
// watch every process it starts: the engine executable, the NSQ client (with a child of
// its own) and the driver tool among the driver files, and a profile against the stand-in
// whose kill scope is the program's own tree ("ownTree"), with the demo account.

#include <QDir>
#include <QFile>

#include "clientprofile.h"
#include "enginestandin.h"
#include "nsqstandin.h"
#include "testports.h"

namespace RunSetup {

// `driverTool`: the built stand-in driver tool.
inline bool installTools(const QString &programDir, const QString &driverTool)
{
    NsqStandin::Switches nsq;
    nsq.child = true;
    // Where the run command puts the tool: among the driver files the engine start copies
    // into the profile.
    const QString win64 = programDir + QStringLiteral("/kivdriver/win64");
    return EngineStandin::install(programDir, EngineStandin::Executable) &&
           NsqStandin::install(programDir, nsq) && QDir().mkpath(win64) &&
           QFile::copy(driverTool, win64 + QStringLiteral("/KIVdrivert.exe"));
}

inline bool writeProfile(const QString &programDir, const QString &configDir,
                         const StandinBackend &backend)
{
    return ClientProfile::writeDeployment(
               programDir + QStringLiteral("/deployment.json"), backend,
               {{QStringLiteral("checkIpUrl"), backend.baseUrl() + QStringLiteral("/api/check_ip")},
                {QStringLiteral("killScope"), QStringLiteral("ownTree")}}) &&
           QDir().mkpath(configDir) &&
           ClientProfile::writeDemoAccount(configDir + QStringLiteral("/proxy.json"),
                                           TestPorts::take(3), 3);
}

} // namespace RunSetup

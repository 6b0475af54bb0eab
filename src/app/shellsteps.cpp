/*
 * Small helpers run by the entry function. quitSequence saves the configuration and stops both
 * proxies before asking the event loop to quit.
 */
#include "app/shellsteps.h"

#include <QCoreApplication>

#include "core/controller.h"
#include "platform/processcontrol.h"

namespace ShellSteps {

void killProcess(Controller &, const QString &imageName)
{
    ProcessControl::killByImageName(imageName);
}

void clearWindowFlags(Controller &c)
{
    c.setIsCreateOver(false);
    c.setIsStartCreateOver(false);
}

void stopUdpServer(Controller &c)
{
    c.setStopUdpServer(true);
}

void quitSequence(Controller &c)
{
    c.saveConfigToFile();
    c.stopProgramProxy(false);
    c.stopProxyV2();
    // This only asks the event loop to return, which happens after the saves and stops above have
    // finished.
    QCoreApplication::quit();
}

} // namespace ShellSteps

#include "app/shellsteps.h"

#include <QCoreApplication>

#include "core/controller.h"
#include "platform/processcontrol.h"

namespace ShellSteps {

void initAppData(Controller &c)
{
    c.initAppData();
}

bool loadS5Dll(Controller &c)
{
    return c.loadS5Dll();
}

void readASNInfoByThread(Controller &) {}
void checkIp(Controller &c)
{
    c.checkIp();
}
void initTimer(Controller &c)
{
    c.initTimer();
}
void startHourTimer(Controller &c)
{
    c.startHourTimer();
}
void createUDPServerThread(Controller &c)
{
    c.createUDPServerThread();
}
void getAreaList(Controller &c)
{
    c.getAreaList();
}

void killProcess(Controller &, const QString &imageName)
{
    ProcessControl::killByImageName(imageName);
}

void savePhoneInfoList(Controller &) {}
void stopProgramProxy(Controller &, bool) {}
void stopProxyV2(Controller &c)
{
    c.stopProxyV2();
}
void clearWindowFlags(Controller &c)
{
    c.setIsCreateOver(false);
    c.setIsStartCreateOver(false);
}
void saveConfigToFile(Controller &c)
{
    c.saveConfigToFile();
}
void saveQuickWindowsFlag(Controller &c)
{
    c.saveQuickWindowsFlag();
}
void freeDLL(Controller &c)
{
    c.freeDLL();
}
void stopUdpServer(Controller &c)
{
    c.setStopUdpServer(true);
}

void quitSequence(Controller &c)
{
    saveConfigToFile(c);
    stopProgramProxy(c, false);
    stopProxyV2(c);
    QCoreApplication::quit();
}

} // namespace ShellSteps

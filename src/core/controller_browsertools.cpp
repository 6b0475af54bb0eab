// The Controller's browser and system tools: each forwards to BrowserToolsControl (the
// operations of the BrowserTools interface through it, so a test's own reaches them).
#include "core/controller.h"

#include "core/controllerowners.h"
#include "runtime/browsertoolscontrol.h"

bool Controller::clearBrowserCache()
{
    // Cache clearing goes through BrowserToolsControl here, while onlyClearBrowserCache below
    // calls d->browserTools directly, so the two calls are served by different objects.
    return d->browserToolsControl->clearBrowserCache();
}

bool Controller::onlyClearBrowserCache()
{
    // browserTools is reached as a member with '.', not through the control object, as are the
    // Chrome, Firefox and time-zone calls except chooseTimeZoneByCountryCode.
    return d->browserTools.onlyClearBrowserCache();
}

bool Controller::delDir(const QString &path)
{
    return d->browserToolsControl->delDir(path);
}

bool Controller::startChromeProgram()
{
    return d->browserTools.startChromeProgram();
}

bool Controller::startFixefoxProgram(const QString &name, const QString &runParamStr)
{
    return d->browserTools.startFixefoxProgram(name, runParamStr);
}

QString Controller::changeTimeZone(const QString &countryCode)
{
    return d->browserTools.changeTimeZone(countryCode);
}

QString Controller::chooseTimeZoneByCountryCode(const QString &countryCode)
{
    return d->browserToolsControl->chooseTimeZoneByCountryCode(countryCode);
}

bool Controller::readTimeZoneInfo()
{
    return d->browserTools.readTimeZoneInfo();
}

bool Controller::resetLocalTimeZone(bool /*isExit: not used*/)
{
    // isExit is ignored, so true and false reset the time zone the same way.
    return d->browserTools.resetLocalTimeZone();
}

QString Controller::doCmd(const QString &command)
{
    // The command string goes on to BrowserToolsControl unchanged, and its QString result comes
    // back unchanged.
    return d->browserToolsControl->doCmd(command);
}

bool Controller::getIsAutoStart() const
{
    return d->browserToolsControl->getIsAutoStart();
}

bool Controller::createAutoStartLink()
{
    return d->browserToolsControl->createAutoStartLink();
}

bool Controller::deleteAutoStartLink()
{
    return d->browserToolsControl->deleteAutoStartLink();
}

bool Controller::runProgrameByUpdateExe()
{
    return d->browserToolsControl->runProgrameByUpdateExe();
}

void Controller::connectBrowserTools()
{
    // proxyClientMessage is also relayed from EngineControl, so the Controller's signal carries
    // messages from both.
    BrowserToolsControl *tools = d->browserToolsControl.get();
    connect(tools, &BrowserToolsControl::changeUseragentStatus, this,
            &Controller::changeUseragentStatus);
    connect(tools, &BrowserToolsControl::timeZoneChanged, this, &Controller::timeZoneChanged);
    connect(tools, &BrowserToolsControl::proxyClientMessage, this, &Controller::proxyClientMessage);
    connect(tools, &BrowserToolsControl::browserCacheCleared, this,
            &Controller::browserCacheCleared);
}

/*
 * Forwards the program-list and process calls to two owners in d, programListControl and
 * programList, and implements the Owners hooks of the ProgramListHost section. The driver hooks
 * check that a ProgramProxyControl exists; the browser starts go straight to browserTools.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "runtime/browsertools.h"
#include "runtime/programlistcontrol.h"
#include "runtime/programproxycontrol.h"

void Controller::addPrograme(const QString &name)
{
    d->programListControl->addPrograme(name);
}

void Controller::delPrograme(const QString &name)
{
    d->programListControl->delPrograme(name);
}

bool Controller::setLaunchOptions(const QString &name, const QString &runParamStr)
{
    return d->programListControl->setLaunchOptions(name, runParamStr);
}

QList<QObject *> Controller::getProcessInfoList()
{
    return d->programListControl->getProcessInfoList();
}

void Controller::addAllProxyProgramToDriver()
{
    d->programList.addAllProxyProgramToDriver();
}

void Controller::delAllProxyProgramToDriver()
{
    d->programList.delAllProxyProgramToDriver();
}

bool Controller::autoCloseFilterProgram()
{
    // The comma operator runs autoCloseFilterProgram for its effect, discards whatever it yields
    // and evaluates to true, so this method always reports success.
    return d->programList.autoCloseFilterProgram(), true;
}

void Controller::autoCloseFilterProgramThread()
{
    d->programListControl->autoCloseFilterProgramThread();
}

void Controller::autoRunAppWhenProxyChangeFunc()
{
    d->programList.autoRunAppWhenProxyChangeFunc();
}

bool Controller::startProgramByName(const QString &name, const QString &runParamStr)
{
    return d->programList.startProgramByName(name, runParamStr);
}

void Controller::killProcess(const QString &name)
{
    d->programListControl->killProcess(name);
}

bool Controller::judgeProcessExist(const QString &name)
{
    return d->programList.judgeProcessExist(name);
}

int Controller::browserKind(const QString &name) const
{
    // browserKind is a static of ProgramListControl, so no programListControl instance is needed
    // for it.
    return ProgramListControl::browserKind(name);
}

// ---- ProgramListHost: the driver tool's commands and the browser starts ------------------

bool Controller::Owners::sendMessageToDriver(const QString &command)
{
    // The short circuit means a missing programProxyControl gives false and the command is never
    // sent, instead of a null dereference.
    return programProxyControl && programProxyControl->sendMessageToDriver(command);
}

bool Controller::Owners::refreshDNS()
{
    // The same null guard applies: with no proxy control the DNS refresh is not attempted and
    // false is returned.
    return programProxyControl && programProxyControl->refreshDNS();
}

bool Controller::Owners::startChromeProgram()
{
    // These browser hooks have no null check: browserTools is reached as a member object with a
    // dot, not through a pointer.
    return browserTools.startChromeProgram();
}

bool Controller::Owners::startFixefoxProgram(const QString &name, const QString &runParamStr)
{
    return browserTools.startFixefoxProgram(name, runParamStr);
}

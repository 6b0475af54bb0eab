/*
 * Forwards the Controller's engine operations to the EngineControl in d->engine: error state,
 * library loading, starting and stopping the proxy, server status and port ranges, balance refresh
 * and the flags that hold lists across a stop. connectEngineControl relays seven EngineControl
 * signals as the Controller's own, so it should run once, before the engine is started, so that
 * early signals are not lost.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "runtime/enginecontrol.h"

void Controller::connectEngineControl()
{
    EngineControl *e = d->engine.get();
    // proxyClientMessage, todayListChanged and getUserIpNumsStatus are relayed from other owners
    // too, so these Controller signals mix engine events with others.
    connect(e, &EngineControl::proxyClientMessage, this, &Controller::proxyClientMessage);
    connect(e, &EngineControl::sendLocalPort, this, &Controller::sendLocalPort);
    connect(e, &EngineControl::sendServerStatus, this, &Controller::sendServerStatus);
    connect(e, &EngineControl::getProxyServerInfoFromLocal, this,
            &Controller::getProxyServerInfoFromLocal);
    connect(e, &EngineControl::getLineListFromLocalStatus, this,
            &Controller::getLineListFromLocalStatus);
    connect(e, &EngineControl::todayListChanged, this, &Controller::todayListChanged);
    connect(e, &EngineControl::getUserIpNumsStatus, this, &Controller::getUserIpNumsStatus);
}

int Controller::getErrorType() const
{
    // The getter and setter pairs here use the engine's own accessor names, without the get prefix
    // the Controller keeps.
    return d->engine->errorType();
}

void Controller::setErrorType(int value)
{
    d->engine->setErrorType(value);
}

QString Controller::getProxyStartErrorMessage() const
{
    return d->engine->proxyStartErrorMessage();
}

void Controller::setProxyStartErrorMessage(const QString &value)
{
    d->engine->setProxyStartErrorMessage(value);
}

bool Controller::loadS5Dll()
{
    return d->engine->loadS5Dll();
}

void Controller::freeDLL()
{
    d->engine->freeDLL();
}

bool Controller::getDllStatus() const
{
    return d->engine->getDllStatus();
}

bool Controller::startProxyV2()
{
    return d->engine->startProxyV2();
}

bool Controller::startProxyByDll()
{
    return d->engine->startProxyByDll();
}

void Controller::stopProxyV2()
{
    d->engine->stopProxyV2();
}

void Controller::getServerStatus()
{
    d->engine->getServerStatus();
}

void Controller::dealGetServerStatus(const QJsonObject &obj)
{
    d->engine->dealGetServerStatus(obj);
}

QString Controller::setPortRange(const QString &startPortT, const QString &value)
{
    // Returns EngineControl's QString result unchanged; startPortT and value are passed as text,
    // with no check made here.
    return d->engine->setPortRange(startPortT, value);
}

QStringList Controller::checkPortsUsable(quint16 start, quint16 end)
{
    // The range is given as two quint16 values, so ports above 65535 cannot be asked for through
    // this call.
    return d->engine->checkPortsUsable(start, end);
}

void Controller::resetPort(const QString &startPort, const QString &portNum)
{
    d->engine->resetPort(startPort, portNum);
}

void Controller::dealResetPort(const QJsonObject &obj)
{
    d->engine->dealResetPort(obj);
}

void Controller::refreshUserIpBalance(const QString &number)
{
    d->engine->refreshUserIpBalance(number);
}

void Controller::dealRefreshUserIpBalance(const QJsonObject &obj)
{
    d->engine->dealRefreshUserIpBalance(obj);
}

bool Controller::isTodayListHeldByStop() const
{
    // These two held-by-stop flags live in EngineControl; the Controller only reads and writes
    // them.
    return d->engine->isTodayListHeldByStop();
}

void Controller::setTodayListHeldByStop(bool value)
{
    d->engine->setTodayListHeldByStop(value);
}

bool Controller::isStaticListHeldByStop() const
{
    return d->engine->isStaticListHeldByStop();
}

void Controller::setStaticListHeldByStop(bool value)
{
    d->engine->setStaticListHeldByStop(value);
}

void Controller::setServerStatusInterval(int ms)
{
    d->engine->setServerStatusInterval(ms);
}

void Controller::setEngineApiRanges(const EnginePorts::Range &library,
                                    const EnginePorts::Range &exe)
{
    // The library and executable API ranges are set together in one call and read back separately
    // below.
    d->engine->setEngineApiRanges(library, exe);
}

EnginePorts::Range Controller::libraryApiRange() const
{
    return d->engine->libraryApiRange();
}

EnginePorts::Range Controller::executableApiRange() const
{
    return d->engine->executableApiRange();
}

/*
 * Forwards the Controller's program-proxy and auto-proxy calls to the programProxy owner in d, and
 * relays ProgramProxyControl's three status signals as the Controller's own. The start and stop
 * calls return the owner's result unchanged.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "runtime/programproxycontrol.h"

void Controller::connectProgramProxy()
{
    ProgramProxyControl *p = d->programProxyControl.get();
    // programProxyControl may be absent. In that case nothing is connected, and these three
    // statuses never reach the Controller from it.
    if (!p)
        return;
    connect(p, &ProgramProxyControl::programProxyStatus, this, &Controller::programProxyStatus);
    connect(p, &ProgramProxyControl::startAutoProxyStatus, this, &Controller::startAutoProxyStatus);
    connect(p, &ProgramProxyControl::stopAutoProxyStatus, this, &Controller::stopAutoProxyStatus);
}

void Controller::startProgramProxyThread()
{
    d->programProxy.startProgramProxyThread();
}

bool Controller::sendMessageToDriver(const QString &command)
{
    // Goes through the Owners hook, which returns false when no ProgramProxyControl exists, rather
    // than calling the proxy control directly.
    return d->sendMessageToDriver(command);
}

void Controller::changeProxyModel(int model)
{
    d->programProxy.changeProxyModel(model);
}

QString Controller::createApiLink(const QString &country, const QString &state, const QString &city,
                                  const QString &zip, const QString &isp, const QString &startIp,
                                  const QString &endIp, const QString &num,
                                  const QString &startPort, const QString &dataType)
{
    // All ten strings pass in the same order. num, startPort and dataType stay text here; the
    // Controller parses no numbers from them.
    return d->programProxy.createApiLink(country, state, city, zip, isp, startIp, endIp, num,
                                         startPort, dataType);
}

bool Controller::startApiAutoProxy()
{
    return d->programProxy.startApiAutoProxy();
}

bool Controller::stopApiAutoProxy()
{
    return d->programProxy.stopApiAutoProxy();
}

bool Controller::startAutoProxy(const QString &countryName, const QString &stateName,
                                const QString &cityName, const QString &zipNum, const QString &isp,
                                const QString &startIp, const QString &endIp)
{
    // The seven filters go through as given, and an empty one is not treated specially here.
    return d->programProxy.startAutoProxy(countryName, stateName, cityName, zipNum, isp, startIp,
                                          endIp);
}

bool Controller::stopAutoProxy()
{
    return d->programProxy.stopAutoProxy();
}

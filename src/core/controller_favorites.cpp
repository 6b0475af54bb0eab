// The Controller's favourite and port-check operations: each forwards to its owner.
#include "core/controller.h"

#include "binding/favorites.h"
#include "binding/portcheck.h"
#include "core/controllerowners.h"

void Controller::connectFavorites()
{
    // Favorites and PortCheck signals are both relayed here, so one call wires the two owners;
    // calling it twice doubles every relayed signal.
    Favorites *f = d->favorites.get();
    connect(f, &Favorites::getFavoriteListStatus, this, &Controller::getFavoriteListStatus);
    connect(f, &Favorites::favoriteProxyListChanged, this, &Controller::favoriteProxyListChanged);
    connect(f, &Favorites::updateFavoriteListStatus, this, &Controller::updateFavoriteListStatus);
    PortCheck *p = d->portCheck.get();
    connect(p, &PortCheck::sendCheckPortStatus, this, &Controller::sendCheckPortStatus);
    connect(p, &PortCheck::sendCheckPortStatusForReturnIP, this,
            &Controller::sendCheckPortStatusForReturnIP);
    connect(p, &PortCheck::returnIpStatus, this, &Controller::returnIpStatus);
    connect(p, &PortCheck::returnIpResultUnknown, this, &Controller::returnIpResultUnknown);
    // getUserIpNumsStatus and todayListChanged also come from PortSessions and EngineControl, so
    // Controller listeners receive all sources on one signal.
    connect(p, &PortCheck::getUserIpNumsStatus, this, &Controller::getUserIpNumsStatus);
    connect(p, &PortCheck::todayListChanged, this, &Controller::todayListChanged);
}

void Controller::getFavoriteList()
{
    d->favorites->getFavoriteList();
}

QList<QObject *> Controller::getFavoriteProxyServerInfo() const
{
    return d->favorites->getFavoriteProxyServerInfo();
}

bool Controller::addFavoriteList(const QString &sn, const QString &ip)
{
    // Only the add call reports a result; delete, update and saveTempData return nothing, so
    // callers get no direct answer from them.
    return d->favorites->addFavoriteList(sn, ip);
}

void Controller::delFavoriteList(const QString &sn, const QString &ip)
{
    d->favorites->delFavoriteList(sn, ip);
}

void Controller::delAllOfflineFavoriteList()
{
    d->favorites->delAllOfflineFavoriteList();
}

void Controller::saveTempData(const QString &sn, const QString &ip)
{
    d->favorites->saveTempData(sn, ip);
}

void Controller::updateFavoriteList(const QString &sn, const QString &ip, const QString &remark)
{
    d->favorites->updateFavoriteList(sn, ip, remark);
}

void Controller::checkPortStatus(int port, int type)
{
    // port and type go on unchanged; the Controller does no range check on either.
    d->portCheck->checkPortStatus(port, type);
}

void Controller::checkPortStatusAndReturnIpV2()
{
    d->portCheck->checkPortStatusAndReturnIpV2();
}

void Controller::returnIp(const QString &ip, const QString &sn, int bindPort)
{
    // Returning an IP is handled by PortCheck, not Favorites, even though it takes the same sn and
    // ip pair as the favourite calls.
    d->portCheck->returnIp(ip, sn, bindPort);
}

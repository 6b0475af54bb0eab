/*
 * Exposes PortSessions through the Controller: signals from the port sessions are relayed as the
 * Controller's own signals, and each port-table, list and session call is forwarded unchanged to
 * d->portSessions. The port table is reached only through PortSessions, so reads here show its
 * current state rather than a Controller copy. connectPortSessions has to run before PortSessions
 * emits anything the QML or tests wait for, since signals sent before the connection are not
 * relayed.
 */
#include "core/controller.h"

#include "core/controllerowners.h"

#include "binding/portsessions.h"

// The port table and the port sessions live in PortSessions; these are the Controller's
// forwards for the QML and the tests.

void Controller::connectPortSessions()
{
    // Each connect joins a PortSessions signal to a Controller signal of the same name, so Qt
    // re-emits it from the Controller with the same arguments; calling this method twice would
    // make every relayed signal fire twice.
    PortSessions *p = d->portSessions.get();
    connect(p, &PortSessions::totalBindPortChanged, this, &Controller::totalBindPortChanged);
    connect(p, &PortSessions::invalidTotalBindPortChanged, this,
            &Controller::invalidTotalBindPortChanged);
    // todayListChanged and getUserIpNumsStatus are also relayed from EngineControl and PortCheck,
    // so a listener on the Controller cannot tell which owner raised them.
    connect(p, &PortSessions::todayListChanged, this, &Controller::todayListChanged);
    connect(p, &PortSessions::bindPortForProgramProxyStatus, this,
            &Controller::bindPortForProgramProxyStatus);
    connect(p, &PortSessions::freeOnePortStatus, this, &Controller::freeOnePortStatus);
    connect(p, &PortSessions::freePortStatus, this, &Controller::freePortStatus);
    connect(p, &PortSessions::userNoIpNums, this, &Controller::userNoIpNums);
    connect(p, &PortSessions::setPortSessionStatus, this, &Controller::setPortSessionStatus);
    connect(p, &PortSessions::getUserIpNumsStatus, this, &Controller::getUserIpNumsStatus);
    connect(p, &PortSessions::setPortSessionTimeout, this, &Controller::setPortSessionTimeout);
}

// ---- port table ----------------------------------------------------------------------------

void Controller::createPortInfoList()
{
    d->portSessions->createPortInfoList();
}

QList<QObject *> Controller::getPortInfoList() const
{
    // Hands back the table's entries as a list of QObject pointers for the QML;
    // getPortForwordListV2 returns the very same list.
    return d->portSessions->getPortTable().entries();
}

QList<QObject *> Controller::getPortForwordListV2() const
{
    return d->portSessions->getPortTable().entries();
}

// The reference points into PortSessions, so it stays valid only while d->portSessions lives and
// shows later changes to the table.
const PortTable &Controller::getPortTable() const
{
    return d->portSessions->getPortTable();
}

QString Controller::getCopyAllInfo() const
{
    return d->portSessions->getCopyAllInfo();
}

QString Controller::getPortRange() const
{
    return d->portSessions->getPortRange();
}

void Controller::checkInvalidBindPort()
{
    d->portSessions->checkInvalidBindPort();
}

QList<QObject *> Controller::getInvaildTodayList()
{
    return d->portSessions->getInvaildTodayList();
}

void Controller::dealAllAndTodayProxyList(const QString &ip, int port, bool isNeedCharge,
                                          bool isAuthByIp)
{
    d->portSessions->dealAllAndTodayProxyList(ip, port, isNeedCharge, isAuthByIp);
}

void Controller::freeProxyPortLocal(const QString &ports)
{
    d->portSessions->freeProxyPortLocal(ports);
}

void Controller::freeAllProxyPortLocal()
{
    d->portSessions->freeAllProxyPortLocal();
}

void Controller::releaseExpiredBindings()
{
    d->portSessions->releaseExpiredBindings();
}

int Controller::getFirstFreePort() const
{
    // Asks the table itself for its first free port rather than going through a PortSessions
    // method.
    return d->portSessions->getPortTable().firstFreePort();
}

bool Controller::getIsAuthByIp() const
{
    return d->portSessions->getIsAuthByIp();
}

void Controller::setIsAuthByIp(bool value)
{
    d->portSessions->setIsAuthByIp(value);
}

// ---- lists ---------------------------------------------------------------------------------

QList<QObject *> Controller::getProxyTodayServerInfoList() const
{
    // Each list accessor in this section is a plain pass-through pair; the lists are kept in
    // PortSessions, and the setters hand the new list straight to it.
    return d->portSessions->getProxyTodayServerInfoList();
}

void Controller::setProxyTodayServerInfoList(const QList<QObject *> &value)
{
    d->portSessions->setProxyTodayServerInfoList(value);
}

QList<QObject *> Controller::getFavoriteProxyServerInfoList() const
{
    return d->portSessions->getFavoriteProxyServerInfoList();
}

void Controller::setFavoriteProxyServerInfoList(const QList<QObject *> &value)
{
    d->portSessions->setFavoriteProxyServerInfoList(value);
}

void Controller::setStaticProxyServerInfoList(const QList<QObject *> &value)
{
    d->portSessions->setStaticProxyServerInfoList(value);
}

QList<QObject *> Controller::getProxyServerInfoListForApi() const
{
    return d->portSessions->getProxyServerInfoListForApi();
}

void Controller::setProxyServerInfoListForApi(const QList<QObject *> &value)
{
    d->portSessions->setProxyServerInfoListForApi(value);
}

QList<ProxyIpCoolingItem> Controller::getProxyIpCoolingList() const
{
    return d->portSessions->getProxyIpCoolingList();
}

void Controller::setProxyIpCoolingList(const QList<ProxyIpCoolingItem> &value)
{
    d->portSessions->setProxyIpCoolingList(value);
}

QList<QObject *> Controller::getProxyServerInfoListAutoHistory() const
{
    return d->portSessions->getProxyServerInfoListAutoHistory();
}

void Controller::setProxyServerInfoListAutoHistory(const QList<QObject *> &value)
{
    d->portSessions->setProxyServerInfoListAutoHistory(value);
}

// ---- port sessions -------------------------------------------------------------------------

void Controller::setPortSessionV2(const QString &poolType, const QString &operatorType,
                                  const QString &sessionId, const QString &ip, int port,
                                  const QString &server, const QString &sn, int openPort,
                                  const QString &area, const QString &region, bool isNeedCharge,
                                  bool isAuto, bool isAuthByIp)
{
    // All thirteen arguments go through in the same order; since most are QStrings, a swapped pair
    // would still compile, so keep this call in step with the PortSessions signature when either
    // changes.
    d->portSessions->setPortSessionV2(poolType, operatorType, sessionId, ip, port, server, sn,
                                      openPort, area, region, isNeedCharge, isAuto, isAuthByIp);
}

void Controller::dealSetPortSesssion(const QJsonObject &obj, const QString &requestTag)
{
    d->portSessions->dealSetPortSesssion(obj, requestTag);
}

void Controller::setPortSessionToday(const QString &port)
{
    d->portSessions->setPortSessionToday(port);
}

void Controller::setPortSessionForAutoProxy()
{
    d->portSessions->setPortSessionForAutoProxy();
}

void Controller::startRefreshIpBalanceTask()
{
    d->portSessions->startRefreshIpBalanceTask();
}

#include "core/controller.h"

#include "core/controllerowners.h"

#include "binding/todaylists.h"

// The today, extraction and rotation-history lists and the frees live in TodayLists
// (those of LineLists through d->lineLists, which a test may replace); these are the
// Controller's forwards for the QML and the tests.

void Controller::connectTodayLists()
{
    TodayLists *t = d->todayLists.get();
    connect(t, &TodayLists::getTodayListStatus, this, &Controller::getTodayListStatus);
    connect(t, &TodayLists::getApiTodayListStatus, this, &Controller::getApiTodayListStatus);
    connect(t, &TodayLists::freeOnePortStatus, this, &Controller::freeOnePortStatus);
    connect(t, &TodayLists::freePortStatus, this, &Controller::freePortStatus);
}

void Controller::getTodayList(const QString &type)
{
    d->lineLists.getTodayList(type);
}

QList<QObject *> Controller::getTodayProxyServerInfo(int maxCount, bool type) const
{
    return d->todayLists->getTodayProxyServerInfo(maxCount, type);
}

void Controller::delTodayList(const QString &sn, const QString &ip)
{
    d->todayLists->delTodayList(sn, ip);
}

void Controller::addTodayList(ProxyServerInfo *line)
{
    d->lineLists.addTodayList(line);
}

bool Controller::clearAutoProxyHistory()
{
    return d->todayLists->clearAutoProxyHistory();
}

void Controller::periodicRefresh()
{
    d->lineLists.periodicRefresh();
}

void Controller::freeOneProxyPort(int port)
{
    d->lineLists.freeOneProxyPort(port);
}

void Controller::freeSomeProxyPort(const QString &ports)
{
    d->todayLists->freeSomeProxyPort(ports);
}

void Controller::freeProxyPort()
{
    d->todayLists->freeProxyPort();
}

void Controller::freeInvalidPort()
{
    d->todayLists->freeInvalidPort();
}

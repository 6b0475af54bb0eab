/*
 * Hands the Controller's static-line, batch-bind and restore entry points to StaticSessions or to
 * d->lineLists, and relays the signals of StaticSessions as the Controller's own. Callers and the
 * UI then deal with the Controller alone.
 */
#include "core/controller.h"

#include "core/controllerowners.h"

#include "binding/staticlinerules.h"
#include "binding/staticsessions.h"

// The static lines, batch binds and restores live in StaticSessions (those of LineLists
// through d->lineLists, which a test may replace); these are the Controller's forwards.

void Controller::connectStaticSessions()
{
    // d->staticSessions must exist before this runs. Each connect re-emits a StaticSessions signal
    // as the Controller signal of the same name, so running this twice would deliver every signal
    // twice.
    StaticSessions *s = d->staticSessions.get();
    connect(s, &StaticSessions::getStaticLineListStatus, this,
            &Controller::getStaticLineListStatus);
    connect(s, &StaticSessions::expiringSoonNumChanged, this, &Controller::expiringSoonNumChanged);
    connect(s, &StaticSessions::setPortSessionStatus, this, &Controller::setPortSessionStatus);
    connect(s, &StaticSessions::bindPortForProgramProxyStatus, this,
            &Controller::bindPortForProgramProxyStatus);
    connect(s, &StaticSessions::sureBatchGetIp, this, &Controller::sureBatchGetIp);
    connect(s, &StaticSessions::batchSetPortSessionOver, this,
            &Controller::batchSetPortSessionOver);
    connect(s, &StaticSessions::todayListChanged, this, &Controller::todayListChanged);
    connect(s, &StaticSessions::getUserIpNumsStatus, this, &Controller::getUserIpNumsStatus);
}

void Controller::getUserStaticIpInfo()
{
    d->lineLists.getUserStaticIpInfo();
}

QList<QObject *> Controller::getStaticProxyServerInfo() const
{
    return d->staticSessions->getStaticProxyServerInfo();
}

void Controller::setStaticPortSession(const QString &ip, int port)
{
    d->staticSessions->setStaticPortSession(ip, port);
}

void Controller::qmlSureBatchGetIp()
{
    d->staticSessions->qmlSureBatchGetIp();
}

void Controller::batchSetPortSessionV2()
{
    // Forwards with fixed arguments, unlike the other batch entry points, which pass through
    // unchanged.
    d->lineLists.batchSetPortSessionV2(true, QString());
}

void Controller::setAllTodayPortSessionV2()
{
    d->staticSessions->setAllTodayPortSessionV2();
}

void Controller::setAllStaticPortSession()
{
    d->staticSessions->setAllStaticPortSession();
}

QString Controller::secondsToTimeString(int seconds) const
{
    return StaticLineRules::secondsToTimeString(seconds);
}

void Controller::updateStaticListExpiry()
{
    d->lineLists.updateStaticListExpiry();
}

void Controller::dealGetStaticLine(const QJsonObject &obj)
{
    d->lineLists.dealGetStaticLine(obj);
}

void Controller::dealSetStaticPortSession(const QJsonObject &obj, const QString &requestTag)
{
    d->lineLists.dealSetStaticPortSession(obj, requestTag);
}

void Controller::dealBatchSetPortSession(const QJsonObject &obj, const QString &requestTag)
{
    d->lineLists.dealBatchSetPortSession(obj, requestTag);
}

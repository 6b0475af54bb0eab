/*
 * The Controller re-emits StaticSessions' signals as its own and forwards the QML's calls to it.
 * Some calls go straight to the program's StaticSessions through d->staticSessions. Others go
 * through d->staticLines, which a test may replace, so they reach that replacement.
 * connectStaticSessions has to run before StaticSessions emits, or its signals do not reach the
 * Controller's listeners.
 */
#include "core/controller.h"

#include "core/controllerowners.h"

#include "binding/staticlinerules.h"
#include "binding/staticsessions.h"

// The static lines, batch binds and restores live in StaticSessions (those of StaticLines
// through d->staticLines, which a test may replace); these are the Controller's forwards.

void Controller::connectStaticSessions()
{
    // The connections are made on the program's own StaticSessions, not on d->staticLines, so its
    // signals are relayed even when a test has replaced the lines.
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
    // Goes through staticLines, so a test's replacement answers this request.
    d->staticLines.getUserStaticIpInfo();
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
    d->staticLines.batchSetPortSessionV2(true, QString());
}

void Controller::setAllTodayPortSessionV2()
{
    d->staticSessions->setAllTodayPortSessionV2();
}

void Controller::setAllStaticPortSession()
{
    d->staticSessions->setAllStaticPortSession();
}

// A pure conversion by StaticLineRules; it touches no state of the Controller.
QString Controller::secondsToTimeString(int seconds) const
{
    return StaticLineRules::secondsToTimeString(seconds);
}

void Controller::updateStaticListExpiry()
{
    d->staticLines.updateStaticListExpiry();
}

// The reply handlers below go through staticLines, so a test's replacement receives the parsed
// replies and their request tags.
void Controller::dealGetStaticLine(const QJsonObject &obj)
{
    d->staticLines.dealGetStaticLine(obj);
}

void Controller::dealSetStaticPortSession(const QJsonObject &obj, const QString &requestTag)
{
    d->staticLines.dealSetStaticPortSession(obj, requestTag);
}

void Controller::dealBatchSetPortSession(const QJsonObject &obj, const QString &requestTag)
{
    d->staticLines.dealBatchSetPortSession(obj, requestTag);
}

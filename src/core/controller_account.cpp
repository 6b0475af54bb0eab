/*
 * Routes the Controller's account requests and their reply handlers to the AccountSession held in
 * d->account, adding no logic of its own. Most requests pair with a deal method that takes the
 * reply's QJsonObject, though realNameAuth has none here.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "service/accountsession.h"

// Account services: the Controller's operations are AccountSession's.

void Controller::checkIp()
{
    d->account->checkIp();
}

void Controller::dealCheckIp(const QJsonObject &obj)
{
    d->account->dealCheckIp(obj);
}

bool Controller::getCheckIpReplied() const
{
    // Returns the session's own flag; the Controller keeps no copy of it.
    return d->account->getCheckIpReplied();
}

void Controller::getUesrIpNumber()
{
    d->account->getUesrIpNumber();
}

void Controller::dealUserIpNums(const QJsonObject &obj)
{
    d->account->dealUserIpNums(obj);
}

void Controller::getUesrFlow()
{
    d->account->getUesrFlow();
}

void Controller::dealUserFlow(const QJsonObject &obj)
{
    d->account->dealUserFlow(obj);
}

bool Controller::checkIpIsNeedBuy() const
{
    return d->account->checkIpIsNeedBuy();
}

void Controller::realNameAuth()
{
    d->account->realNameAuth();
}

void Controller::feedback(const QString &name, const QString &email, const QString &detail)
{
    d->account->feedback(name, email, detail);
}

void Controller::dealFeedback(const QJsonObject &obj)
{
    d->account->dealFeedback(obj);
}

void Controller::exchangeCDK(const QString &cdk)
{
    d->account->exchangeCDK(cdk);
}

void Controller::dealExchangeCdk(const QJsonObject &obj)
{
    d->account->dealExchangeCdk(obj);
}

/*
 * Relays AccountSession's ten status signals to the Controller's signals of the same names. Every
 * sign-in, registration, captcha, sign-out and Google-login call, and each deal* reply handler, is
 * forwarded to the AccountSession in d. The getters return the session's values unchanged.
 */
#include "core/controller.h"

#include "core/controllerowners.h"
#include "service/accountsession.h"

// Sign-in and session: the Controller's operations are AccountSession's.

void Controller::connectAccountSession()
{
    // get() yields the raw pointer while the smart pointer in d keeps ownership. Every forward in
    // this file dereferences account, so it must be set.
    AccountSession *a = d->account.get();
    connect(a, &AccountSession::loginStatus, this, &Controller::loginStatus);
    connect(a, &AccountSession::loginOutStatus, this, &Controller::loginOutStatus);
    connect(a, &AccountSession::sendVerImage, this, &Controller::sendVerImage);
    connect(a, &AccountSession::changeBillingMode, this, &Controller::changeBillingMode);
    connect(a, &AccountSession::checkIpStatus, this, &Controller::checkIpStatus);
    connect(a, &AccountSession::getUserIpNumsStatus, this, &Controller::getUserIpNumsStatus);
    connect(a, &AccountSession::getUserFlowStatus, this, &Controller::getUserFlowStatus);
    connect(a, &AccountSession::feedbackStatus, this, &Controller::feedbackStatus);
    connect(a, &AccountSession::exchangeCdkStatus, this, &Controller::exchangeCdkStatus);
    connect(a, &AccountSession::exchangeCdkResultUnknown, this,
            &Controller::exchangeCdkResultUnknown);
}

void Controller::login(const QString &username, const QString &passwd)
{
    // Username and password go to AccountSession as given, with no trimming or checking here.
    d->account->login(username, passwd);
}

void Controller::autoLogin()
{
    d->account->autoLogin();
}

// The answer comes from AccountSession unchanged.
bool Controller::hasStoredPassword() const
{
    return d->account->hasStoredPassword();
}

void Controller::loginStored()
{
    d->account->loginStored();
}

void Controller::googleLogin()
{
    d->account->googleLogin();
}

void Controller::checkGoogleStatus()
{
    d->account->checkGoogleStatus();
}

void Controller::getCaptcha()
{
    d->account->getCaptcha();
}

void Controller::register4ClientV2(const QString &username, const QString &passwd,
                                   const QString &captcha_verify)
{
    // At this level this differs from register4Client only by the extra captcha_verify argument,
    // which is passed through untouched.
    d->account->register4ClientV2(username, passwd, captcha_verify);
}

void Controller::register4Client(const QString &username, const QString &passwd)
{
    d->account->register4Client(username, passwd);
}

void Controller::loginOut()
{
    d->account->loginOut();
}

QString Controller::getCaptchaId() const
{
    return d->account->getCaptchaId();
}

int Controller::getGoogleLoginCount() const
{
    return d->account->getGoogleLoginCount();
}

int Controller::getGoogleLoginInterval() const
{
    return d->account->getGoogleLoginInterval();
}

// ms is passed on with no range check here.
void Controller::setGoogleLoginInterval(int ms)
{
    d->account->setGoogleLoginInterval(ms);
}

void Controller::dealLoginInfo(const QJsonObject &obj)
{
    // Each deal* handler passes the reply's JSON object to AccountSession unchanged.
    d->account->dealLoginInfo(obj);
}

void Controller::dealCheckGoogleLogin(const QJsonObject &obj)
{
    d->account->dealCheckGoogleLogin(obj);
}

void Controller::dealRegisterInfo(const QJsonObject &obj)
{
    d->account->dealRegisterInfo(obj);
}

void Controller::dealLogoutInfo(const QJsonObject &obj)
{
    d->account->dealLogoutInfo(obj);
}

void Controller::dealGetCaptcha(const QJsonObject &obj)
{
    d->account->dealGetCaptcha(obj);
}

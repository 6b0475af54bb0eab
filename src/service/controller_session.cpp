/*
 * This file handles sign-in and the session's lifecycle. Password login, token login, both
 * registrations and the Google poll each post a form. Their replies meet in completeSignIn, which
 * stores the session in UserInfo, saves the config, clears the previous user's lists and runs the
 * optional seams in m_sessionSeams to reload the user's files and lists. m_loginFallbackPending
 * links a refused token to a single password retry. m_googleLoginPoll decides for each status
 * reply whether to sign in, keep polling or give up. The logout, give-up and dialog-failure
 * handlers turn the ends of requests into loginStatus and related signals.
 */
#include "core/controller.h"

#include "core/controllerowners.h"

#include <QHttpMultiPart>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "core/logging.h"
#include "model/userinfo.h"
#include "platform/urlopener.h"
#include "service/accountforms.h"
#include "service/sessiontexts.h"
#include "storage/userfilename.h"

namespace {

// Seams are optional callables, and an unset one is skipped, so completeSignIn works with any
// subset of them installed.
template <typename Seam, typename... Args> void run(const Seam &seam, Args &&...args)
{
    if (seam)
        seam(std::forward<Args>(args)...);
}

} // namespace

void Controller::postAccountForm(const QString &path, const QList<QPair<QString, QString>> &fields)
{
    // Each field goes into a fresh multipart as UTF-8 form data, and the form is posted to
    // webDomain plus path with an empty request tag.
    QHttpMultiPart *form = newForm();
    for (const auto &field : fields)
        addFormData(form, field.first, field.second);
    httpRequestPost(m_state.webDomain + path, form, QString());
}

void Controller::login(const QString &username, const QString &passwd)
{
    qCInfo(lcService) << "login!";
    qCInfo(lcService) << "username:" << username;
    // If already signed in, or if either field is empty, nothing is sent and no signal follows.
    // The credentials are stored before the reply, so a later token refusal can retry with them.
    if (m_state.isLogin || username.isEmpty() || passwd.isEmpty())
        return;
    UserInfo *user = UserInfo::getInstance();
    user->setUserName(username);
    user->setPassword(passwd);
    postAccountForm(loginApi, AccountForms::login(username, passwd));
}

void Controller::autoLogin()
{
    qCInfo(lcService) << "autoLogin!";
    if (m_state.isLogin)
        return;
    // The stored session id is sent as the sign-in token.
    postAccountForm(autoLoginApi, AccountForms::autoLogin(UserInfo::getInstance()->getSessionId()));
}

bool Controller::hasStoredPassword() const
{
    return !UserInfo::getInstance()->getPassword().isEmpty();
}

void Controller::loginStored()
{
    if (m_state.isLogin)
        return;
    const UserInfo *user = UserInfo::getInstance();
    if (user->getUserName().isEmpty() || user->getPassword().isEmpty()) {
        // The caller waits for an answer (the start-up sign-in, a time-out re-send).
        emit loginStatus(
            false, SessionTexts::text(SessionTexts::Text::SignInNeedsPassword, m_state.currentLanguage));
        return;
    }
    login(user->getUserName(), user->getPassword());
}

void Controller::googleLogin()
{
    QUrl page(m_state.officalWebSit + QStringLiteral("/web/googlelogin"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("device"), m_state.uuid);
    page.setQuery(query);
    UrlOpener::open(page);
    // The poll count restarts with each Google sign-in, and the poll timer, when present, starts
    // at m_googleLoginIntervalMs.
    m_googleLoginPoll.start();
    if (m_state.timers.googleLoginTimer)
        m_state.timers.googleLoginTimer->start(m_googleLoginIntervalMs);
}

void Controller::checkGoogleStatus()
{
    postAccountForm(googleLoginStatusApi, AccountForms::googleLoginStatus(m_state.uuid));
}

void Controller::getCaptcha()
{
    postAccountForm(getCaptchaApi, {});
}

void Controller::register4ClientV2(const QString &username, const QString &passwd,
                                   const QString &captcha_verify)
{
    // An empty name or password sends nothing. captchaId is the one saved by the last successful
    // dealGetCaptcha.
    if (username.isEmpty() || passwd.isEmpty())
        return;
    UserInfo *user = UserInfo::getInstance();
    user->setUserName(username);
    user->setPassword(passwd);
    postAccountForm(verRegisterApi,
                    AccountForms::registerV2(username, passwd, captchaId, captcha_verify));
}

void Controller::register4Client(const QString &username, const QString &passwd)
{
    if (username.isEmpty() || passwd.isEmpty())
        return;
    UserInfo *user = UserInfo::getInstance();
    user->setUserName(username);
    user->setPassword(passwd);
    postAccountForm(registerApi, AccountForms::registerPlain(username, passwd));
}

void Controller::loginOut()
{
    postAccountForm(logoutApi, AccountForms::logout(UserInfo::getInstance()->getSessionId()));
}

void Controller::zeroTraffic()
{
    UserInfo *user = UserInfo::getInstance();
    user->setFlowAllBuy(0);
    user->setFlowBalance(0);
    user->setUserFlow(0);
}

void Controller::dealLoginInfo(const QJsonObject &obj)
{
    if (m_state.isLogin)
        return;
    // Traffic is zeroed before parsing, so a reply without those figures, or a refusal, leaves
    // zeros rather than the previous user's figures.
    zeroTraffic();
    // Never the reply itself: it carries the scrambled password and the session.
    qCInfo(lcService) << "dealLoginInfo---->json:";
    const SignInReply reply = SignInReply::parse(obj);
    if (reply.code == 0) {
        m_loginFallbackPending = false;
        completeSignIn(reply, SignInKind::Password);
        return;
    }
    // Example: a token refusal with no fallback pending sets the flag and calls login. If that
    // password sign-in is refused too, the flag is already set, so this branch is skipped and
    // loginStatus carries the reply's message.
    if (SignInReply::isTokenRefused(reply.code) && !m_loginFallbackPending) {
        // One password sign-in in place of the refused token; its own refusal ends it.
        m_loginFallbackPending = true;
        const UserInfo *user = UserInfo::getInstance();
        if (user->getUserName().isEmpty() || user->getPassword().isEmpty()) {
            m_loginFallbackPending = false;
            emit loginStatus(false, SessionTexts::text(SessionTexts::Text::SignInNeedsPassword,
                                                       m_state.currentLanguage));
            return;
        }
        login(user->getUserName(), user->getPassword());
        return;
    }
    m_loginFallbackPending = false;
    emit loginStatus(false, reply.msg);
}

void Controller::dealCheckGoogleLogin(const QJsonObject &obj)
{
    const SignInReply reply = SignInReply::parse(obj);
    // Here code 1 counts as success, unlike code 0 for a password sign-in; the poll picks the step
    // from that and from isLogin.
    const GoogleLoginPoll::Step step = m_googleLoginPoll.onStatusReply(m_state.isLogin, reply.code == 1);
    if (step == GoogleLoginPoll::Step::Ignore)
        return;
    // Only the steps that act, signing in or giving up, zero the traffic; an ignored reply leaves
    // it as it was.
    zeroTraffic();
    switch (step) {
    case GoogleLoginPoll::Step::SignIn:
        m_loginFallbackPending = false;
        completeSignIn(reply, SignInKind::Google);
        break;
    case GoogleLoginPoll::Step::GiveUp:
        qCInfo(lcService) << "google login: no sign-in after" << m_googleLoginPoll.count()
                          << "status replies";
        stopTimer4GoogleLogin();
        break;
    case GoogleLoginPoll::Step::KeepOn:
    case GoogleLoginPoll::Step::Ignore:
        break;
    }
}

void Controller::dealRegisterInfo(const QJsonObject &obj)
{
    zeroTraffic();
    const SignInReply reply = SignInReply::parse(obj);
    if (reply.code != 0) {
        emit loginStatus(false, reply.msg);
        return;
    }
    m_loginFallbackPending = false;
    completeSignIn(reply, SignInKind::Registration);
}

void Controller::completeSignIn(const SignInReply &reply, SignInKind kind)
{
    // A registration leaves the typed password, the pay and referral URLs and the traffic figures
    // alone. It also reads one extra today-list file and asks only for today types 0 and 1.
    const bool registration = kind == SignInKind::Registration;
    UserInfo *user = UserInfo::getInstance();
    user->setSessionId(reply.sessionId);
    user->setUserName(reply.userName);
    user->setEmail(reply.email);
    user->setPwd(reply.pwd);
    // A registration keeps the password that was typed.
    if (!registration)
        user->setPassword(QString::fromUtf8(m_state.textCipher.decrypt(reply.pwd.toUtf8())));
    user->setIpNums(reply.ipNums);
    if (!registration) {
        m_state.rechargeUrl = reply.payDeskUrl;
        m_state.referralUrl = reply.referralUrl;
    }
    // The lifetime of bindings changes only with a usable value: a missing one would
    // expire every binding at once.
    if (kind == SignInKind::Password && reply.effectiveTime)
        m_state.effectiveTime = *reply.effectiveTime;
    m_state.isLogin = true;
    if (!registration) {
        if (reply.allBuy)
            user->setFlowAllBuy(*reply.allBuy);
        if (reply.balance)
            user->setFlowBalance(*reply.balance);
        if (reply.userFlow)
            user->setUserFlow(*reply.userFlow);
    }
    // Also after a registration: the phone topic belongs to the new user.
    computeDeviceCode(user->getUserName());
    saveConfigToFile();

    // The previous user's lists are saved and cleared before anything of the new user is read.
    clearPerUserLists();
    const QString name = user->getUserName();
    // A name that cannot name a file skips every file read, but lists are still requested from the
    // server.
    const bool withFiles = UserFileName::isUsable(name);
    if (!withFiles)
        qCWarning(lcService) << "user name cannot name a file; per-user files skipped:" << name;

    if (withFiles) {
        run(m_sessionSeams.readProgramList, name + QStringLiteral("_progameList.json"));
        run(m_sessionSeams.readTodayListInfo, name + QStringLiteral("_todayList.json"));
        if (registration) {
            run(m_sessionSeams.readTodayListInfo, name + QStringLiteral("_api_todayList.json"));
        } else {
            run(m_sessionSeams.readReadNoticeFromFile);
            run(m_sessionSeams.readProxyIpCoolingList);
        }
    }
    const QStringList todayTypes = registration
                                       ? QStringList{QStringLiteral("0"), QStringLiteral("1")}
                                       : QStringList{QStringLiteral("0"), QStringLiteral("1"),
                                                     QStringLiteral("3"), QStringLiteral("4")};
    for (const QString &type : todayTypes)
        run(m_sessionSeams.getTodayList, type);
    run(m_sessionSeams.getFavoriteList);

    // The list refresh runs every 300000 ms (five minutes) and the static-IP info every 1000 ms,
    // each only if its timer exists.
    if (m_state.timers.refreshListTimer)
        m_state.timers.refreshListTimer->start(300000);
    if (m_state.timers.staticIpInfoTimer)
        m_state.timers.staticIpInfoTimer->start(1000);

    if (withFiles) {
        run(m_sessionSeams.readStaticList);
        run(m_sessionSeams.readAutoProxyList);
    }
    run(m_sessionSeams.getUserStaticIpInfo);
    run(m_sessionSeams.getNoticeInfo);
    if (withFiles)
        run(m_sessionSeams.readPhoneInfoList);
    run(m_sessionSeams.startPhoneRelayAfterLogin);
    if (kind == SignInKind::Password)
        run(m_sessionSeams.readTimeZoneInfo);

    // Example: a balance of 500 with 0 IPs switches to billing mode 1, while a zero balance or any
    // positive IP count leaves the mode unchanged.
    if (!registration && user->getFlowBalance() > 0 && user->getIpNums() <= 0)
        emit changeBillingMode(1);

    emit loginStatus(true, QString());
    // Whichever path signed the user in, a Google poll still running has nothing left to
    // wait for (and a late success of it must not sign in again).
    stopTimer4GoogleLogin();
}

void Controller::clearPerUserLists()
{
    // The outgoing user's phone info is saved through its seam before the list is cleared.
    run(m_sessionSeams.savePhoneInfoListOfReadUser);
    m_state.phoneInfoList.clear();
    d->clearSignInLists();
    m_state.programNameList.clear();
    m_state.readNoticeId.clear();
}

void Controller::dealGetCaptcha(const QJsonObject &obj)
{
    const QJsonValue code = obj.value(QLatin1String("code"));
    // Only a numeric code of 0 is accepted. Anything else, including a missing code, leaves
    // captchaId unchanged and shows no image.
    if (!code.isDouble() || code.toInt(-1) != 0)
        return;
    const QJsonObject data = obj.value(QLatin1String("ret_data")).toObject();
    captchaId = data.value(QLatin1String("captchaId")).toString();
    emit sendVerImage(data.value(QLatin1String("img")).toString());
}

void Controller::dealLogoutInfo(const QJsonObject &obj)
{
    qCInfo(lcService) << "LogoutInfo:" << obj;
    const QJsonValue code = obj.value(QLatin1String("code"));
    // Whatever the answer, the session ends here; the state changes before the signal so
    // that its receivers see the user signed out.
    m_state.isLogin = false;
    if (m_state.timers.refreshListTimer)
        m_state.timers.refreshListTimer->stop();
    if (m_state.timers.phoneStatusTimer)
        m_state.timers.phoneStatusTimer->stop();
    // Success means a numeric code of exactly 1, and the refresh and phone-status timers have
    // already stopped either way.
    emit loginOutStatus(code.isDouble() && code.toInt(-1) == 1, QString());
}

void Controller::resendAutoLogin()
{
    autoLogin();
}

void Controller::dealRequestGaveUp(TimeoutAction action)
{
    // A sign-in that ran out of re-sends clears the fallback flag and reports no connection,
    // unless a sign-in has already completed.
    switch (action) {
    case TimeoutAction::LoginTimeout:
    case TimeoutAction::AutoLoginAgain:
        m_loginFallbackPending = false;
        if (!m_state.isLogin)
            emit loginStatus(
                false, SessionTexts::text(SessionTexts::Text::SignInNoConnection, m_state.currentLanguage));
        break;
    case TimeoutAction::CheckIpAgain:
        // The splash must still hear that the check failed.
        dealCheckIpNetworkError();
        break;
    default:
        // Other requests just stop until a user action or a timer asks again.
        break;
    }
}

void Controller::dealDialogRequestFailed(TimeoutAction action)
{
    switch (action) {
    case TimeoutAction::RegisterFailed:
        emit loginStatus(false,
                         SessionTexts::text(SessionTexts::Text::RegisterNoAnswer, m_state.currentLanguage));
        break;
    case TimeoutAction::ExchangeCdkFailed:
        emit exchangeCdkStatus(false, 0);
        break;
    case TimeoutAction::UserFlowFailed:
        emit getUserFlowStatus(false, QString());
        break;
    default:
        break;
    }
}

// Each account reply key is bound to its handler on d->router, and each key is the handler's own
// name.
void Controller::registerAccountReplies()
{
    ReplyRouter &r = d->router;
    r.handle("dealLoginInfo", this, &Controller::dealLoginInfo);
    r.handle("dealCheckGoogleLogin", this, &Controller::dealCheckGoogleLogin);
    r.handle("dealRegisterInfo", this, &Controller::dealRegisterInfo);
    r.handle("dealLogoutInfo", this, &Controller::dealLogoutInfo);
    r.handle("dealGetCaptcha", this, &Controller::dealGetCaptcha);
    r.handle("dealUserIpNums", this, &Controller::dealUserIpNums);
    r.handle("dealUserFlow", this, &Controller::dealUserFlow);
    r.handle("dealCheckIp", this, &Controller::dealCheckIp);
    r.handle("dealFeedback", this, &Controller::dealFeedback);
    r.handle("dealExchangeCdk", this, &Controller::dealExchangeCdk);
}

#include "service/accountsession.h"

#include <QPointer>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "binding/linelists.h"
#include "binding/portbindings.h"
#include "core/base/appstate.h"
#include "core/base/logging.h"
#include "core/base/ratelimitedlog.h"
#include "model/userinfo.h"
#include "phone/phonerelay.h"
#include "platform/urlopener.h"
#include "runtime/browsertools.h"
#include "service/accountforms.h"
#include "service/accountreplies.h"
#include "service/endpoints.h"
#include "service/replyrouter.h"
#include "service/servicedata.h"
#include "service/sessiontexts.h"
#include "service/signinhost.h"
#include "service/transport.h"
#include "storage/listfiles.h"
#include "storage/textcipher.h"
#include "storage/userfilename.h"

namespace {

// The clear text of a sign-in reply's password token; empty when the token holds no
// password: nothing, bytes that are not UTF-8, or a NUL (which no typed password has and
// the engine's command line could not carry).
QString passwordOfToken(const TextCipher &cipher, const QString &token)
{
    if (token.isEmpty())
        return QString();
    const QByteArray clear = cipher.decrypt(token.toUtf8());
    if (clear.isEmpty() || clear.contains('\0'))
        return QString();
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(clear.constData(), clear.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return QString();
    return text;
}

} // namespace

AccountSession::AccountSession(const Shared &shared, UserInfo &user, Transport &transport,
                               ListFiles &listFiles, const Peers &peers, PortBindings &bindings,
                               SignInHost &host, QObject *parent)
    : QObject(parent), m_shared(shared), m_user(user), m_transport(transport),
      m_listFiles(listFiles), m_lineLists(peers.lineLists), m_favoriteLines(peers.favoriteLines),
      m_staticLines(peers.staticLines), m_serviceData(peers.serviceData),
      m_phoneRelay(peers.phoneRelay), m_browserTools(peers.browserTools), m_bindings(bindings),
      m_host(host)
{
}

AccountSession::~AccountSession() = default;

void AccountSession::registerReplies(ReplyRouter &r)
{
    r.handle("dealLoginInfo", this, &AccountSession::dealLoginInfo);
    r.handle("dealCheckGoogleLogin", this, &AccountSession::dealCheckGoogleLogin);
    r.handle("dealRegisterInfo", this, &AccountSession::dealRegisterInfo);
    r.handle("dealLogoutInfo", this, &AccountSession::dealLogoutInfo);
    r.handle("dealGetCaptcha", this, &AccountSession::dealGetCaptcha);
    r.handle("dealUserIpNums", this, &AccountSession::dealUserIpNums);
    r.handle("dealUserFlow", this, &AccountSession::dealUserFlow);
    r.handle("dealCheckIp", this, &AccountSession::dealCheckIp);
    r.handle("dealFeedback", this, &AccountSession::dealFeedback);
    r.handle("dealExchangeCdk", this, &AccountSession::dealExchangeCdk);
}

void AccountSession::postAccountForm(const char *path, const QList<QPair<QString, QString>> &fields)
{
    m_transport.postForm(m_shared.hosts.webDomain + QLatin1String(path), fields, QString());
}

// ---- sign-in and session -------------------------------------------------------------------

void AccountSession::login(const QString &username, const QString &passwd)
{
    qCInfo(lcService) << "login!";
    qCInfo(lcService) << "username:" << username;
    if (m_shared.session.isLogin || username.isEmpty() || passwd.isEmpty())
        return;
    m_user.setUserName(username);
    m_user.setPassword(passwd);
    postAccountForm(Api::login, AccountForms::login(username, passwd));
}

void AccountSession::autoLogin()
{
    qCInfo(lcService) << "autoLogin!";
    if (m_shared.session.isLogin)
        return;
    postAccountForm(Api::autoLogin, AccountForms::autoLogin(m_user.getSessionId()));
}

bool AccountSession::hasStoredPassword() const
{
    return !m_user.getPassword().isEmpty();
}

void AccountSession::loginStored()
{
    if (m_shared.session.isLogin)
        return;
    if (m_user.getUserName().isEmpty() || m_user.getPassword().isEmpty()) {
        // The caller waits for an answer (the start-up sign-in, a time-out re-send).
        emit loginStatus(false, SessionTexts::text(SessionTexts::Text::SignInNeedsPassword,
                                                   m_shared.environment.currentLanguage));
        return;
    }
    login(m_user.getUserName(), m_user.getPassword());
}

void AccountSession::googleLogin()
{
    QUrl page(m_shared.hosts.officalWebSit + QStringLiteral("/web/googlelogin"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("device"), m_shared.identity.uuid);
    page.setQuery(query);
    UrlOpener::open(page);
    m_googleLoginPoll.start();
    if (m_shared.timers.googleLoginTimer)
        m_shared.timers.googleLoginTimer->start(m_googleLoginIntervalMs);
}

void AccountSession::checkGoogleStatus()
{
    postAccountForm(Api::googleLoginStatus,
                    AccountForms::googleLoginStatus(m_shared.identity.uuid));
}

void AccountSession::getCaptcha()
{
    postAccountForm(Api::getCaptcha, {});
}

void AccountSession::register4ClientV2(const QString &username, const QString &passwd,
                                       const QString &captcha_verify)
{
    if (username.isEmpty() || passwd.isEmpty())
        return;
    m_user.setUserName(username);
    m_user.setPassword(passwd);
    postAccountForm(Api::verRegister,
                    AccountForms::registerV2(username, passwd, captchaId, captcha_verify));
}

void AccountSession::register4Client(const QString &username, const QString &passwd)
{
    if (username.isEmpty() || passwd.isEmpty())
        return;
    m_user.setUserName(username);
    m_user.setPassword(passwd);
    postAccountForm(Api::registerAccount, AccountForms::registerPlain(username, passwd));
}

void AccountSession::loginOut()
{
    m_listFiles.flushListSaves();
    postAccountForm(Api::logout, AccountForms::logout(m_user.getSessionId()));
}

void AccountSession::zeroTraffic()
{
    m_user.setFlowAllBuy(0);
    m_user.setFlowBalance(0);
    m_user.setUserFlow(0);
}

void AccountSession::stopGoogleLoginTimer()
{
    if (m_shared.timers.googleLoginTimer)
        m_shared.timers.googleLoginTimer->stop();
}

void AccountSession::dealLoginInfo(const QJsonObject &obj)
{
    if (m_shared.session.isLogin)
        return;
    zeroTraffic();
    // Never the reply itself: it carries the scrambled password and the session.
    qCInfo(lcService) << "dealLoginInfo---->json:";
    const SignInReply reply = SignInReply::parse(obj);
    if (reply.code == 0) {
        m_loginFallbackPending = false;
        completeSignIn(reply, SignInKind::Password);
        return;
    }
    if (SignInReply::isTokenRefused(reply.code) && !m_loginFallbackPending) {
        // One password sign-in in place of the refused token; its own refusal ends it.
        m_loginFallbackPending = true;
        if (m_user.getUserName().isEmpty() || m_user.getPassword().isEmpty()) {
            m_loginFallbackPending = false;
            emit loginStatus(false, SessionTexts::text(SessionTexts::Text::SignInNeedsPassword,
                                                       m_shared.environment.currentLanguage));
            return;
        }
        login(m_user.getUserName(), m_user.getPassword());
        return;
    }
    m_loginFallbackPending = false;
    emit loginStatus(false, reply.msg);
}

void AccountSession::dealCheckGoogleLogin(const QJsonObject &obj)
{
    const SignInReply reply = SignInReply::parse(obj);
    const GoogleLoginPoll::Step step =
        m_googleLoginPoll.onStatusReply(m_shared.session.isLogin, reply.code == 1);
    if (step == GoogleLoginPoll::Step::Ignore)
        return;
    zeroTraffic();
    switch (step) {
    case GoogleLoginPoll::Step::SignIn:
        m_loginFallbackPending = false;
        completeSignIn(reply, SignInKind::Google);
        break;
    case GoogleLoginPoll::Step::GiveUp:
        qCInfo(lcService) << "google login: no sign-in after" << m_googleLoginPoll.count()
                          << "status replies";
        stopGoogleLoginTimer();
        // The Login dialog waits for an answer to its Google button as for Sign In; polls
        // still on their way when the poll gave up say nothing more.
        if (m_googleLoginPoll.count() == GoogleLoginPoll::kMaxUnsuccessfulReplies)
            emit loginStatus(false, SessionTexts::text(SessionTexts::Text::GoogleSignInGaveUp,
                                                       m_shared.environment.currentLanguage));
        break;
    case GoogleLoginPoll::Step::KeepOn:
    case GoogleLoginPoll::Step::Ignore:
        break;
    }
}

void AccountSession::dealRegisterInfo(const QJsonObject &obj)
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

void AccountSession::completeSignIn(const SignInReply &reply, SignInKind kind)
{
    const bool registration = kind == SignInKind::Registration;
    // The account the password held so far was entered or stored for.
    const QString passwordOwner = m_user.getUserName();
    m_user.setSessionId(reply.sessionId);
    m_user.setUserName(reply.userName);
    m_user.setEmail(reply.email);
    m_user.setPwd(reply.pwd);
    // A registration keeps the password that was typed; so does a sign-in whose reply
    // holds no usable password, or the stored account, the token fallback and the engine
    // would be left with an empty or garbled one. A password held for another account
    // (a Google sign-in) never stays with this one.
    if (!registration) {
        const QString password = passwordOfToken(m_shared.cipher, reply.pwd);
        if (!password.isEmpty()) {
            m_user.setPassword(password);
        } else if (reply.userName.compare(passwordOwner, Qt::CaseInsensitive) != 0) {
            m_user.setPassword(QString());
        } else {
            qCWarning(lcService) << "sign-in reply holds no usable password; the entered one stays";
        }
    }
    m_user.setIpNums(reply.ipNums);
    if (!registration) {
        m_shared.hosts.rechargeUrl = reply.payDeskUrl;
        m_shared.hosts.referralUrl = reply.referralUrl;
    }
    // The lifetime of bindings changes only with a usable value: a missing one would
    // expire every binding at once.
    if (kind == SignInKind::Password && reply.effectiveTime)
        m_shared.session.effectiveTime = *reply.effectiveTime;
    m_shared.session.isLogin = true;
    if (!registration) {
        if (reply.allBuy)
            m_user.setFlowAllBuy(*reply.allBuy);
        if (reply.balance)
            m_user.setFlowBalance(*reply.balance);
        if (reply.userFlow)
            m_user.setUserFlow(*reply.userFlow);
    }
    // Also after a registration: the phone topic belongs to the new user.
    m_host.computeDeviceCode(m_user.getUserName());
    m_host.saveConfigToFile();

    clearPerUserLists();
    const QString name = m_user.getUserName();
    const bool withFiles = UserFileName::isUsable(name);
    if (!withFiles)
        qCWarning(lcService) << "user name cannot name a file; per-user files skipped:" << name;

    // The files are read in this order, between the requests; a large one is read ahead
    // off the GUI thread, so that the window keeps answering while it is parsed.
    QVector<SignInStep> steps;
    const auto read = [&steps, withFiles](const QString &file, std::function<void()> run) {
        if (withFiles)
            steps.append(SignInStep{file, std::move(run)});
    };
    const auto then = [&steps](std::function<void()> run) {
        steps.append(SignInStep{QString(), std::move(run)});
    };
    const QString programs = name + QStringLiteral("_progameList.json");
    const QString today = name + QStringLiteral("_todayList.json");
    const QString apiToday = name + QStringLiteral("_api_todayList.json");
    read(programs, [this, programs] { m_listFiles.readProgramList(programs); });
    read(today, [this, today] { m_listFiles.readTodayListInfo(today); });
    if (registration) {
        read(apiToday, [this, apiToday] { m_listFiles.readTodayListInfo(apiToday); });
    } else {
        read(name + QStringLiteral("_notice.json"),
             [this] { m_listFiles.readReadNoticeFromFile(); });
        read(name + QStringLiteral("_proxyIpCooling.json"),
             [this] { m_listFiles.readProxyIpCoolingList(); });
    }
    then([this, registration] {
        const QStringList todayTypes = registration
                                           ? QStringList{QStringLiteral("0"), QStringLiteral("1")}
                                           : QStringList{QStringLiteral("0"), QStringLiteral("1"),
                                                         QStringLiteral("3"), QStringLiteral("4")};
        for (const QString &type : todayTypes)
            m_lineLists.getTodayList(type);
        m_favoriteLines.getFavoriteList();
        if (m_shared.timers.refreshListTimer)
            m_shared.timers.refreshListTimer->start(300000);
        if (m_shared.timers.staticIpInfoTimer)
            m_shared.timers.staticIpInfoTimer->start(1000);
    });
    read(name + QStringLiteral("_staticList.json"), [this] { m_listFiles.readStaticList(); });
    read(name + QStringLiteral("_autoProxyList.json"), [this] { m_listFiles.readAutoProxyList(); });
    then([this] {
        m_staticLines.getUserStaticIpInfo();
        m_serviceData.getNoticeInfo();
    });
    read(name + QStringLiteral("_phoneInfoList.json"), [this] { m_listFiles.readPhoneInfoList(); });
    then([this, kind, registration] {
        m_phoneRelay.startPhoneRelayAfterLogin();
        if (kind == SignInKind::Password)
            m_browserTools.readTimeZoneInfo();

        if (!registration && m_user.getFlowBalance() > 0 && m_user.getIpNums() <= 0)
            emit changeBillingMode(1);

        emit loginStatus(true, QString());
        // Whichever path signed the user in, a Google poll still running has nothing left to
        // wait for (and a late success of it must not sign in again).
        stopGoogleLoginTimer();
    });
    runSignInSteps(++m_signIn, steps, 0);
}

void AccountSession::runSignInSteps(quint64 signIn, const QVector<SignInStep> &steps, int from)
{
    for (int i = from; i < steps.size(); ++i) {
        if (signIn != m_signIn)
            return; // a newer sign-in or a sign-out
        const SignInStep &step = steps.at(i);
        if (step.file.isEmpty()) {
            step.run();
            continue;
        }
        QPointer<AccountSession> self(this);
        m_listFiles.prepareRead(step.file, [self, signIn, steps, i] {
            if (!self || signIn != self->m_signIn)
                return;
            steps.at(i).run();
            self->runSignInSteps(signIn, steps, i + 1);
        });
        return;
    }
}

void AccountSession::clearPerUserLists()
{
    // The earlier user's coalesced saves go to that user's files while the lists hold them.
    m_listFiles.flushListSaves();
    m_listFiles.savePhoneInfoListOfReadUser();
    m_shared.session.phoneInfoList.clear();
    m_bindings.clearSignInLists();
    m_shared.session.programNameList.clear();
    m_shared.session.readNoticeId.clear();
}

void AccountSession::dealGetCaptcha(const QJsonObject &obj)
{
    const QJsonValue code = obj.value(QLatin1String("code"));
    if (!code.isDouble() || code.toInt(-1) != 0)
        return;
    const QJsonObject data = obj.value(QLatin1String("ret_data")).toObject();
    captchaId = data.value(QLatin1String("captchaId")).toString();
    emit sendVerImage(data.value(QLatin1String("img")).toString());
}

void AccountSession::dealLogoutInfo(const QJsonObject &obj)
{
    qCInfo(lcService) << "LogoutInfo:" << obj;
    // The steps of a sign-in still reading its files go no further.
    ++m_signIn;
    m_listFiles.flushListSaves();
    const QJsonValue code = obj.value(QLatin1String("code"));
    // Whatever the answer, the session ends here; the state changes before the signal so
    // that its receivers see the user signed out.
    m_shared.session.isLogin = false;
    if (m_shared.timers.refreshListTimer)
        m_shared.timers.refreshListTimer->stop();
    if (m_shared.timers.phoneStatusTimer)
        m_shared.timers.phoneStatusTimer->stop();
    emit loginOutStatus(code.isDouble() && code.toInt(-1) == 1, QString());
}

// ---- account services ----------------------------------------------------------------------

void AccountSession::checkIp()
{
    qCInfo(lcService) << "checkIp----->";
    qCInfo(lcService) << "checkIp->interfaceStr:"
                      << QString(m_shared.hosts.webDomain + QLatin1String(Api::checkIp));
    postAccountForm(Api::checkIp, {});
}

void AccountSession::dealCheckIp(const QJsonObject &obj)
{
    // The first reply of the run, whichever request it answers, only marks the check as
    // answered.
    if (!checkIpReplied) {
        checkIpReplied = true;
        return;
    }
    qCInfo(lcService) << "dealCheckIp:" << obj;
    const AccountReplies::CheckIp reply = AccountReplies::checkIp(obj);
    m_shared.session.isDisableIp = !reply.allowed;
    emit checkIpStatus(reply.allowed, reply.ip, reply.msg);
}

void AccountSession::dealCheckIpNetworkError()
{
    // An unreachable server or an unreadable answer says nothing about this client's
    // address: isDisableIp stays. Only the splash waits for each outcome, so once it has
    // handed over nothing is raised (a check that gives up says so, dealRequestGaveUp).
    if (m_shared.session.isStartCreateOver)
        return;
    if (!checkIpReplied) {
        checkIpReplied = true;
        return;
    }
    emit checkIpStatus(false, QString(),
                       SessionTexts::text(SessionTexts::Text::CheckIpNoConnection,
                                          m_shared.environment.currentLanguage));
}

void AccountSession::getUesrIpNumber()
{
    qCInfo(lcService) << "getUesrIpNumber!";
    qCInfo(lcService) << "getUesrIpNumber->interfaceStr:"
                      << QString(m_shared.hosts.webDomain + QLatin1String(Api::getIpBalance));
    postAccountForm(Api::getIpBalance, {});
}

void AccountSession::refreshIpBalanceOnce()
{
    // The transport's own time-out (10 s) ends every request; one whose reply could not be
    // read has no other outcome here.
    constexpr qint64 kOutcomeWaitMs = 10000;
    if (m_ipBalanceOnceSent.isValid() && m_ipBalanceOnceSent.elapsed() < kOutcomeWaitMs) {
        if (RateLimitedLog::allowHere())
            qCInfo(lcService) << "getUesrIpNumber: the last one is still on its way";
        return;
    }
    m_ipBalanceOnceSent.start();
    qCInfo(lcService) << "getUesrIpNumber!";
    m_transport.postForm(m_shared.hosts.webDomain + QLatin1String(Api::getIpBalance), {},
                         ipBalanceOnceTag());
}

void AccountSession::dealIpBalanceOnceFailed()
{
    m_ipBalanceOnceSent.invalidate();
}

void AccountSession::dealUserIpNums(const QJsonObject &obj, const QString &requestTag)
{
    if (requestTag == ipBalanceOnceTag())
        m_ipBalanceOnceSent.invalidate();
    const std::optional<int> balance = AccountReplies::ipBalance(obj);
    if (!balance) {
        emit getUserIpNumsStatus(false, QString());
        return;
    }
    m_user.setIpNums(*balance);
    emit getUserIpNumsStatus(true, QString());
}

void AccountSession::getUesrFlow()
{
    postAccountForm(Api::getFlowBalance, {});
}

void AccountSession::dealUserFlow(const QJsonObject &obj)
{
    const std::optional<AccountReplies::FlowBalance> flow = AccountReplies::flowBalance(obj);
    if (!flow) {
        emit getUserFlowStatus(false, QString());
        return;
    }
    if (flow->allBuy)
        m_user.setFlowAllBuy(*flow->allBuy);
    if (flow->balance)
        m_user.setFlowBalance(*flow->balance);
    if (flow->userFlow)
        m_user.setUserFlow(*flow->userFlow);
    emit getUserFlowStatus(true, QString());
}

bool AccountSession::checkIpIsNeedBuy() const
{
    return m_user.getIpNums() <= 0;
}

void AccountSession::realNameAuth()
{
    UrlOpener::open(
        QUrl(m_shared.hosts.officalWebSit + QStringLiteral("/center/identity-verification.html")));
}

void AccountSession::feedback(const QString &name, const QString &email, const QString &detail)
{
    postAccountForm(Api::feedback, AccountForms::feedback(name, email, detail, m_user.getUserName(),
                                                          m_user.getEmail()));
}

void AccountSession::dealFeedback(const QJsonObject &obj)
{
    emit feedbackStatus(AccountReplies::feedbackAccepted(obj), QString());
}

void AccountSession::exchangeCDK(const QString &cdk)
{
    // A voucher stays redeemable until the backend has taken it: never its text.
    qCInfo(lcService).noquote() << "cdk::" << QStringLiteral("<%1 characters>").arg(cdk.size());
    postAccountForm(Api::exchangeCdk, AccountForms::exchangeCdk(cdk));
}

void AccountSession::dealExchangeCdk(const QJsonObject &obj)
{
    qCInfo(lcService) << "code!!" << obj.value(QLatin1String("code"));
    qCInfo(lcService) << "json:" << obj;
    const std::optional<int> added = AccountReplies::exchangedIpNums(obj);
    emit exchangeCdkStatus(added.has_value(), added.value_or(0));
}

// ---- time-out router -----------------------------------------------------------------------

void AccountSession::resendAutoLogin()
{
    autoLogin();
}

void AccountSession::resendCheckIp()
{
    checkIp();
}

void AccountSession::dealRequestGaveUp(TimeoutAction action)
{
    switch (action) {
    case TimeoutAction::LoginTimeout:
    case TimeoutAction::AutoLoginAgain:
        m_loginFallbackPending = false;
        if (!m_shared.session.isLogin)
            emit loginStatus(false, SessionTexts::text(SessionTexts::Text::SignInNoConnection,
                                                       m_shared.environment.currentLanguage));
        break;
    case TimeoutAction::CheckIpAgain:
        // The check asked for after the start-up (the IP-check row's, the main window's)
        // ends with a status the page shows; before the hand-over the splash hears the
        // failure as it hears every failed check.
        if (m_shared.session.isStartCreateOver)
            emit checkIpStatus(false, QString(),
                               SessionTexts::text(SessionTexts::Text::CheckIpNoConnection,
                                                  m_shared.environment.currentLanguage));
        break;
    default:
        // Other requests just stop until a user action or a timer asks again.
        break;
    }
}

void AccountSession::dealExchangeCdkResultUnknown()
{
    qCWarning(lcService) << "voucher exchange cut after it went out; asking for the balances";
    getUesrIpNumber();
    getUesrFlow();
    emit exchangeCdkResultUnknown(SessionTexts::text(SessionTexts::Text::ResultUnknown,
                                                     m_shared.environment.currentLanguage));
}

void AccountSession::dealDialogRequestFailed(TimeoutAction action)
{
    switch (action) {
    case TimeoutAction::RegisterFailed:
        emit loginStatus(false, SessionTexts::text(SessionTexts::Text::RegisterNoAnswer,
                                                   m_shared.environment.currentLanguage));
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

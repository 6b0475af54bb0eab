#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

#include "service/accountrequests.h"
#include "service/googleloginpoll.h"
#include "service/replyroutes.h"
#include "service/signinreply.h"

struct AppTimers;
class BrowserTools;
struct Environment;
class FavoriteLines;
struct Hosts;
struct Identity;
class LineLists;
class ListFiles;
class PhoneRelay;
class PortBindings;
class ReplyRouter;
class ServiceData;
class SessionFlags;
class SignInHost;
class StaticLines;
class TextCipher;
class Transport;
class UserInfo;

// The account and its session: sign-in (password, token, Google, registration), sign-out,
// the steps that follow a successful sign-in, the balances, the client-IP check, vouchers,
// feedback and the captcha. Every sign-in path answers through loginStatus; while a user
// is signed in, login and autoLogin send nothing and sign-in replies are ignored. The
// Controller forwards its operations here and re-emits the signals. GUI thread.
class AccountSession : public QObject, public AccountRequests
{
    Q_OBJECT
    Q_DISABLE_COPY(AccountSession)

public:
    // bindings empties its sign-in lists; host computes the device code and saves the
    // configuration. Everything handed in must outlive this object.
    // The shared state the session reads and writes, and the files' cipher.
    struct Shared
    {
        const Environment &environment;
        const Identity &identity;
        Hosts &hosts;
        SessionFlags &session;
        const AppTimers &timers;
        const TextCipher &cipher;
    };

    // The other subsystems a sign-in fills or empties: the user's line lists, the
    // service data, the phones and the browser tools.
    struct Peers
    {
        LineLists &lineLists;
        FavoriteLines &favoriteLines;
        StaticLines &staticLines;
        ServiceData &serviceData;
        PhoneRelay &phoneRelay;
        BrowserTools &browserTools;
    };

    AccountSession(const Shared &shared, UserInfo &user, Transport &transport, ListFiles &listFiles,
                   const Peers &peers, PortBindings &bindings, SignInHost &host,
                   QObject *parent = nullptr);
    ~AccountSession() override;

    // Routes the replies of the account endpoints to the handlers below.
    void registerReplies(ReplyRouter &router);

    // ---- sign-in and session ------------------------------------------------------------
    // Password sign-in; nothing is sent (and nothing signalled) when either text is empty.
    void login(const QString &username, const QString &passwd);
    // Token sign-in with the stored session id; refused tokens fall back to the stored
    // password once.
    void autoLogin();
    bool hasStoredPassword() const;
    // Password sign-in with the stored account; without it loginStatus reports false at once.
    void loginStored();
    // Opens the Google sign-in page and polls its status every googleLoginInterval ms.
    void googleLogin();
    void checkGoogleStatus();
    void getCaptcha();
    // Registration with the captcha of the last getCaptcha.
    void register4ClientV2(const QString &username, const QString &passwd,
                           const QString &captcha_verify);
    void register4Client(const QString &username, const QString &passwd);
    void loginOut();
    QString getCaptchaId() const { return captchaId; }
    int getGoogleLoginCount() const { return m_googleLoginPoll.count(); }
    int getGoogleLoginInterval() const { return m_googleLoginIntervalMs; }
    void setGoogleLoginInterval(int ms) { m_googleLoginIntervalMs = ms; }

    // ---- account services ---------------------------------------------------------------
    void checkIp();
    void getUesrIpNumber() override;
    void refreshIpBalanceOnce() override;
    // The tag of refreshIpBalanceOnce's requests; their time-outs end here (in the
    // background: no time-out signal).
    static QString ipBalanceOnceTag() { return QStringLiteral("balance-once"); }
    void dealIpBalanceOnceFailed();
    void getUesrFlow() override;
    bool checkIpIsNeedBuy() const;
    void realNameAuth();
    void feedback(const QString &name, const QString &email, const QString &detail) override;
    void exchangeCDK(const QString &cdk);
    // Set by the first client-IP reply (or failed check) of the run; never cleared.
    bool getCheckIpReplied() const { return checkIpReplied; }

    // ---- reply handlers -----------------------------------------------------------------
    void dealLoginInfo(const QJsonObject &obj);
    void dealCheckGoogleLogin(const QJsonObject &obj);
    void dealRegisterInfo(const QJsonObject &obj);
    void dealLogoutInfo(const QJsonObject &obj);
    void dealGetCaptcha(const QJsonObject &obj);
    void dealUserIpNums(const QJsonObject &obj, const QString &requestTag = QString());
    void dealUserFlow(const QJsonObject &obj);
    void dealCheckIp(const QJsonObject &obj);
    void dealFeedback(const QJsonObject &obj);
    void dealExchangeCdk(const QJsonObject &obj);

    // ---- time-out router ----------------------------------------------------------------
    void resendAutoLogin();
    void resendCheckIp();
    // A check-IP request ended without an answer that can be read (network error,
    // time-out, empty or not JSON).
    void dealCheckIpNetworkError();
    // A request the user waits for gave up after repeated failures.
    void dealRequestGaveUp(TimeoutAction action);
    // A request a dialog waits for got no answer: the dialog hears a failure.
    void dealDialogRequestFailed(TimeoutAction action);
    // The voucher went out and its link was cut: exchangeCdkResultUnknown says so, and
    // both balances are asked for again (they show whether it was redeemed).
    void dealExchangeCdkResultUnknown();

signals:
    // The Controller's signals of the same names.
    void loginStatus(bool status, QString message);
    void loginOutStatus(bool status, QString message);
    void sendVerImage(QString img);
    void changeBillingMode(int mode);
    void checkIpStatus(bool status, QString ip, QString message);
    void getUserIpNumsStatus(bool status, QString message);
    void getUserFlowStatus(bool status, QString message);
    void feedbackStatus(bool status, QString message);
    void exchangeCdkStatus(bool status, int ipNums);
    void exchangeCdkResultUnknown(QString message);

private:
    enum class SignInKind
    {
        Password, // password and token sign-in
        Google,
        Registration,
    };
    void postAccountForm(const char *path, const QList<QPair<QString, QString>> &fields);
    void completeSignIn(const SignInReply &reply, SignInKind kind);
    // Empties the per-user lists (after saving the phone list of its own user).
    void clearPerUserLists();
    // The steps after a sign-in's own state, in order. A step that reads a file waits for
    // the file to be read ahead (off the GUI thread when it is large); the steps end when
    // another sign-in or a sign-out begins.
    struct SignInStep
    {
        QString file; // read by `run`; empty for a step that reads nothing
        std::function<void()> run;
    };
    void runSignInSteps(quint64 signIn, const QVector<SignInStep> &steps, int from);
    void zeroTraffic();
    void stopGoogleLoginTimer();

    const Shared m_shared;
    UserInfo &m_user;
    Transport &m_transport;
    ListFiles &m_listFiles;
    LineLists &m_lineLists;
    FavoriteLines &m_favoriteLines;
    StaticLines &m_staticLines;
    ServiceData &m_serviceData;
    PhoneRelay &m_phoneRelay;
    BrowserTools &m_browserTools;
    PortBindings &m_bindings;
    SignInHost &m_host;

    QString captchaId;
    GoogleLoginPoll m_googleLoginPoll;
    int m_googleLoginIntervalMs = GoogleLoginPoll::kDefaultIntervalMs;
    // A refused token made this run sign in with the stored password: a second refusal
    // in a row ends the sign-in.
    bool m_loginFallbackPending = false;
    bool checkIpReplied = false;
    // The send of refreshIpBalanceOnce's request still waiting for its outcome; invalid:
    // none. After the transport's time-out nothing can still be on its way.
    QElapsedTimer m_ipBalanceOnceSent;
    // Counts the sign-ins and sign-outs: the steps of an earlier sign-in stop at a newer one.
    quint64 m_signIn = 0;
};

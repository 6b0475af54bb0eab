#include <QtTest>

#include <QDirIterator>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include "app/debuglog.h"
#include "enginestandin.h"
#include "logcapture.h"
#include "model/phoneinfo.h"
#include "service/sessiontexts.h"
#include "signinfixture.h"
#include "storage/textcipher.h"
#include "testtime.h"

namespace {

// Looks up a session text with language argument 0, the form the tests compare signal messages
// against, so the expectations follow SessionTexts instead of hard-coded strings.
QString en(SessionTexts::Text t)
{
    return SessionTexts::text(t, 0);
}

// Returns the recorded form field names in their sent order, so the QStringList comparisons below
// also check the order of the fields.
QStringList fieldNames(const RecordedRequest &r)
{
    return r.fieldNames();
}

// Turns the raw bytes of one recorded form field into a QString via UTF-8, so they can be compared
// with the QString expectations.
QString field(const RecordedRequest &r, const char *name)
{
    return QString::fromUtf8(r.field(QLatin1String(name)));
}

// Builds the step list a full sign-in is expected to leave in f.steps, with the per-user file
// names made from user. For example, passwordSteps("a@b", false) ends with "phoneRelay" followed
// by "loginStatus:true".
QStringList passwordSteps(const QString &user, bool timeZones)
{
    QStringList s{QStringLiteral("savePhones"),
                  QStringLiteral("programs:") + user + QStringLiteral("_progameList.json"),
                  QStringLiteral("today:") + user + QStringLiteral("_todayList.json"),
                  QStringLiteral("readNotices"),
                  QStringLiteral("cooling"),
                  QStringLiteral("getToday:0"),
                  QStringLiteral("getToday:1"),
                  QStringLiteral("getToday:3"),
                  QStringLiteral("getToday:4"),
                  QStringLiteral("getFavorites"),
                  QStringLiteral("static"),
                  QStringLiteral("autoHistory"),
                  QStringLiteral("getStatic"),
                  QStringLiteral("getNotices"),
                  QStringLiteral("phones"),
                  QStringLiteral("phoneRelay")};
    // The time-zone step belongs only to the password and token paths; signInSteps passes false
    // for the Google path.
    if (timeZones)
        s.append(QStringLiteral("timeZones"));
    // The status step always comes last, so the status signal is expected only after every other
    // step.
    s.append(QStringLiteral("loginStatus:true"));
    return s;
}

} // namespace

// Needed so StandinAnswer can be a QTest data column and be read back with QFETCH in
// autoLoginGivesUpAfterNetworkErrors.
Q_DECLARE_METATYPE(StandinAnswer)

class TestSignIn : public QObject
{
    Q_OBJECT

private slots:
    // Each slot ending in _data fills a table, and QTest runs the slot of the same name once per
    // row.
    void passwordSignIn_data();
    void passwordSignIn();
    void passwordFromTheReply_data();
    void passwordFromTheReply();
    void noPasswordOfAnotherAccountStays();
    void nothingIsSentWithoutBothTextsOrWhileSignedIn();
    void signInSteps_data();
    void signInSteps();
    void userNameThatCannotNameAFile();
    void tokenSignIn();
    void tokenFallback_data();
    void tokenFallback();
    void storedAccount();
    void autoLoginResentAfterTimeout();
    void autoLoginGivesUpAfterNetworkErrors_data();
    void autoLoginGivesUpAfterNetworkErrors();
    void loginTimeout();
    void effectiveTime_data();
    void effectiveTime();
    void trafficAndBillingMode_data();
    void trafficAndBillingMode();
    void googleSignIn();
    void googlePollCountsOnlyStatusReplies();
    void googlePollStopsAfter100Replies();
    void googlePollStopsAfterAnotherSignIn();
    void googlePollStopsWhenTheDialogCloses();
    void captchaAndRegistration();
    void olderRegistration();
    void registrationFailures_data();
    void registrationFailures();
    void signOut_data();
    void signOut();
    void noSecretInLogsOrFiles();
};

void TestSignIn::passwordSignIn_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("right") << QStringLiteral("Known-Pass-7731") << true << QString();
    QTest::newRow("wrong") << QStringLiteral("guess") << false
                           << QStringLiteral("Incorrect account or password");
}

void TestSignIn::passwordSignIn()
{
    QFETCH(QString, password);
    QFETCH(bool, status);
    QFETCH(QString, message);
    SignInFixture f;
    QVERIFY(f.ok);
    // The spy is attached before login() so that an emission during the call is caught as well.
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->login(f.account->userName, password);
    const QList<QVariant> args = onlySignal(spy);
    QCOMPARE(args.value(0).toBool(), status);
    QCOMPARE(args.value(1).toString(), message);

    // Exactly one password request is sent, and it carries only username and password, in that
    // order.
    const QList<RecordedRequest> sent = f.backend.requestsTo(QStringLiteral("/api/login"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(fieldNames(sent[0]),
             (QStringList{QStringLiteral("username"), QStringLiteral("password")}));
    QCOMPARE(field(sent[0], "username"), f.account->userName);
    QCOMPARE(field(sent[0], "password"), password);
    QCOMPARE(f.c->getIsLogin(), status);

    const UserInfo *u = UserInfo::getInstance();
    // A refused sign-in leaves no session and does not start the list refresh.
    if (!status) {
        QVERIFY(u->getSessionId().isEmpty());
        QVERIFY(!f.timer("refreshListTimer")->isActive());
        return;
    }
    QCOMPARE(u->getUserName(), f.account->userName);
    QCOMPARE(u->getEmail(), f.account->email);
    QCOMPARE(u->getSessionId(), f.account->sessionId);
    QCOMPARE(u->getIpNums(), 20);
    // "pwd" is kept as the backend's token, and its deciphered text is the password.
    QVERIFY(!u->getPwd().isEmpty());
    // The kept token differs from the plain password, and the backend's decipher turns it back
    // into that password.
    QVERIFY(u->getPwd() != f.account->password);
    QCOMPARE(f.backend.decipher(u->getPwd().toLatin1()), f.account->password.toUtf8());
    QCOMPARE(u->getPassword(), f.account->password);
    QCOMPARE(f.c->getRechargeUrl(), QStringLiteral("https://www.kiv.test/pricing"));
    QCOMPARE(f.c->getReferralUrl(), QStringLiteral("https://www.kiv.test/referral"));
    QCOMPARE(f.c->getEffectiveTime(), 3600);
    // The device code derived at sign-in is nine characters long.
    QCOMPARE(f.c->getDeviceCode().size(), 9);
    QVERIFY(f.timer("refreshListTimer")->isActive());
    // 300000 ms: the lists refresh every five minutes once signed in.
    QCOMPARE(f.timer("refreshListTimer")->interval(), 300000);
    QVERIFY(f.timer("staticIpInfoTimer")->isActive());
    // 1000 ms: the static IP information timer ticks every second.
    QCOMPARE(f.timer("staticIpInfoTimer")->interval(), 1000);
    // The configuration is saved with the account.
    QVERIFY(QFile::exists(f.c->getConfigDir() + QStringLiteral("/proxy.json")));
}

// Each row puts a different "pwd" value into the sign-in reply. Only the first row's token, which
// deciphers to a non-empty text, replaces the typed password. Every other shape keeps the typed
// password: missing, null, non-text, empty, undecipherable, deciphering to nothing, to invalid
// UTF-8 or to text holding a NUL.
void TestSignIn::passwordFromTheReply_data()
{
    QTest::addColumn<QJsonValue>("pwd");   // "info"."pwd" of the sign-in reply; undefined: none
    QTest::addColumn<QString>("password"); // the password held afterwards
    TextCipher cipher;
    // The tokens are built with the deployment's default cipher key, the key the first row expects
    // the client to decipher with.
    cipher.setKey(Deployment::defaults().cipherKey.toLatin1());
    auto token = [&cipher](const QByteArray &text) {
        return QJsonValue(QString::fromLatin1(cipher.encrypt(text)));
    };
    const QString typed = QStringLiteral("Known-Pass-7731");
    // The server's word wins when it is a password.
    QTest::newRow("token of another password")
        << token("Changed-On-Web-42") << QStringLiteral("Changed-On-Web-42");
    // Undefined is not sent as a value; the test removes the key entirely (see below).
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << typed;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << typed;
    QTest::newRow("number") << QJsonValue(7731) << typed;
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("pwd"), typed}}) << typed;
    QTest::newRow("empty text") << QJsonValue(QString()) << typed;
    QTest::newRow("not a token") << QJsonValue(QStringLiteral("not-a-token")) << typed;
    QTest::newRow("token of nothing") << token(QByteArray()) << typed;
    QTest::newRow("token of bytes that are no text") << token("\xff\xfe\x80\xc0") << typed;
    QTest::newRow("token of a text with a NUL") << token(QByteArray("ab\0cd", 5)) << typed;
}

// The password the sign-in leaves is the one the stored account, the token fallback and
// the engine's start use afterwards.
void TestSignIn::passwordFromTheReply()
{
    QFETCH(QJsonValue, pwd);
    QFETCH(QString, password);
    SignInFixture f;
    QVERIFY(f.ok);
    QJsonObject data = f.account->signInData(f.account->userName, f.account->password);
    QJsonObject info = data.value(QStringLiteral("info")).toObject();
    if (pwd.isUndefined())
        info.remove(QStringLiteral("pwd"));
    else
        info.insert(QStringLiteral("pwd"), pwd);
    data.insert(QStringLiteral("info"), info);
    // Code 0 with the data under "ret_data" is a successful password sign-in reply.
    f.backend.queueAnswer(QStringLiteral("/api/login"),
                          StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"), data));
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->login(f.account->userName, f.account->password);
    QCOMPARE(onlySignal(spy).value(0).toBool(), true);
    QCOMPARE(UserInfo::getInstance()->getPassword(), password);
    // In every row some non-empty password is left, either the reply's or the typed one, so a
    // stored password exists.
    QVERIFY(f.c->hasStoredPassword());

    // Signed out, a refused token falls back on that password.
    QSignalSpy out(f.c.get(), &Controller::loginOutStatus);
    f.c->loginOut();
    QVERIFY(waitFor(out));
    QVERIFY(!f.c->getIsLogin());
    f.account->password = password;
    // A -101 refusal of the token makes the client fall back on a password sign-in, as
    // tokenFallback also checks.
    f.backend.queueAnswer(QStringLiteral("/api/auto_login"),
                          AccountStandin::refused(-101, QStringLiteral("expired")));
    spy.clear();
    f.c->autoLogin();
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first().value(0).toBool(), true);
    const QList<RecordedRequest> logins = f.backend.requestsTo(QStringLiteral("/api/login"));
    // Two password sign-ins: the typed one, then the fallback after the refused token.
    QCOMPARE(logins.size(), 2);
    QCOMPARE(field(logins.last(), "password"), password);

    // The engine starts with it.
    QVERIFY(EngineStandin::install(f.env.programDir(), EngineStandin::Library));
    EngineStandin engine(f.env.programDir());
    EngineStandin::useOwnPorts(*f.c, 3);
    QVERIFY(f.c->loadS5Dll());
    QVERIFY(f.c->startProxyV2());
    QVERIFY(engine.waitFor(QStringLiteral("start")));
    const QJsonObject values = engine.records(QStringLiteral("start"))
                                   .constFirst()
                                   .value(QStringLiteral("values"))
                                   .toObject();
    // The "start" call gets the password left by the sign-in, not necessarily the one typed.
    QCOMPARE(values.value(QStringLiteral("pwd")).toString(), password);
    // Stops the proxy before freeing the library it runs from.
    f.c->stopProxyV2();
    f.c->freeDLL();
}

// A Google sign-in of another account than the stored one, whose reply holds no password:
// the stored password is not this account's and must not stay with it.
void TestSignIn::noPasswordOfAnotherAccountStays()
{
    SignInFixture f;
    QVERIFY(f.ok);
    // Stores another account's user name and password with an empty token, so a leftover password
    // is available to be wrongly kept.
    f.storeAccount(QStringLiteral("someone.else@kiv.test"), QStringLiteral("Other-Pass-1"),
                   QString());
    QJsonObject data = f.account->signInData(f.account->userName, f.account->password);
    QJsonObject info = data.value(QStringLiteral("info")).toObject();
    info.remove(QStringLiteral("pwd"));
    data.insert(QStringLiteral("info"), info);
    // Every status poll gets code 1, which the Google status handler treats as success. A plain
    // sign-in reply uses code 0 for success instead.
    f.backend.setResponder(
        QStringLiteral("/api/google_login_status"), [data](const RecordedRequest &) {
            return StandinAnswer::envelope(1, QString(), QStringLiteral("ret_data"), data);
        });
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->googleLogin();
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first().value(0).toBool(), true);
    QCOMPARE(UserInfo::getInstance()->getUserName(), f.account->userName);
    // The reply named a different user than the stored one and carried no pwd, so no password may
    // be kept.
    QCOMPARE(UserInfo::getInstance()->getPassword(), QString());
    QVERIFY(!f.c->hasStoredPassword());
    // Lets further polls already sent land before the fixture is torn down.
    f.settleQuiet();
}

// Each call lacks either the user name or the password, so neither a request nor a status signal
// may follow.
void TestSignIn::nothingIsSentWithoutBothTextsOrWhileSignedIn()
{
    SignInFixture f;
    QVERIFY(f.ok);
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->login(QString(), QStringLiteral("x"));
    f.c->login(QStringLiteral("x"), QString());
    f.c->register4ClientV2(QString(), QStringLiteral("x"), QStringLiteral("c"));
    f.c->register4ClientV2(QStringLiteral("x"), QString(), QStringLiteral("c"));
    f.settleQuiet();
    QCOMPARE(f.backend.requests().size(), 0);
    QCOMPARE(spy.size(), 0);

    // Once signed in, every further sign-in entry point (password, token, stored account) sends
    // nothing.
    f.c->login(f.account->userName, f.account->password);
    QVERIFY(waitFor(spy));
    f.backend.clearRequests();
    f.c->login(f.account->userName, f.account->password);
    f.c->autoLogin();
    f.c->loginStored();
    f.settleQuiet();
    QCOMPARE(f.backend.requests().size(), 0);

    // A sign-in reply while signed in changes nothing (the traffic values included).
    UserInfo::getInstance()->setFlowBalance(42);
    f.c->dealLoginInfo(QJsonObject{{QStringLiteral("code"), 0}});
    f.c->dealCheckGoogleLogin(QJsonObject{{QStringLiteral("code"), 1}});
    QCOMPARE(UserInfo::getInstance()->getFlowBalance(), 42.0);
    // Only the first sign-in's status was emitted.
    QCOMPARE(spy.size(), 1);
}

void TestSignIn::signInSteps_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("password") << QStringLiteral("password");
    QTest::newRow("token") << QStringLiteral("token");
    QTest::newRow("google") << QStringLiteral("google");
    QTest::newRow("registration") << QStringLiteral("registration");
}

void TestSignIn::signInSteps()
{
    QFETCH(QString, path);
    SignInFixture f;
    QVERIFY(f.ok);
    // What an earlier user of this run left in the per-user lists.
    QObject owner;
    PhoneInfo *phone = new PhoneInfo(&owner);
    f.c->setPhoneInfoList({phone});
    f.c->setProxyIpCoolingList({ProxyIpCoolingItem{QStringLiteral("10.0.0.1"), 1}});
    f.c->setProxyServerInfoListAutoHistory({new QObject(&owner)});
    f.c->setProgramNameList({QStringLiteral("chrome.exe")});
    f.c->setReadNoticeId(QStringLiteral("3,4"));

    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    const QString newUser = QStringLiteral("new.user@kiv.test");
    QString user = f.account->userName;
    if (path == QLatin1String("password")) {
        f.c->login(f.account->userName, f.account->password);
    } else if (path == QLatin1String("token")) {
        f.storeAccount(f.account->userName, f.account->password, f.account->sessionId);
        f.c->autoLogin();
    } else if (path == QLatin1String("google")) {
        // Zero waiting replies: the first status poll already answers with success.
        f.account->googleWaitReplies = 0;
        f.c->googleLogin();
    } else {
        // Registration signs in a new account, so the per-user file names use the new user name.
        user = newUser;
        QSignalSpy image(f.c.get(), &Controller::sendVerImage);
        f.c->getCaptcha();
        QVERIFY(waitFor(image));
        // The captcha must be fetched first, since the registration sends the captcha id it
        // returned together with the text.
        f.c->register4ClientV2(newUser, QStringLiteral("Fresh-Pass-1"), f.account->captchaText);
    }
    QVERIFY(waitFor(spy));
    f.settleQuiet();

    QStringList expected;
    // Registration reads an extra "_api_todayList.json" file and leaves out read notices, cooling,
    // getToday 3 and 4, and time zones.
    if (path == QLatin1String("registration")) {
        expected =
            QStringList{QStringLiteral("savePhones"),
                        QStringLiteral("programs:") + user + QStringLiteral("_progameList.json"),
                        QStringLiteral("today:") + user + QStringLiteral("_todayList.json"),
                        QStringLiteral("today:") + user + QStringLiteral("_api_todayList.json"),
                        QStringLiteral("getToday:0"),
                        QStringLiteral("getToday:1"),
                        QStringLiteral("getFavorites"),
                        QStringLiteral("static"),
                        QStringLiteral("autoHistory"),
                        QStringLiteral("getStatic"),
                        QStringLiteral("getNotices"),
                        QStringLiteral("phones"),
                        QStringLiteral("phoneRelay"),
                        QStringLiteral("loginStatus:true")};
    } else {
        // Password and token paths share the full list. The Google path differs only by the
        // missing time-zone step.
        expected = passwordSteps(user, path != QLatin1String("google"));
    }
    QCOMPARE(f.steps, expected);
    // Whatever the path, every per-user list set before the sign-in is emptied.
    QVERIFY(f.c->getPhoneInfoList().isEmpty());
    QVERIFY(f.c->getProxyIpCoolingList().isEmpty());
    QVERIFY(f.c->getProxyServerInfoListAutoHistory().isEmpty());
    QVERIFY(f.c->getProgramNameList().isEmpty());
    QVERIFY(f.c->getReadNoticeId().isEmpty());
}

void TestSignIn::userNameThatCannotNameAFile()
{
    SignInFixture f;
    QVERIFY(f.ok);
    LogCapture log;
    // A user name made of ".." segments and path separators, which would step outside the
    // configuration directory if used in a file name.
    f.account->userName = QStringLiteral("../../.ssh/amy");
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    // The sign-in itself still succeeds with this name.
    f.c->login(f.account->userName, f.account->password);
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first().value(0).toBool(), true);
    // The requests and the relay go on; no per-user file is read.
    QCOMPARE(f.steps, (QStringList{QStringLiteral("savePhones"), QStringLiteral("getToday:0"),
                                   QStringLiteral("getToday:1"), QStringLiteral("getToday:3"),
                                   QStringLiteral("getToday:4"), QStringLiteral("getFavorites"),
                                   QStringLiteral("getStatic"), QStringLiteral("getNotices"),
                                   QStringLiteral("phoneRelay"), QStringLiteral("timeZones"),
                                   QStringLiteral("loginStatus:true")}));
    QVERIFY(log.contains(QStringLiteral("per-user files skipped")));
    // Walks every file, hidden ones included, under the test root. No file name may contain the
    // name's last segment followed by an underscore, the per-user file prefix.
    QDirIterator it(f.env.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!it.next().contains(QLatin1String("amy_")), qPrintable(it.filePath()));
}

void TestSignIn::tokenSignIn()
{
    SignInFixture f;
    QVERIFY(f.ok);
    f.storeAccount(f.account->userName, f.account->password, f.account->sessionId);
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->autoLogin();
    // A stored token signs in with a single request and an empty message.
    const QList<QVariant> args = onlySignal(spy);
    QCOMPARE(args.value(0).toBool(), true);
    QCOMPARE(args.value(1).toString(), QString());
    const QList<RecordedRequest> sent = f.backend.requestsTo(QStringLiteral("/api/auto_login"));
    QCOMPARE(sent.size(), 1);
    // The token request carries only the token field, whose value is the stored session id, and no
    // password sign-in is sent.
    QCOMPARE(fieldNames(sent[0]), QStringList{QStringLiteral("token")});
    QCOMPARE(field(sent[0], "token"), f.account->sessionId);
    QCOMPARE(f.requestsTo("/api/login"), 0);
    // The effective time comes from the token reply as it does from a password reply.
    QCOMPARE(f.c->getEffectiveTime(), 3600);
}

// Token refusals -101 and -102 each lead to one password sign-in with the stored account. A
// non-zero second code refuses that sign-in too, and its message reaches the status. The last row
// shows that a password sign-in refused with -101 also retries once with the stored password.
void TestSignIn::tokenFallback_data()
{
    QTest::addColumn<QString>("start");  // "token" or "password"
    QTest::addColumn<int>("firstCode");  // the answer to the first request
    QTest::addColumn<int>("secondCode"); // the answer to the password sign-in (0: success)
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("-101, then signed in") << "token" << -101 << 0 << true << QString();
    QTest::newRow("-102, then signed in") << "token" << -102 << 0 << true << QString();
    QTest::newRow("-101, then -102")
        << "token" << -101 << -102 << false << QStringLiteral("second refusal");
    QTest::newRow("-102, then -101")
        << "token" << -102 << -101 << false << QStringLiteral("second refusal");
    QTest::newRow("-101, then wrong password")
        << "token" << -101 << -1 << false << QStringLiteral("second refusal");
    QTest::newRow("password -101, then -101")
        << "password" << -101 << -101 << false << QStringLiteral("second refusal");
}

void TestSignIn::tokenFallback()
{
    QFETCH(QString, start);
    QFETCH(int, firstCode);
    QFETCH(int, secondCode);
    QFETCH(bool, status);
    QFETCH(QString, message);
    SignInFixture f;
    QVERIFY(f.ok);
    // The stored token is given a different value so the first auto_login request carries
    // something to refuse.
    f.storeAccount(f.account->userName, f.account->password, QStringLiteral("stale-session"));
    const QString firstPath = start == QLatin1String("token") ? QStringLiteral("/api/auto_login")
                                                              : QStringLiteral("/api/login");
    f.backend.queueAnswer(firstPath, AccountStandin::refused(firstCode, QStringLiteral("refused")));
    if (secondCode != 0)
        f.backend.queueAnswer(
            QStringLiteral("/api/login"),
            AccountStandin::refused(secondCode, QStringLiteral("second refusal")));

    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    if (start == QLatin1String("token"))
        f.c->autoLogin();
    else
        f.c->login(f.account->userName, f.account->password);
    QVERIFY(waitFor(spy));
    f.settleQuiet();
    // Exactly one status, even when both requests fail.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().value(0).toBool(), status);
    QCOMPARE(spy.first().value(1).toString(), message);
    QCOMPARE(f.c->getIsLogin(), status);

    // Exactly one password sign-in with the stored account follows the refusal.
    const QList<RecordedRequest> logins = f.backend.requestsTo(QStringLiteral("/api/login"));
    // From a token: one password sign-in. From a password: the typed one plus one retry with the
    // stored password.
    const int expectedLogins = start == QLatin1String("token") ? 1 : 2;
    QCOMPARE(logins.size(), expectedLogins);
    QCOMPARE(field(logins.last(), "username"), f.account->userName);
    QCOMPARE(field(logins.last(), "password"), f.account->password);
    // Two requests in all, so the fallback never runs a second time.
    QCOMPARE(f.backend.requests().size(), 2);
}

void TestSignIn::storedAccount()
{
    SignInFixture f;
    QVERIFY(f.ok);
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    // A fresh fixture has no stored password.
    QVERIFY(!f.c->hasStoredPassword());
    // Nothing stored: the caller hears at once, nothing is sent.
    f.storeAccount(f.account->userName, QString(), QString());
    f.c->loginStored();
    // The failure is emitted inside loginStored(), before any event loop runs, so the spy has it
    // without waiting.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().value(0).toBool(), false);
    QCOMPARE(spy.first().value(1).toString(), en(SessionTexts::Text::SignInNeedsPassword));
    f.settleQuiet();
    QCOMPARE(f.backend.requests().size(), 0);

    // A refused token with no password to fall back on ends the sign-in too.
    spy.clear();
    // With no token and no stored password, autoLogin fails with the same text and never tries a
    // password sign-in.
    f.c->autoLogin();
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first().value(0).toBool(), false);
    QCOMPARE(spy.first().value(1).toString(), en(SessionTexts::Text::SignInNeedsPassword));
    QCOMPARE(f.requestsTo("/api/login"), 0);

    spy.clear();
    // With the password stored, loginStored sends one password sign-in using it.
    f.storeAccount(f.account->userName, f.account->password, QString());
    QVERIFY(f.c->hasStoredPassword());
    f.c->loginStored();
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first().value(0).toBool(), true);
    const QList<RecordedRequest> logins = f.backend.requestsTo(QStringLiteral("/api/login"));
    QCOMPARE(logins.size(), 1);
    QCOMPARE(field(logins[0], "password"), f.account->password);
}

void TestSignIn::autoLoginResentAfterTimeout()
{
    SignInFixture f;
    QVERIFY(f.ok);
    f.storeAccount(f.account->userName, f.account->password, f.account->sessionId);
    // The first token request is answered only after kLateMs, later than the client waits.
    f.backend.queueAnswer(
        QStringLiteral("/api/auto_login"),
        f.account->signInAnswer(f.account->userName, f.account->password).delayed(kLateMs));
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    // The first request is meant to time out; the re-send must be answered.
    f.c->autoLogin();
    QVERIFY(waitFor(spy));
    f.settleQuiet();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().value(0).toBool(), true);
    // Two token requests: the timed-out one and the re-send, and still only one status.
    QCOMPARE(f.requestsTo("/api/auto_login"), 2);
}

void TestSignIn::autoLoginGivesUpAfterNetworkErrors_data()
{
    QTest::addColumn<StandinAnswer>("answer");
    QTest::newRow("network error") << StandinAnswer::raw("busy", 503);
    // A time-out is a failure like any other: only an answer ends the run.
    QTest::newRow("never answering") << StandinAnswer::envelope(0).delayed(kLateMs * 10);
}

void TestSignIn::autoLoginGivesUpAfterNetworkErrors()
{
    QFETCH(StandinAnswer, answer);
    SignInFixture f;
    QVERIFY(f.ok);
    f.storeAccount(f.account->userName, f.account->password, f.account->sessionId);
    // Every token request, re-sends included, gets the same failing answer.
    f.backend.setResponder(QStringLiteral("/api/auto_login"),
                           [answer](const RecordedRequest &) { return answer; });
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->autoLogin();
    QVERIFY(waitFor(spy));
    f.settleQuiet();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().value(0).toBool(), false);
    // After giving up, the status carries the no-connection text.
    QCOMPARE(spy.first().value(1).toString(), en(SessionTexts::Text::SignInNoConnection));
    // The first request and three re-sends.
    QCOMPARE(f.requestsTo("/api/auto_login"), 4);
    QVERIFY(!f.c->getIsLogin());
}

void TestSignIn::loginTimeout()
{
    SignInFixture f;
    QVERIFY(f.ok);
    // The password reply arrives only after the client's time-out.
    f.backend.queueAnswer(
        QStringLiteral("/api/login"),
        f.account->signInAnswer(f.account->userName, f.account->password).delayed(kLateMs));
    QSignalSpy status(f.c.get(), &Controller::loginStatus);
    QSignalSpy timeout(f.c.get(), &Controller::loginTimeout);
    f.c->login(f.account->userName, f.account->password);
    // A password sign-in is not re-sent on time-out: loginTimeout fires once and no status
    // follows, even after the late reply lands during settleQuiet.
    QVERIFY(waitFor(timeout));
    f.settleQuiet();
    QCOMPARE(timeout.size(), 1);
    QCOMPARE(status.size(), 0);
    QVERIFY(!f.c->getIsLogin());
}

// Seconds of session lifetime from the sign-in reply. Text and number forms are read; missing,
// zero and non-numeric values fall back to 86400. The Google path ignores the value and keeps
// 86400.
void TestSignIn::effectiveTime_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("sent");
    QTest::addColumn<int>("expected");
    const QJsonValue missing(QJsonValue::Undefined);
    QTest::newRow("text") << "password" << QJsonValue(QStringLiteral("3600")) << 3600;
    QTest::newRow("number") << "password" << QJsonValue(7200) << 7200;
    QTest::newRow("missing") << "password" << missing << 86400;
    QTest::newRow("zero") << "password" << QJsonValue(QStringLiteral("0")) << 86400;
    QTest::newRow("not a number") << "password" << QJsonValue(QStringLiteral("soon")) << 86400;
    QTest::newRow("google leaves it") << "google" << QJsonValue(QStringLiteral("60")) << 86400;
}

void TestSignIn::effectiveTime()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, sent);
    QFETCH(int, expected);
    SignInFixture f;
    QVERIFY(f.ok);
    f.account->effectiveTime = sent;
    // Lets the Google row succeed on its first poll.
    f.account->googleWaitReplies = 0;
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    if (path == QLatin1String("google"))
        f.c->googleLogin();
    else
        f.c->login(f.account->userName, f.account->password);
    QVERIFY(waitFor(spy));
    QCOMPARE(f.c->getEffectiveTime(), expected);
}

// Billing mode 1 is expected only when whole traffic is left and the IP count is not positive. For
// example, balance 5.9 with 0 IPs leaves a flow balance of 5 and billing on, while 5.0 with 3 IPs
// leaves billing off.
void TestSignIn::trafficAndBillingMode_data()
{
    QTest::addColumn<QVariant>("balance"); // invalid: key not sent
    QTest::addColumn<int>("ipNums");
    QTest::addColumn<double>("flowLeft");
    QTest::addColumn<bool>("billing");
    QTest::newRow("traffic left, no IPs") << QVariant(5.9) << 0 << 5.0 << true;
    QTest::newRow("traffic left, IPs owed") << QVariant(5.0) << -2 << 5.0 << true;
    QTest::newRow("both 0") << QVariant(0.0) << 0 << 0.0 << false;
    QTest::newRow("traffic and IPs") << QVariant(5.0) << 3 << 5.0 << false;
    QTest::newRow("no traffic key") << QVariant() << 0 << 0.0 << false;
}

void TestSignIn::trafficAndBillingMode()
{
    QFETCH(QVariant, balance);
    QFETCH(int, ipNums);
    QFETCH(double, flowLeft);
    QFETCH(bool, billing);
    SignInFixture f;
    QVERIFY(f.ok);
    if (balance.isValid())
        f.account->balance = balance.toDouble();
    // 100.4 bought is expected back as 100.0, so the whole part is kept, as with the balance.
    f.account->allBuy = 100.4;
    f.account->ipNums = ipNums;
    // Values of before the sign-in are cleared by every sign-in reply.
    UserInfo::getInstance()->setFlowBalance(77);
    UserInfo::getInstance()->setUserFlow(66);
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->login(f.account->userName, f.account->password);
    QVERIFY(waitFor(spy));
    const UserInfo *u = UserInfo::getInstance();
    QCOMPARE(u->getFlowBalance(), flowLeft);
    QCOMPARE(u->getFlowAllBuy(), 100.0);
    // The user flow is reset to 0 by the sign-in rather than taken from the reply.
    QCOMPARE(u->getUserFlow(), 0.0);
    QCOMPARE(f.steps.contains(QStringLiteral("billing:1")), billing);
    if (billing) // before the status, so the main window has the mode when it reacts
        QCOMPARE(f.steps.indexOf(QStringLiteral("billing:1")) + 1,
                 f.steps.indexOf(QStringLiteral("loginStatus:true")));
}

void TestSignIn::googleSignIn()
{
    SignInFixture f;
    QVERIFY(f.ok);
    // Three "not yet" status replies come before the successful one.
    f.account->googleWaitReplies = 3;
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->googleLogin();
    // The sign-in page is opened once, with the client's uuid as the "device" query item, so the
    // polls can be matched to it.
    QCOMPARE(f.opener.opened.size(), 1);
    const QUrl page = f.opener.opened.first();
    QCOMPARE(page.toString(QUrl::RemoveQuery),
             QStringLiteral("https://www.kiv.test/web/googlelogin"));
    QCOMPARE(QUrlQuery(page).queryItemValue(QStringLiteral("device")), f.c->getUuid());
    QVERIFY(f.timer("googleLoginTimer")->isActive());
    // kGooglePollMs is the interval expected for the status poll timer.
    QCOMPARE(f.timer("googleLoginTimer")->interval(), kGooglePollMs);

    QVERIFY(waitFor(spy));
    f.settleQuiet();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().value(0).toBool(), true);
    // Answers of polls sent close together may come in any order: only an upper bound.
    QVERIFY(f.c->getGoogleLoginCount() <= 3);
    QVERIFY(!f.timer("googleLoginTimer")->isActive());
    const QList<RecordedRequest> polls =
        f.backend.requestsTo(QStringLiteral("/api/google_login_status"));
    // At least the three waiting replies plus the successful one.
    QVERIFY(polls.size() >= 4);
    // Each poll carries only the device field with the same uuid.
    QCOMPARE(fieldNames(polls[0]), QStringList{QStringLiteral("device")});
    QCOMPARE(field(polls[0], "device"), f.c->getUuid());
    QCOMPARE(UserInfo::getInstance()->getSessionId(), f.account->sessionId);
    QCOMPARE(UserInfo::getInstance()->getPassword(), f.account->password);
    // Polls still on their way are answered with success too, and change nothing.
    f.settleQuiet();
    QCOMPARE(spy.size(), 1);
    QVERIFY(!f.timer("googleLoginTimer")->isActive());
}

void TestSignIn::googlePollCountsOnlyStatusReplies()
{
    SignInFixture f;
    QVERIFY(f.ok);
    // The polls are sent one by one here, so that their answers come in a known order.
    f.c->setGoogleLoginInterval(3600 * 1000);
    f.c->googleLogin();
    // Two polls fail on the network and one times out: none of them is counted.
    const QString path = QStringLiteral("/api/google_login_status");
    f.backend.queueAnswer(path, StandinAnswer::raw("down", 502));
    f.backend.queueAnswer(path, StandinAnswer::raw("down", 502));
    f.backend.queueAnswer(path,
                          AccountStandin::refused(0, QStringLiteral("late")).delayed(kLateMs));
    // The test expects this signal for each of the three failed polls, the 502 answers included.
    QSignalSpy failed(f.c->transport(), &HttpTransport::requestTimedOut);
    for (int i = 1; i <= 3; ++i) {
        f.c->checkGoogleStatus();
        QVERIFY(f.backend.waitForRequests(i, TestTime::ms(kWaitMs)));
    }
    QVERIFY(waitFor(failed, 3));
    QCOMPARE(f.c->getGoogleLoginCount(), 0);

    // Two counted "not yet" replies, then success on the third poll.
    f.account->googleWaitReplies = 2;
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    for (int counted = 1; counted <= 2; ++counted) {
        f.c->checkGoogleStatus();
        // Each status reply that arrives adds one to the count.
        QTRY_COMPARE_WITH_TIMEOUT(f.c->getGoogleLoginCount(), counted, TestTime::ms(kWaitMs));
    }
    f.c->checkGoogleStatus();
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first().value(0).toBool(), true);
    // The successful reply does not add to the count, and it stops the timer.
    QCOMPARE(f.c->getGoogleLoginCount(), 2);
    QVERIFY(!f.timer("googleLoginTimer")->isActive());
    f.settleQuiet();
    QCOMPARE(spy.size(), 1);
}

void TestSignIn::googlePollStopsAfter100Replies()
{
    SignInFixture f;
    QVERIFY(f.ok);
    f.c->setGoogleLoginInterval(3600 * 1000);
    f.account->googleWaitReplies = -1;
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->googleLogin();
    // Most of the unsuccessful replies straight into the handler, the last ones from the
    // stand-in one by one.
    const QJsonObject notYet{{QStringLiteral("code"), 0}, {QStringLiteral("msg"), QString()}};
    // Replies 1 to 97 go straight into the handler and count as status replies just like network
    // ones.
    for (int i = 0; i < 97; ++i)
        f.c->dealCheckGoogleLogin(notYet);
    for (int counted = 98; counted <= 99; ++counted) {
        f.c->checkGoogleStatus();
        QTRY_COMPARE_WITH_TIMEOUT(f.c->getGoogleLoginCount(), counted, TestTime::ms(kWaitMs));
        // Up to 99 counted replies the poll keeps running.
        QVERIFY(f.timer("googleLoginTimer")->isActive());
    }
    f.c->checkGoogleStatus();
    // The 100th counted reply stops the timer.
    QTRY_COMPARE_WITH_TIMEOUT(f.c->getGoogleLoginCount(), 100, TestTime::ms(kWaitMs));
    QVERIFY(!f.timer("googleLoginTimer")->isActive());
    f.settleQuiet();
    // Only the three polls sent above reached the network.
    QCOMPARE(f.requestsTo("/api/google_login_status"), 3);
    // The Login dialog that waits on its Google button gets its answer: a failure.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().value(0).toBool(), false);
    QCOMPARE(spy.first().value(1).toString(),
             QStringLiteral("Google sign-in was not completed. Please try again."));
    // A poll still on its way when it gave up says nothing more.
    f.c->dealCheckGoogleLogin(notYet);
    QCOMPARE(spy.size(), 1);
    QVERIFY(!f.c->getIsLogin());
}

void TestSignIn::googlePollStopsAfterAnotherSignIn()
{
    SignInFixture f;
    QVERIFY(f.ok);
    f.account->googleWaitReplies = -1;
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->googleLogin();
    // Waits until polling is under way before a password sign-in takes over.
    QTRY_VERIFY_WITH_TIMEOUT(f.requestsTo("/api/google_login_status") >= 3, TestTime::ms(kWaitMs));
    f.c->login(f.account->userName, f.account->password);
    QVERIFY(waitFor(spy));
    // The password sign-in stops the Google poll timer.
    QVERIFY(!f.timer("googleLoginTimer")->isActive());
    // Polls still on their way now succeed: they must not sign in a second time (which
    // would also clear the traffic values first).
    f.account->googleWaitReplies = 0;
    UserInfo::getInstance()->setFlowBalance(42);
    f.settleQuiet();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(UserInfo::getInstance()->getFlowBalance(), 42.0);
    QVERIFY(!f.timer("googleLoginTimer")->isActive());
}

void TestSignIn::googlePollStopsWhenTheDialogCloses()
{
    SignInFixture f;
    QVERIFY(f.ok);
    f.account->googleWaitReplies = -1;
    f.c->googleLogin();
    // Polling is under way with the timer running.
    QTRY_VERIFY_WITH_TIMEOUT(f.requestsTo("/api/google_login_status") >= 2, TestTime::ms(kWaitMs));
    QVERIFY(f.timer("googleLoginTimer")->isActive());
    // Closing the dialog stops the timer; settleQuiet then lets in-flight polls land without
    // restarting it.
    f.c->stopTimer4GoogleLogin();
    f.settleQuiet();
    QVERIFY(!f.timer("googleLoginTimer")->isActive());
}

void TestSignIn::captchaAndRegistration()
{
    SignInFixture f;
    QVERIFY(f.ok);
    // An earlier user of this run had a device code of its own.
    f.c->login(f.account->userName, f.account->password);
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    // The spy is created after login(), which still works because the status arrives
    // asynchronously.
    QVERIFY(waitFor(spy));
    const QString earlierCode = f.c->getDeviceCode();
    QSignalSpy out(f.c.get(), &Controller::loginOutStatus);
    f.c->loginOut();
    QVERIFY(waitFor(out));
    spy.clear();

    QSignalSpy image(f.c.get(), &Controller::sendVerImage);
    f.c->getCaptcha();
    QVERIFY(waitFor(image));
    QCOMPARE(image.first().value(0).toString(), f.account->captchaImageUrl());
    QCOMPARE(f.c->getCaptchaId(), f.account->captchaId);
    // The captcha request carries no form fields.
    QCOMPARE(f.backend.requestsTo(QStringLiteral("/api/getCaptcha")).first().fields.size(), 0);

    // The Register dialog shows the address as it is: the stand-in serves an image there.
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(image.first().value(0).toString())};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() + QSslCertificate::fromPath(TestCerts::caFile()));
    request.setSslConfiguration(tls);
    QNetworkReply *reply = nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(waitFor(done));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    // The body decodes as a PNG image.
    QVERIFY(!QImage::fromData(reply->readAll(), "PNG").isNull());
    reply->deleteLater();

    const QString newUser = QStringLiteral("new.user@kiv.test");
    // Reply values that, per the checks below, the registration must not apply.
    f.account->effectiveTime = QStringLiteral("60");
    f.account->balance = 9;
    f.c->register4ClientV2(newUser, QStringLiteral("Fresh-Pass-1"), f.account->captchaText);
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first().value(0).toBool(), true);
    QCOMPARE(spy.first().value(1).toString(), QString());
    const RecordedRequest sent = f.backend.requestsTo(QStringLiteral("/api/ver_register")).first();
    // The registration sends exactly these four fields in this order, with the captcha id from
    // getCaptcha.
    QCOMPARE(fieldNames(sent),
             (QStringList{QStringLiteral("email"), QStringLiteral("password"),
                          QStringLiteral("captchaId"), QStringLiteral("captcha_verify")}));
    QCOMPARE(field(sent, "email"), newUser);
    QCOMPARE(field(sent, "password"), QStringLiteral("Fresh-Pass-1"));
    QCOMPARE(field(sent, "captchaId"), f.account->captchaId);
    QCOMPARE(field(sent, "captcha_verify"), f.account->captchaText);

    const UserInfo *u = UserInfo::getInstance();
    QCOMPARE(u->getUserName(), newUser);
    QCOMPARE(u->getPassword(), QStringLiteral("Fresh-Pass-1"));
    QVERIFY(f.c->getIsLogin());
    // The registration leaves the lifetime and the traffic values as they were ...
    QCOMPARE(f.c->getEffectiveTime(), 3600);
    // The flow balance stays at 0 even though the reply carried 9.
    QCOMPARE(u->getFlowBalance(), 0.0);
    // ... but the phone topic is the new user's.
    const QString code = f.c->getDeviceCode();
    QVERIFY(code != earlierCode);
    // Recomputing for the new user name gives the same code, so the registration derived the code
    // from that name.
    f.c->computeDeviceCode(newUser);
    QCOMPARE(f.c->getDeviceCode(), code);
}

void TestSignIn::olderRegistration()
{
    SignInFixture f;
    QVERIFY(f.ok);
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    // The older registration posts only email and password to another path, with no captcha.
    f.c->register4Client(QStringLiteral("old.way@kiv.test"), QStringLiteral("Old-Pass-2"));
    QVERIFY(waitFor(spy));
    QCOMPARE(spy.first().value(0).toBool(), true);
    const RecordedRequest sent = f.backend.requestsTo(QStringLiteral("/api/register")).first();
    QCOMPARE(fieldNames(sent), (QStringList{QStringLiteral("email"), QStringLiteral("password")}));
    QCOMPARE(field(sent, "email"), QStringLiteral("old.way@kiv.test"));
    QCOMPARE(field(sent, "password"), QStringLiteral("Old-Pass-2"));
    QCOMPARE(UserInfo::getInstance()->getUserName(), QStringLiteral("old.way@kiv.test"));
}

// A wrong captcha passes the backend's text through. A time-out and a network error both give the
// same local no-answer text.
void TestSignIn::registrationFailures_data()
{
    QTest::addColumn<QString>("answer"); // "captcha", "timeout", "network"
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong captcha") << "captcha" << QStringLiteral("Verification code error");
    QTest::newRow("time-out") << "timeout" << en(SessionTexts::Text::RegisterNoAnswer);
    QTest::newRow("network error") << "network" << en(SessionTexts::Text::RegisterNoAnswer);
}

void TestSignIn::registrationFailures()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    SignInFixture f;
    QVERIFY(f.ok);
    const QString path = QStringLiteral("/api/ver_register");
    if (answer == QLatin1String("timeout"))
        f.backend.queueAnswer(path, AccountStandin::refused(0, QString()).delayed(kLateMs));
    else if (answer == QLatin1String("network"))
        f.backend.queueAnswer(path, StandinAnswer::raw("down", 500));
    QSignalSpy spy(f.c.get(), &Controller::loginStatus);
    f.c->register4ClientV2(QStringLiteral("new.user@kiv.test"), QStringLiteral("p"),
                           QStringLiteral("WRONG"));
    QVERIFY(waitFor(spy));
    f.settleQuiet();
    // One status only, even when a late answer lands during settleQuiet.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().value(0).toBool(), false);
    QCOMPARE(spy.first().value(1).toString(), message);
    QVERIFY(!f.c->getIsLogin());
}

void TestSignIn::signOut_data()
{
    QTest::addColumn<QString>("answer"); // "confirmed", "refused", "timeout"
    QTest::newRow("confirmed") << "confirmed";
    QTest::newRow("refused") << "refused";
    QTest::newRow("time-out") << "timeout";
}

void TestSignIn::signOut()
{
    QFETCH(QString, answer);
    SignInFixture f;
    QVERIFY(f.ok);
    QSignalSpy in(f.c.get(), &Controller::loginStatus);
    f.c->login(f.account->userName, f.account->password);
    QVERIFY(waitFor(in));
    const QString path = QStringLiteral("/api/logout");
    // Code 0 is the logout refusal here. The time-out row delays a code-1 answer past the client's
    // wait.
    if (answer == QLatin1String("refused"))
        f.backend.queueAnswer(path, AccountStandin::refused(0, QStringLiteral("no")));
    else if (answer == QLatin1String("timeout"))
        f.backend.queueAnswer(path, AccountStandin::refused(1, QString()).delayed(kLateMs));

    QSignalSpy out(f.c.get(), &Controller::loginOutStatus);
    QSignalSpy timeout(f.c.get(), &Controller::loginOutTimeout);
    // On a logout time-out no logout status is emitted, not even after the late answer, and the
    // client stays signed in.
    if (answer == QLatin1String("timeout")) {
        f.c->loginOut();
        QVERIFY(waitFor(timeout));
        f.settleQuiet();
        QCOMPARE(out.size(), 0);
        QVERIFY(f.c->getIsLogin());
        return;
    }
    f.c->loginOut();
    QVERIFY(waitFor(out));
    const QList<RecordedRequest> sent = f.backend.requestsTo(path);
    QCOMPARE(sent.size(), 1);
    // The logout carries only the session token.
    QCOMPARE(fieldNames(sent[0]), QStringList{QStringLiteral("token")});
    QCOMPARE(field(sent[0], "token"), f.account->sessionId);
    // The logout status is true only for a confirmed logout, and the message is empty in both
    // cases.
    QCOMPARE(out.first().value(0).toBool(), answer == QLatin1String("confirmed"));
    QCOMPARE(out.first().value(1).toString(), QString());
    // Whatever the backend said, this client is signed out and stops refreshing lists;
    // the account stays for the next automatic sign-in.
    QVERIFY(!f.c->getIsLogin());
    QVERIFY(!f.timer("refreshListTimer")->isActive());
    QVERIFY(!f.timer("phoneStatusTimer")->isActive());
    // The static IP information timer keeps running after sign-out.
    QVERIFY(f.timer("staticIpInfoTimer")->isActive());
    QCOMPARE(UserInfo::getInstance()->getUserName(), f.account->userName);
    QCOMPARE(UserInfo::getInstance()->getSessionId(), f.account->sessionId);
}

void TestSignIn::noSecretInLogsOrFiles()
{
    // The log file lives in its own environment, outside the fixture root scanned below, and is
    // checked separately.
    TestEnv logHome;
    const QString logFile = logHome.programDir() + QStringLiteral("/log.txt");
    // As with "--debug": the program's own handler writes "log.txt"; every category of the
    // program is on, the wire traffic included.
    enableDebugLog(logFile);
    // The previous handler is kept so it can be restored once the fixture is gone.
    const QtMessageHandler previous = qInstallMessageHandler(debugMessageHandler);
    // Turns on every "kiv." logging category; the filter rules are reset at the end.
    QLoggingCategory::setFilterRules(QStringLiteral("kiv.*=true"));
    LogCapture log;
    QStringList secrets;
    {
        SignInFixture f;
        QVERIFY(f.ok);
        QSignalSpy status(f.c.get(), &Controller::loginStatus);
        QSignalSpy out(f.c.get(), &Controller::loginOutStatus);
        // Records the current token and session id before each sign-out, because each flow below
        // leaves different ones.
        auto signOut = [&] {
            secrets << UserInfo::getInstance()->getPwd() << UserInfo::getInstance()->getSessionId();
            out.clear();
            f.c->loginOut();
            QVERIFY(waitFor(out));
        };

        // Start-up with a stale token: the token is refused, the stored password signs in.
        f.storeAccount(f.account->userName, f.account->password, QStringLiteral("stale-7e1d2c"));
        // The stale token is itself a secret that must never be written.
        secrets << QStringLiteral("stale-7e1d2c");
        f.c->autoLogin();
        QVERIFY(waitFor(status));
        QVERIFY(f.c->getIsLogin());
        // A voucher exchange while signed in, so that the voucher also passes through the logs.
        QSignalSpy cdk(f.c.get(), &Controller::exchangeCdkStatus);
        f.c->exchangeCDK(f.account->voucher);
        QVERIFY(waitFor(cdk));
        QCOMPARE(cdk.first().value(0).toBool(), true);
        signOut();

        status.clear();
        // Each flow is given its own session id so every one is collected and checked.
        f.account->sessionId = QStringLiteral("sess-google-88a1");
        f.account->googleWaitReplies = 1;
        f.c->googleLogin();
        QVERIFY(waitFor(status));
        signOut();

        status.clear();
        f.account->sessionId = QStringLiteral("sess-register-42f0");
        QSignalSpy image(f.c.get(), &Controller::sendVerImage);
        f.c->getCaptcha();
        QVERIFY(waitFor(image));
        f.c->register4ClientV2(QStringLiteral("new.user@kiv.test"), QStringLiteral("Fresh-Pass-1"),
                               f.account->captchaText);
        QVERIFY(waitFor(status));
        QCOMPARE(status.first().value(0).toBool(), true);
        secrets << QStringLiteral("Fresh-Pass-1");
        // Saved once more as at exit.
        f.c->saveConfigToFile();
        signOut();

        secrets << f.account->password << f.account->voucher;
        // Every collected value must be non-empty so each check below tests a real value.
        for (const QString &s : qAsConst(secrets))
            QVERIFY(!s.isEmpty());

        // The log ...
        QVERIFY(log.messages().size() > 20);
        const QString all = log.messages().join(QLatin1Char('\n'));
        for (const QString &s : qAsConst(secrets))
            QVERIFY2(!all.contains(s), qPrintable(QStringLiteral("logged: ") + s));

        // ... and every file this run wrote.
        int files = 0;
        QDirIterator it(f.env.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ++files;
            for (const QString &s : qAsConst(secrets))
                QVERIFY2(!bytes.contains(s.toUtf8()),
                         qPrintable(it.filePath() + QStringLiteral(" holds ") + s));
        }
        QVERIFY(files > 0);
        QVERIFY(QFile::exists(f.c->getConfigDir() + QStringLiteral("/proxy.json")));

        QFile written(logFile);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // The written log holds the sign-in reply handler's output, proving replies were logged,
        // yet without any secret.
        QVERIFY(bytes.contains("dealLoginInfo---->json:"));
        for (const QString &s : qAsConst(secrets))
            QVERIFY2(!bytes.contains(s.toUtf8()), qPrintable(QStringLiteral("log.txt holds ") + s));
    }
    // Runs after the fixture's scope has closed, so its teardown still logged under the test's
    // handler and rules.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
}

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"

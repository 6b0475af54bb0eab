/*
 * Tests AccountSession on its own, built over fakes. FakeTransport records requests,
 * RecordingParts logs calls to a CallLog, and RecordingHost stands in for the composition's
 * sign-in host and port bindings, logging into the same CallLog. A hook on that log runs at every
 * recorded call, so a test can inspect session state at the moment each sign-in step happens.
 * Other tests follow the fallback from a refused token to the stored password, and the handling of
 * a stored password blob that cannot be opened. The UserInfo singleton is cleared before and after
 * every fixture.
 */
#include <QtTest>

#include "binding/portbindings.h"
#include "faketransport.h"
#include "model/userinfo.h"
#include "recordingparts.h"
#include "service/accountsession.h"
#include "service/sessiontexts.h"
#include "service/signinhost.h"
#include "storage/configstore.h"
#include "testenv.h"
#include "teststate.h"

namespace {

// The composition's side of a sign-in, recorded in the parts' log.
class RecordingHost : public SignInHost, public PortBindings
{
public:
    explicit RecordingHost(CallLog &log) : m_log(log) {}

    // Logs the call with the user name after a colon, the form the order check expects.
    void computeDeviceCode(const QString &userName) override
    {
        m_log.record("computeDeviceCode", userName);
    }
    void saveConfigToFile() override { m_log.record("saveConfigToFile"); }

    // Only three overrides record into the log; the rest return empty values or do nothing.
    QSet<QString> busyLineIps() const override { return {}; }
    bool getIsAuthByIp() const override { return true; }
    void clearSignInLists() override { m_log.record("clearSignInLists"); }
    void freeProxyPortLocal(const QString &) override {}
    void freeAllProxyPortLocal() override {}
    LocalBinding::Lists bindingLists() override { return {}; }
    void checkInvalidBindPort() override {}
    void releaseForEngineStop() override {}
    void collectHeldLines(HeldLines &) const override {}

private:
    CallLog &m_log;
};

// The msg is "refused" even under a success code, so a test can see when a failure passes the
// server's message through. ip_nums is 3 and the session id is fixed.
QJsonObject signInReply(int code, const QString &userName)
{
    const QJsonObject info{{QStringLiteral("username"), userName},
                           {QStringLiteral("email"), userName},
                           {QStringLiteral("ip_nums"), 3}};
    const QJsonObject data{{QStringLiteral("session_id"), QStringLiteral("sess-1")},
                           {QStringLiteral("info"), info}};
    return {{QStringLiteral("code"), code},
            {QStringLiteral("msg"), QStringLiteral("refused")},
            {QStringLiteral("ret_data"), data}};
}

// UserInfo is process-wide, so the fixture clears it on construction and destruction to keep one
// test's user out of the next.
void resetUser()
{
    UserInfo *u = UserInfo::getInstance();
    u->setUserName(QString());
    u->setPassword(QString());
    u->setSessionId(QString());
    u->setEmail(QString());
    u->setIpNums(0);
}

// An AccountSession over fakes, signed out.
struct SessionFixture
{
    // Members are built in declaration order: env before state, which reads env.appEnvironment(),
    // parts before host, and all of them before session, which takes references to them.
    SessionFixture()
        : state(env.appEnvironment()), host(parts.log),
          session(AccountSession::Shared{state.environment, state.identity, state.hosts,
                                         state.session, state.timers, state.textCipher},
                  *UserInfo::getInstance(), transport, parts.listFiles,
                  AccountSession::Peers{parts.lineLists, parts.lineLists, parts.lineLists,
                                        parts.serviceData, parts.phoneRelay, parts.browserTools},
                  host, host)
    {
        resetUser();
    }
    ~SessionFixture() { resetUser(); }

    TestEnv env;
    TestState state;
    RecordingParts parts;
    RecordingHost host;
    FakeTransport transport;
    AccountSession session;
};

} // namespace

class TestAccountSession : public QObject
{
    Q_OBJECT

private slots:
    void signInOrder_data();
    void signInOrder();
    void gaveUpSignInAllowsAnotherFallback();
    void storedBlobThatDoesNotOpenIsNoPassword();
};

void TestAccountSession::signInOrder_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("password") << QStringLiteral("password");
    QTest::newRow("google") << QStringLiteral("google");
    QTest::newRow("registration") << QStringLiteral("registration");
}

// What each step finds when it runs: the earlier user's lists are saved while they are
// still there and emptied before the new user's files are read into them, and the new
// user is in place before the device code, the save and the requests.
void TestAccountSession::signInOrder()
{
    QFETCH(QString, path);
    SessionFixture f;
    const QString user = QStringLiteral("amy");
    QObject owner;
    // Seeds the earlier user's lists so the hook can see when they are saved and emptied. The
    // QObject is owned by owner and is freed at the end of the test.
    f.state.session.phoneInfoList = {new QObject(&owner)};
    f.state.session.programNameList = QStringList{QStringLiteral("chrome.exe")};
    f.state.session.readNoticeId = QStringLiteral("3,4");

    QStringList problems;
    // Runs on every logged call. problems collects each step that finds state in the wrong order,
    // so one check reports them all.
    f.parts.log.onCall = [&](const QString &call) {
        const bool emptied = f.parts.log.calls.contains(QStringLiteral("clearSignInLists"));
        if (call == QLatin1String("savePhoneInfoListOfReadUser") &&
            f.state.session.phoneInfoList.isEmpty())
            problems << QStringLiteral("phones saved after they were emptied");
        // Every call whose name starts with "read" must find the clear already logged and all
        // three lists empty.
        if (call.startsWith(QLatin1String("read")) &&
            (!emptied || !f.state.session.phoneInfoList.isEmpty() ||
             !f.state.session.programNameList.isEmpty() || !f.state.session.readNoticeId.isEmpty()))
            problems << call + QStringLiteral(" before the lists were emptied");
        // Every logged call, the first included, must already see the session signed in as the new
        // user.
        if (!f.state.session.isLogin || UserInfo::getInstance()->getUserName() != user)
            problems << call + QStringLiteral(" before the user was signed in");
    };
    QSignalSpy status(&f.session, &AccountSession::loginStatus);
    if (path == QLatin1String("password")) {
        f.session.dealLoginInfo(signInReply(0, user));
    } else if (path == QLatin1String("google")) {
        // The Google path takes code 1 as success, while the password and registration paths here
        // use 0.
        f.session.dealCheckGoogleLogin(signInReply(1, user));
    } else {
        f.session.dealRegisterInfo(signInReply(0, user));
    }
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first().value(0).toBool(), true);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));

    const QStringList &calls = f.parts.log.calls;
    // The device code and the config save come first, and the phone list is saved before the
    // single clear.
    QCOMPARE(calls.mid(0, 5),
             (QStringList{QStringLiteral("computeDeviceCode:amy"),
                          QStringLiteral("saveConfigToFile"), QStringLiteral("flushListSaves"),
                          QStringLiteral("savePhoneInfoListOfReadUser"),
                          QStringLiteral("clearSignInLists")}));
    QCOMPARE(calls.count(QStringLiteral("clearSignInLists")), 1);
    // The sign-in itself sends nothing; the parts send their own requests.
    QCOMPARE(f.transport.requests.size(), 0);
}

// A sign-in that gave up ends the fallback of a refused token with it: the next refused
// token falls back to the stored password again.
void TestAccountSession::gaveUpSignInAllowsAnotherFallback()
{
    SessionFixture f;
    UserInfo *u = UserInfo::getInstance();
    u->setUserName(QStringLiteral("amy"));
    u->setPassword(QStringLiteral("Known-Pass-7731"));
    QSignalSpy status(&f.session, &AccountSession::loginStatus);

    // A refusal while a password is stored sends one login with that password instead of reporting
    // at once.
    f.session.dealLoginInfo(signInReply(-101, QString()));
    QCOMPARE(f.transport.to(QStringLiteral("/api/login")).size(), 1);
    // Giving up the login time-out reports the no-connection text, which ends that fallback.
    f.session.dealRequestGaveUp(TimeoutAction::LoginTimeout);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first(),
             (QList<QVariant>{false, SessionTexts::text(SessionTexts::Text::SignInNoConnection,
                                                        f.state.environment.currentLanguage)}));

    // A later refusal falls back again: the stored password goes to the web domain's login path
    // with no request tag, and no new status is reported.
    f.session.dealLoginInfo(signInReply(-102, QString()));
    const QList<FakeTransport::Request> logins = f.transport.to(QStringLiteral("/api/login"));
    QCOMPARE(logins.size(), 2);
    QCOMPARE(logins.last().field(QStringLiteral("password")), QStringLiteral("Known-Pass-7731"));
    QCOMPARE(logins.last().url, f.state.hosts.webDomain + QStringLiteral("/api/login"));
    QCOMPARE(logins.last().requestTag, QString());
    QCOMPARE(status.size(), 1);

    // The fallback's own refusal ends the sign-in.
    f.session.dealLoginInfo(signInReply(-101, QString()));
    QCOMPARE(status.size(), 2);
    QCOMPARE(status.last(), (QList<QVariant>{false, QStringLiteral("refused")}));
    // No third login: the fallback is not tried twice in a row.
    QCOMPARE(f.transport.to(QStringLiteral("/api/login")).size(), 2);
}

// A password blob in "proxy.json" made with another key (or whose key is lost) is no
// stored password: the user is asked to sign in, and the blob goes neither to the server
// nor back into the file.
void TestAccountSession::storedBlobThatDoesNotOpenIsNoPassword()
{
    SessionFixture f;
    // A protector with its own key file elsewhere makes a blob that this session's key cannot
    // open.
    CredentialProtector other(f.env.root() + QStringLiteral("/elsewhere/credential.key"));
    const QString blob = QString::fromLatin1(other.protect("their password"));
    QVERIFY(!blob.isEmpty());
    const QString path = f.state.environment.configDir + QStringLiteral("/proxy.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("username"), QStringLiteral("amy")},
                                         {QStringLiteral("password"), blob}})
                   .toJson(QJsonDocument::Compact));
    file.close();

    ConfigStore config(f.state.environment, f.state.settings, f.state.session,
                       *UserInfo::getInstance());
    // Reading the file keeps the user name even though the password cannot be opened.
    QVERIFY(config.readConfigFromFile());
    QCOMPARE(UserInfo::getInstance()->getUserName(), QStringLiteral("amy"));
    QVERIFY(!f.session.hasStoredPassword());

    QSignalSpy status(&f.session, &AccountSession::loginStatus);
    // Reports the needs-password text at once and sends no request.
    f.session.loginStored();
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first(),
             (QList<QVariant>{false, SessionTexts::text(SessionTexts::Text::SignInNeedsPassword,
                                                        f.state.environment.currentLanguage)}));
    QCOMPARE(f.transport.requests.size(), 0);

    // Saving writes the password back empty rather than the blob that could not be opened.
    config.saveConfigToFile();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(saved.value(QStringLiteral("username")).toString(), QStringLiteral("amy"));
    QCOMPARE(saved.value(QStringLiteral("password")).toString(), QString());
}

QTEST_MAIN(TestAccountSession)
#include "tst_accountsession.moc"

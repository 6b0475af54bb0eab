// The Qt Quick test runner of the account dialogs: the real Controller over the stand-in
// backend (TLS with the test CA, which the deployment's extra CA file names) and the
// stand-in's account, scripted from QML through the "Standin" singleton.
#include "quicktestsetup.h"
#include "standincontrol.h"

#include "accountstandin.h"
#include "core/controller.h"
#include "logcapture.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "service/httptransport.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"

#include <QApplication>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTimer>
#include <QtQuickTest>

namespace {

// The transport's deadline in these tests: answers that come are fast; the ones meant to
// be late miss it by a second.
constexpr int kDeadlineMs = 2500;
// 3500 ms: a late answer comes one second after the 2500 ms transport deadline set in
// applicationAvailable.
constexpr int kLateMs = kDeadlineMs + 1000;
// The Google sign-in poll interval given to the Controller, so tests see several polls within a
// few hundred milliseconds.
constexpr int kGooglePollMs = 20;

QString fieldText(const RecordedRequest &r, const QString &key)
{
    return QString::fromUtf8(r.field(key));
}

} // namespace

// Holds references only: the backend, account, log and opener must outlive the control, which the
// setup's member order ensures.
StandinControl::StandinControl(StandinBackend &backend, AccountStandin &account, LogCapture &log,
                               RecordingUrlOpener &opener, QObject *parent)
    : QObject(parent), m_backend(backend), m_account(account), m_log(log), m_opener(opener)
{
}

QString StandinControl::accountUser() const
{
    return m_account.userName;
}

QString StandinControl::accountPassword() const
{
    return m_account.password;
}

QString StandinControl::voucher() const
{
    return m_account.voucher;
}

QString StandinControl::captchaText() const
{
    return m_account.captchaText;
}

QString StandinControl::captchaUrl() const
{
    return m_account.captchaImageUrl();
}

int StandinControl::requestCount(const QString &path) const
{
    return m_backend.requestsTo(path).size();
}

QString StandinControl::lastField(const QString &path, const QString &key) const
{
    const QList<RecordedRequest> requests = m_backend.requestsTo(path);
    // An empty string when no request to the path has been recorded; otherwise the field of the
    // most recent one.
    return requests.isEmpty() ? QString() : fieldText(requests.last(), key);
}

QStringList StandinControl::paths() const
{
    QStringList paths;
    for (const RecordedRequest &r : m_backend.requests())
        paths << r.path;
    return paths;
}

void StandinControl::clearRequests()
{
    // Both are cleared so that an answer queued for a request that never came cannot answer the
    // next test's request.
    m_backend.clearRequests();
    m_backend.clearQueued();
}

void StandinControl::queueEnvelope(const QString &path, int code, const QString &msg)
{
    m_backend.queueAnswer(path, StandinAnswer::envelope(code, msg));
}

void StandinControl::queueHttpError(const QString &path, int status)
{
    // A plain "unavailable" body with the given status, e.g. 503, instead of a service envelope.
    m_backend.queueAnswer(path, StandinAnswer::raw("unavailable", status));
}

void StandinControl::queueCut(const QString &path)
{
    // A success envelope cut short, so the client gets a truncated reply rather than an error
    // code.
    m_backend.queueAnswer(path,
                          StandinAnswer::cut(8, QByteArrayLiteral("{\"code\":0,\"msg\":\"\"}")));
}

void StandinControl::queueLate(const QString &path)
{
    // An ordinary success envelope held back kLateMs, so the transport's 2500 ms deadline expires
    // about 1000 ms before it arrives.
    m_backend.queueAnswer(path, StandinAnswer::envelope(0, QString()).delayed(kLateMs));
}

void StandinControl::queueCaptchaImage(const QString &url)
{
    // The reply keeps the account's own captchaId, so only the image address changes and the
    // captcha text still matches.
    m_backend.queueAnswer(
        QStringLiteral("/api/getCaptcha"),
        StandinAnswer::envelope(0, QString(), QStringLiteral("ret_data"),
                                QJsonObject{{QStringLiteral("captchaId"), m_account.captchaId},
                                            {QStringLiteral("img"), url}}));
}

void StandinControl::storeAccount(const QString &name, const QString &email, bool withPassword)
{
    UserInfo *u = UserInfo::getInstance();
    u->setUserName(name);
    u->setEmail(email);
    // With withPassword false the stored password is empty, as a configuration saved without one.
    u->setPassword(withPassword ? m_account.password : QString());
}

void StandinControl::signOut()
{
    Controller *c = Controller::getInstance();
    // The Google poll is stopped before the login flag and every stored user field are cleared.
    c->stopTimer4GoogleLogin();
    c->setIsLogin(false);
    UserInfo *u = UserInfo::getInstance();
    u->setUserName(QString());
    u->setPassword(QString());
    u->setPwd(QString());
    u->setSessionId(QString());
    u->setEmail(QString());
    u->setIpNums(0);
    u->setFlowBalance(0);
}

void StandinControl::googleNotYet(int replies)
{
    const QJsonObject notYet{{QStringLiteral("code"), 0}, {QStringLiteral("msg"), QString()}};
    for (int i = 0; i < replies; ++i)
        Controller::getInstance()->dealCheckGoogleLogin(notYet);
}

void StandinControl::setGoogleWaitReplies(int replies)
{
    m_account.googleWaitReplies = replies;
    m_account.googleRepliesSent = 0;
}

int StandinControl::googleLoginCount() const
{
    return Controller::getInstance()->getGoogleLoginCount();
}

bool StandinControl::googlePollRunning() const
{
    // The poll timer is found by its object name among the Controller's children; false when there
    // is none or it is stopped.
    const auto *timer =
        Controller::getInstance()->findChild<QTimer *>(QStringLiteral("googleLoginTimer"));
    return timer && timer->isActive();
}

void StandinControl::setUpdate(bool needed, bool forced, const QString &desc)
{
    UpdateInfo *u = UpdateInfo::getInstance();
    u->setIsNeedUpdate(needed);
    u->setForceUpate(forced);
    u->setDesc(desc);
    u->setDownUrl(downloadUrl());
}

QString StandinControl::downloadUrl() const
{
    return m_backend.baseUrl() + QStringLiteral("/download/KIV_S5_Proxy.exe");
}

bool StandinControl::logContains(const QString &text) const
{
    return m_log.contains(text);
}

void StandinControl::clearLog()
{
    m_log.clear();
}

QStringList StandinControl::openedUrls() const
{
    return m_opener.opened;
}

int StandinControl::deadline() const
{
    return kDeadlineMs;
}

namespace {

// The stand-in and the Controller pointed at it, made before the first QML loads.
class StandinQuickTestSetup : public QuickTestSetup
{
    Q_OBJECT
public:
    explicit StandinQuickTestSetup(TestEnv &env) : m_env(env) {}
    // The opener instance points at m_opener, which dies with this object, so it is cleared here.
    ~StandinQuickTestSetup() override { UrlOpener::setInstance(nullptr); }

public slots:
    void applicationAvailable()
    {
        m_backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        // qFatal ends the whole run; the short circuit skips listen when the certificate cannot be
        // set.
        if (!m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) ||
            !m_backend.listen())
            qFatal("the stand-in backend does not listen");
        m_account = std::make_unique<AccountStandin>(&m_backend);
        AppEnvironment app = m_env.appEnvironment();
        app.deployment.accountHost = m_backend.baseUrl();
        app.deployment.catalogueHostSocks = m_backend.baseUrl();
        app.deployment.catalogueHostHttp = m_backend.baseUrl();
        app.deployment.officalWebSit = QStringLiteral("https://www.kiv.test");
        app.deployment.extraCaFile = TestCerts::caFile();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        Controller::setEnvironment(app);
        // Installed before the Controller exists, so every page it opens is recorded instead.
        UrlOpener::setInstance(&m_opener);
        QuickTestSetup::applicationAvailable();
        Controller *c = Controller::getInstance();
        c->initTimer();
        // The deadline that kLateMs and deadline() are measured against.
        c->transport()->setTimeoutPeriod(kDeadlineMs);
        c->setGoogleLoginInterval(kGooglePollMs);
        // Made only after m_account exists, since the control binds to it.
        m_control = std::make_unique<StandinControl>(m_backend, *m_account, m_log, m_opener);
        // Each test file has an engine of its own; all of them share the one control.
        StandinControl *control = m_control.get();
        qmlRegisterSingletonType<StandinControl>(
            "KivStandin", 1, 0, "Standin", [control](QQmlEngine *, QJSEngine *) -> QObject * {
                // C++ ownership keeps each test file's engine from deleting the shared control;
                // m_control owns it.
                QQmlEngine::setObjectOwnership(control, QQmlEngine::CppOwnership);
                return control;
            });
    }

    void qmlEngineAvailable(QQmlEngine *engine) { QuickTestSetup::qmlEngineAvailable(engine); }

private:
    TestEnv &m_env;
    LogCapture m_log;
    RecordingUrlOpener m_opener;
    StandinBackend m_backend;
    // Declared after m_backend, so it is destroyed first; m_control, last of all, goes before
    // every reference it holds.
    std::unique_ptr<AccountStandin> m_account;
    std::unique_ptr<StandinControl> m_control;
};

} // namespace

int main(int argc, char **argv)
{
    // runQuickTests keeps what this returns until after the process-wide singletons are deleted.
    return runQuickTests(argc, argv, "kiv_quicktest_standin", [](TestEnv &env) {
        return std::unique_ptr<QuickTestSetup>(new StandinQuickTestSetup(env));
    });
}

#include "standinquicktest.moc"

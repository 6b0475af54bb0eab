#pragma once

#include <QtTest>

#include <QHash>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

#include "accountstandin.h"
#include "core/controller.h"
#include "model/userinfo.h"
#include "platform/urlopener.h"
#include "recordingparts.h"
#include "service/httptransport.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"

// Deadlines: the transport's own never passes during a test. The fixture lets every
// pending deadline pass (HttpTransport::expireDeadlines) at the moment nothing else can
// happen without time passing: each request still on its way is either held by the
// stand-in (an answer meant to come late) or failed and waiting for its deadline. So an
// answer that does come is never a time-out however loaded the machine is, and what must
// time out does so at once.
constexpr int kNoDeadlineMs = 10 * 60 * 1000;
// An answer held past its request's deadline (the request has timed out before it).
constexpr int kLateMs = 60000;
constexpr int kGooglePollMs = 15;
// How long a test waits for a signal (on a loaded machine under the sanitizers).
constexpr int kWaitMs = 10000;
// Once no request is on its way, how long nothing else may happen before a test takes
// the run as over (timers of zero delay, queued signals).
constexpr int kQuietMs = 100;

// Pages the program would open in the browser.
class RecordingUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) const override
    {
        opened.append(url);
        return true;
    }
    mutable QList<QUrl> opened;
};

// A Controller signed out, whose account host is the TLS stand-in with the account
// endpoints; every step of a sign-in that other parts carry out is recorded by name.
struct SignInFixture
{
    // realListFiles: the program's own list files in place of the recorded ones;
    // withPhoneRelay: the Controller's own phone relay instead of the recording one.
    explicit SignInFixture(bool realListFiles = false, bool withPhoneRelay = false)
        : tlsBefore(QSslConfiguration::defaultConfiguration())
    {
        resetUser();
        // The stand-in's CA is trusted through the default TLS configuration, not the
        // deployment's extra CA file: with that file every Controller's transport reads
        // the whole system store, most of a test's time under the sanitizers. The
        // transport's tests cover the file.
        QSslConfiguration tls = tlsBefore;
        tls.setCaCertificates(QSslCertificate::fromPath(TestCerts::caFile()));
        QSslConfiguration::setDefaultConfiguration(tls);
        backend.setCipherKey(Deployment::defaults().cipherKey.toLatin1());
        ok = backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()) &&
             backend.listen();
        account = std::make_unique<AccountStandin>(&backend);
        Deployment d = Deployment::defaults();
        d.accountHost = backend.baseUrl();
        d.catalogueHostSocks = backend.baseUrl();
        d.catalogueHostHttp = backend.baseUrl();
        d.officalWebSit = QStringLiteral("https://www.kiv.test");
        ControllerParts handedIn = parts.parts();
        if (realListFiles)
            handedIn.listFiles = nullptr;
        if (withPhoneRelay)
            handedIn.phoneRelay = nullptr;
        c = std::make_unique<Controller>(AppEnvironment{env.programDir(), env.documentsDir(), d},
                                         handedIn);
        c->initTimer();
        c->transport()->setTimeoutPeriod(kNoDeadlineMs);
        c->setGoogleLoginInterval(kGooglePollMs);
        UrlOpener::setInstance(&opener);
        recordSteps();
        countRequests();
        QObject::connect(&deadlineClock, &QTimer::timeout, [this] { expireWhenQuiet(); });
        deadlineClock.start(5);
    }
    ~SignInFixture()
    {
        deadlineClock.stop();
        c.reset();
        UrlOpener::setInstance(nullptr);
        resetUser();
        QSslConfiguration::setDefaultConfiguration(tlsBefore);
    }

    static void resetUser()
    {
        UserInfo *u = UserInfo::getInstance();
        u->setUserName(QString());
        u->setPassword(QString());
        u->setPwd(QString());
        u->setSessionId(QString());
        u->setEmail(QString());
        u->setIpNums(0);
        u->setFlowAllBuy(0);
        u->setFlowBalance(0);
        u->setUserFlow(0);
    }

    // As the configuration file leaves it after an earlier run.
    void storeAccount(const QString &name, const QString &password, const QString &session)
    {
        UserInfo *u = UserInfo::getInstance();
        u->setUserName(name);
        u->setPassword(password);
        u->setSessionId(session);
    }

    // The sign-in steps among the calls into the parts, under the short names the tests
    // expect ("name" or "name:argument"); the parts' other calls are not steps.
    void recordSteps()
    {
        static const QHash<QString, QString> stepNames{
            {QStringLiteral("savePhoneInfoListOfReadUser"), QStringLiteral("savePhones")},
            {QStringLiteral("readProgramList"), QStringLiteral("programs")},
            {QStringLiteral("readTodayListInfo"), QStringLiteral("today")},
            {QStringLiteral("readReadNoticeFromFile"), QStringLiteral("readNotices")},
            {QStringLiteral("readProxyIpCoolingList"), QStringLiteral("cooling")},
            {QStringLiteral("getTodayList"), QStringLiteral("getToday")},
            {QStringLiteral("getFavoriteList"), QStringLiteral("getFavorites")},
            {QStringLiteral("readStaticList"), QStringLiteral("static")},
            {QStringLiteral("readAutoProxyList"), QStringLiteral("autoHistory")},
            {QStringLiteral("getUserStaticIpInfo"), QStringLiteral("getStatic")},
            {QStringLiteral("getNoticeInfo"), QStringLiteral("getNotices")},
            {QStringLiteral("readPhoneInfoList"), QStringLiteral("phones")},
            {QStringLiteral("startPhoneRelayAfterLogin"), QStringLiteral("phoneRelay")},
            {QStringLiteral("readTimeZoneInfo"), QStringLiteral("timeZones")},
        };
        parts.log.onCall = [this](const QString &call) {
            const int colon = call.indexOf(QLatin1Char(':'));
            const QString name = colon < 0 ? call : call.left(colon);
            const auto step = stepNames.constFind(name);
            if (step != stepNames.constEnd())
                steps.append(colon < 0 ? *step : *step + call.mid(colon));
        };
        QObject::connect(c.get(), &Controller::loginStatus, [this](bool status, const QString &) {
            steps.append(status ? QStringLiteral("loginStatus:true")
                                : QStringLiteral("loginStatus:false"));
        });
        QObject::connect(c.get(), &Controller::changeBillingMode, [this](int mode) {
            steps.append(QStringLiteral("billing:%1").arg(mode));
        });
    }

    // Every request the transport posted ends once: answered, timed out, or failed (the
    // failure once its deadline passed).
    void countRequests()
    {
        HttpTransport *t = c->transport();
        QObject::connect(t, &HttpTransport::requestPosted, [this] { ++posted; });
        QObject::connect(t, &HttpTransport::replyArrived, [this] { ++ended; });
        QObject::connect(t, &HttpTransport::requestFailed, [this] { ++failedWaiting; });
        QObject::connect(t, &HttpTransport::requestTimedOut,
                         [this](const QString &, bool afterNetworkError) {
                             ++ended;
                             if (afterNetworkError)
                                 --failedWaiting;
                         });
    }
    int inFlight() const { return posted - ended; }

    // See kNoDeadlineMs. The stand-in serves from this thread, so a request it has not
    // read yet is neither held nor failed, and keeps the deadlines as they are.
    // A pass makes the deadlines due in the event loop; until one of them has ended its
    // request (or another request was sent), a second pass would be the same one.
    void expireWhenQuiet()
    {
        if (!c || inFlight() == 0 || posted + ended == passedAt)
            return;
        // A request the stand-in has not read yet is not held: until it has read every one
        // the transport posted (all go to it), a link of an earlier request that the
        // transport's thread has not closed yet could pass for the newest one.
        if (backend.requests().size() >= posted &&
            inFlight() - failedWaiting == backend.heldAnswers()) {
            ++expiries;
            passedAt = posted + ended;
            c->transport()->expireDeadlines();
        }
    }

    // Runs the event loop until no request is on its way and none was posted for
    // kQuietMs: whatever a test must not see (a second status, another request) would
    // have happened by then.
    void settleQuiet()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kWaitMs) {
            while (inFlight() > 0 && t.elapsed() < kWaitMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const int before = posted;
            QElapsedTimer quiet;
            quiet.start();
            while (posted == before && quiet.elapsed() < kQuietMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (posted == before && inFlight() == 0)
                return;
        }
    }

    QTimer *timer(const char *name) const { return c->findChild<QTimer *>(QLatin1String(name)); }

    int requestsTo(const char *path) const
    {
        return backend.requestsTo(QLatin1String(path)).size();
    }

    const QSslConfiguration tlsBefore;
    TestEnv env;
    StandinBackend backend;
    std::unique_ptr<AccountStandin> account;
    // The parts the Controller calls into; they outlive it.
    RecordingParts parts;
    std::unique_ptr<Controller> c;
    RecordingUrlOpener opener;
    QStringList steps;
    int posted = 0;
    int ended = 0;
    int failedWaiting = 0; // failed requests whose deadline has not passed yet
    int expiries = 0;      // times the fixture let the deadlines pass
    int passedAt = -1;     // posted + ended at the last pass
    QTimer deadlineClock;
    bool ok = false;
};

// Runs the event loop until the spy holds count emissions (also when they came before).
inline bool waitFor(QSignalSpy &spy, int count = 1, int ms = kWaitMs)
{
    QElapsedTimer t;
    t.start();
    while (spy.size() < count && t.elapsed() < TestTime::ms(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return spy.size() >= count;
}

// The single emission of a status spy, waited for.
inline QList<QVariant> onlySignal(QSignalSpy &spy)
{
    waitFor(spy);
    return spy.size() == 1 ? spy.first() : QList<QVariant>();
}

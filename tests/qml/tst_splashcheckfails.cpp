// The splash against a backend that never answers the IP check: the splash hands over to
// the main window within one time-out of its request, and the check is not sent for ever.
#include <QtTest>

#include "accountstandin.h"
#include "core/controller.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "recordingparts.h"
#include "service/httptransport.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"
#include "testtime.h"
#include "windowtest.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThread>
#include <QUrl>

#include <memory>

namespace {

// The transport's deadline never passes by itself here: the test lets the deadlines pass
// (HttpTransport::expireDeadlines) once every request on its way is one the stand-in
// holds, which is when a real deadline would end them.
constexpr int kNoDeadlineMs = 10 * 60 * 1000;
// An answer held past every deadline.
constexpr int kHeldMs = 10 * 60 * 1000;
constexpr int kWaitMs = 30000;

} // namespace

class TestSplashCheckFails : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;
    // The stand-in serves from a thread of its own, so that the program's busy GUI thread
    // cannot keep it from answering the other requests.
    QThread m_backendThread;
    StandinBackend m_backend;
    RecordingParts m_parts;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Check-IP requests the program sent (not what reached the stand-in: Qt sends a
    // request again by itself when a server drops the link early).
    int m_checks = 0;
    // Every request the program sent, those that ended (answered or timed out), and those
    // that failed and wait for their deadline (the pages' other requests get 404).
    int m_posted = 0;
    int m_ended = 0;
    int m_failedWaiting = 0;

    int inFlight() const { return m_posted - m_ended; }
    // Once every request still on its way is held by the stand-in or failed, lets the
    // deadlines pass: the number of requests that were on their way then; 0 when none was
    // left, -1 when the wait ran out.
    int expireWhenAllHeld()
    {
        const bool settled = QTest::qWaitFor(
            [this] { return inFlight() - m_failedWaiting == m_backend.heldAnswers(); },
            TestTime::ms(kWaitMs));
        if (!settled)
            return -1;
        const int waiting = inFlight();
        if (waiting > 0)
            Controller::getInstance()->transport()->expireDeadlines();
        return waiting;
    }

private slots:
    void initTestCase()
    {
        KIV_START_WINDOW_TEST(m_env);

        AppEnvironment app = m_env.appEnvironment();
        m_backend.setCipherKey(app.deployment.cipherKey.toLatin1());
        QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        m_backend.installDemoAccount();
        // Accepted and never answered within any deadline.
        m_backend.setAnswer(QStringLiteral("/api/check_ip"),
                            StandinAnswer::envelope(0).delayed(kHeldMs));
        QVERIFY(m_backend.listenOnThread(m_backendThread));
        app.deployment.accountHost = m_backend.baseUrl();
        app.deployment.catalogueHostSocks = m_backend.baseUrl();
        app.deployment.catalogueHostHttp = m_backend.baseUrl();
        app.deployment.extraCaFile = TestCerts::caFile();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        ControllerParts parts;
        parts.lineLists = &m_parts.lineLists;
        Controller::setEnvironment(app, parts);
        Controller *controller = Controller::getInstance();
        controller->initAppData();
        controller->transport()->setTimeoutPeriod(kNoDeadlineMs);
        connect(controller->transport(), &HttpTransport::requestPosted, this,
                [this](const QString &key) {
                    ++m_posted;
                    if (key.contains(QLatin1String("/api/check_ip")))
                        ++m_checks;
                });
        connect(controller->transport(), &HttpTransport::replyArrived, this, [this] { ++m_ended; });
        connect(controller->transport(), &HttpTransport::requestFailed, this,
                [this] { ++m_failedWaiting; });
        connect(controller->transport(), &HttpTransport::requestTimedOut, this,
                [this](const QString &, bool afterNetworkError) {
                    ++m_ended;
                    if (afterNetworkError)
                        --m_failedWaiting;
                });
        registerQmlTypes();
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        delete Controller::getInstance();
        delete UserInfo::getInstance();
        delete UpdateInfo::getInstance();
        m_backend.leaveThread(m_backendThread);
    }

    void silentServerStillOpensTheMainWindow()
    {
        Controller *controller = Controller::getInstance();
        QSignalSpy status(controller, &Controller::checkIpStatus);
        // The program's own first check, sent before the splash exists.
        controller->checkIp();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        auto *splash = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(splash);

        // Both checks wait for their deadline; when it passes the splash hands over.
        QCOMPARE(expireWhenAllHeld(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(splash->property("mainWindowIsCreate").toBool(),
                                 TestTime::ms(kWaitMs));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.first().at(0).toBool(), false);
        QVERIFY(controller->getIsStartCreateOver());
        auto *main = qvariant_cast<QQuickWindow *>(splash->property("mainWindowItem"));
        QVERIFY(main);
        QTRY_VERIFY_WITH_TIMEOUT(main->isExposed(), TestTime::ms(kWaitMs));
        QVERIFY(!splash->isVisible());

        // The program's check, the splash's and the main window's, and at most three
        // re-sends in a row; then nothing more: once nothing is on its way, no deadline
        // is left to pass and no re-send can follow.
        QTRY_VERIFY_WITH_TIMEOUT(m_checks >= 3, TestTime::ms(kWaitMs));
        for (int pass = 0; pass < 20 && inFlight() > 0; ++pass) {
            const int endedBefore = m_ended;
            QVERIFY(expireWhenAllHeld() >= 0);
            // The passed deadlines end their requests (and may send new ones) first.
            QTRY_VERIFY_WITH_TIMEOUT(m_ended > endedBefore || inFlight() == 0,
                                     TestTime::ms(kWaitMs));
        }
        QTRY_COMPARE_WITH_TIMEOUT(inFlight(), 0, TestTime::ms(kWaitMs));
        const int sent = m_checks;
        QVERIFY2(sent >= 3 && sent <= 6, qPrintable(QString::number(sent)));
        controller->transport()->expireDeadlines();
        QTRY_COMPARE_WITH_TIMEOUT(m_backend.heldAnswers(), 0, TestTime::ms(kWaitMs));
        QCOMPARE(m_checks, sent);
        QCOMPARE(inFlight(), 0);
    }
};

QTEST_MAIN(TestSplashCheckFails)
#include "tst_splashcheckfails.moc"

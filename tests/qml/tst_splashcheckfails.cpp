// The splash against a backend that never answers the IP check: the splash hands over to
// the main window within one time-out of its request, and the check is not sent for ever.
// Against a host that refuses every connection, it hands over as soon as the checks are
// refused, without waiting for their deadlines, which keep the re-sends' pace.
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
#include "testports.h"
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

    // A Controller whose hosts are `host`, counting what its transport does, with a
    // deadline that never passes by itself.
    void makeController(const QString &host)
    {
        m_checks = m_posted = m_ended = m_failedWaiting = 0;
        AppEnvironment app = m_env.appEnvironment();
        app.deployment.accountHost = host;
        app.deployment.catalogueHostSocks = host;
        app.deployment.catalogueHostHttp = host;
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
    }

    // The program's own first check, then the splash, which sends its own.
    QQuickWindow *loadSplash()
    {
        Controller::getInstance()->checkIp();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        if (m_engine->rootObjects().size() != 1)
            return nullptr;
        return qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    }

private slots:
    void initTestCase()
    {
        KIV_START_WINDOW_TEST(m_env);

        m_backend.setCipherKey(m_env.appEnvironment().deployment.cipherKey.toLatin1());
        QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        m_backend.installDemoAccount();
        // Accepted and never answered within any deadline.
        m_backend.setAnswer(QStringLiteral("/api/check_ip"),
                            StandinAnswer::envelope(0).delayed(kHeldMs));
        QVERIFY(m_backend.listenOnThread(m_backendThread));
        registerQmlTypes();
    }

    void cleanup()
    {
        m_engine.reset();
        delete Controller::getInstance();
        delete UserInfo::getInstance();
        delete UpdateInfo::getInstance();
    }

    void cleanupTestCase() { m_backend.leaveThread(m_backendThread); }

    void silentServerStillOpensTheMainWindow()
    {
        makeController(m_backend.baseUrl());
        Controller *controller = Controller::getInstance();
        QSignalSpy status(controller, &Controller::checkIpStatus);
        QQuickWindow *splash = loadSplash();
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

    // Nothing listens at the hosts: every check is refused at once. No deadline passes in
    // this case, so the splash hands over on the refusals themselves; the re-sends wait for
    // the deadlines.
    void refusedConnectionsHandOverAtOnce()
    {
        const int closedPort = TestPorts::take();
        QVERIFY(closedPort > 0);
        makeController(QStringLiteral("https://127.0.0.1:%1").arg(closedPort));
        Controller *controller = Controller::getInstance();
        QSignalSpy status(controller, &Controller::checkIpStatus);
        QQuickWindow *splash = loadSplash();
        QVERIFY(splash);

        // Without a deadline, a splash that waited for one would wait here for ever: the
        // wait ends once, within the test's own time limit.
        QVERIFY2(
            QTest::qWaitFor([splash] { return splash->property("mainWindowIsCreate").toBool(); },
                            TestTime::ms(kWaitMs)),
            "the splash hands over on the refused checks");
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.first().at(0).toBool(), false);
        auto *main = qvariant_cast<QQuickWindow *>(splash->property("mainWindowItem"));
        QVERIFY(main);
        QTRY_VERIFY2_WITH_TIMEOUT(main->isExposed(), "the main window shows",
                                  TestTime::ms(kWaitMs));

        // The program's check, the splash's and the main window's, each refused and waiting
        // for its deadline: none is sent again before it.
        QTRY_VERIFY2_WITH_TIMEOUT(m_checks >= 3, "the main window's own check is sent",
                                  TestTime::ms(kWaitMs));
        QTRY_VERIFY2_WITH_TIMEOUT(inFlight() == m_failedWaiting,
                                  "every request is refused and waits for its deadline",
                                  TestTime::ms(kWaitMs));
        QCOMPARE(m_checks, 3);
        QCOMPARE(m_ended, 0);
    }
};

QTEST_MAIN(TestSplashCheckFails)
#include "tst_splashcheckfails.moc"

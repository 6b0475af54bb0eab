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

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThread>
#include <QUrl>

#include <memory>

namespace {

// The check's deadline in this test; the program's own is 10 s.
constexpr int kDeadlineMs = 1500;
constexpr int kWaitMs = 15000;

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

private slots:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X display of the test run");
        QApplication::setQuitOnLastWindowClosed(false);

        AppEnvironment app = m_env.appEnvironment();
        m_backend.setCipherKey(app.deployment.cipherKey.toLatin1());
        QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
        m_backend.installDemoAccount();
        // Accepted and never answered within any deadline.
        m_backend.setAnswer(QStringLiteral("/api/check_ip"),
                            StandinAnswer::envelope(0).delayed(kDeadlineMs * 40));
        m_backendThread.start();
        m_backend.moveToThread(&m_backendThread);
        bool listening = false;
        QMetaObject::invokeMethod(
            &m_backend, [this, &listening] { listening = m_backend.listen(); },
            Qt::BlockingQueuedConnection);
        QVERIFY(listening);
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
        controller->transport()->setTimeoutPeriod(kDeadlineMs);
        connect(controller->transport(), &HttpTransport::requestPosted, this,
                [this](const QString &key) {
                    if (key.contains(QLatin1String("/api/check_ip")))
                        ++m_checks;
                });
        registerQmlTypes();
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        delete Controller::getInstance();
        delete UserInfo::getInstance();
        delete UpdateInfo::getInstance();
        if (m_backendThread.isRunning()) {
            QMetaObject::invokeMethod(
                &m_backend,
                [this] { m_backend.moveToThread(QCoreApplication::instance()->thread()); },
                Qt::BlockingQueuedConnection);
            m_backendThread.quit();
            m_backendThread.wait();
        }
    }

    void silentServerStillOpensTheMainWindow()
    {
        Controller *controller = Controller::getInstance();
        QSignalSpy status(controller, &Controller::checkIpStatus);
        // The program's own first check, sent before the splash exists.
        controller->checkIp();
        QElapsedTimer sinceSplash;
        sinceSplash.start();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        auto *splash = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(splash);

        QTRY_VERIFY_WITH_TIMEOUT(splash->property("mainWindowIsCreate").toBool(), kWaitMs);
        // One time-out of the splash's request, and a loaded machine's slack.
        QVERIFY2(sinceSplash.elapsed() < 2 * kDeadlineMs,
                 qPrintable(QString::number(sinceSplash.elapsed())));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.first().at(0).toBool(), false);
        QVERIFY(controller->getIsStartCreateOver());
        auto *main = qvariant_cast<QQuickWindow *>(splash->property("mainWindowItem"));
        QVERIFY(main);
        QTRY_VERIFY_WITH_TIMEOUT(main->isExposed(), kWaitMs);
        QVERIFY(!splash->isVisible());

        // The program's check, the splash's and the main window's, and at most three
        // re-sends in a row; then nothing more.
        QTRY_VERIFY_WITH_TIMEOUT(m_checks >= 3, kWaitMs);
        QTest::qWait(6 * kDeadlineMs);
        const int sent = m_checks;
        QVERIFY2(sent <= 6, qPrintable(QString::number(sent)));
        QTest::qWait(3 * kDeadlineMs);
        QCOMPARE(m_checks, sent);
    }
};

QTEST_MAIN(TestSplashCheckFails)
#include "tst_splashcheckfails.moc"

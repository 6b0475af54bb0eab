// Start-up of the program against the stand-in backend and the stand-in engine: the
// splash, the main window's opening requests, the automatic sign-in with the stored
// credentials and the engine it starts. Built twice: with the backend up and with
// nothing listening on its port (KIV_BACKEND_UP 0).
#include <QtTest>

#include "core/controller.h"
#include "enginestandin.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "service/httptransport.h"
#include "standinbackend.h"
#include "testcerts.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTcpServer>

#include <memory>

namespace {

constexpr int kWaitMs = 15000;

// Where in the recording the first request to this path is; -1 when none came.
int firstIndexOf(const QList<RecordedRequest> &requests, const QString &path)
{
    for (int i = 0; i < requests.size(); ++i) {
        if (requests.at(i).path == path)
            return i;
    }
    return -1;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;
    StandinBackend m_backend;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_splash = nullptr;
    std::unique_ptr<QSignalSpy> m_login;
    std::unique_ptr<QSignalSpy> m_ready;

private slots:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X display of the test run");
        QApplication::setQuitOnLastWindowClosed(false);

        EngineStandin::adoptOrphans();
        QVERIFY(EngineStandin::install(m_env.programDir(), EngineStandin::Library));
        AppEnvironment app = m_env.appEnvironment();
        QString host = QStringLiteral("https://127.0.0.1:%1").arg(EngineStandin::freeTcpPort());
        if (KIV_BACKEND_UP) {
            m_backend.setCipherKey(app.deployment.cipherKey.toLatin1());
            QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
            QVERIFY(m_backend.listen());
            m_backend.installDemoAccount();
            host = m_backend.baseUrl();
        }
        app.deployment.accountHost = host;
        app.deployment.catalogueHostSocks = host;
        app.deployment.catalogueHostHttp = host;
        app.deployment.extraCaFile = TestCerts::caFile();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        Controller::setEnvironment(app);
        Controller *controller = Controller::getInstance();

        // The demo account as an earlier run left it in the configuration file.
        QVERIFY(QDir().mkpath(controller->getConfigDir()));
        QFile config(controller->getConfigDir() + QStringLiteral("/proxy.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QByteArrayLiteral("{\"username\":\"") + StandinBackend::kDemoUser +
                     QByteArrayLiteral("\",\"password\":\"") + StandinBackend::kDemoPassword +
                     QByteArrayLiteral("\"}\n"));
        config.close();

        controller->initAppData();
        QCOMPARE(UserInfo::getInstance()->getUserName(),
                 QString::fromLatin1(StandinBackend::kDemoUser));
        QVERIFY(controller->hasStoredPassword());
        controller->loadS5Dll();
        controller->initTimer();
        controller->transport()->setTimeoutPeriod(3000);
        controller->setServerStatusInterval(50);
        const int api = EngineStandin::freeTcpPort();
        controller->setEngineApiRanges({api, api + 1}, {api, api + 1});
        controller->setStartPort(EngineStandin::freeTcpPort());
        controller->setPortNum(3);
        controller->setPortForProgrameProxy(EngineStandin::freeTcpPort());
        registerQmlTypes();
        m_login = std::make_unique<QSignalSpy>(controller, &Controller::loginStatus);
        m_ready = std::make_unique<QSignalSpy>(controller, &Controller::sendServerStatus);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_splash = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_splash);
    }

    void cleanupTestCase()
    {
        Controller *controller = Controller::getInstance();
        if (controller->getIsStart())
            controller->stopProxyV2();
        m_engine.reset();
        controller->freeDLL();
        delete controller;
        delete UserInfo::getInstance();
        delete UpdateInfo::getInstance();
    }

    // Online or not, the IP check answers and the splash hands over to the main window.
    void mainWindowAppears()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_splash->property("mainWindowIsCreate").toBool(), kWaitMs);
        auto *main = qvariant_cast<QQuickWindow *>(m_splash->property("mainWindowItem"));
        QVERIFY(main);
        QTRY_VERIFY_WITH_TIMEOUT(main->isExposed(), kWaitMs);
        QVERIFY(!m_splash->isVisible());
        QCOMPARE(main->title(), QStringLiteral("KIV Proxy"));
    }

    // The main window's opening requests in the order it sends them: the sign-in with
    // the stored account, then the IP check, then the captcha.
    void openingRequestsInOrder()
    {
        if (!KIV_BACKEND_UP)
            QSKIP("the backend is down in this build");
        QTRY_VERIFY_WITH_TIMEOUT(
            firstIndexOf(m_backend.requests(), QStringLiteral("/api/getCaptcha")) >= 0, kWaitMs);
        const QList<RecordedRequest> requests = m_backend.requests();
        QStringList paths;
        for (const RecordedRequest &r : requests)
            paths << r.path;
        int signIn = firstIndexOf(requests, QStringLiteral("/api/auto_login"));
        const int login = firstIndexOf(requests, QStringLiteral("/api/login"));
        if (signIn < 0 || (login >= 0 && login < signIn))
            signIn = login;
        // The splash's own IP check comes first; the main window's is the later one.
        int mainCheckIp = -1;
        for (int i = 0; i < requests.size(); ++i) {
            if (requests.at(i).path == QLatin1String("/api/check_ip") && i > signIn)
                mainCheckIp = mainCheckIp < 0 ? i : mainCheckIp;
        }
        const int captcha = firstIndexOf(requests, QStringLiteral("/api/getCaptcha"));
        QVERIFY2(signIn >= 0, qPrintable(paths.join(QLatin1Char(' '))));
        QVERIFY2(mainCheckIp > signIn, qPrintable(paths.join(QLatin1Char(' '))));
        QVERIFY2(captcha > mainCheckIp, qPrintable(paths.join(QLatin1Char(' '))));
    }

    // The stored account signs in by itself and the engine it starts reports ready
    // through its poll; with the backend down the program stays signed out.
    void storedAccountSignsInAndTheEngineIsReady()
    {
        Controller *controller = Controller::getInstance();
        if (!KIV_BACKEND_UP) {
            QTest::qWait(500);
            QVERIFY(!controller->getIsLogin());
            QVERIFY(!controller->getIsStart());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(controller->getIsLogin(), kWaitMs);
        QVERIFY(!m_login->isEmpty());
        QVERIFY(m_login->constLast().at(0).toBool());
        QCOMPARE(UserInfo::getInstance()->getUserName(),
                 QString::fromLatin1(StandinBackend::kDemoUser));
        QTRY_VERIFY_WITH_TIMEOUT(controller->getIsStart(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_ready->isEmpty() && m_ready->constLast().at(0).toBool(),
                                 kWaitMs);
        EngineStandin engine(m_env.programDir());
        QVERIFY(engine.waitFor(QStringLiteral("start")));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

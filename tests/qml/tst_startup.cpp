// Start-up of the program against the stand-in backend and the stand-in engine: the
// splash, the main window's opening requests, the automatic sign-in with the stored
// credentials and the engine it starts. Built twice: with the backend up and with
// nothing listening on its port (KIV_BACKEND_UP 0).
#include <QtTest>

#include "accountstandin.h"
#include "core/controller.h"
#include "enginestandin.h"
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
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

constexpr int kWaitMs = 15000;

// The paths of the posted requests, in the order the program sent them.
QStringList postedPaths(const QSignalSpy &posted)
{
    QStringList paths;
    for (const QList<QVariant> &args : posted)
        paths << QUrl(args.at(0).toString().section(QLatin1Char('|'), 0, 0)).path();
    return paths;
}

QStringList recordedPaths(const StandinBackend &backend)
{
    QStringList paths;
    for (const RecordedRequest &r : backend.requests())
        paths << r.path;
    return paths;
}

QTimer *timerNamed(const QObject &owner, const char *name)
{
    return owner.findChild<QTimer *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;
    // The stand-in serves from a thread of its own, so that the program's busy GUI thread
    // (loading and drawing the windows) cannot keep it from answering in time.
    QThread m_backendThread;
    StandinBackend m_backend;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_splash = nullptr;
    std::unique_ptr<QSignalSpy> m_login;
    std::unique_ptr<QSignalSpy> m_ready;
    std::unique_ptr<QSignalSpy> m_posted;
    // The lists a restart fetches again belong to the list pages.
    RecordingParts m_parts;
    int refetches() const { return m_parts.log.count(QStringLiteral("refetchLists")); }

private slots:
    void initTestCase()
    {
        KIV_START_WINDOW_TEST(m_env);

        EngineStandin::adoptOrphans();
        QVERIFY(EngineStandin::install(m_env.programDir(), EngineStandin::Library));
        AppEnvironment app = m_env.appEnvironment();
        QString host = QStringLiteral("https://127.0.0.1:%1").arg(EngineStandin::freeTcpPort());
        if (KIV_BACKEND_UP) {
            m_backend.setCipherKey(app.deployment.cipherKey.toLatin1());
            QVERIFY(m_backend.setCertificate(TestCerts::serverCert(), TestCerts::serverKey()));
            m_backend.installDemoAccount();
            QVERIFY(m_backend.listenOnThread(m_backendThread));
            host = m_backend.baseUrl();
        }
        app.deployment.accountHost = host;
        app.deployment.catalogueHostSocks = host;
        app.deployment.catalogueHostHttp = host;
        app.deployment.extraCaFile = TestCerts::caFile();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        ControllerParts parts;
        parts.lineLists = &m_parts.lineLists;
        Controller::setEnvironment(app, parts);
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
        m_posted =
            std::make_unique<QSignalSpy>(controller->transport(), &HttpTransport::requestPosted);
        controller->loadS5Dll();
        // The program's own first IP check, sent before the splash exists; its answer only
        // marks the check as answered, the splash's answer is the one it waits for.
        controller->checkIp();
        controller->initTimer();
        controller->startHourTimer();
        // Nothing answers with the backend down: keep its time-outs short.
        if (!KIV_BACKEND_UP)
            controller->transport()->setTimeoutPeriod(3000);
        EngineStandin::useOwnPorts(*controller, 3);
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
        m_backend.leaveThread(m_backendThread);
    }

    // Online or not, the IP check answers and the splash hands over to the main window.
    void mainWindowAppears()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_splash->property("mainWindowIsCreate").toBool(),
                                 TestTime::ms(kWaitMs));
        auto *main = qvariant_cast<QQuickWindow *>(m_splash->property("mainWindowItem"));
        QVERIFY(main);
        QTRY_VERIFY_WITH_TIMEOUT(main->isExposed(), TestTime::ms(kWaitMs));
        QVERIFY(!m_splash->isVisible());
        QCOMPARE(main->title(), QStringLiteral("KIV Proxy"));
    }

    // The program's first IP check and the splash's come before the main window exists;
    // the main window then signs in with the stored account, checks the IP and asks for a
    // captcha, in that order. Each request has its own connection, so the stand-in sees
    // them in any order: the order is the one they were sent in, and every one of them
    // reached the stand-in.
    void openingRequestsInOrder()
    {
        if (!KIV_BACKEND_UP)
            QSKIP("the backend is down in this build");
        const QString autoLogin = QStringLiteral("/api/auto_login");
        const QString checkIp = QStringLiteral("/api/check_ip");
        const QString captcha = QStringLiteral("/api/getCaptcha");
        QTRY_VERIFY_WITH_TIMEOUT(recordedPaths(m_backend).contains(captcha) &&
                                     recordedPaths(m_backend).contains(autoLogin),
                                 TestTime::ms(kWaitMs));
        const QStringList sent = postedPaths(*m_posted);
        const QString said = sent.join(QLatin1Char(' '));
        QVERIFY2(sent.size() >= 5, qPrintable(said));
        QCOMPARE(sent.mid(0, 2), QStringList({checkIp, checkIp}));
        const int signIn = sent.indexOf(autoLogin);
        const int mainCheckIp = sent.indexOf(checkIp, 2);
        QVERIFY2(signIn >= 2, qPrintable(said));
        QVERIFY2(mainCheckIp > signIn, qPrintable(said));
        QVERIFY2(sent.indexOf(captcha) > mainCheckIp, qPrintable(said));

        // Everything sent up to the captcha reaches the stand-in, as often as it was sent
        // (each on a connection of its own, so some may still be on their way).
        const QStringList upToCaptcha = sent.mid(0, sent.indexOf(captcha) + 1);
        const auto allArrived = [&] {
            const QStringList recorded = recordedPaths(m_backend);
            for (const QString &path : upToCaptcha) {
                if (recorded.count(path) < upToCaptcha.count(path))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allArrived(),
                                  qPrintable(QStringLiteral("sent: ") + said +
                                             QStringLiteral(" recorded: ") +
                                             recordedPaths(m_backend).join(QLatin1Char(' '))),
                                  TestTime::ms(kWaitMs));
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
        QTRY_VERIFY_WITH_TIMEOUT(controller->getIsLogin(), TestTime::ms(kWaitMs));
        QVERIFY(!m_login->isEmpty());
        QVERIFY(m_login->constLast().at(0).toBool());
        QCOMPARE(UserInfo::getInstance()->getUserName(),
                 QString::fromLatin1(StandinBackend::kDemoUser));
        QTRY_VERIFY_WITH_TIMEOUT(controller->getIsStart(), TestTime::ms(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!m_ready->isEmpty() && m_ready->constLast().at(0).toBool(),
                                 TestTime::ms(kWaitMs));
        EngineStandin engine(m_env.programDir());
        QVERIFY(engine.waitFor(QStringLiteral("start")));
        // The sign-in fetched the lists itself; this first start has nothing to fetch.
        QCOMPARE(refetches(), 0);
    }

    // Switched off and on again while the same user stays signed in: the engine starts a
    // second time, the lists the stop emptied are fetched again and their refresh runs;
    // the hourly catalogue refresh never stopped.
    void secondStartWhileSignedInFetchesTheListsAgain()
    {
        if (!KIV_BACKEND_UP)
            QSKIP("nobody is signed in with the backend down");
        Controller *controller = Controller::getInstance();
        auto *main = qvariant_cast<QQuickWindow *>(m_splash->property("mainWindowItem"));
        QVERIFY(main);
        QObject *startStop = main->findChild<QObject *>(QStringLiteral("startStopSwitch"));
        QVERIFY(startStop);
        QVERIFY(startStop->property("checked").toBool());
        EngineStandin engine(m_env.programDir());

        QVERIFY(startStop->setProperty("checked", false));
        QTRY_VERIFY_WITH_TIMEOUT(!controller->getIsStart(), TestTime::ms(kWaitMs));
        QVERIFY(controller->getIsLogin());
        QVERIFY(!timerNamed(*controller, "refreshListTimer")->isActive());
        QVERIFY(timerNamed(*controller, "hourTimer")->isActive());

        m_ready->clear();
        QVERIFY(startStop->setProperty("checked", true));
        QTRY_VERIFY_WITH_TIMEOUT(controller->getIsStart(), TestTime::ms(kWaitMs));
        QVERIFY(engine.waitFor(QStringLiteral("start"), 2));
        QTRY_VERIFY_WITH_TIMEOUT(!m_ready->isEmpty() && m_ready->constLast().at(0).toBool(),
                                 TestTime::ms(kWaitMs));
        QCOMPARE(refetches(), 1);
        QVERIFY(timerNamed(*controller, "refreshListTimer")->isActive());
        QVERIFY(timerNamed(*controller, "hourTimer")->isActive());
    }

    // The server refuses the sign-out: the session has ended all the same, and the window
    // shows it: Login and Register again, the switch off and the engine stopped.
    void refusedSignOutStillSignsTheWindowOut()
    {
        if (!KIV_BACKEND_UP)
            QSKIP("nobody is signed in with the backend down");
        Controller *controller = Controller::getInstance();
        auto *main = qvariant_cast<QQuickWindow *>(m_splash->property("mainWindowItem"));
        QVERIFY(main);
        QObject *account = main->findChild<QObject *>(QStringLiteral("accountArea"));
        QVERIFY(account);
        QVERIFY(account->property("signedIn").toBool());
        QVERIFY(controller->getIsStart());

        m_backend.queueAnswer(QStringLiteral("/api/logout"),
                              AccountStandin::refused(0, QStringLiteral("no")));
        QSignalSpy out(controller, &Controller::loginOutStatus);
        controller->loginOut();
        QTRY_VERIFY_WITH_TIMEOUT(!out.isEmpty(), TestTime::ms(kWaitMs));
        QVERIFY(!out.first().at(0).toBool());
        QVERIFY(!controller->getIsLogin());
        QVERIFY(!account->property("signedIn").toBool());
        QCOMPARE(account->property("userName").toString(), QStringLiteral("--"));
        QVERIFY(!main->findChild<QObject *>(QStringLiteral("startStopSwitch"))
                     ->property("checked")
                     .toBool());
        QVERIFY(!controller->getIsStart());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

// The splash, the main window and the tray on a real X display with a real tray host
// (trayer), against the real Controller.
#include <QtTest>

#include "core/controller.h"
#include "enginestandin.h"
#include "model/proxyserverinfo.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/myaction.h"
#include "qml/qmltypes.h"
#include "qml/systemtrayicon.h"
#include "service/httptransport.h"
#include "storage/windowsflags.h"
#include "testenv.h"
#include "testtime.h"
#include "tscatalogue.h"
#include "windowtest.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QNetworkProxy>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;
// The engine's start or stop (on a loaded machine under the sanitizers).
constexpr int kEngineMs = 30000;

// Warnings of Connections handlers whose name matches no signal of their target: such a
// handler never runs, so a misspelt name goes unnoticed otherwise.
QStringList unmatchedHandlers;
QtMessageHandler previousHandler = nullptr;

void recordUnmatchedHandlers(QtMsgType type, const QMessageLogContext &context,
                             const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("no signal of the target matches")))
        unmatchedHandlers << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;
    QProcess m_trayHost;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_splash = nullptr;
    QQuickWindow *m_main = nullptr;
    // The language signals of the Controller from its creation on, in order.
    QStringList m_languageSignals;

    QObject *tray() const { return m_main->findChild<SystemTrayIcon *>(); }
    // A tray menu entry by its text.
    MyAction *action(const char *text) const
    {
        const QList<MyAction *> actions = m_main->findChildren<MyAction *>();
        for (MyAction *entry : actions) {
            if (entry->text() == QLatin1String(text))
                return entry;
        }
        return nullptr;
    }
    // Emits a signal declared in QML on the item with that object name.
    bool emitOn(const char *objectName, const char *signal = "clicked()")
    {
        auto *item = m_main->findChild<QQuickItem *>(QLatin1String(objectName));
        if (!item) {
            qWarning() << "no item" << objectName;
            return false;
        }
        const int index = item->metaObject()->indexOfSignal(signal);
        if (index < 0) {
            qWarning() << "no signal" << signal << "on" << item->metaObject()->className();
            return false;
        }
        return item->metaObject()->method(index).invoke(item, Qt::DirectConnection);
    }
    void call(QObject *object, const char *function)
    {
        QVERIFY(QMetaObject::invokeMethod(object, function));
    }

    QString textOf(const char *objectName, const char *property = "text") const
    {
        auto *item = m_main->findChild<QQuickItem *>(QLatin1String(objectName));
        return item ? item->property(property).toString()
                    : QStringLiteral("(no %1)").arg(QLatin1String(objectName));
    }
    QStringList trayTexts() const
    {
        QStringList texts;
        const auto *icon = qobject_cast<SystemTrayIcon *>(tray());
        for (QAction *entry : icon->trayIcon()->contextMenu()->actions())
            texts << entry->text();
        return texts;
    }
    // A row of the user popup's language popup chosen, as a click on it does.
    bool chooseLanguage(int index)
    {
        auto *area = m_main->findChild<QQuickItem *>(QStringLiteral("accountArea"));
        if (!area)
            return false;
        auto *userPopup = area->property("popup").value<QObject *>();
        auto *popup = userPopup ? userPopup->property("languagePopup").value<QObject *>() : nullptr;
        return popup && QMetaObject::invokeMethod(popup, "chosen", Q_ARG(int, index));
    }
    // The texts of the window (dialogs included) that the Chinese catalogue translates
    // but that still show their English source: texts that do not follow a switch. The
    // toast keeps the text of its event.
    QStringList englishTexts() const
    {
        QList<TsMessage> messages;
        TsCatalogue::read(
            TsCatalogue::sourcePath(QStringLiteral("os_language_ChineseTraditional.ts")), messages);
        QSet<QString> english;
        for (const TsMessage &m : messages) {
            if (m.isLive() && m.translation != m.source)
                english.insert(m.source);
        }
        QStringList found;
        QList<QQuickItem *> pending{m_main->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == QLatin1String("toast"))
                continue;
            if (item->inherits("QQuickText")) {
                const QString text = item->property("text").toString();
                if (english.contains(text))
                    found << text;
            }
            pending << item->childItems();
        }
        return found;
    }

    bool startTrayHost()
    {
        m_trayHost.setProgram(QStringLiteral("trayer"));
        m_trayHost.setArguments({QStringLiteral("--edge"), QStringLiteral("top"),
                                 QStringLiteral("--align"), QStringLiteral("right"),
                                 QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                 QStringLiteral("--width"), QStringLiteral("120"),
                                 QStringLiteral("--height"), QStringLiteral("24")});
        m_trayHost.start();
        if (!m_trayHost.waitForStarted(TestTime::ms(kWaitMs)))
            return false;
        return QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                               TestTime::ms(kWaitMs));
    }

    void stopTrayHost()
    {
        if (m_trayHost.state() == QProcess::NotRunning)
            return;
        m_trayHost.terminate();
        if (!m_trayHost.waitForFinished(TestTime::ms(kWaitMs))) {
            m_trayHost.kill();
            m_trayHost.waitForFinished(TestTime::ms(kWaitMs));
        }
    }

private slots:
    void initTestCase()
    {
        KIV_START_WINDOW_TEST(m_env);
        QVERIFY2(startTrayHost(), "trayer did not take the tray");

        // Every host on a port of this machine where nothing listens, and the stand-in
        // engine (its library form: no process of the engine's image name that other tests
        // could count) in the program folder.
        EngineStandin::adoptOrphans();
        QVERIFY(EngineStandin::install(m_env.programDir(), EngineStandin::Library));
        AppEnvironment app = m_env.appEnvironment();
        const QString nowhere =
            QStringLiteral("https://127.0.0.1:%1").arg(EngineStandin::freeTcpPort());
        app.deployment.accountHost = nowhere;
        app.deployment.catalogueHostSocks = nowhere;
        app.deployment.catalogueHostHttp = nowhere;
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        Controller::setEnvironment(app);
        Controller *controller = Controller::getInstance();
        connect(controller, &Controller::sendDefaultLanguage, this, [this](int index) {
            m_languageSignals << QStringLiteral("sendDefaultLanguage %1").arg(index);
        });
        connect(controller, &Controller::languageChanged, this,
                [this] { m_languageSignals << QStringLiteral("languageChanged"); });
        connect(controller, &Controller::localTranStatus, this, [this](bool status) {
            m_languageSignals << QStringLiteral("localTranStatus %1").arg(status);
        });
        controller->initAppData();
        controller->loadS5Dll();
        controller->initTimer();
        EngineStandin::useOwnPorts(*controller, 3);
        registerQmlTypes();

        previousHandler = qInstallMessageHandler(recordUnmatchedHandlers);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_splash = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_splash);
    }

    void cleanupTestCase()
    {
        if (Controller::getInstance()->getIsStart())
            Controller::getInstance()->stopProxyV2();
        Controller::getInstance()->setIsLogin(false);
        UserInfo::getInstance()->setUserName(QString());
        m_engine.reset();
        Controller::getInstance()->freeDLL();
        stopTrayHost();
        qInstallMessageHandler(previousHandler);
        delete Controller::getInstance();
        delete UserInfo::getInstance();
        delete UpdateInfo::getInstance();
    }

    void splashHandsOverOnceOnAnyAnswer()
    {
        QCOMPARE(m_splash->width(), 150);
        QCOMPARE(m_splash->title(), QStringLiteral("KIV Proxy Start"));
        // Shown until the check-IP answer: its host never answers here.
        QVERIFY(m_splash->isVisible());
        QVERIFY(!m_splash->property("mainWindowIsCreate").toBool());
        // A failed check hands over all the same.
        emit Controller::getInstance()->checkIpStatus(false, QStringLiteral("127.0.0.1"),
                                                      QString());
        QTRY_VERIFY_WITH_TIMEOUT(m_splash->property("mainWindowIsCreate").toBool(),
                                 TestTime::ms(kWaitMs));
        m_main = qvariant_cast<QQuickWindow *>(m_splash->property("mainWindowItem"));
        QVERIFY(m_main);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isExposed(), TestTime::ms(kWaitMs));
        QVERIFY(!m_splash->isVisible());
        QCOMPARE(m_main->title(), QStringLiteral("KIV Proxy"));
        QVERIFY(m_main->flags() & Qt::FramelessWindowHint);
        QCOMPARE(m_main->minimumSize(), QSize(1200, 720));

        // Both windows are recorded as made, so that a second launch may raise them.
        const WindowsFlags flags =
            WindowsFlagFile::read(Controller::getInstance()->getConfigDir() + QStringLiteral("/") +
                                  WindowsFlagFile::fileName());
        QVERIFY(flags.flag);
        QVERIFY(flags.startFlag);

        // A later answer loads nothing more.
        emit Controller::getInstance()->checkIpStatus(true, QStringLiteral("127.0.0.1"), QString());
        QCOMPARE(qvariant_cast<QQuickWindow *>(m_splash->property("mainWindowItem")), m_main);
        QVERIFY(!m_splash->isVisible());
    }

    // Every Connections handler of the splash and the main window names a signal of its
    // target (checked once both are loaded).
    void everyHandlerMatchesASignal()
    {
        QVERIFY(m_main);
        QVERIFY2(unmatchedHandlers.isEmpty(),
                 qPrintable(unmatchedHandlers.join(QLatin1Char('\n'))));
    }

    // The pages and dialogs are tested inside the harness root; every main-window property
    // it offers them must exist on the real main window, or a page that passes there
    // fails in the program.
    void harnessMirrorsTheMainWindow()
    {
        QVERIFY(m_main);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(KIV_QML_HARNESS_DIR));
        QQmlComponent component(&engine);
        component.setData("import KivHarness 1.0\nMainWindowHarness {}\n",
                          QUrl(QStringLiteral("qrc:/harnesscheck.qml")));
        std::unique_ptr<QObject> harness(component.create());
        QVERIFY2(harness, qPrintable(component.errorString()));
        const QMetaObject *meta = harness->metaObject();
        int checked = 0;
        for (int i = QQuickItem::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QByteArray name = meta->property(i).name();
            // The harness names the main window's parts (ids there) through aliases.
            if (name.endsWith("Id") || name == "mainWindow")
                continue;
            QVERIFY2(m_main->metaObject()->indexOfProperty(name.constData()) >= 0,
                     name.constData());
            ++checked;
        }
        QVERIFY(checked > 100);
    }

    // A first run (no configuration file) shows the guide over the Login dialog that the
    // start opened for a user without a stored account; it takes the clicks meant for it.
    void theGuideLiesAboveTheLoginAtAFirstRun()
    {
        QVERIFY(m_main);
        auto *guide = m_main->findChild<QQuickItem *>(QStringLiteral("guideImage"));
        auto *dialogs = m_main->findChild<QQuickItem *>(QStringLiteral("loader2"));
        QVERIFY(guide && dialogs);
        QVERIFY(guide->isVisible());
        QCOMPARE(dialogs->property("source").toUrl(), QUrl(QStringLiteral("qrc:/Login.qml")));
        QVERIFY(guide->z() > dialogs->z());
        QVERIFY(Controller::getInstance()->getIsNeedGuide());
        // "Jump Over" of the first step lies over the Login dialog's box: a click there
        // reaches the guide.
        auto *skip = guide->findChild<QQuickItem *>(QStringLiteral("guideSkip"));
        auto *login = qvariant_cast<QQuickItem *>(dialogs->property("item"));
        QVERIFY(skip && login);
        auto *box = qvariant_cast<QQuickItem *>(login->property("box"));
        QVERIFY(box);
        const QPointF at = skip->mapToScene(QPointF(skip->width() / 2, skip->height() / 2));
        QVERIFY(box->mapRectToScene(QRectF(0, 0, box->width(), box->height())).contains(at));
        QTest::mouseClick(m_main, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(!guide->isVisible(), TestTime::ms(kWaitMs));
        QVERIFY(!Controller::getInstance()->getIsNeedGuide());
        QCOMPARE(dialogs->property("source").toUrl(), QUrl(QStringLiteral("qrc:/Login.qml")));
    }

    // The user popup's "Partner" reaches the partner panel through the main window.
    void partnerOpensThePanel()
    {
        QVERIFY(m_main);
        auto *panel = m_main->findChild<QQuickItem *>(QStringLiteral("partners"));
        QVERIFY(panel);
        QVERIFY(!panel->isVisible());
        call(m_main, "openPartner");
        QVERIFY(panel->isVisible());
        call(panel, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), TestTime::ms(kWaitMs));
    }

    // The system language of the run is English (TestEnv): the main window's completion
    // switches to it, which writes the status line in that language with the red dot of
    // a stopped engine.
    void theFirstSwitchAtStartShowsStop()
    {
        QVERIFY(m_main);
        // The window's handler switches within the emission of sendDefaultLanguage (QML
        // handlers run before this test's connection, which records that signal last).
        QCOMPARE(m_languageSignals, (QStringList{QStringLiteral("languageChanged"),
                                                 QStringLiteral("localTranStatus 0"),
                                                 QStringLiteral("sendDefaultLanguage 0")}));
        QCOMPARE(textOf("statusText"), QStringLiteral("Status: Stop"));
        QCOMPARE(m_main->findChild<QQuickItem *>(QStringLiteral("statusDot"))
                     ->property("color")
                     .value<QColor>(),
                 QColor(QStringLiteral("#f5523d")));
        QCOMPARE(m_main->property("currentLanguage").toInt(), 0);
        QCOMPARE(Controller::getInstance()->getLanguage(), QStringLiteral("en"));
    }

    // A switch in the language popup rewrites the labels of the window, of an open dialog
    // and of the tray menu at once, and the texts the window builds in two variants.
    void aSwitchRewritesEveryText()
    {
        QVERIFY(m_main);
        Controller *controller = Controller::getInstance();
        auto *loader2 = m_main->findChild<QQuickItem *>(QStringLiteral("loader2"));
        QVERIFY(loader2);
        loader2->setProperty("source", QUrl(QStringLiteral("qrc:/Login.qml")));
        QTRY_VERIFY_WITH_TIMEOUT(m_main->findChild<QQuickItem *>(QStringLiteral("signInButton")),
                                 TestTime::ms(kWaitMs));
        QVERIFY(englishTexts().contains(QStringLiteral("Sign In")));

        QVERIFY(chooseLanguage(1));
        QCOMPARE(m_main->property("currentLanguage").toInt(), 1);
        QCOMPARE(controller->getLanguage(), QStringLiteral("zh_hk"));
        QCOMPARE(textOf("rotatingTab"), QString::fromUtf8("旋轉住宅IP"));
        QCOMPARE(textOf("staticTab"), QString::fromUtf8("靜態住宅IP"));
        QCOMPARE(textOf("programProxyTab"), QString::fromUtf8("程序代理"));
        QCOMPARE(textOf("settingTab"), QString::fromUtf8("設置"));
        QCOMPARE(textOf("statusText"), QString::fromUtf8("狀態：停止"));
        QCOMPARE(textOf("signInButton", "btText"), QString::fromUtf8("登錄"));
        QCOMPARE(trayTexts(), (QStringList{QString::fromUtf8("展示"), QString::fromUtf8("隱藏"),
                                           QString::fromUtf8("退出")}));
        QCOMPARE(m_main->property("apiExampleText").toString(), controller->getApiExampleCN());
        auto *pages = m_main->findChild<QQuickItem *>(QStringLiteral("rotatingListPages"));
        QVERIFY(pages);
        const QString portRange =
            pages->property("rowMenu").value<QObject *>()->property("portRange").toString();
        QVERIFY2(portRange.startsWith(QString::fromUtf8("轉發范围")), qPrintable(portRange));
        const QStringList left = englishTexts();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));

        QVERIFY(chooseLanguage(0));
        QCOMPARE(m_main->property("currentLanguage").toInt(), 0);
        QCOMPARE(textOf("rotatingTab"), QStringLiteral("Rotating Residential IPs"));
        QCOMPARE(textOf("statusText"), QStringLiteral("Status: Stop"));
        QCOMPARE(textOf("signInButton", "btText"), QStringLiteral("Sign In"));
        QCOMPARE(trayTexts(), (QStringList{QStringLiteral("Show"), QStringLiteral("Hide"),
                                           QStringLiteral("Quit")}));
        QCOMPARE(m_main->property("apiExampleText").toString(), controller->getApiExample());
        loader2->setProperty("source", QUrl());
    }

    // A start language without a catalogue (4, German) or outside the table: the window
    // shows English, its two-variant texts too, after Chinese was shown.
    void aLanguageWithoutACatalogueShowsEnglish_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("German") << 4;
        QTest::newRow("outside the table") << 9;
    }
    void aLanguageWithoutACatalogueShowsEnglish()
    {
        QVERIFY(m_main);
        QFETCH(int, index);
        Controller *controller = Controller::getInstance();
        QVERIFY(chooseLanguage(1));
        QCOMPARE(m_main->property("currentLanguage").toInt(), 1);
        emit controller->sendDefaultLanguage(index);
        QCOMPARE(m_main->property("currentLanguage").toInt(), 0);
        QCOMPARE(controller->getLanguage(), QStringLiteral("en"));
        QCOMPARE(m_main->property("apiExampleText").toString(), controller->getApiExample());
        auto *pages = m_main->findChild<QQuickItem *>(QStringLiteral("rotatingListPages"));
        const QString portRange =
            pages->property("rowMenu").value<QObject *>()->property("portRange").toString();
        QVERIFY2(portRange.startsWith(QLatin1String("Forword ")), qPrintable(portRange));
        QCOMPARE(textOf("settingTab"), QStringLiteral("Setting"));
        QCOMPARE(trayTexts().first(), QStringLiteral("Show"));
        // The earlier choice stays for the next start.
        QCOMPARE(controller->getUseLanguage(), 1);
        QVERIFY(chooseLanguage(0));
    }

    void trayIconDocks()
    {
        QVERIFY(m_main);
        auto *icon = qobject_cast<SystemTrayIcon *>(tray());
        QVERIFY(icon);
        QVERIFY(icon->trayIcon()->isVisible());
        QCOMPARE(icon->toolTip(), QStringLiteral("KIV Proxy"));
        QTRY_VERIFY_WITH_TIMEOUT(icon->trayIcon()->geometry().isValid() &&
                                     !icon->trayIcon()->geometry().isEmpty(),
                                 TestTime::ms(kWaitMs));
        // Exactly the three entries, in their order.
        const QList<QAction *> entries = icon->trayIcon()->contextMenu()->actions();
        QStringList texts;
        for (QAction *entry : entries)
            texts << entry->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("Show"), QStringLiteral("Hide"),
                                     QStringLiteral("Quit")}));
    }

    void hideAndShowFromTheMenu()
    {
        QVERIFY(m_main);
        QObject *icon = tray();
        icon->setProperty("showOrHide", true);
        action("Hide")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->isVisible(), TestTime::ms(kWaitMs));
        // "Hide" leaves the tray's toggle alone: the next click only resets it.
        QVERIFY(icon->property("showOrHide").toBool());
        emit qobject_cast<SystemTrayIcon *>(icon)->triggered();
        QVERIFY(!m_main->isVisible());
        emit qobject_cast<SystemTrayIcon *>(icon)->triggered();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isVisible(), TestTime::ms(kWaitMs));

        action("Hide")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->isVisible(), TestTime::ms(kWaitMs));
        action("Show")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isVisible() && m_main->isExposed(), TestTime::ms(kWaitMs));
    }

    void titleBarCloseHidesToTheTray()
    {
        QVERIFY(m_main);
        tray()->setProperty("showOrHide", true);
        QVERIFY(emitOn("closeButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->isVisible(), TestTime::ms(kWaitMs));
        QVERIFY(!tray()->property("showOrHide").toBool());
        QVERIFY(!m_splash->property("activeSelf").toBool());
        // The program keeps running: the window comes back from the tray.
        action("Show")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isVisible(), TestTime::ms(kWaitMs));
    }

    void secondLaunchRaisesTheHiddenMainWindow()
    {
        QVERIFY(m_main);
        action("Hide")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->isVisible(), TestTime::ms(kWaitMs));
        // What the process does with the splash on a message from a second launch.
        m_splash->setWindowStates(m_splash->windowStates() & ~Qt::WindowMinimized);
        m_splash->raise();
        m_splash->requestActivate();
        m_splash->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isVisible(), TestTime::ms(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!m_splash->isVisible(), TestTime::ms(kWaitMs));
        QVERIFY(tray()->property("showOrHide").toBool());
        QVERIFY(!m_splash->property("activeSelf").toBool());
    }

    void loginIsRequiredForTheSwitch()
    {
        QVERIFY(m_main);
        QVERIFY(!Controller::getInstance()->getIsLogin());
        QVERIFY(emitOn("feedbackLink"));
        auto *loader2 = m_main->findChild<QQuickItem *>(QStringLiteral("loader2"));
        QVERIFY(loader2);
        QCOMPARE(loader2->property("source").toUrl(), QUrl(QStringLiteral("qrc:/Login.qml")));
        auto *toast = m_main->findChild<QQuickItem *>(QStringLiteral("toast"));
        QVERIFY(toast);
        QCOMPARE(toast->property("text").toString(), QStringLiteral("Please log in first!"));
        QCOMPARE(toast->property("tipType").toInt(), 0);
        loader2->setProperty("source", QUrl());
    }

    void closeMinimisesWithoutATray()
    {
        QVERIFY(m_main);
        stopTrayHost();
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), TestTime::ms(kWaitMs));
        QVERIFY(emitOn("closeButton"));
        // Still there to be found again.
        QVERIFY(m_main->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_main->windowStates() & Qt::WindowMinimized,
                                 TestTime::ms(kWaitMs));
        m_main->showNormal();
    }

    // The engine's and the config store's messages: failures in the error style, the two
    // success texts in the success style.
    void proxyClientMessageStyle_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tipType");
        QTest::newRow("executable started") << QStringLiteral("Start success!") << 1;
        QTest::newRow("library started") << QStringLiteral("Start success  !") << 1;
        QTest::newRow("launch failed")
            << QStringLiteral("Start failed:2:\"/opt/kiv/KivLocalProxy.exe\"") << 0;
        QTest::newRow("no free port") << QStringLiteral("Start failed: no free port in 1-2") << 0;
        QTest::newRow("save failed") << QStringLiteral("save file error:disk full") << 0;
    }
    void proxyClientMessageStyle()
    {
        QVERIFY(m_main);
        QFETCH(QString, message);
        QFETCH(int, tipType);
        auto *toast = m_main->findChild<QQuickItem *>(QStringLiteral("toast"));
        QVERIFY(toast);
        emit Controller::getInstance()->proxyClientMessage(message);
        QCOMPARE(toast->property("text").toString(), message);
        QCOMPARE(toast->property("tipType").toInt(), tipType);
    }

    // The end of a cache deletion: the success text as a success toast, a folder left
    // behind (a hidden entry stays in it) as the error toast and no success text.
    void browserCacheClearedToast_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tipType");
        QTest::newRow("deleted") << false << QStringLiteral("Browser cache cleared successfully")
                                 << 1;
        QTest::newRow("a folder left")
            << true << QStringLiteral("Failed to clear the browser cache") << 0;
    }
    void browserCacheClearedToast()
    {
        QVERIFY(m_main);
        QFETCH(bool, blocked);
        QFETCH(QString, text);
        QFETCH(int, tipType);
        Controller *controller = Controller::getInstance();
        controller->setProgramNameList({QStringLiteral("chrome.exe")});
        controller->setClearChrome(true);
        controller->setClearFirefox(false);
        const QString cache =
            QDir::homePath() + QStringLiteral("/.cache/google-chrome/Default/Cache/Cache_Data");
        QVERIFY(QDir().mkpath(cache));
        QFile entry(cache + (blocked ? QStringLiteral("/.lock") : QStringLiteral("/data_0")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.close();
        QSignalSpy cleared(controller, &Controller::browserCacheCleared);
        QSignalSpy messages(controller, &Controller::proxyClientMessage);

        QVERIFY(controller->onlyClearBrowserCache());
        QTRY_COMPARE_WITH_TIMEOUT(cleared.size(), 1, TestTime::ms(kWaitMs));
        QCOMPARE(cleared.at(0).at(0).toBool(), !blocked);
        QCOMPARE(messages.size(), blocked ? 0 : 1);
        auto *toast = m_main->findChild<QQuickItem *>(QStringLiteral("toast"));
        QVERIFY(toast);
        QCOMPARE(toast->property("text").toString(), text);
        QCOMPARE(toast->property("tipType").toInt(), tipType);
        QDir(QDir::homePath() + QStringLiteral("/.cache/google-chrome")).removeRecursively();
        controller->setProgramNameList({});
    }

    // A start that fails (here: no engine library, no executable) shows its message as an
    // error and leaves the switch off, so that the next sign-in starts again.
    void aFailedStartLeavesTheSwitchOff()
    {
        QVERIFY(m_main);
        Controller *controller = Controller::getInstance();
        controller->freeDLL();
        controller->setIsLogin(true);
        UserInfo::getInstance()->setUserName(QStringLiteral("demo@kiv.test"));
        QSignalSpy messages(controller, &Controller::proxyClientMessage);
        QObject *toggle = m_main->findChild<QObject *>(QStringLiteral("startStopSwitch"));
        QVERIFY(toggle);
        QVERIFY(!toggle->property("checked").toBool());
        toggle->setProperty("checked", true);
        const bool started = controller->getIsStart();
        const bool switchOn = toggle->property("checked").toBool();
        // Back to the library form for the cases that follow.
        QVERIFY(controller->loadS5Dll());
        controller->setIsLogin(false);

        QVERIFY(!started);
        QCOMPARE(messages.size(), 1);
        const QString failure = messages.at(0).at(0).toString();
        QVERIFY2(failure.startsWith(QLatin1String("Start failed")), qPrintable(failure));
        auto *toast = m_main->findChild<QQuickItem *>(QStringLiteral("toast"));
        QVERIFY(toast);
        QCOMPARE(toast->property("text").toString(), failure);
        QCOMPARE(toast->property("tipType").toInt(), 0);
        QVERIFY(!switchOn);
        auto *status = m_main->findChild<QQuickItem *>(QStringLiteral("statusText"));
        QVERIFY(status);
        QCOMPARE(status->property("text").toString(), QStringLiteral("Status: Stop"));
    }

    // A sign-in checks the start/stop switch, which starts the engine; the status line
    // follows it.
    void theSwitchStartsTheEngineForASignedInUser()
    {
        QVERIFY(m_main);
        Controller *controller = Controller::getInstance();
        controller->setIsLogin(true);
        UserInfo::getInstance()->setUserName(QStringLiteral("demo@kiv.test"));
        QSignalSpy ready(controller, &Controller::sendServerStatus);
        QObject *toggle = m_main->findChild<QObject *>(QStringLiteral("startStopSwitch"));
        QVERIFY(toggle);
        toggle->setProperty("checked", true);
        QVERIFY(controller->getIsStart());
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.constLast().at(0).toBool(),
                                 TestTime::ms(kEngineMs));
        auto *status = m_main->findChild<QQuickItem *>(QStringLiteral("statusText"));
        QVERIFY(status);
        QCOMPARE(status->property("text").toString(), QStringLiteral("Status: Run"));
        EngineStandin engine(m_env.programDir());
        QVERIFY(engine.waitFor(QStringLiteral("start")));
    }

    // Each balance the client learns goes on to the running engine, as text; a failed
    // balance answer sends nothing.
    void theIpBalanceGoesToTheEngine_data()
    {
        QTest::addColumn<bool>("status");
        QTest::addColumn<int>("ipNums");
        QTest::newRow("balance answer") << true << 37;
        QTest::newRow("none left") << true << 0;
        QTest::newRow("failed answer") << false << 12;
    }
    void theIpBalanceGoesToTheEngine()
    {
        QVERIFY(m_main);
        QFETCH(bool, status);
        QFETCH(int, ipNums);
        Controller *controller = Controller::getInstance();
        QVERIFY(controller->getIsStart());
        const QString path = QStringLiteral("/api/refreshUserIpBalance");
        const QString refreshKey = controller->getEngineApiBase() + path + QLatin1Char('|');
        EngineStandin engine(m_env.programDir());
        const int before = engine.requests(path).size();
        QSignalSpy posted(controller->transport(), &HttpTransport::requestPosted);
        UserInfo::getInstance()->setIpNums(ipNums);
        emit controller->getUserIpNumsStatus(status, QString());
        int refreshes = 0;
        for (const QList<QVariant> &request : qAsConst(posted))
            refreshes += request.at(0).toString() == refreshKey ? 1 : 0;
        QCOMPARE(refreshes, status ? 1 : 0);
        if (!status)
            return;
        QVERIFY(engine.waitForRequests(path, before + 1));
        QCOMPARE(engine.requests(path).constLast().value(QStringLiteral("fields")).toArray(),
                 QJsonArray() << QJsonArray({QStringLiteral("balance"), QString::number(ipNums)}));
    }

    // The title-bar buttons share the header's centre line with the divider's neighbours.
    void headerButtonsShareOneCentreLine()
    {
        QVERIFY(m_main);
        auto centreY = [this](const char *name) {
            auto *item = m_main->findChild<QQuickItem *>(QLatin1String(name));
            return item ? item->mapToScene(QPointF(0, item->height() / 2)).y() : -1.0;
        };
        const qreal bell = centreY("noticeBell");
        QVERIFY(bell > 0);
        for (const char *name : {"closeButton", "maxButton", "minButton", "skinToggle"})
            QVERIFY2(qAbs(centreY(name) - bell) <= 1, name);
    }

    // The LAN combo's arrow is the themed one: the light arrow is lost on the dark combo.
    void lanComboArrowFollowsTheTheme()
    {
        QVERIFY(m_main);
        auto *combo = m_main->findChild<QQuickItem *>(QStringLiteral("lanCombo"));
        QVERIFY(combo);
        QVERIFY(QMetaObject::invokeMethod(m_main, "changeTheme", Q_ARG(QVariant, 2)));
        QCOMPARE(combo->property("indicatorImgSource").toString(),
                 QStringLiteral("qrc:/image/btn_xialajiantou_n_b.png"));
        QVERIFY(QMetaObject::invokeMethod(m_main, "changeTheme", Q_ARG(QVariant, 1)));
        QCOMPARE(combo->property("indicatorImgSource").toString(),
                 QStringLiteral("qrc:/image/btn_xialajiantou_n.png"));
    }

    // The overlay the switch raises for the first line list ends on its answer, good or
    // bad; otherwise it stays over the pages (and keeps the spinner drawing) for good.
    void theLineListAnswerEndsTheLoadingOverlay_data()
    {
        QTest::addColumn<bool>("status");
        QTest::addColumn<bool>("isAppend");
        QTest::newRow("lines") << true << false;
        QTest::newRow("more lines") << true << true;
        QTest::newRow("refused") << false << false;
    }
    void theLineListAnswerEndsTheLoadingOverlay()
    {
        QVERIFY(m_main);
        QFETCH(bool, status);
        QFETCH(bool, isAppend);
        auto *loading = m_main->findChild<QQuickItem *>(QStringLiteral("loading"));
        QVERIFY(loading);
        loading->setVisible(true);
        emit Controller::getInstance()->getLineListStatus(status, isAppend, QString());
        QVERIFY(!loading->isVisible());
    }

    // call() is for operations the Controller lacks (tst_qmlcalls checks the sources): one
    // it has still runs through it, named in a warning; one it lacks is skipped.
    void callWarnsAboutAnOperationTheControllerHas()
    {
        QVERIFY(m_main);
        QVariant result;
        QTest::ignoreMessage(QtWarningMsg, "call: Controller has getIsLogin; call it directly");
        QVERIFY(QMetaObject::invokeMethod(m_main, "call", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("getIsLogin"))));
        QCOMPARE(result, QVariant(Controller::getInstance()->getIsLogin()));

        QTest::ignoreMessage(QtInfoMsg, "main window: not in this build: noSuchOperation");
        QVERIFY(QMetaObject::invokeMethod(m_main, "call", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("noSuchOperation"))));
        QVERIFY(!result.isValid());
    }

    // While the proxy runs, the switch keeps the ten-minute check-and-return of dead bound
    // lines going; each tick asks for it, and the switch-off stops it.
    void theSwitchRunsTheReturnSweep()
    {
        QVERIFY(m_main);
        auto *sweep = m_main->findChild<QObject *>(QStringLiteral("timerToGetTodayList"));
        QVERIFY(sweep);
        QCOMPARE(sweep->property("interval").toInt(), 600000);
        QVERIFY(sweep->property("repeat").toBool());
        QObject *toggle = m_main->findChild<QObject *>(QStringLiteral("startStopSwitch"));
        QVERIFY(toggle);
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(sweep->property("running").toBool());
        // An unbound online today line is only marked as looked at by the sweep.
        Controller *controller = Controller::getInstance();
        const QList<QObject *> today = controller->getProxyTodayServerInfoList();
        ProxyServerInfo looked;
        looked.setIp(QStringLiteral("198.51.100.77"));
        looked.setOnLine(true);
        controller->setProxyTodayServerInfoList(today + QList<QObject *>{&looked});
        QVERIFY(QMetaObject::invokeMethod(sweep, "triggered"));
        QVERIFY(looked.getIsCheck());
        controller->setProxyTodayServerInfoList(today);
        toggle->setProperty("checked", false);
        QVERIFY(!sweep->property("running").toBool());
        QVERIFY(!Controller::getInstance()->getIsStart());
    }

    void quitSavesAndEndsTheLoop()
    {
        QVERIFY(m_main);
        // A signed-in user's switch starts the engine (unless a case before left it running),
        // which runs until "Quit" stops it.
        Controller *controller = Controller::getInstance();
        controller->setIsLogin(true);
        UserInfo::getInstance()->setUserName(QStringLiteral("demo@kiv.test"));
        QObject *toggle = m_main->findChild<QObject *>(QStringLiteral("startStopSwitch"));
        QVERIFY(toggle);
        if (!controller->getIsStart()) {
            QSignalSpy ready(controller, &Controller::sendServerStatus);
            toggle->setProperty("checked", true);
            QVERIFY(controller->getIsStart());
            QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty() && ready.constLast().at(0).toBool(),
                                     TestTime::ms(kEngineMs));
        }
        const int apiPort = QUrl(controller->getEngineApiBase()).port();
        QVERIFY(EngineStandin::canConnect(apiPort, kEngineMs));
        const QString configFile = controller->getConfigDir() + QStringLiteral("/proxy.json");
        QFile::remove(configFile);
        controller->setDefaultWidth(1333);
        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        action("Quit")->trigger();
        QCOMPARE(quit.count(), 1);
        QFile file(configFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
        QVERIFY(!saved.isEmpty());
        QCOMPARE(saved.value(QStringLiteral("defaultWidth")).toInt(), 1333);
        QVERIFY(!controller->getIsStart());
        // The switch follows the engine's stop.
        QVERIFY(!toggle->property("checked").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!EngineStandin::canConnect(apiPort), TestTime::ms(kEngineMs));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

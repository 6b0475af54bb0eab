// The pages of the real main window at its minimum size, 1200x720, signed in, in both
// languages: every control lies inside the window's right-hand area (or the window for the
// left column), the IP-check row shows only under the list sub-tabs, and a toast is drawn
// above an open dialog's veil.
#include <QtTest>

#include "core/controller.h"
#include "mainwindowpages.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "testenv.h"
#include "testtime.h"
#include "windowtest.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;

// What names an item in a failure message: its object name, its text, its type.
QString describe(const QQuickItem *item)
{
    QString text;
    for (const char *property : {"text", "btText", "textShow", "placeholderText"}) {
        text = item->property(property).toString();
        if (!text.isEmpty())
            break;
    }
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
             text.left(40));
}

} // namespace

class TestPageLayout : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_main = nullptr;

    QQuickItem *item(const QString &name) const { return m_main->findChild<QQuickItem *>(name); }
    QObject *object(const QString &name) const { return m_main->findChild<QObject *>(name); }

    bool chooseLanguage(int index) const
    {
        QQuickItem *area = item(QStringLiteral("accountArea"));
        auto *userPopup = area ? area->property("popup").value<QObject *>() : nullptr;
        auto *popup = userPopup ? userPopup->property("languagePopup").value<QObject *>() : nullptr;
        return popup && QMetaObject::invokeMethod(popup, "chosen", Q_ARG(int, index));
    }

    bool showPage(const MainWindowPage &page) const
    {
        for (const QString &tab : page.tabs) {
            QObject *button = object(tab);
            if (!button)
                return false;
            button->setProperty("checked", true);
        }
        // Positioners and anchors settle in the next polish, which a grab runs.
        return !m_main->grabWindow().isNull();
    }

    static QRectF sceneRect(const QQuickItem *item)
    {
        // A text's own bounding rectangle covers what it draws beyond its box.
        return item->mapRectToScene(item->inherits("QQuickText")
                                        ? item->boundingRect()
                                        : QRectF(0, 0, item->width(), item->height()));
    }

    // The shown items under root that reach beyond bounds. What a clipping item (a list,
    // a scrolled pane, a text field) holds is drawn only inside it, so only the clipping
    // item itself counts; hidden and fully transparent items are not drawn.
    static void outside(QQuickItem *root, const QRectF &bounds, QStringList &found)
    {
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible() || child->opacity() == 0)
                continue;
            const QRectF rect = sceneRect(child);
            if (rect.width() > 0 && rect.height() > 0 &&
                !bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect)) {
                found << QStringLiteral("%1 at %2,%3 %4x%5")
                             .arg(describe(child))
                             .arg(rect.x())
                             .arg(rect.y())
                             .arg(rect.width())
                             .arg(rect.height());
            }
            if (!child->clip())
                outside(child, bounds, found);
        }
    }

private slots:
    void initTestCase()
    {
        KIV_START_WINDOW_TEST(m_env);
        // Every host on a port where nothing listens: the pages are looked at, not used.
        AppEnvironment app = m_env.appEnvironment();
        const QString nowhere = QStringLiteral("https://127.0.0.1:9");
        app.deployment.accountHost = nowhere;
        app.deployment.catalogueHostSocks = nowhere;
        app.deployment.catalogueHostHttp = nowhere;
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        Controller::setEnvironment(app);
        Controller *controller = Controller::getInstance();
        controller->initAppData();
        // The application font of the program.
        QFont font = QApplication::font();
        font.setFamily(QStringLiteral("Microsoft YaHei"));
        QApplication::setFont(font);
        installFontFallbacks();
        registerQmlTypes();

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        auto *splash = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(splash);
        QVERIFY(QMetaObject::invokeMethod(splash, "handOver"));
        m_main = qvariant_cast<QQuickWindow *>(splash->property("mainWindowItem"));
        QVERIFY(m_main);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isExposed(), TestTime::ms(kWaitMs));

        // Signed in, no dialog and no first-run guide: the pages as a user sees them, with
        // every control shown (the Proxy List's automatic refresh, the second filter rows).
        UserInfo::getInstance()->setUserName(QStringLiteral("demo@kiv.test"));
        UserInfo::getInstance()->setEmail(QStringLiteral("demo@kiv.test"));
        controller->setIsLogin(true);
        QVERIFY(QMetaObject::invokeMethod(m_main, "applySignedIn"));
        QVERIFY(QMetaObject::invokeMethod(object(QStringLiteral("guideImage")), "hide"));
        object(QStringLiteral("loader2"))->setProperty("source", QString());
        QVERIFY(object(QStringLiteral("autoRefreshControls")));
        object(QStringLiteral("autoRefreshControls"))->setProperty("visible", true);
        for (const char *bar :
             {"proxyListBar", "todayBar", "favoriteBar", "autoProxyFilterBar", "autoProxyPage"}) {
            QVERIFY2(object(QLatin1String(bar)), bar);
            object(QLatin1String(bar))->setProperty("expanded", true);
        }
        m_main->setPosition(0, 0);
        m_main->resize(1200, 720);
        QTRY_COMPARE_WITH_TIMEOUT(m_main->size(), QSize(1200, 720), TestTime::ms(kWaitMs));
    }

    void cleanupTestCase()
    {
        Controller::getInstance()->setIsLogin(false);
        m_engine.reset();
        delete Controller::getInstance();
        delete UserInfo::getInstance();
        delete UpdateInfo::getInstance();
    }

    void everyControlLiesInsideTheWindow_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("page");
        for (int language : {0, 1}) {
            for (int i = 0; i < mainWindowPages().size(); ++i) {
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                    language == 0 ? QStringLiteral("English") : QStringLiteral("Chinese"),
                    QLatin1String(mainWindowPages().at(i).name))))
                    << language << i;
            }
        }
    }
    void everyControlLiesInsideTheWindow()
    {
        QVERIFY(m_main);
        QFETCH(int, language);
        QFETCH(int, page);
        QVERIFY(chooseLanguage(language));
        QVERIFY(showPage(mainWindowPages().at(page)));
        QQuickItem *right = item(QStringLiteral("rightRect"));
        QQuickItem *frame = item(QStringLiteral("mainFrame"));
        QVERIFY(right && frame);
        QStringList found;
        // The pages and the header inside the right-hand area, the left column inside the
        // window.
        outside(right, sceneRect(right), found);
        for (QQuickItem *child : frame->childItems()) {
            if (child != right && child->isVisible())
                outside(child, QRectF(0, 0, m_main->width(), m_main->height()), found);
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The IP-check row belongs to the three list sub-tabs; the Auto Proxy and API Proxy
    // pages reach down to the bottom in its place.
    void theIpCheckRowShowsUnderTheListSubTabs_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Proxy List") << QStringLiteral("proxyListTab") << true;
        QTest::newRow("Today List") << QStringLiteral("todayListTab") << true;
        QTest::newRow("Favorite List") << QStringLiteral("favoriteListTab") << true;
        QTest::newRow("Auto Proxy") << QStringLiteral("autoProxyTab") << false;
        QTest::newRow("API Proxy") << QStringLiteral("apiProxyTab") << false;
    }
    void theIpCheckRowShowsUnderTheListSubTabs()
    {
        QVERIFY(m_main);
        QFETCH(QString, tab);
        QFETCH(bool, shown);
        QVERIFY(showPage({"", {QStringLiteral("rotatingTab"), tab}}));
        QQuickItem *row = item(QStringLiteral("ipCheckRow"));
        QQuickItem *pages = item(QStringLiteral("rotatingListPages"));
        QQuickItem *area = item(QStringLiteral("rotatingPage"));
        QVERIFY(row && pages && area);
        QCOMPARE(row->isVisible(), shown);
        const qreal pagesBottom = sceneRect(pages).bottom();
        if (shown)
            QVERIFY(pagesBottom <= sceneRect(row).top());
        else
            QCOMPARE(pagesBottom, sceneRect(area).bottom());
    }

    // A toast shown while a dialog is open is drawn above the dialog's veil, undimmed, at
    // the top of the right-hand area.
    void aToastShowsAboveADialog_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("success") << 1 << QColor(QStringLiteral("#E2FCE9"));
        QTest::newRow("error") << 0 << QColor(QStringLiteral("#fbdcda"));
    }
    void aToastShowsAboveADialog()
    {
        QVERIFY(m_main);
        QFETCH(int, type);
        QFETCH(QColor, colour);
        QVERIFY(showPage(mainWindowPages().first()));
        QObject *dialogs = object(QStringLiteral("loader2"));
        dialogs->setProperty("source", QStringLiteral("qrc:/Tips.qml"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogs->property("item").value<QObject *>(),
                                 TestTime::ms(kWaitMs));
        QVERIFY(QMetaObject::invokeMethod(m_main, "showToast", Q_ARG(QVariant, type),
                                          Q_ARG(QVariant, QStringLiteral("Copy Success!"))));
        QQuickItem *toast = item(QStringLiteral("toast"));
        QVERIFY(toast);
        QTRY_COMPARE_WITH_TIMEOUT(toast->opacity(), 1.0, TestTime::ms(kWaitMs));
        const QRectF rect = sceneRect(toast);
        const QRectF right = sceneRect(item(QStringLiteral("rightRect")));
        QCOMPARE(rect.center().x(), right.center().x());
        QCOMPARE(rect.top(), right.top() + 20);
        // Its left padding, before the icon.
        const QImage image = m_main->grabWindow();
        const QColor drawn = image.pixelColor(QPoint(int(rect.left()) + 5, int(rect.center().y())));
        dialogs->setProperty("source", QString());
        QVERIFY2(qAbs(drawn.red() - colour.red()) <= 3 &&
                     qAbs(drawn.green() - colour.green()) <= 3 &&
                     qAbs(drawn.blue() - colour.blue()) <= 3,
                 qPrintable(drawn.name()));
    }
};

QTEST_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"

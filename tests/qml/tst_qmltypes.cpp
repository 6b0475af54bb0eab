/*
 * Checks the program's QML-facing types and resources: the icon URL rule, the tray icon and action
 * wrappers, menus built from QML, the clipboard, the themed icon pairs, the CJK font fallback, the
 * windows' module imports and the singletons. initTestCase registers the QML types once, and every
 * test that needs QML builds its own QQmlEngine and compiles inline text through create(),
 * prefixed with kImports. Tests on the tray and action wrappers set a value twice and count change
 * signals with QSignalSpy, so a repeated value must emit nothing. cleanupTestCase deletes the
 * singleton instances only after every engine is gone.
 */
#include <QtTest>

#include "core/controller.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/clipboard.h"
#include "qml/iconurl.h"
#include "qml/myaction.h"
#include "qml/mymenu.h"
#include "qml/qmltypes.h"
#include "qml/systemtrayicon.h"
#include "testenv.h"

#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>

#include <memory>

namespace {

// Creates one object from an inline QML text, failing the test with the errors.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml)
{
    // The URL is the name under which errors are reported and the base against which relative URLs
    // in the inline text resolve.
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/inline.qml")));
    // The caller owns the created object; when compilation or creation fails this is null.
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

// Every program module plus QtQuick, prepended to each inline text so any registered type or
// singleton can be named without further imports.
const QByteArray kImports = "import QtQuick 2.12\n"
                            "import Qt.Controller 1.0\n"
                            "import Qt.UserInfo 1.0\n"
                            "import Qt.UpdateInfo 1.0\n"
                            "import Qt.Clipboard 1.0\n"
                            "import ZV.utility 1.0\n"
                            "import PopupMessage 1.0\n";

// The modules of the program that a QML file imports (Qt's own modules and file imports
// left out), URI to version, as its import lines say.
QMap<QString, QString> programImports(const QString &path)
{
    QFile file(path);
    // An unreadable file yields a single entry naming its path, so the QCOMPARE in
    // windowsImportTheProgramModules fails and shows which file it was.
    if (!file.open(QIODevice::ReadOnly))
        return {{QStringLiteral("unreadable"), path}};
    // Matches a module import with a dotted URI and a major.minor version, as in "import
    // Qt.Controller 1.0", which captures "Qt.Controller" and "1.0". A quoted file import does not
    // match, since the URI must start with a letter or underscore, and neither does a line with an
    // "as" qualifier, because only blanks and an optional semicolon may follow the version.
    static const QRegularExpression importLine(
        QStringLiteral("^\\s*import\\s+([A-Za-z_][\\w.]*)\\s+(\\d+\\.\\d+)\\s*;?\\s*$"));
    // The \b lets "QtQuick" and "QtQuick.Controls" drop out, while "Qt.Controller" stays, because
    // "Qt" there is followed by a dot rather than one of the listed words.
    static const QRegularExpression qtOwn(
        QStringLiteral("^Qt(Quick|Qml|GraphicalEffects|Test)\\b"));
    QMap<QString, QString> imports;
    // Splitting on '\n' alone still handles CRLF files: the trailing '\r' is absorbed by the \s*$
    // of the import pattern.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = importLine.match(line);
        if (m.hasMatch() && !qtOwn.match(m.captured(1)).hasMatch())
            imports.insert(m.captured(1), m.captured(2));
    }
    return imports;
}

} // namespace

class TestQmlTypes : public QObject
{
    Q_OBJECT

private:
    TestEnv m_env;

private slots:
    void initTestCase()
    {
        QVERIFY(m_env.isValid());
        // Registration happens once for the whole run; every engine created later in the tests
        // depends on it.
        registerQmlTypes();
    }

    void cleanupTestCase()
    {
        // Deleted only here, after the last test, because
        // singletonsAreTheProcessWideInstancesAndOutliveEngines requires these instances to
        // survive the destruction of every engine.
        delete Controller::getInstance();
        delete UserInfo::getInstance();
        delete UpdateInfo::getInstance();
    }

    void iconPath_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        // The test expects a qrc URL to become a ":/" resource path, a file URL its local path,
        // and any other scheme its URL text unchanged.
        QTest::newRow("qrc") << QUrl(QStringLiteral("qrc:/image/small.ico"))
                             << QStringLiteral(":/image/small.ico");
        QTest::newRow("file") << QUrl::fromLocalFile(QStringLiteral("/tmp/some icon.png"))
                              << QStringLiteral("/tmp/some icon.png");
        QTest::newRow("other scheme") << QUrl(QStringLiteral("http://127.0.0.1/a.png"))
                                      << QStringLiteral("http://127.0.0.1/a.png");
    }

    void iconPath()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(iconPathForUrl(url), path);
    }

    void trayIconFollowsTheIconRule()
    {
        SystemTrayIcon tray;
        QSignalSpy spy(&tray, &SystemTrayIcon::iconChanged);
        const QUrl url(QStringLiteral("qrc:/image/small.ico"));
        tray.setIcon(url);
        // The second call with the same URL must emit nothing, giving a count of 1.
        tray.setIcon(url);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(tray.icon(), url);
        QVERIFY(!tray.trayIcon()->icon().isNull());
        // Comparing sizes with the icon loaded straight from the resource path shows that the qrc
        // URL was turned into a path the QIcon could open.
        QCOMPARE(tray.trayIcon()->icon().availableSizes(),
                 QIcon(QStringLiteral(":/image/small.ico")).availableSizes());
    }

    void actionFollowsTheIconRule()
    {
        MyAction action;
        QSignalSpy spy(&action, &MyAction::iconChanged);
        const QUrl url(QStringLiteral("qrc:/image/small.ico"));
        action.setIcon(url);
        action.setIcon(url);
        QCOMPARE(spy.count(), 1);
        // The qualified call reads the QIcon held by the QAction base.
        QVERIFY(!action.QAction::icon().isNull());
    }

    void toolTipChangesOnce()
    {
        SystemTrayIcon tray;
        QSignalSpy spy(&tray, &SystemTrayIcon::toolTipChanged);
        tray.setToolTip(QStringLiteral("KIV Proxy"));
        // A repeated tooltip emits no second signal; the text must also have reached the wrapped
        // QSystemTrayIcon.
        tray.setToolTip(QStringLiteral("KIV Proxy"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(tray.toolTip(), QStringLiteral("KIV Proxy"));
        QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("KIV Proxy"));
    }

    void activation_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("triggered");
        // Only a click and a double click count as triggering; the context menu, a middle click
        // and an unknown reason emit nothing.
        QTest::newRow("click") << int(QSystemTrayIcon::Trigger) << 1;
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << 1;
        QTest::newRow("context menu") << int(QSystemTrayIcon::Context) << 0;
        QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << 0;
        QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << 0;
    }

    void activation()
    {
        QFETCH(int, reason);
        QFETCH(int, triggered);
        SystemTrayIcon tray;
        QSignalSpy spy(&tray, &SystemTrayIcon::triggered);
        // Emitting the wrapped icon's activated signal drives the wrapper's handling without a
        // real click on a tray.
        emit tray.trayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(spy.count(), triggered);
    }

    void trayVisibilityFollowsTheItem()
    {
        QQmlEngine engine;
        auto hidden = create(engine, kImports + "SystemTrayIcon {}");
        QVERIFY(hidden);
        auto *tray = qobject_cast<SystemTrayIcon *>(hidden.get());
        // Created with no visible binding, the item and its tray icon both start hidden; the
        // following calls check that visibility is forwarded both ways.
        QVERIFY(!tray->isVisible());
        QVERIFY(!tray->trayIcon()->isVisible());
        tray->setVisible(true);
        QVERIFY(tray->trayIcon()->isVisible());
        tray->setVisible(false);
        QVERIFY(!tray->trayIcon()->isVisible());

        // A visible: true given at creation must reach the tray icon as well, not only a later
        // setVisible.
        auto shown = create(engine, kImports + "SystemTrayIcon { visible: true }");
        QVERIFY(shown);
        QVERIFY(qobject_cast<SystemTrayIcon *>(shown.get())->trayIcon()->isVisible());
    }

    void menuIsBuiltInDeclarationOrder()
    {
        QQmlEngine engine;
        // The expected result: actions in declaration order, MySeparator as a separator, a nested
        // MyMenu as a submenu action, and the Timer and plain Item leaving no entry.
        auto object = create(engine, kImports + R"(
            SystemTrayIcon {
                menu: MyMenu {
                    MyAction { text: "Show" }
                    MyAction { text: "Hide" }
                    Timer {}
                    MySeparator {}
                    Item {}
                    MyAction { text: "Quit" }
                    MyMenu {
                        objectName: "MyMenu"
                        MyAction { text: "Inner" }
                    }
                }
            })");
        QVERIFY(object);
        auto *tray = qobject_cast<SystemTrayIcon *>(object.get());
        QVERIFY(tray->menu());
        // The tray's context menu must be the very QMenu that MyMenu wraps.
        QCOMPARE(tray->trayIcon()->contextMenu(), tray->menu()->menu());
        const QList<QAction *> actions = tray->menu()->menu()->actions();
        QStringList seen;
        for (QAction *action : actions) {
            if (action->isSeparator())
                seen << QStringLiteral("|");
            else if (action->menu())
                seen << QStringLiteral("menu:") + action->menu()->actions().value(0)->text();
            else
                seen << action->text();
        }
        QCOMPARE(seen,
                 QStringList({QStringLiteral("Show"), QStringLiteral("Hide"), QStringLiteral("|"),
                              QStringLiteral("Quit"), QStringLiteral("menu:Inner")}));
    }

    void menuChangesOnce()
    {
        QQmlEngine engine;
        // Both objects come from the same engine, so setMenu receives a QML-created MyMenu rather
        // than one made in C++.
        auto object = create(engine, kImports + "Item { property var tray: SystemTrayIcon {}\n"
                                                "property var menu: MyMenu {} }");
        QVERIFY(object);
        auto *tray = qobject_cast<SystemTrayIcon *>(object->property("tray").value<QObject *>());
        auto *menu = qobject_cast<MyMenu *>(object->property("menu").value<QObject *>());
        QVERIFY(tray && menu);
        QSignalSpy spy(tray, &SystemTrayIcon::menuChanged);
        tray->setMenu(menu);
        tray->setMenu(menu);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(tray->trayIcon()->contextMenu(), menu->menu());
    }

    void menuSize()
    {
        MyMenu menu;
        QSignalSpy widthSpy(&menu, &MyMenu::widthChanged);
        QSignalSpy heightSpy(&menu, &MyMenu::heightChanged);
        // Setting the current size again must not emit; only the changes to 180 and 96 below
        // count.
        menu.setWidth(menu.menuWidth());
        menu.setHeight(menu.menuHeight());
        QCOMPARE(widthSpy.count(), 0);
        QCOMPARE(heightSpy.count(), 0);
        menu.setWidth(180);
        menu.setHeight(96);
        QCOMPARE(widthSpy.count(), 1);
        QCOMPARE(heightSpy.count(), 1);
        QCOMPARE(menu.menu()->width(), 180);
        QCOMPARE(menu.menu()->height(), 96);
        QCOMPARE(menu.menuWidth(), 180);
    }

    void menuSizeFromQml()
    {
        // The menu's width and height take the place of the item's own in QML.
        QQmlEngine engine;
        // Width and height set in QML must land on the QMenu, and reading width back through the
        // item returns the menu's value.
        auto object = create(engine, kImports + "MyMenu { width: 150; height: 90 }");
        QVERIFY(object);
        auto *menu = qobject_cast<MyMenu *>(object.get());
        QCOMPARE(menu->menu()->width(), 150);
        QCOMPARE(menu->menu()->height(), 90);
        QCOMPARE(object->property("width").toInt(), 150);
    }

    void clipboardSetsTheClipboardProper()
    {
        QQmlEngine engine;
        auto object = create(engine, kImports + "Clipboard {}");
        QVERIFY(object);
        // Invoked by name, as QML calls it; the result is read from the system clipboard's
        // Clipboard mode.
        QVERIFY(QMetaObject::invokeMethod(object.get(), "setText",
                                          Q_ARG(QString, QStringLiteral("203.0.113.7:10001"))));
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard),
                 QStringLiteral("203.0.113.7:10001"));
    }

    void themedIconsHaveALightAndADarkDrawing_data()
    {
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        const char *names[] = {"btn_static_n",
                               "btn_program_n",
                               "tab_setting_n",
                               "tab_document_n",
                               "tab_video_n",
                               "tab_feedback_n",
                               "btn_notice_n",
                               "miniDefault",
                               "max",
                               "normal",
                               "closeDefault",
                               "btn_copy_n",
                               "cdk_uncheck",
                               "referral_uncheck",
                               "btn_partner_n",
                               "language_uncheck",
                               "btn_refresh_n",
                               "returnTipsIcon",
                               "btn_clear",
                               "refresh_n",
                               "btn_xialajiantou_n",
                               "updown_n",
                               "btn_autoTime",
                               "btn_billionModel_uncheck",
                               "btn_favorite_uncheck",
                               "passwdShow",
                               "passwdHide",
                               "btn_add_proxy_n",
                               "tipsReturnIp",
                               "btn_edit"};
        // Each row pairs name.png, the drawing for light backgrounds, with name_b.png, the one for
        // dark backgrounds.
        for (const char *name : names)
            QTest::newRow(name) << QStringLiteral(":/image/%1.png").arg(QLatin1String(name))
                                << QStringLiteral(":/image/%1_b.png").arg(QLatin1String(name));
        // The one pair whose dark file does not follow the "_b" naming of its light file.
        QTest::newRow("tab_socks5_n") << QStringLiteral(":/image/tab_socks5_n.png")
                                      << QStringLiteral(":/image/tab_socks_n_b.png");
    }

    void themedIconsHaveALightAndADarkDrawing()
    {
        // The light icon is drawn dark for light backgrounds, its "_b" variant light.
        QFETCH(QString, light);
        QFETCH(QString, dark);
        // Alpha-weighted mean lightness: a pixel of lightness 0.2 at full alpha and a white pixel
        // at alpha 0 give 0.2, so transparent margins do not count.
        const auto lightness = [](const QString &path) {
            const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
            double sum = 0;
            double weight = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    sum += c.lightnessF() * c.alphaF();
                    weight += c.alphaF();
                }
            }
            // An image with no opaque pixel, or one that failed to load, gives -1, which fails
            // both checks below.
            return weight > 0 ? sum / weight : -1.0;
        };
        const double l = lightness(light);
        const double d = lightness(dark);
        // The light drawing must average below 0.4 and the dark one above 0.6.
        QVERIFY2(l >= 0 && l < 0.4, qPrintable(QStringLiteral("%1: %2").arg(light).arg(l)));
        QVERIFY2(d > 0.6, qPrintable(QStringLiteral("%1: %2").arg(dark).arg(d)));
        // Equal sizes let either drawing replace the other without shifting the layout.
        QCOMPARE(QImage(dark).size(), QImage(light).size());
    }

    void applicationFontFallsBackToAFreeCjkFamily()
    {
        // After the fallbacks are installed, asking for the program's font resolves either to the
        // real family or to the free CJK family.
        installFontFallbacks();
        const QFont font(QStringLiteral("Microsoft YaHei"));
        const QString family = QFontInfo(font).family();
        QVERIFY2(family == QLatin1String("WenQuanYi Micro Hei") ||
                     family == QLatin1String("Microsoft YaHei"),
                 qPrintable(family));
        // "中文" draws with real glyphs, not boxes.
        QVERIFY(QFontMetrics(font).inFontUcs4(0x4E2D));
        QVERIFY(QFontMetrics(font).inFontUcs4(0x6587));
    }

    void trayGeometryNamesReadTheTrayIcon()
    {
        // x and y stand for the tray icon's place on screen, not the item's.
        QQmlEngine engine;
        auto object = create(engine, kImports + "SystemTrayIcon { property int seenX: x }");
        QVERIFY(object);
        auto *tray = qobject_cast<SystemTrayIcon *>(object.get());
        // Both the property read from C++ and a QML binding evaluated at creation must report the
        // tray icon's geometry.
        QCOMPARE(object->property("x").toInt(), tray->trayIcon()->geometry().x());
        QCOMPARE(object->property("seenX").toInt(), tray->trayIcon()->geometry().x());
    }

    // The main window imports every module the program registers, the splash all but the
    // PopupMessage singleton, each under its registered name and version.
    void windowsImportTheProgramModules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("modules");
        const QStringList splash{QStringLiteral("Qt.Clipboard"), QStringLiteral("Qt.Controller"),
                                 QStringLiteral("Qt.UpdateInfo"), QStringLiteral("Qt.UserInfo"),
                                 QStringLiteral("ZV.utility")};
        // The main window's list is the splash's plus PopupMessage, and every module is expected
        // at version 1.0.
        QTest::newRow("main window")
            << QStringLiteral(":/main.qml") << splash + QStringList{QStringLiteral("PopupMessage")};
        QTest::newRow("splash") << QStringLiteral(":/mainStart.qml") << splash;
    }
    void windowsImportTheProgramModules()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, modules);
        QMap<QString, QString> expected;
        for (const QString &uri : qAsConst(modules))
            expected.insert(uri, QStringLiteral("1.0"));
        QCOMPARE(programImports(file), expected);

        // And each of them resolves to what qmltypes.cpp registered.
        QByteArray qml = "import QtQuick 2.12\n";
        // Each module is imported by itself; creating the QtObject succeeds only if every import
        // resolves to a registered module.
        for (const QString &uri : qAsConst(modules))
            qml += "import " + uri.toLatin1() + " 1.0\n";
        QQmlEngine engine;
        QVERIFY(create(engine, qml + "QtObject {}"));
    }

    void singletonsAreTheProcessWideInstancesAndOutliveEngines()
    {
        const QByteArray qml = kImports + "QtObject { property var controller: Controller\n"
                                          "property var userInfo: UserInfo\n"
                                          "property var updateInfo: UpdateInfo }";
        const QList<QPair<const char *, QObject *>> expected = {
            {"controller", Controller::getInstance()},
            {"userInfo", UserInfo::getInstance()},
            {"updateInfo", UpdateInfo::getInstance()}};
        // The second engine is built after the first has been destroyed, so both rounds must see
        // the same instance pointers.
        for (int round = 0; round < 2; ++round) {
            QQmlEngine engine;
            auto object = create(engine, qml);
            QVERIFY(object);
            for (const auto &pair : expected)
                QCOMPARE(object->property(pair.first).value<QObject *>(), pair.second);
        }
        // Every engine is gone; the instances are still the same living objects.
        QCOMPARE(static_cast<QObject *>(Controller::getInstance()), expected.at(0).second);
        QCOMPARE(static_cast<QObject *>(UserInfo::getInstance()), expected.at(1).second);
        QCOMPARE(static_cast<QObject *>(UpdateInfo::getInstance()), expected.at(2).second);
    }
};

// QTEST_MAIN provides a full GUI application, which the clipboard, the fonts, the menus and the
// tray icon in these tests need.
QTEST_MAIN(TestQmlTypes)
#include "tst_qmltypes.moc"

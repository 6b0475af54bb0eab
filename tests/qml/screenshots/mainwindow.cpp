// Developer tool: renders the splash, the main window signed out, and then, signed in with
// lines on every list, every page of the main window in both languages, both themes, at
// 1200x720 and at the screen's size; then a few open popups and dialogs (the language
// popup, the row menu with its port chooser, the program menu, a toast over a dialog).
// It writes PNG files to look at by eye:
//   kiv_screenshots_main OUTDIR
// Page shots are named page_<page>_<en|zh>_<light|dark>_<W>x<H>.png.
// Run it on an X display (xvfb-run -s "-screen 0 1920x1080x24").
#include "../mainwindowpages.h"
#include "core/controller.h"
#include "model/proxyserverinfo.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "testenv.h"
#include "testtime.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

namespace {

// Whether every list row shown has its cells: they are made a turn or two after the row,
// asynchronously, which under the sanitizers on a loaded machine takes a while.
bool rowsHaveTheirCells(QQuickWindow *window)
{
    for (QObject *loader :
         window->contentItem()->findChildren<QObject *>(QStringLiteral("cells"))) {
        auto *item = qobject_cast<QQuickItem *>(loader);
        // Loader.Ready is 1.
        if (item && item->isVisible() && loader->property("status").toInt() != 1)
            return false;
    }
    return true;
}

bool grab(QQuickWindow *window, const QString &path)
{
    QTest::qWait(400);
    (void)QTest::qWaitFor([window] { return rowsHaveTheirCells(window); }, TestTime::ms(10000));
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(path)) {
        qWarning().noquote() << "could not write" << path;
        return false;
    }
    qInfo().noquote() << "wrote" << path << image.size();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        qWarning("usage: kiv_screenshots_main OUTDIR");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    int result = 0;
    {
        TestEnv env;
        QFont font = QApplication::font();
        font.setFamily(QStringLiteral("Microsoft YaHei"));
        QApplication::setFont(font);
        // The built flags beside the program, as the flag addresses expect.
        const QString built =
            TestEnv::builtProgramDir().isEmpty()
                ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")
                : TestEnv::builtProgramDir();
        const QDir flags(built + QStringLiteral("/country_image"));
        QDir().mkpath(env.programDir() + QStringLiteral("/country_image"));
        for (const QString &file : flags.entryList({QStringLiteral("*.png")}, QDir::Files))
            QFile::copy(flags.filePath(file),
                        env.programDir() + QStringLiteral("/country_image/") + file);
        AppEnvironment app = env.appEnvironment();
        app.deployment.localIp = QStringLiteral("127.0.0.1");
        Controller::setEnvironment(app);
        Controller *controller = Controller::getInstance();
        controller->initAppData();
        controller->setIsUseCPU(QQuickWindow::sceneGraphBackend() == QLatin1String("software"));
        installFontFallbacks();
        registerQmlTypes();

        // The owner of the lines the pages show, gone only after the window.
        QObject owner;
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        if (engine.rootObjects().isEmpty())
            return 1;
        auto *splash = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        if (!grab(splash, out + QStringLiteral("/splash.png")))
            result = 1;

        QMetaObject::invokeMethod(splash, "handOver");
        auto *main = qvariant_cast<QQuickWindow *>(splash->property("mainWindowItem"));
        if (!main)
            return 1;
        const QSize large = main->screen()->size();
        const QList<QSize> sizes{QSize(1200, 720), large};
        const auto find = [&](const QString &name) { return main->findChild<QObject *>(name); };
        const auto setTheme = [&](int theme) {
            // As the skin toggle does it.
            Controller::getInstance()->setTheme(theme);
            QMetaObject::invokeMethod(main, "changeTheme", Q_ARG(QVariant, theme));
            if (QObject *toggle = find(QStringLiteral("skinToggle")))
                toggle->setProperty("isLight", theme == 1);
        };
        const auto themeName = [](int theme) {
            return theme == 1 ? QStringLiteral("light") : QStringLiteral("dark");
        };
        const auto resize = [&](const QSize &size) {
            main->setPosition(0, 0);
            main->resize(size);
        };
        // Both themes at the given sizes, named main_<theme><state>_<W>x<H>.png.
        const auto shoot = [&](const QString &state, const QList<QSize> &at) {
            for (int theme : {1, 2}) {
                setTheme(theme);
                for (const QSize &size : at) {
                    resize(size);
                    const QString name = QStringLiteral("/main_%1%2_%3x%4.png")
                                             .arg(themeName(theme), state)
                                             .arg(size.width())
                                             .arg(size.height());
                    if (!grab(main, out + name))
                        result = 1;
                }
            }
        };
        // The first-run guide shows over everything; it has its own screenshots.
        if (QObject *guide = find(QStringLiteral("guideImage")))
            QMetaObject::invokeMethod(guide, "hide");
        shoot(QString(), sizes);

        UserInfo *user = UserInfo::getInstance();
        user->setUserName(QStringLiteral("demo@kiv.test"));
        user->setEmail(QStringLiteral("demo@kiv.test"));
        user->setIpNums(20);
        user->setFlowBalance(5000);
        controller->setIsLogin(true);
        QMetaObject::invokeMethod(main, "applySignedIn");
        // A start without a stored account opened the sign-in dialog; a sign-in closes it.
        QObject *dialogs = find(QStringLiteral("loader2"));
        if (dialogs)
            dialogs->setProperty("source", QString());
        emit controller->localTranStatus(true);

        // Lines on every list: the catalogue (some knowing little of their place, one
        // flag missing), today (online and offline, bound and not, both billings, API and
        // favourite ones), favourites with remarks, static lines with days and hours left,
        // the rotation history, user agents and two programs.
        QJsonArray lines;
        const QStringList countries{QStringLiteral("US"), QStringLiteral("DE"),
                                    QStringLiteral("JP"), QStringLiteral("GB"),
                                    QStringLiteral("ZZ")};
        for (int i = 1; i <= 40; ++i) {
            const QString country = countries.at(i % countries.size());
            lines.append(QJsonObject{
                {QStringLiteral("country"), country},
                {QStringLiteral("state"),
                 i % 4 == 2 ? QStringLiteral("-") : QStringLiteral("Texas")},
                {QStringLiteral("city"), i % 4 == 2 ? QString() : QStringLiteral("Dallas")},
                {QStringLiteral("postal"), i % 4 == 3 ? QString() : QStringLiteral("75201")},
                {QStringLiteral("isp"), QStringLiteral("Demo Broadband")},
                {QStringLiteral("iso"), country},
                {QStringLiteral("server"), QString::fromLatin1(controller->getTextCipher().encrypt(
                                               QByteArrayLiteral("gw.demo.test:7000")))},
                {QStringLiteral("sn"), QString::fromLatin1(controller->getTextCipher().encrypt(
                                           "demo-sn-" + QByteArray::number(i)))},
                {QStringLiteral("ip"), QStringLiteral("10.7.0.%1").arg(i)},
                {QStringLiteral("server_region"), QStringLiteral("1")},
            });
        }
        controller->dealProxyServerInfoV2(
            QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), lines}},
            QStringLiteral("all"));
        QList<QObject *> today;
        QList<QObject *> favorites;
        QList<QObject *> statics;
        QList<QObject *> history;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (int i = 1; i <= 24; ++i) {
            const auto make = [&] {
                auto *line = new ProxyServerInfo(&owner);
                line->setIp(QStringLiteral("10.8.%1.%2").arg(i / 10).arg(i));
                line->setSn(QStringLiteral("demo-sn-%1").arg(i));
                line->setCountry(countries.at(i % countries.size()));
                line->setState(QStringLiteral("Texas"));
                line->setCity(i % 3 == 0 ? QStringLiteral("-") : QStringLiteral("Dallas"));
                line->setZip(QStringLiteral("75201"));
                line->setIsp(QStringLiteral("Demo Broadband"));
                line->setPing(30 + i * 7 % 200);
                line->setOnLine(i % 5 != 0);
                line->setIsExpired(i % 7 == 0);
                line->setBindTime(i % 4 == 0 ? 0 : static_cast<int>(now - i * 600));
                line->setBindPort(i % 4 == 0 ? 0 : 40000 + i);
                line->setBindType(i % 6 == 1 ? 1 : 0);
                line->setAuthType(i % 8 == 3 ? 1 : 0);
                line->setIsFavorite(i % 3 == 1);
                return line;
            };
            today << make();
            ProxyServerInfo *favorite = make();
            favorite->setRemark(i % 2 == 0 ? QStringLiteral("office laptop") : QString());
            favorite->setAuthType(0);
            favorites << favorite;
            if (i <= 8) {
                ProxyServerInfo *line = make();
                line->setIsExpired(i == 8);
                line->setExpireTime(static_cast<int>(now + i * 86400 - 3600));
                line->setDaysRemaining(i);
                line->setRemainingTimes(QStringLiteral("%1:15:09").arg(22 - i));
                statics << line;
                history << make();
            }
        }
        controller->setProxyTodayServerInfoList(today);
        controller->setFavoriteProxyServerInfoList(favorites);
        controller->setStaticProxyServerInfoList(statics);
        controller->setProxyServerInfoListAutoHistory(history);
        controller->setQExpiringSoonNum(2);
        emit controller->expiringSoonNumChanged();
        QJsonArray agents;
        for (int i = 1; i <= 6; ++i) {
            agents.append(QJsonObject{
                {QStringLiteral("id"), i},
                {QStringLiteral("tag"),
                 i % 2 ? QStringLiteral("chrome") : QStringLiteral("firefox")},
                {QStringLiteral("user_agent"),
                 QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like "
                                "Gecko) DemoBrowser/%1.0 Safari/537.36")
                     .arg(100 + i)}});
        }
        controller->dealUseragentList(
            QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), agents}});
        controller->addPrograme(QStringLiteral("file:///bin/true"));
        controller->addPrograme(QStringLiteral("file:///bin/false"));
        emit controller->bindPortForProgramProxyStatus(
            true, QStringLiteral("10.7.0.1"), QStringLiteral("US"), QStringLiteral("Dallas"));

        // Every control shown: the Proxy List's automatic refresh and second filter row,
        // and the second rows of the automatic proxies.
        if (QObject *row = find(QStringLiteral("autoRefreshControls")))
            row->setProperty("visible", true);
        for (const char *bar : {"proxyListBar", "autoProxyFilterBar", "todayBar", "favoriteBar"}) {
            if (QObject *item = find(QLatin1String(bar)))
                item->setProperty("expanded", true);
        }
        if (QObject *page = find(QStringLiteral("autoProxyPage")))
            page->setProperty("expanded", true);

        const QList<MainWindowPage> &pages = mainWindowPages();
        const auto showPage = [&](const MainWindowPage &page) {
            for (const QString &tab : page.tabs) {
                if (QObject *t = find(tab))
                    t->setProperty("checked", true);
            }
            // The user's lists are read from the Controller as their tabs show them; the
            // favourites as their own page keeps them.
            if (QString::fromLatin1(page.name) == QLatin1String("favorite")) {
                if (QObject *item = find(QStringLiteral("favoriteListPage")))
                    QMetaObject::invokeMethod(item, "setLines",
                                              Q_ARG(QVariant, QVariant::fromValue(favorites)));
            }
        };
        QObject *userPopup = nullptr;
        QObject *languagePopup = nullptr;
        if (QObject *area = find(QStringLiteral("accountArea")))
            userPopup = qvariant_cast<QObject *>(area->property("popup"));
        if (userPopup)
            languagePopup = qvariant_cast<QObject *>(userPopup->property("languagePopup"));
        if (!languagePopup) {
            qWarning("no language popup");
            return 1;
        }
        // The language as the language popup's row chooses it (0 English, 1 Chinese).
        const auto setLanguage = [&](int index) {
            QMetaObject::invokeMethod(languagePopup, "chosen", Q_ARG(int, index));
        };
        for (int language : {0, 1}) {
            setLanguage(language);
            const QString lang = language == 0 ? QStringLiteral("en") : QStringLiteral("zh");
            for (int theme : {1, 2}) {
                setTheme(theme);
                for (const QSize &size : sizes) {
                    resize(size);
                    for (const MainWindowPage &page : pages) {
                        showPage(page);
                        const QString name =
                            QStringLiteral("/page_%1_%2_%3_%4x%5.png")
                                .arg(QLatin1String(page.name), lang, themeName(theme))
                                .arg(size.width())
                                .arg(size.height());
                        if (!grab(main, out + name))
                            result = 1;
                    }
                }
            }
        }
        setLanguage(0);
        showPage(pages.first());

        // The user popup with its language popup, in both languages.
        QMetaObject::invokeMethod(userPopup, "open");
        QMetaObject::invokeMethod(userPopup, "openLanguage");
        shoot(QStringLiteral("_languagepopup"), {QSize(1200, 720)});
        setLanguage(1);
        QMetaObject::invokeMethod(userPopup, "open");
        QMetaObject::invokeMethod(userPopup, "openLanguage");
        shoot(QStringLiteral("_chinese_languagepopup"), {QSize(1200, 720)});
        QMetaObject::invokeMethod(userPopup, "close");
        if (dialogs) {
            dialogs->setProperty("source", QStringLiteral("qrc:/Login.qml"));
            shoot(QStringLiteral("_chinese_login"), {QSize(1200, 720)});
            dialogs->setProperty("source", QStringLiteral("qrc:/Register.qml"));
            shoot(QStringLiteral("_chinese_register"), {QSize(1200, 720)});
            dialogs->setProperty("source", QString());
        }
        setLanguage(0);

        // The remark dialog over the favourites.
        showPage(pages.at(2));
        if (dialogs) {
            dialogs->setProperty("source", QStringLiteral("qrc:/RemarkLineEdit.qml"));
            shoot(QStringLiteral("_remark"), sizes);
            dialogs->setProperty("source", QString());
        }
        showPage(pages.first());

        // The ISP box filled from a new ISP list and opened, over the list sorted by IP.
        QJsonObject isp;
        isp.insert(QStringLiteral("US"),
                   QJsonArray{QJsonObject{{QStringLiteral("isp"), QStringLiteral("Comcast")}},
                              QJsonObject{{QStringLiteral("isp"), QStringLiteral("Verizon")}},
                              QJsonObject{{QStringLiteral("isp"), QStringLiteral("AT&T")}}});
        const QJsonArray area{QJsonObject{{QStringLiteral("code"), QStringLiteral("US")},
                                          {QStringLiteral("name"), QStringLiteral("US")},
                                          {QStringLiteral("state_list"), QJsonArray()}}};
        controller->dealAreaList(
            QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), area}}, true);
        controller->dealGetAsnList(
            QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), isp}}, true);
        controller->sortAllProxyList(true, QStringLiteral("ip"));
        QObject *ispPopup = nullptr;
        if (QObject *box = find(QStringLiteral("ispCombox")))
            ispPopup = qvariant_cast<QObject *>(box->property("popup"));
        if (ispPopup)
            QMetaObject::invokeMethod(ispPopup, "open");
        shoot(QStringLiteral("_isplist"), {large});
        if (ispPopup)
            QMetaObject::invokeMethod(ispPopup, "close");

        // A chosen country with a long label in the Proxy List's country box.
        if (QObject *box = find(QStringLiteral("countryCombox")))
            QMetaObject::invokeMethod(
                box, "choose", Q_ARG(QVariant, 0),
                Q_ARG(QVariant, QStringLiteral("[US] United States of America")));
        shoot(QStringLiteral("_chosencountry"), {QSize(1200, 720)});

        // The Proxy List's country box at its narrowest (the automatic-refresh controls
        // shown at 1200 pixels), empty, with its list of long labels open.
        QObject *refreshControls = find(QStringLiteral("autoRefreshControls"));
        if (QObject *box = find(QStringLiteral("countryCombox"))) {
            QMetaObject::invokeMethod(box, "choose", Q_ARG(QVariant, 0),
                                      Q_ARG(QVariant, QString()));
            box->setProperty("model", QStringList{QStringLiteral("[DE] Germany"),
                                                  QStringLiteral("[GB] United Kingdom"),
                                                  QStringLiteral("[US] United States of America")});
            if (refreshControls)
                refreshControls->setProperty("visible", true);
            auto *popup = qvariant_cast<QObject *>(box->property("popup"));
            if (popup)
                QMetaObject::invokeMethod(popup, "open");
            shoot(QStringLiteral("_countrylist_narrow"), {QSize(1200, 720)});
            if (popup)
                QMetaObject::invokeMethod(popup, "close");
            if (refreshControls)
                refreshControls->setProperty("visible", false);
        }

        // The row menu of a Proxy List row near the right edge, with its port chooser.
        QObject *rotating = find(QStringLiteral("rotatingListPages"));
        QObject *menu =
            rotating ? qvariant_cast<QObject *>(rotating->property("rowMenu")) : nullptr;
        if (rotating && menu) {
            for (const QSize &size : sizes) {
                resize(size);
                QTest::qWait(200);
                auto *table = main->findChild<QQuickItem *>(QStringLiteral("proxyTable"));
                auto *right = main->findChild<QQuickItem *>(QStringLiteral("rightRect"));
                if (!table || !right)
                    break;
                main->setProperty("selectOnline", true);
                const QPointF at = table->mapToItem(right, QPointF(table->width() - 40, 120));
                QMetaObject::invokeMethod(rotating, "openRowMenu", Q_ARG(QVariant, at.x()),
                                          Q_ARG(QVariant, at.y()),
                                          Q_ARG(QVariant, QVariant::fromValue<QObject *>(table)));
                QMetaObject::invokeMethod(menu, "openChooser");
                for (int theme : {1, 2}) {
                    setTheme(theme);
                    grab(main, out + QStringLiteral("/main_%1_rowmenu_%2x%3.png")
                                         .arg(themeName(theme))
                                         .arg(size.width())
                                         .arg(size.height()));
                }
                QMetaObject::invokeMethod(menu, "hideAll");
            }
        }

        // The program menu of a tile near the bottom right of the page.
        showPage(pages.at(6));
        QObject *programPage = find(QStringLiteral("programPage"));
        QObject *programMenu =
            programPage ? qvariant_cast<QObject *>(programPage->property("programMenu")) : nullptr;
        if (programMenu) {
            resize(QSize(1200, 720));
            controller->setIsStart(true);
            // A right click on the first tile, as a person opens it.
            QTest::qWait(200);
            if (auto *grid = main->findChild<QQuickItem *>(QStringLiteral("programGrid"))) {
                const QPointF tile = grid->mapToScene(QPointF(45, 45));
                QTest::mouseClick(main, Qt::RightButton, Qt::NoModifier, tile.toPoint());
            }
            shoot(QStringLiteral("_programmenu"), {QSize(1200, 720)});
            QMetaObject::invokeMethod(programMenu, "close");
            controller->setIsStart(false);
        }

        // A toast over a dialog's veil, and the error toast of a cache deletion that left
        // a folder behind.
        showPage(pages.first());
        main->setProperty("tips", QStringLiteral("The network proxy is successfully used."));
        if (dialogs)
            dialogs->setProperty("source", QStringLiteral("qrc:/Tips.qml"));
        QMetaObject::invokeMethod(main, "showToast", Q_ARG(QVariant, 1),
                                  Q_ARG(QVariant, QStringLiteral("Copy Success!")));
        shoot(QStringLiteral("_toastoverdialog"), {QSize(1200, 720)});
        if (dialogs)
            dialogs->setProperty("source", QString());
        for (int theme : {1, 2}) {
            setTheme(theme);
            resize(QSize(1200, 720));
            emit controller->browserCacheCleared(false);
            if (!grab(main, out + QStringLiteral("/main_%1_cachefailed_1200x720.png")
                                      .arg(themeName(theme))))
                result = 1;
        }
        controller->setIsLogin(false);
    }
    delete Controller::getInstance();
    delete UserInfo::getInstance();
    delete UpdateInfo::getInstance();
    return result;
}

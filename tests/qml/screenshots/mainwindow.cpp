// Developer tool: renders the splash and the main window in both themes at the small
// and a large size, and signed in at the small size (also with the language popup and in
// Chinese), and writes them as PNG files, to look at by eye.
//   kiv_screenshots_main OUTDIR
// Run it on an X display (xvfb-run -s "-screen 0 1920x1080x24").
#include "core/controller.h"
#include "model/proxyserverinfo.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "testenv.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

namespace {

bool grab(QQuickWindow *window, const QString &path)
{
    QTest::qWait(400);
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
        // Signed out at both sizes, then signed in with a running engine at the small one.
        const auto shoot = [&](const QString &state, const QList<QSize> &sizes) {
            for (int theme : {1, 2}) {
                // As the skin toggle does it.
                Controller::getInstance()->setTheme(theme);
                QMetaObject::invokeMethod(main, "changeTheme", Q_ARG(QVariant, theme));
                if (QObject *toggle = main->findChild<QObject *>(QStringLiteral("skinToggle")))
                    toggle->setProperty("isLight", theme == 1);
                for (const QSize &size : sizes) {
                    main->setPosition(0, 0);
                    main->resize(size);
                    const QString name =
                        QStringLiteral("/main_%1%2_%3x%4.png")
                            .arg(theme == 1 ? QStringLiteral("light") : QStringLiteral("dark"))
                            .arg(state)
                            .arg(size.width())
                            .arg(size.height());
                    if (!grab(main, out + name))
                        result = 1;
                }
            }
        };
        shoot(QString(), {QSize(1200, 720), large});

        UserInfo *user = UserInfo::getInstance();
        user->setUserName(QStringLiteral("demo@kiv.test"));
        user->setEmail(QStringLiteral("demo@kiv.test"));
        user->setIpNums(20);
        user->setFlowBalance(5000);
        QMetaObject::invokeMethod(main, "applySignedIn");
        // A start without a stored account opened the sign-in dialog; a sign-in closes it.
        if (QObject *dialogs = main->findChild<QObject *>(QStringLiteral("loader2")))
            dialogs->setProperty("source", QString());
        emit controller->localTranStatus(true);
        shoot(QStringLiteral("_signedin"), {QSize(1200, 720)});

        // The error toast of a cache deletion that left a folder behind.
        for (int theme : {1, 2}) {
            Controller::getInstance()->setTheme(theme);
            QMetaObject::invokeMethod(main, "changeTheme", Q_ARG(QVariant, theme));
            if (QObject *toggle = main->findChild<QObject *>(QStringLiteral("skinToggle")))
                toggle->setProperty("isLight", theme == 1);
            main->resize(QSize(1200, 720));
            emit controller->browserCacheCleared(false);
            if (!grab(main, out + QStringLiteral("/main_%1_cachefailed_1200x720.png")
                                      .arg(theme == 1 ? QStringLiteral("light")
                                                      : QStringLiteral("dark"))))
                result = 1;
        }

        // The user popup with its language popup, then the window in Chinese (and with the
        // sign-in dialog), switched there as the popup's row does it, and back.
        QObject *userPopup = nullptr;
        QObject *languagePopup = nullptr;
        if (QObject *area = main->findChild<QObject *>(QStringLiteral("accountArea")))
            userPopup = qvariant_cast<QObject *>(area->property("popup"));
        if (userPopup)
            languagePopup = qvariant_cast<QObject *>(userPopup->property("languagePopup"));
        if (languagePopup) {
            QMetaObject::invokeMethod(userPopup, "open");
            QMetaObject::invokeMethod(userPopup, "openLanguage");
            shoot(QStringLiteral("_languagepopup"), {QSize(1200, 720)});
            QMetaObject::invokeMethod(languagePopup, "chosen", Q_ARG(int, 1));
            shoot(QStringLiteral("_chinese"), {QSize(1200, 720)});
            QMetaObject::invokeMethod(userPopup, "open");
            QMetaObject::invokeMethod(userPopup, "openLanguage");
            shoot(QStringLiteral("_chinese_languagepopup"), {QSize(1200, 720)});
            QMetaObject::invokeMethod(userPopup, "close");
            if (QObject *dialogs = main->findChild<QObject *>(QStringLiteral("loader2"))) {
                dialogs->setProperty("source", QStringLiteral("qrc:/Login.qml"));
                shoot(QStringLiteral("_chinese_login"), {QSize(1200, 720)});
                dialogs->setProperty("source", QString());
            }
            QMetaObject::invokeMethod(languagePopup, "chosen", Q_ARG(int, 0));
        } else {
            qWarning("no language popup");
            result = 1;
        }

        // The Proxy List with lines (some knowing little of their place, one flag missing)
        // and the filter bar's second row, at the screen's size.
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
        controller->setIsLogin(true);
        controller->dealProxyServerInfoV2(
            QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), lines}},
            QStringLiteral("all"));
        if (QObject *bar = main->findChild<QObject *>(QStringLiteral("proxyListBar")))
            bar->setProperty("expanded", true);
        shoot(QStringLiteral("_proxylist"), {large});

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
        if (QObject *box = main->findChild<QObject *>(QStringLiteral("ispCombox"))) {
            if (QObject *popup = qvariant_cast<QObject *>(box->property("popup")))
                QMetaObject::invokeMethod(popup, "open");
        }
        shoot(QStringLiteral("_isplist"), {large});
        if (QObject *box = main->findChild<QObject *>(QStringLiteral("ispCombox"))) {
            if (QObject *popup = qvariant_cast<QObject *>(box->property("popup")))
                QMetaObject::invokeMethod(popup, "close");
        }

        // The user's own lines: today (online and offline, bound and not, both billings,
        // API and favourite ones), the same as favourites with remarks, and static lines
        // with days and hours left.
        QList<QObject *> today;
        QList<QObject *> favorites;
        QList<QObject *> statics;
        QObject owner;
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
            }
        }
        controller->setProxyTodayServerInfoList(today);
        controller->setQExpiringSoonNum(2);
        emit controller->expiringSoonNumChanged();
        const auto checkTab = [&](const char *name) {
            if (QObject *tab = main->findChild<QObject *>(QLatin1String(name)))
                tab->setProperty("checked", true);
        };
        const auto setLines = [&](const char *page, const QList<QObject *> &lines) {
            if (QObject *item = main->findChild<QObject *>(QLatin1String(page)))
                QMetaObject::invokeMethod(item, "setLines",
                                          Q_ARG(QVariant, QVariant::fromValue(lines)));
        };
        checkTab("todayListTab");
        emit controller->todayListChanged();
        shoot(QStringLiteral("_today"), {QSize(1200, 720), large});
        checkTab("favoriteListTab");
        setLines("favoriteListPage", favorites);
        shoot(QStringLiteral("_favorite"), {QSize(1200, 720), large});
        if (QObject *dialogs = main->findChild<QObject *>(QStringLiteral("loader2")))
            dialogs->setProperty("source", QStringLiteral("qrc:/RemarkLineEdit.qml"));
        shoot(QStringLiteral("_remark"), {QSize(1200, 720), large});
        if (QObject *dialogs = main->findChild<QObject *>(QStringLiteral("loader2")))
            dialogs->setProperty("source", QString());
        checkTab("staticTab");
        setLines("staticListPage", statics);
        shoot(QStringLiteral("_static"), {QSize(1200, 720), large});
        controller->setProxyTodayServerInfoList({});
        // The Program Proxy page's four tabs, with two programs and a connected line.
        controller->addPrograme(QStringLiteral("file:///bin/true"));
        controller->addPrograme(QStringLiteral("file:///bin/false"));
        if (QObject *tab = main->findChild<QObject *>(QStringLiteral("programProxyTab")))
            tab->setProperty("checked", true);
        emit controller->bindPortForProgramProxyStatus(
            true, QStringLiteral("10.7.0.1"), QStringLiteral("US"), QStringLiteral("Dallas"));
        for (const char *tab :
             {"programTab", "autoProxyProgramTab", "userAgentTab", "programSettingTab"}) {
            if (QObject *t = main->findChild<QObject *>(QLatin1String(tab)))
                t->setProperty("checked", true);
            shoot(QStringLiteral("_") + QLatin1String(tab), {large});
        }
        // The Auto Proxy and API Proxy sub-tabs (a link generated) and the Setting tab, in
        // both window languages, at the screen's size.
        const auto showTab = [&](const QString &name) {
            if (QObject *tab = main->findChild<QObject *>(name))
                tab->setProperty("checked", true);
        };
        if (QObject *page = main->findChild<QObject *>(QStringLiteral("autoProxyPage")))
            page->setProperty("expanded", true);
        for (int language : {0, 1}) {
            main->setProperty("currentLanguage", language);
            const QString suffix = QStringLiteral("_lang%1").arg(language);
            showTab(QStringLiteral("rotatingTab"));
            showTab(QStringLiteral("autoProxyTab"));
            shoot(QStringLiteral("_autoproxy") + suffix, {large});
            showTab(QStringLiteral("apiProxyTab"));
            QMetaObject::invokeMethod(main, "refreshApiLink");
            shoot(QStringLiteral("_apiproxy") + suffix, {large});
            showTab(QStringLiteral("settingTab"));
            shoot(QStringLiteral("_setting") + suffix, {large});
        }
        main->setProperty("currentLanguage", 0);
        controller->setIsLogin(false);
    }
    delete Controller::getInstance();
    delete UserInfo::getInstance();
    delete UpdateInfo::getInstance();
    return result;
}

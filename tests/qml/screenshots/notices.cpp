// Developer tool: screenshots for the first-run guide and of the notice, advert and partner
// parts of the main window, as PNG files.
//   kiv_screenshots_notices --guide OUTDIR
//       the main window at 1200x720, signed in with lines, in the state each guide step
//       talks about: step-N.png (N = 1 to 9) and regions.txt, one "N x y w h" line per
//       place to highlight (guide-pictures.sh draws them into the guide's pictures)
//   kiv_screenshots_notices --review OUTDIR
//       the notice centre (with notices and empty), the top-notice popup, the partner
//       panel, the centre advert, the lower-right banner and every guide step, in both
//       themes and both caption languages, to look at by eye
// Run it on an X display (xvfb-run -s "-screen 0 1920x1080x24"). Nothing leaves the
// machine: the pictures of adverts and partners are files this tool draws.
#include "core/controller.h"
#include "model/partnerinfo.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>
#include <QTextStream>

namespace {

// Gives the event loop 600 ms before reading the frame, so property changes made just before the
// call are drawn. It returns false and warns when the grab is null or the PNG cannot be written,
// and each caller turns that into a nonzero result while going on with the remaining pictures.
bool grab(QQuickWindow *window, const QString &path)
{
    QTest::qWait(600);
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(path)) {
        qWarning().noquote() << "could not write" << path;
        return false;
    }
    qInfo().noquote() << "wrote" << path << image.size();
    return true;
}

// A picture of our own for an advert or a partner banner.
QString drawBanner(const QString &path, const QSize &size, const QColor &colour,
                   const QString &text)
{
    // The text is bold white and centred, with a pixel size of a quarter of the height (65 px for
    // 420x260). A faint disc of radius height/2 follows, centred height/2 in from the right edge
    // and height/3 down: (290, 86) with radius 130 for 420x260. The return value is a file URL, so
    // it can be handed straight to image properties and signals.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(size.height() / 4);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    p.setOpacity(0.15);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(size.width() - size.height() / 2, size.height() / 3), size.height() / 2,
                  size.height() / 2);
    p.end();
    image.save(path);
    return QUrl::fromLocalFile(path).toString();
}

// Looks up main-window items by object name, calls their QML functions and switches the theme. It
// holds only the window pointer and does not own it.
class Shooter
{
public:
    explicit Shooter(QQuickWindow *main) : m_main(main) {}

    // By object name among the visual children (list rows have no QObject parent).
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        // Depth-first in child order, returning the first visible match. An invisible item with
        // the name is skipped, but its children are still searched.
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    // The visual tree is searched first. The QObject tree is the fallback, and findChild there
    // does not filter on visibility. Callers must cope with the nullptr that comes back, with a
    // warning, when neither search finds the name.
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = findItem(m_main->contentItem(), QLatin1String(name));
        if (!found)
            found = m_main->findChild<QQuickItem *>(QLatin1String(name));
        if (!found)
            qWarning() << "no item" << name;
        return found;
    }
    QObject *object(const char *name) const
    {
        return m_main->findChild<QObject *>(QLatin1String(name));
    }
    // The item's bounds in window coordinates. A missing item gives a null QRectF, which
    // QRectF::united ignores, so united() below simply leaves it out.
    QRectF sceneRect(const char *name) const
    {
        QQuickItem *i = item(name);
        return i ? i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) : QRectF();
    }
    // The overload is chosen by which arguments are non-null: both, the first only, or none. A
    // null target returns without a call.
    void invoke(QObject *target, const char *function, const QVariant &a = QVariant(),
                const QVariant &b = QVariant())
    {
        if (!target)
            return;
        if (!b.isNull())
            QMetaObject::invokeMethod(target, function, Q_ARG(QVariant, a), Q_ARG(QVariant, b));
        else if (!a.isNull())
            QMetaObject::invokeMethod(target, function, Q_ARG(QVariant, a));
        else
            QMetaObject::invokeMethod(target, function);
    }
    // Sets the theme in three places so they agree: the controller, the window's QML changeTheme,
    // and the skinToggle's isLight flag. Theme 1 counts as light and any other value as dark;
    // callers use 1 and 2.
    void theme(int theme)
    {
        Controller::getInstance()->setTheme(theme);
        invoke(m_main, "changeTheme", theme);
        if (QObject *toggle = object("skinToggle"))
            toggle->setProperty("isLight", theme == 1);
    }
    // Setting an empty source unloads whatever the named loader holds.
    void setSource(const char *loader, const QString &source)
    {
        if (QObject *l = object(loader))
            l->setProperty("source", source);
    }

    // The window this shooter reads from; it is not owned.
    QQuickWindow *m_main;
};

// The lines, the account and the running engine that the pictures show.
void signInWithLines(Controller *controller, QQuickWindow *main)
{
    // Puts the UserInfo singleton and the window into the signed-in state first. It then feeds 30
    // lines through dealProxyServerInfoV2 as a code-0 reply of type "all", so the list fills as it
    // would from the service.
    UserInfo *user = UserInfo::getInstance();
    user->setUserName(QStringLiteral("demo@kiv.test"));
    user->setEmail(QStringLiteral("demo@kiv.test"));
    user->setIpNums(20);
    user->setFlowBalance(5000);
    QMetaObject::invokeMethod(main, "applySignedIn");
    // Clearing loader2's source unloads whatever dialog it holds, so the pictures show the window
    // itself.
    if (QObject *dialogs = main->findChild<QObject *>(QStringLiteral("loader2")))
        dialogs->setProperty("source", QString());
    emit controller->localTranStatus(true);
    QJsonArray lines;
    const QStringList countries{QStringLiteral("US"), QStringLiteral("DE"), QStringLiteral("JP"),
                                QStringLiteral("GB")};
    for (int i = 1; i <= 30; ++i) {
        const QString country = countries.at(i % countries.size());
        lines.append(QJsonObject{
            {QStringLiteral("country"), country},
            {QStringLiteral("state"), QStringLiteral("Texas")},
            {QStringLiteral("city"), QStringLiteral("Dallas")},
            {QStringLiteral("postal"), QStringLiteral("75201")},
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
}

// A union of the named items' scene rectangles. Missing items add nothing, and an empty name list
// gives a null QRectF.
QRectF united(const Shooter &s, std::initializer_list<const char *> names)
{
    QRectF r;
    for (const char *name : names)
        r = r.united(s.sceneRect(name));
    return r;
}

// regions.txt is opened before any picture, and the function returns 1 at once if it cannot be.
// Each shot writes its region lines first and then its PNG, so every step number in the file has a
// picture beside it.
int shootGuide(Shooter &s, const QString &out)
{
    int result = 0;
    QFile regionsFile(out + QStringLiteral("/regions.txt"));
    if (!regionsFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream regions(&regionsFile);
    // A theme change draws every row of the list again, cells included.
    s.theme(2);
    // Ends in the light theme, which every guide picture uses.
    s.theme(1);
    const auto shot = [&](int step, const QList<QRectF> &places) {
        for (const QRectF &r : places) {
            // Each place grows by 4 px on every side and is then rounded outward to whole pixels.
            // For example (10.5, 20, 100, 30) becomes (6.5, 16, 108, 38), and the aligned
            // rectangle is (6, 16, 109, 38).
            const QRect p = r.adjusted(-4, -4, 4, 4).toAlignedRect();
            regions << step << ' ' << p.x() << ' ' << p.y() << ' ' << p.width() << ' ' << p.height()
                    << '\n';
        }
        // A failed grab marks the run as failed but does not stop the later steps.
        if (!grab(s.m_main, out + QStringLiteral("/step-%1.png").arg(step)))
            result = 1;
    };
    // Used only for step 6; when it is missing, the row menu is not opened.
    QObject *pages = s.object("rotatingListPages");
    // 1: the two kinds of IP in the navigation.
    shot(1, {united(s, {"rotatingTab", "staticTab"})});
    // 2: the ways to extract: the sub-tabs, and the program proxy.
    shot(2, {united(s, {"proxyListTab", "todayListTab", "favoriteListTab", "autoProxyTab",
                        "apiProxyTab"}),
             s.sceneRect("programProxyTab")});
    // 3: the balance and the billing mode.
    shot(3, {s.sceneRect("billingBox")});
    // 4: the static residential IPs.
    if (QObject *tab = s.object("staticTab"))
        tab->setProperty("checked", true);
    // Shot with the static tab checked. The rotating tab is checked again right after, because
    // steps 5 to 9 are taken on the rotating list.
    shot(4, {s.sceneRect("staticTab")});
    if (QObject *tab = s.object("rotatingTab"))
        tab->setProperty("checked", true);
    // 5: a line of the Proxy List (double click).
    shot(5, {s.sceneRect("row_1")});
    // 6: the row menu of a line (right click).
    const QRectF row = s.sceneRect("row_1");
    // The menu is asked to open 260 px right of the row's left edge, at the row's bottom. The
    // point is converted into rightRect's coordinates, the same frame in which the popup's x and y
    // are read back at 229.
    QQuickItem *right = s.item("rightRect");
    if (pages && right) {
        const QPointF at = right->mapFromScene(QPointF(row.x() + 260, row.bottom()));
        QMetaObject::invokeMethod(
            pages, "openRowMenu", Q_ARG(QVariant, at.x()), Q_ARG(QVariant, at.y()),
            Q_ARG(QVariant, QVariant::fromValue<QObject *>(s.item("proxyTable"))));
    }
    // Stays null when either rowMenu or rightRect is missing, and step 6 then records that null
    // place.
    QRectF menu;
    if (QObject *popup = s.object("rowMenu")) {
        if (right)
            menu = right->mapRectToScene(
                QRectF(popup->property("x").toReal(), popup->property("y").toReal(),
                       popup->property("width").toReal(), popup->property("height").toReal()));
    }
    shot(6, {row, menu});
    // Closed so the menu does not show in step 7.
    if (QObject *popup = s.object("rowMenu"))
        QMetaObject::invokeMethod(popup, "close");
    // 7: the Port Forward List button.
    shot(7, {s.sceneRect("portForwardButton")});
    // 8: the forward list and its copy.
    s.setSource("loader2", QStringLiteral("qrc:/PortForwordListV2.qml"));
    // Extra time for the loaded forward-list dialog, on top of the 600 ms wait inside grab.
    QTest::qWait(300);
    shot(8, {s.sceneRect("copyAllButton")});
    // Unloaded so step 9 shows the window without the dialog.
    s.setSource("loader2", QString());
    // 9: the help centre.
    shot(9, {united(s, {"documentationLink", "videoLink"})});
    return result;
}

// Draws its own advert, corner and partner pictures into OUTDIR/pictures. It then feeds notices,
// partners and activities straight into the controller and shoots each state. Most states are shot
// in both themes; the banner window is shot once, and the guide steps in the light theme for both
// languages.
int shootReview(Shooter &s, Controller *controller, const QString &out)
{
    int result = 0;
    const QString pictures = out + QStringLiteral("/pictures");
    QDir().mkpath(pictures);
    // advert and corner hold file URLs, the form checkActivitiesStatus is given below.
    const QString advert = drawBanner(pictures + QStringLiteral("/advert.png"), QSize(420, 260),
                                      QColor(0x41, 0x64, 0xF6), QStringLiteral("Spring offer"));
    const QString corner = drawBanner(pictures + QStringLiteral("/corner.png"), QSize(300, 180),
                                      QColor(0x2E, 0xA0, 0x4F), QStringLiteral("New pool"));
    const QStringList partnerColours{QStringLiteral("#4164F6"), QStringLiteral("#F5A623"),
                                     QStringLiteral("#9B59B6"), QStringLiteral("#2EA04F")};

    QJsonArray notices;
    // Builds one notice entry. A top value of 1 marks the entry for the top-notice popup, and the
    // subtitle ends with the id as its last digit.
    const auto notice = [](int id, int top, const QString &title, const QString &body) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("top"), top},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), QStringLiteral("2026-12-0%1").arg(id)},
                           {QStringLiteral("describe"), body}};
    };
    notices.append(notice(1, 1, QStringLiteral("Maintenance on Sunday night"),
                          QStringLiteral("<p><b>Maintenance</b></p><p>The US pool is being moved "
                                         "to new gateways from 02:00 to 03:00 UTC. Bound ports "
                                         "keep working.</p><p><a href=\"https://www.kiv.test/"
                                         "pricing\">See the plans</a></p>")));
    notices.append(notice(2, 0, QStringLiteral("New cities in Germany"),
                          QStringLiteral("<p>Twelve new cities.</p>")));
    notices.append(notice(3, 0, QStringLiteral("A very long title of a notice that is cut"),
                          QStringLiteral("<p>Long.</p>")));

    // For theme 1 and then 2: switch the theme, run the optional setup, and save NAME_light.png or
    // NAME_dark.png. The setup runs again after each theme change, and the window is left in the
    // dark theme afterwards.
    const auto both = [&](const QString &name, const std::function<void()> &before) {
        for (int theme : {1, 2}) {
            s.theme(theme);
            if (before)
                before();
            if (!grab(s.m_main, out + QStringLiteral("/%1_%2.png")
                                          .arg(name, theme == 1 ? QStringLiteral("light")
                                                                : QStringLiteral("dark"))))
                result = 1;
        }
    };

    // May be null; invoke() then returns without a call.
    QObject *centre = s.object("notices");
    // The top-notice popup and the bell's dot.
    controller->dealNoticeApi(
        QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("ret_data"), notices}});
    // Delivering the notices is enough to show the popup, so no setup step is needed.
    both(QStringLiteral("topnotice"), nullptr);
    // The centre with notices, the first one read by the bell.
    both(QStringLiteral("noticecentre"), [&] { s.invoke(centre, "openFromBell"); });
    // Closed before the empty-list pictures.
    s.invoke(centre, "closeCentre");
    // The centre without notices.
    controller->dealNoticeApi(
        QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("ret_data"), QJsonArray()}});
    // Set invisible directly, so the popup from the earlier notices does not appear over the
    // empty-centre pictures.
    if (QObject *popup = s.object("topNotice"))
        popup->setProperty("visible", false);
    both(QStringLiteral("noticecentre_empty"), [&] { s.invoke(centre, "openFromBell"); });
    s.invoke(centre, "closeCentre");

    // The partner panel.
    QJsonArray partners;
    // One partner per colour, four in all. Partner images are set afterwards, so colour i goes to
    // listed partner i.
    for (int i = 0; i < partnerColours.size(); ++i)
        partners.append(
            QJsonObject{{QStringLiteral("img"), QString()},
                        {QStringLiteral("jump_url"), QStringLiteral("https://www.kiv.test/p")}});
    controller->dealGetPartnerInfo(
        QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("ret_data"), partners}});
    const QList<QObject *> listed = controller->getPartnerInfoList();
    for (int i = 0; i < listed.size(); ++i) {
        if (auto *info = qobject_cast<PartnerInfo *>(listed.at(i)))
            info->setImagePath(drawBanner(pictures + QStringLiteral("/partner%1.png").arg(i),
                                          QSize(560, 111), QColor(partnerColours.at(i)),
                                          QStringLiteral("Partner %1").arg(i + 1)));
    }
    // Emitted after the image paths are set, so the panel reads the drawn pictures.
    emit controller->getPartnerInfoStatus(true);
    QObject *panel = s.object("partners");
    both(QStringLiteral("partners"), [&] {
        s.invoke(panel, "open");
        // Time for the panel to open before grab adds its own 600 ms.
        QTest::qWait(700);
    });
    s.invoke(panel, "close");
    // Waits for the panel to finish closing before the advert pictures.
    QTest::qWait(700);

    // The centre advert.
    emit controller->checkActivitiesStatus(true, advert, QStringLiteral("index"),
                                           QStringLiteral("1"),
                                           QStringLiteral("https://www.kiv.test/offer"));
    both(QStringLiteral("advert"), nullptr);
    // Unloads loader4 after the advert pictures, so the advert does not cover the later ones.
    s.setSource("loader4", QString());

    // The lower-right banner, a window of its own.
    emit controller->checkActivitiesStatus(true, corner, QStringLiteral("lower_right"),
                                           QStringLiteral("1"),
                                           QStringLiteral("https://www.kiv.test/offer"));
    // The banner is a window of its own, found among the main window's children and grabbed by
    // itself. Not finding it fails the run.
    if (auto *banner = s.m_main->findChild<QQuickWindow *>(QStringLiteral("advertBanner"))) {
        QTest::qWait(1800);
        if (!grab(banner, out + QStringLiteral("/banner.png")))
            result = 1;
    } else {
        qWarning("no banner window");
        result = 1;
    }

    // The guide's steps in both caption languages.
    QObject *guide = s.object("guideImage");
    // Guide pictures are taken in the light theme only.
    s.theme(1);
    // Language 0 is saved as "en" and 1 as "zh". Steps 0 to 8 are saved as 1 to 9, and relabelled
    // is true only for the last one.
    for (int language : {0, 1}) {
        s.m_main->setProperty("currentLanguage", language);
        for (int step = 0; step < 9; ++step) {
            guide->setProperty("step", step);
            guide->setProperty("relabelled", step == 8);
            s.invoke(guide, "show");
            if (!grab(s.m_main,
                      out + QStringLiteral("/guide_%1_%2.png")
                                .arg(language == 0 ? QStringLiteral("en") : QStringLiteral("zh"))
                                .arg(step + 1)))
                result = 1;
        }
    }
    // Hides the guide and puts the language back to 0 before returning.
    guide->setProperty("visible", false);
    s.m_main->setProperty("currentLanguage", 0);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without this the application would quit when a window closes, such as the splash handing
    // over to the main window.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    // Both a mode and OUTDIR are needed. A usage error returns 2, which keeps it apart from the 1
    // of a failed picture.
    if (args.size() < 3 ||
        (args.at(1) != QLatin1String("--guide") && args.at(1) != QLatin1String("--review"))) {
        qWarning("usage: kiv_screenshots_notices --guide|--review OUTDIR");
        return 2;
    }
    const bool guideMode = args.at(1) == QLatin1String("--guide");
    const QString out = args.at(2);
    QDir().mkpath(out);

    int result = 0;
    {
        TestEnv env;
        QFont font = QApplication::font();
        font.setFamily(QStringLiteral("Microsoft YaHei"));
        QApplication::setFont(font);
        // Country flag PNGs come from the built program's country_image folder, or from ../bin
        // beside this executable. They are copied into the test program folder so the line list
        // can show them.
        const QString built =
            TestEnv::builtProgramDir().isEmpty()
                ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")
                : TestEnv::builtProgramDir();
        const QDir flags(built + QStringLiteral("/country_image"));
        QDir().mkpath(env.programDir() + QStringLiteral("/country_image"));
        for (const QString &file : flags.entryList({QStringLiteral("*.png")}, QDir::Files))
            QFile::copy(flags.filePath(file),
                        env.programDir() + QStringLiteral("/country_image/") + file);
        AppEnvironment appEnv = env.appEnvironment();
        appEnv.deployment.localIp = QStringLiteral("127.0.0.1");
        // Nothing listens here: the start's requests fail at once on this machine.
        appEnv.deployment.accountHost = QStringLiteral("https://127.0.0.1:9");
        appEnv.deployment.catalogueHostSocks = QStringLiteral("https://127.0.0.1:9");
        appEnv.deployment.catalogueHostHttp = QStringLiteral("https://127.0.0.1:9");
        Controller::setEnvironment(appEnv);
        Controller *controller = Controller::getInstance();
        controller->initAppData();
        installFontFallbacks();
        registerQmlTypes();

        QQmlApplicationEngine engine;
        // The first root object is the splash window. handOver makes it hand over to the main
        // window, which is then read from its mainWindowItem property.
        engine.load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
        if (engine.rootObjects().isEmpty())
            return 1;
        auto *splash = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QMetaObject::invokeMethod(splash, "handOver");
        auto *main = qvariant_cast<QQuickWindow *>(splash->property("mainWindowItem"));
        if (!main)
            return 1;
        // A fixed position and size, so the coordinates in regions.txt match the 1200x720
        // pictures.
        main->setPosition(0, 0);
        main->resize(1200, 720);
        Shooter shooter(main);
        // The start showed the guide (no configuration file): the pictures are of the
        // window below it.
        if (QObject *guide = shooter.object("guideImage"))
            guide->setProperty("visible", false);
        signInWithLines(controller, main);
        // The toast of the line list goes first.
        QTest::qWait(4500);
        result = guideMode ? shootGuide(shooter, out) : shootReview(shooter, controller, out);
        // Signed out before the scope ends and the engine and windows go away.
        controller->setIsLogin(false);
    }
    // The singletons are deleted only after the QML engine that used them is gone.
    delete Controller::getInstance();
    delete UserInfo::getInstance();
    delete UpdateInfo::getInstance();
    return result;
}

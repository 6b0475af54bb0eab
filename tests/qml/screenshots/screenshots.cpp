// Renders every widget of the program and the dialog frame in both themes and writes PNGs:
//   kiv_screenshots OUTPUT_DIR
// Run it under the Xvfb display for the OpenGL scene graph, and with
// QT_QUICK_BACKEND=software for the software one (tests/qml/screenshots/take.sh does both).
#include "core/controller.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/qmltypes.h"
#include "service/sessiontexts.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QtTest>

namespace {

// The default 400 ms is the pause used after each change before grabbing.
void settle(int ms = 400)
{
    QTest::qWait(ms);
}

// Returns false with a warning, and callers add !save(...) to the failure count.
bool save(const QImage &image, const QString &path)
{
    if (!image.save(path)) {
        qWarning().noquote() << "cannot write" << path;
        return false;
    }
    qInfo().noquote() << path;
    return true;
}

// The item's bounds in scene coordinates, widened by margin and scaled by the window's device
// pixel ratio. For example an item at (10, 20, 100, 40) with margin 2 and ratio 2 gives the pixels
// (16, 36, 208, 88).
QImage crop(const QImage &window, QQuickItem *item, int margin)
{
    const qreal ratio = window.devicePixelRatio();
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    rect.adjust(-margin, -margin, margin, margin);
    const QRect pixels(qRound(rect.x() * ratio), qRound(rect.y() * ratio),
                       qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    return window.copy(pixels);
}

} // namespace

int main(int argc, char **argv)
{
    // Set up before QApplication exists.
    TestEnv env;
    QApplication app(argc, argv);
    const QString out = app.arguments().value(1, QStringLiteral("screenshots"));

    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    QApplication::setFont(font);
    installFontFallbacks();
    // The environment variable decides only the controller's CPU flag. The output folder name is
    // taken from the renderer actually in use, at 528.
    const bool software = qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
    Controller::getInstance()->setIsUseCPU(software);
    registerQmlTypes();
    // The program proxy on and a port table, for the row menu and the forward list.
    Controller::getInstance()->setIsOpenProgramFun(true);
    Controller::getInstance()->createPortInfoList();
    // A stored account (the Login dialog shows its mask) and an update on offer.
    UserInfo::getInstance()->setUserName(QStringLiteral("amy.lee@kiv.test"));
    UserInfo::getInstance()->setEmail(QStringLiteral("amy.lee@kiv.test"));
    UserInfo::getInstance()->setPassword(QStringLiteral("shown-as-a-mask"));
    UpdateInfo::getInstance()->setIsNeedUpdate(true);
    UpdateInfo::getInstance()->setDesc(
        QStringLiteral("<b>V2.1.0</b><br>Faster line lists.<br>Fixes for the port table."));

    // Counts failed writes and missing popups. The exit code is 1 if there are any.
    int failures = 0;
    {
        QQuickView view;
        // The harness import path has to be added before the gallery source is loaded. A gallery
        // that is not Ready prints its errors and exits 1.
        view.engine()->addImportPath(QStringLiteral(KIV_QML_HARNESS_DIR));
        view.setSource(QUrl::fromLocalFile(QStringLiteral(KIV_SCREENSHOT_GALLERY)));
        if (view.status() != QQuickView::Ready) {
            for (const QQmlError &error : view.errors())
                qWarning().noquote() << error.toString();
            return 1;
        }
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return 1;
        QQuickItem *root = view.rootObject();
        const QString backend =
            view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                ? QStringLiteral("software")
                : QStringLiteral("opengl");

        // Each theme writes into OUTPUT_DIR/backend/light or OUTPUT_DIR/backend/dark.
        for (int theme : {1, 2}) {
            const QString dir =
                QStringLiteral("%1/%2/%3")
                    .arg(out, backend,
                         theme == 1 ? QStringLiteral("light") : QStringLiteral("dark"));
            QDir().mkpath(dir);
            QMetaObject::invokeMethod(root, "changeTheme", Q_ARG(QVariant, theme));
            settle();

            // One grab of the whole window per theme. Every item named shot_X is cropped from it
            // with a 2 px margin and saved as X.png: shot_Button gives Button.png.
            const QImage window = view.grabWindow();
            failures += !save(window, dir + QStringLiteral("/gallery.png"));
            const QList<QQuickItem *> items = root->findChildren<QQuickItem *>();
            for (QQuickItem *item : items) {
                const QString name = item->objectName();
                if (name.startsWith(QLatin1String("shot_")))
                    failures += !save(crop(window, item, 2), dir + QLatin1Char('/') + name.mid(5) +
                                                                 QStringLiteral(".png"));
            }

            // An open combo list, drawn over what lies below it.
            if (auto *combo = root->findChild<QQuickItem *>(QStringLiteral("openCombo"))) {
                // The crop is the combo's width by 220 px from its top, widened by 12 px on every
                // side, so the open list below the field is included.
                QMetaObject::invokeMethod(combo->property("popup").value<QObject *>(), "open");
                settle();
                const QImage open = view.grabWindow();
                QRectF rect = combo->mapRectToScene(QRectF(0, 0, combo->width(), 220));
                failures += !save(open.copy(rect.adjusted(-12, -12, 12, 12).toRect()),
                                  dir + QStringLiteral("/ZQComboxCountry_open.png"));
                QMetaObject::invokeMethod(combo->property("popup").value<QObject *>(), "close");
            }

            // The billing-mode popup and the user popup, open under their header parts.
            const struct
            {
                const char *item;
                const char *file;
            } popups[] = {{"galleryBilling", "BillingBox_popup"}, {"galleryAccount", "UserPopup"}};
            for (const auto &shot : popups) {
                auto *owner = root->findChild<QQuickItem *>(QLatin1String(shot.item));
                auto *popup = owner ? owner->property("popup").value<QObject *>() : nullptr;
                // A missing owner or popup counts as one failure, and the loop goes on.
                if (!popup) {
                    qWarning() << "no popup on" << shot.item;
                    ++failures;
                    continue;
                }
                QMetaObject::invokeMethod(popup, "open");
                settle();
                const QRectF area = owner->mapRectToScene(
                    QRectF(popup->property("x").toReal(), popup->property("y").toReal(),
                           popup->property("width").toReal(), popup->property("height").toReal()));
                const QRectF rect = area.united(
                    owner->mapRectToScene(QRectF(0, 0, owner->width(), owner->height())));
                failures += !save(view.grabWindow().copy(rect.adjusted(-12, -12, 12, 12).toRect()),
                                  dir + QLatin1Char('/') + QLatin1String(shot.file) +
                                      QStringLiteral(".png"));
                QMetaObject::invokeMethod(popup, "close");
                settle();
            }

            // The dialog frame, through the two tips dialogs.
            auto *loader = root->property("loader2Id").value<QObject *>();
            root->setProperty("tips", QStringLiteral("The network proxy is successfully used"));
            root->setProperty("checkIpAddress", QStringLiteral("203.0.113.9"));
            for (const QString &dialog : {QStringLiteral("Tips"), QStringLiteral("Tips2")}) {
                loader->setProperty("source", QUrl(QStringLiteral("qrc:/%1.qml").arg(dialog)));
                settle();
                failures += !save(view.grabWindow(),
                                  dir + QLatin1Char('/') + dialog + QStringLiteral(".png"));
                loader->setProperty("source", QUrl());
            }

            // The account and service dialogs, each in its own loader.
            const QList<QPair<const char *, QString>> dialogs{
                {"loader2Id", QStringLiteral("Login")},
                {"loader2Id", QStringLiteral("Register")},
                {"loader2Id", QStringLiteral("Feedback")},
                {"loader2Id", QStringLiteral("cdk")},
                {"loader3Id", QStringLiteral("Update")},
                {"loaderAuthId", QStringLiteral("RealNameAuth")},
            };
            // Each dialog is loaded into its named loader, saved as a full-window picture, and
            // unloaded before the next, so no two show together.
            for (const auto &[loaderName, dialog] : dialogs) {
                auto *holder = root->property(loaderName).value<QObject *>();
                holder->setProperty("source", QUrl(QStringLiteral("qrc:/%1.qml").arg(dialog)));
                settle();
                failures += !save(view.grabWindow(),
                                  dir + QLatin1Char('/') + dialog + QStringLiteral(".png"));
                holder->setProperty("source", QUrl());
            }

            // The row menu of a bound Today line with its port chooser open.
            if (auto *menu = root->findChild<QObject *>(QStringLiteral("galleryRowMenu"))) {
                // A bound, online Today line on the port after the start port, so the menu offers
                // its port chooser.
                root->setProperty("selectListPage", QStringLiteral("today"));
                root->setProperty("selectOnline", true);
                root->setProperty("selectPort", Controller::getInstance()->getStartPort() + 1);
                // A fixed place, so the menu lies in the same spot in every theme.
                menu->setProperty("x", 380);
                menu->setProperty("y", 120);
                QMetaObject::invokeMethod(menu, "open");
                settle();
                QMetaObject::invokeMethod(menu, "openChooser");
                settle();
                failures += !save(view.grabWindow(), dir + QStringLiteral("/RowMenu.png"));
                // Closes both the menu and the chooser before the binding dialogs.
                QMetaObject::invokeMethod(menu, "hideAll");
                settle();
            } else {
                qWarning() << "no row menu in the gallery";
                ++failures;
            }

            // The binding dialogs (the review waits for its port test).
            root->setProperty("selectReplyBindPort", 40001);
            const QList<QPair<const char *, QString>> bindingDialogs{
                {"loader2Id", QStringLiteral("TipsBatch")},
                {"loader4Id", QStringLiteral("BatchBindTips")},
                {"loader2Id", QStringLiteral("TipsBuy")},
                {"loader2Id", QStringLiteral("ReturnIP")},
                {"loader2Id", QStringLiteral("InvalidS5")},
                {"loader2Id", QStringLiteral("PortForwordListV2")},
            };
            for (const auto &[loaderName, dialog] : bindingDialogs) {
                auto *holder = root->property(loaderName).value<QObject *>();
                holder->setProperty("source", QUrl(QStringLiteral("qrc:/%1.qml").arg(dialog)));
                settle();
                failures += !save(view.grabWindow(),
                                  dir + QLatin1Char('/') + dialog + QStringLiteral(".png"));
                holder->setProperty("source", QUrl());
            }

            // The review after a return whose link was cut.
            auto *returnHolder = root->property("loader2Id").value<QObject *>();
            returnHolder->setProperty("source", QUrl(QStringLiteral("qrc:/ReturnIP.qml")));
            settle();
            // The signal is emitted while ReturnIP is loaded, so the dialog shows its
            // unknown-result state, using the text SessionTexts gives for the case.
            emit Controller::getInstance()->returnIpResultUnknown(
                SessionTexts::text(SessionTexts::Text::ResultUnknown, 0));
            settle();
            failures += !save(view.grabWindow(), dir + QStringLiteral("/ReturnIP_unknown.png"));
            returnHolder->setProperty("source", QUrl());
        }
    }
    // Deleted only after the view, and with it the QML that used the controller, is gone.
    delete Controller::getInstance();
    return failures == 0 ? 0 : 1;
}

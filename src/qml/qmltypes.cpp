/*
 * Registers the program's C++ types with QML and maps one font family to installed fallbacks.
 * Three singletons are served by providers that return the existing instances, kept owned by C++.
 * The clipboard, tray icon and menu types are registered as creatable types, and a QML file is
 * registered as a singleton. registerQmlTypes has to run before any engine loads QML that imports
 * these modules.
 */
#include "qml/qmltypes.h"

#include "core/controller.h"
#include "model/updateinfo.h"
#include "model/userinfo.h"
#include "qml/clipboard.h"
#include "qml/myaction.h"
#include "qml/mymenu.h"
#include "qml/myseparator.h"
#include "qml/systemtrayicon.h"

#include <QFont>
#include <QQmlEngine>
#include <QUrl>

namespace {

// Singletons are process-wide objects shared by every QML engine; the engines must never
// delete them when they go away.
template <typename T> QObject *keepCppOwned(T *instance)
{
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QObject *controllerProvider(QQmlEngine *, QJSEngine *)
{
    // Every engine that asks gets the same Controller; the engine arguments are unused.
    return keepCppOwned(Controller::getInstance());
}

QObject *userInfoProvider(QQmlEngine *, QJSEngine *)
{
    return keepCppOwned(UserInfo::getInstance());
}

QObject *updateInfoProvider(QQmlEngine *, QJSEngine *)
{
    return keepCppOwned(UpdateInfo::getInstance());
}

} // namespace

void registerQmlTypes()
{
    qmlRegisterSingletonType<Controller>("Qt.Controller", 1, 0, "Controller", controllerProvider);
    qmlRegisterSingletonType<UserInfo>("Qt.UserInfo", 1, 0, "UserInfo", userInfoProvider);
    qmlRegisterSingletonType<UpdateInfo>("Qt.UpdateInfo", 1, 0, "UpdateInfo", updateInfoProvider);
    qmlRegisterType<Clipboard>("Qt.Clipboard", 1, 0, "Clipboard");
    // The tray icon and its menu types share the ZV.utility module, version 1.0.
    qmlRegisterType<SystemTrayIcon>("ZV.utility", 1, 0, "SystemTrayIcon");
    qmlRegisterType<MyMenu>("ZV.utility", 1, 0, "MyMenu");
    qmlRegisterType<MyAction>("ZV.utility", 1, 0, "MyAction");
    qmlRegisterType<MySeparator>("ZV.utility", 1, 0, "MySeparator");
    // A singleton defined in QML, loaded from the resource file.
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/popupMessage.qml")), "PopupMessage", 1, 0,
                             "PopupMessage");
}

void installFontFallbacks()
{
    // Text asking for Microsoft YaHei where it is not installed is drawn with these families,
    // tried in this order.
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"),
                               {QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
}

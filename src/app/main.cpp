#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngine>

#include "core/controller.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    Controller::getInstance();
    qmlRegisterSingletonType<Controller>("Qt.Controller", 1, 0, "Controller",
                                         [](QQmlEngine *, QJSEngine *) -> QObject * {
                                             return Controller::getInstance();
                                         });

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}

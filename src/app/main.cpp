#include <QApplication>
#include <QQmlApplicationEngine>

#include "core/controller.h"
#include "qml/qmltypes.h"

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    Controller::getInstance();
    installFontFallbacks();
    registerQmlTypes();

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/mainStart.qml")));
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}

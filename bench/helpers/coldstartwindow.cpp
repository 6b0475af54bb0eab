// The floor of bench_coldstart: a bare Qt Quick window of the splash's shape (size, flags,
// transparent colour) and nothing else, started the way the client starts.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick 2.12
import QtQuick.Window 2.15

Window {
    width: 150
    height: 150
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowMaximizeButtonHint
    color: "transparent"
    visible: true
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}

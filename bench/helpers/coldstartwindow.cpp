// The floor of bench_coldstart: a bare Qt Quick window of the splash's shape (size, flags,
// transparent colour) that draws the splash's own two pictures, the box with its shadow and
// the animation, from the same compiled-in resources, started the way the client starts.
// Nothing else: no Controller, no types of the client, no requests.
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
    id: windowId
    width: 150
    height: 150
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowMaximizeButtonHint
    color: "transparent"
    visible: true

    Image {
        anchors.centerIn: parent
        source: "qrc:/image/splash_box.png"
    }

    AnimatedImage {
        anchors.centerIn: parent
        source: "qrc:/image/start.gif"
        playing: windowId.visible
    }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}

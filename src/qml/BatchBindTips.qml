import QtQuick 2.12
import QtQuick.Window 2.2

// The batch overlay: the whole window dimmed, the turning spinner in its middle, until the
// batch ends (its answer, or the failure of its line list). A drag on it moves the window.
Rectangle {
    id: overlayId

    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 77 / 255)

    MouseArea {
        property point pressPoint: Qt.point(0, 0)
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            var window = overlayId.Window.window;
            if (!pressed || !window)
                return;
            window.x += mouse.x - pressPoint.x;
            window.y += mouse.y - pressPoint.y;
        }
        onWheel: wheel.accepted = true
    }

    AnimatedImage {
        objectName: "spinner"
        anchors.centerIn: parent
        source: "qrc:/image/loading.gif"
        playing: overlayId.visible
    }
}

import QtQuick 2.12
import QtQuick.Window 2.2
import Qt.Controller 1.0

// The centre advert, in loader4Id: a veil over the window with the advert's picture in its
// natural size in the middle. A click on the picture opens the advert's page and closes
// it; the close icon beyond the picture's top right corner closes it.
Rectangle {
    id: advertId

    anchors.fill: parent
    radius: 10
    color: Qt.rgba(0, 0, 0, 77 / 255)

    function close() {
        var loader = advertId.parent;
        if (loader && loader.source !== undefined)
            loader.source = "";
    }

    MouseArea {
        property point pressPoint: Qt.point(0, 0)
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            var window = advertId.Window.window;
            if (!pressed || !window || window.visibility === Window.Maximized)
                return;
            window.x += mouse.x - pressPoint.x;
            window.y += mouse.y - pressPoint.y;
        }
        onWheel: wheel.accepted = true
    }

    Image {
        id: pictureId
        objectName: "advertImage"
        anchors.centerIn: parent
        source: mainWindow.centerImageUrl
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                Controller.jumpUrl(mainWindow.centerPopJumpUrl);
                advertId.close();
            }
        }
    }

    Image {
        objectName: "advertClose"
        x: pictureId.x + pictureId.width + 30 - width
        y: pictureId.y - 30
        source: closeMouseId.containsMouse ? "qrc:/image/close4advenable.png"
                                           : "qrc:/image/close4adv.png"
        MouseArea {
            id: closeMouseId
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: advertId.close()
        }
    }
}

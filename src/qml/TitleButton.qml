import QtQuick 2.12

// A title-bar button of the main window (minimise, maximise, close): an icon that shows
// its hover image under the mouse.
Item {
    id: buttonId

    property string icon: ""
    property string hoverIcon: icon

    signal clicked()

    width: 20
    height: 20

    Image {
        anchors.centerIn: parent
        width: 16
        height: 16
        source: mouseId.containsMouse ? buttonId.hoverIcon : buttonId.icon
    }
    MouseArea {
        id: mouseId
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: buttonId.clicked()
    }
}

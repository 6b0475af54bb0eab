import QtQuick 2.12

// One entry under "HELP" in the left column: an icon and a text that act as a link.
Item {
    id: linkId

    property string icon: ""
    property string text: ""

    signal clicked()

    width: 180
    height: 20

    Image {
        id: iconId
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        source: linkId.icon
    }
    Text {
        anchors.left: iconId.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: linkId.text
        color: themeFontColor
        opacity: mouseId.containsMouse ? 1 : 0.75
        font.pixelSize: 13
    }
    MouseArea {
        id: mouseId
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: linkId.clicked()
    }
}

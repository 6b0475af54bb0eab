import QtQuick 2.12

// A small button with an icon at the left and a short text at the right.
Rectangle {
    id: refreshId

    property string btIcon: refreshBtnIcon
    property string btText: ""
    property color textColor: "#1C1C1C"
    property int pixelSize: 10
    property color borderColor: comboxBorderColor

    // Where the text sits: from the right edge (ZQRefreshButton) or after the icon.
    property bool textAfterIcon: false

    signal clicked

    width: 80
    height: 30
    radius: 6
    color: refreshBtnBgColor
    border.width: 1
    border.color: borderColor

    Image {
        id: iconId
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        source: refreshId.btIcon
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: refreshId.textAfterIcon ? undefined : parent.right
        anchors.rightMargin: currentLanguage === 0 ? 9 : 20
        anchors.left: refreshId.textAfterIcon ? iconId.right : undefined
        anchors.leftMargin: 6
        text: refreshId.btText
        color: refreshId.textColor
        opacity: 0.75
        font.pixelSize: refreshId.pixelSize
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: refreshId.clicked()
    }
}

import QtQuick 2.12

// A small text button of a list dialog's row or header ("Free", "Copy", "Return IP").
Rectangle {
    id: buttonId

    property alias text: labelId.text
    property color accent: themeBtnColor
    property bool filled: false

    signal clicked()

    width: Math.max(48, labelId.implicitWidth + 16)
    height: 24
    radius: 4
    color: filled ? accent : (mouseId.containsMouse ? portForwordBtnColor : "transparent")
    border.width: filled ? 0 : 1
    border.color: accent

    Text {
        id: labelId
        anchors.centerIn: parent
        color: buttonId.filled ? "white" : buttonId.accent
        font.pixelSize: 12
    }
    MouseArea {
        id: mouseId
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: buttonId.clicked()
    }
}

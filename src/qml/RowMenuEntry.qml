import QtQuick 2.12

// One 36-pixel entry of the row menu: a 12-pixel text 10 pixels from the left, the hover
// colour, and a right-pointing arrow for an entry that opens more.
Rectangle {
    id: entryId

    property alias text: labelId.text
    property bool arrow: false
    // Whether the entry applies to the selected line.
    property bool shown: true

    signal clicked()
    signal hovered()

    width: parent ? parent.width : 177
    height: shown ? 36 : 0
    visible: shown
    radius: 6
    color: mouseId.containsMouse ? popupThemeEnterColor : "transparent"

    Text {
        id: labelId
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        color: themeFontColor
        font.pixelSize: 12
    }
    Image {
        visible: entryId.arrow
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 10
        width: 12
        height: 12
        source: "qrc:/image/btn_arrow_right.png"
    }
    MouseArea {
        id: mouseId
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onContainsMouseChanged: if (containsMouse) entryId.hovered()
        onClicked: entryId.clicked()
    }
}

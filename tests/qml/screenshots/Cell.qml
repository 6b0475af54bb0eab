import QtQuick 2.12

// One labelled cell of the gallery; the screenshot tool writes each cell to its own file,
// named after the cell's `name`.
Rectangle {
    id: cellId

    property string name: ""
    default property alias content: holderId.data

    objectName: "shot_" + name
    width: 300
    height: 110
    radius: 6
    color: themeFuncationColor
    border.color: comboxBorderColor

    Text {
        x: 8
        y: 6
        text: cellId.name
        color: themeFontColor
        opacity: 0.5
        font.pixelSize: 10
    }

    Item {
        id: holderId
        anchors.fill: parent
        anchors.topMargin: 24
        anchors.margins: 10
    }
}

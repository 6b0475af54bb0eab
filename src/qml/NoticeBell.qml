import QtQuick 2.12

// The notice bell of the header: its hover image, and a red dot while notices are unread.
Item {
    id: bellId

    property bool dotShown: false

    signal clicked()

    width: 20
    height: 20

    Image {
        anchors.fill: parent
        source: mouseId.containsMouse ? "qrc:/image/btn_notice_s.png"
                                      : mainWindow.themed("btn_notice_n")
    }
    Rectangle {
        objectName: "noticeDot"
        visible: bellId.dotShown
        x: parent.width - 7
        y: 0
        width: 7
        height: 7
        radius: 3.5
        color: "#FF3B30"
    }
    MouseArea {
        id: mouseId
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: bellId.clicked()
    }
}

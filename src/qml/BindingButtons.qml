import QtQuick 2.12
import Qt.Controller 1.0

// The header's "Invalid S5" (red with a badge while ports are invalid) and "Port Forward
// List" buttons, each opening its list dialog over the disabled main frame.
Row {
    id: buttonsId

    property bool showInvalid: true
    property bool showForward: true
    readonly property int invalidCount: Controller.qTotalInvalidBindPort

    spacing: 10
    layoutDirection: Qt.RightToLeft

    function openDialog(source) {
        loader2Id.source = source;
        mainFrameId.enabled = false;
    }

    function invalidClicked() {
        if (!mainWindow.requireLogin())
            return;
        if (Controller.getIsStart())
            openDialog("qrc:/InvalidS5.qml");
    }

    function forwardClicked() {
        if (!mainWindow.requireLogin())
            return;
        if (Controller.getIsStart())
            openDialog("qrc:/PortForwordListV2.qml");
        else
            mainWindow.showToast(0, qsTr("Please start the proxy first!"));
    }

    Rectangle {
        objectName: "portForwardButton"
        visible: buttonsId.showForward
        width: 150
        height: 30
        radius: 6
        color: forwardMouseId.pressed ? portForwordBtnColor : "transparent"
        border.color: themeBtnColor
        Text {
            anchors.centerIn: parent
            text: qsTr("Port Forward List") + Controller.emptyString
            color: themeBtnColor
            font.pixelSize: 12
        }
        MouseArea {
            id: forwardMouseId
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: buttonsId.forwardClicked()
        }
    }

    Rectangle {
        objectName: "invalidButton"
        visible: buttonsId.showInvalid
        width: 88
        height: 30
        radius: 6
        color: invalidMouseId.pressed ? invalidBtnPressColor : "transparent"
        border.color: buttonsId.invalidCount > 0 ? "#ee4a41" : invalidBgColor
        Text {
            anchors.centerIn: parent
            text: qsTr("Invalid S5") + Controller.emptyString
            color: buttonsId.invalidCount > 0 ? "#ee4a41" : themeFontColor
            font.pixelSize: 12
        }
        Rectangle {
            objectName: "invalidBadge"
            visible: buttonsId.invalidCount > 0
            width: Math.max(18, badgeTextId.implicitWidth + 8)
            height: 18
            radius: 9
            color: "#FF3B30"
            x: parent.width - width / 2 - 2
            y: -height / 2 + 2
            Text {
                id: badgeTextId
                anchors.centerIn: parent
                text: buttonsId.invalidCount
                color: "white"
                font.pixelSize: 11
                font.bold: true
            }
        }
        MouseArea {
            id: invalidMouseId
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: buttonsId.invalidClicked()
        }
    }
}

pragma Singleton
import QtQuick 2.12
import QtQuick.Window 2.2

// A small frameless message window: setMsgInfo shows a text centred across the screen at
// a fifth of its available height and closes it after three seconds.
Window {
    id: popupMessageId

    readonly property alias closeTimer: closeTimerId

    flags: Qt.FramelessWindowHint | Qt.Tool | Qt.WindowStaysOnTopHint
    color: "transparent"
    visible: false
    width: messageTextId.implicitWidth + 40
    height: 40

    function setMsgInfo(text) {
        messageTextId.text = text;
        x = (Screen.desktopAvailableWidth - width) / 2;
        y = Screen.desktopAvailableHeight / 5;
        show();
        closeTimerId.restart();
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "#CC1C1C1C"
        Text {
            id: messageTextId
            textFormat: Text.PlainText
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 14
        }
    }

    Timer {
        id: closeTimerId
        interval: 3000
        onTriggered: popupMessageId.close()
    }
}

import QtQuick 2.12
import Qt.Controller 1.0

// The IP tips dialog: the address of the last IP check on a pink band, then the main
// window's `tips` text and OK.
DialogFrame {
    id: tips2DialogId

    boxWidth: 382
    boxHeight: 227
    boxColor: "white"
    title: qsTr("Tips") + Controller.emptyString

    Rectangle {
        id: bandId
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: 64
        radius: 4
        color: "#ffeaec"

        Image {
            id: warningId
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/image/icon_xiaotishi.png"
        }
        Column {
            anchors.left: warningId.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: qsTr("Your current IP:") + Controller.emptyString
                color: "#1C1C1C"
                opacity: 0.75
                font.pixelSize: 12
            }
            Text {
                objectName: "ipText"
                textFormat: Text.PlainText
                text: checkIpAddress
                color: "#ff5764"
                font.pixelSize: 24
                font.bold: true
            }
        }
    }

    Text {
        objectName: "tipsText"
        anchors.top: bandId.bottom
        anchors.topMargin: 12
        anchors.left: bandId.left
        anchors.right: bandId.right
        textFormat: Text.PlainText
        text: tips
        color: "#1C1C1C"
        font.pixelSize: 12
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    ZQNorButton {
        objectName: "okButton"
        height: 36
        radius: 6
        anchors.left: bandId.left
        anchors.right: bandId.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        btText: qsTr("OK") + Controller.emptyString
        textColor: "white"
        buttonColor: themeBtnColor
        releaseColor: themeBtnColor
        pressedColor: "#2E54F3"
        onClicked: tips2DialogId.close()
    }
}

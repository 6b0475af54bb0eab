import QtQuick 2.14
import Qt.Controller 1.0

// The voucher dialog (in loader2Id). The main frame was disabled when it opened; OK
// hands the code over as typed and closes the dialog, and the frame stays disabled until
// the answer (DialogAnswers enables it on every outcome, the time-out included).
DialogFrame {
    id: cdkId

    boxWidth: 274
    boxHeight: 140
    title: qsTr("Redeem  Cdkey") + Controller.emptyString

    Component.onCompleted: codeId.forceActiveFocus()

    function redeem() {
        Controller.exchangeCDK(codeId.text);
        // Closed without enabling the frame: the answer does that.
        loader2Id.source = "";
    }

    Rectangle {
        anchors.top: parent.top
        anchors.topMargin: 44
        anchors.horizontalCenter: parent.horizontalCenter
        width: 242
        height: 40
        radius: 4
        color: cdkRectBgColor
        Flickable {
            id: codeFlickId
            anchors.fill: parent
            anchors.margins: 6
            contentHeight: codeId.contentHeight
            clip: true
            TextEdit {
                id: codeId
                objectName: "codeField"
                width: codeFlickId.width
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                color: themeFontColor
                font.pixelSize: 12
                selectByMouse: true
            }
            Text {
                anchors.fill: codeId
                visible: codeId.text === ""
                text: qsTr("please enter the Cdkey redeem code") + Controller.emptyString
                color: cdkTextColor
                font.pixelSize: 12
            }
        }
    }

    ZQNorButton {
        objectName: "okButton"
        width: 242
        height: 32
        radius: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        anchors.horizontalCenter: parent.horizontalCenter
        btText: qsTr("OK") + Controller.emptyString
        textColor: "white"
        pixelSize: 14
        buttonColor: themeBtnColor
        releaseColor: themeBtnColor
        pressedColor: "#2E54F3"
        onClicked: cdkId.redeem()
    }
}

import QtQuick 2.12
import Qt.Controller 1.0

// The tips dialog: the main window's `tips` text and OK. With `tipsType` 1, OK also
// opens the Program Proxy tab.
DialogFrame {
    id: tipsDialogId

    // The jump to the Program Proxy tab belongs to this dialog: however it goes (OK, Esc,
    // the close button, another dialog or none in its loader), the next one has none.
    Component.onDestruction: mainWindow.tipsType = 0

    boxWidth: 274
    boxHeight: 140
    title: qsTr("Tips") + Controller.emptyString

    Text {
        id: tipsTextId
        objectName: "tipsText"
        anchors.top: parent.top
        anchors.topMargin: 44
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: tips
        textFormat: Text.PlainText
        color: themeFontColor
        font.pixelSize: 12
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    ZQNorButton {
        objectName: "okButton"
        width: 242
        height: 36
        radius: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        btText: qsTr("OK") + Controller.emptyString
        textColor: "white"
        pixelSize: 14
        buttonColor: themeBtnColor
        releaseColor: themeBtnColor
        pressedColor: "#2E54F3"
        onClicked: {
            if (mainWindow.tipsType === 1)
                programProxyTabId.checked = true;
            tipsDialogId.close();
        }
    }
}

import QtQuick 2.12
import Qt.Controller 1.0

// The "Cancel" and "Sure" pair at the bottom of a small dialog box.
Row {
    id: buttonsId

    property int buttonWidth: 115
    // The right-hand button's text.
    property string sureText: qsTr("Sure") + Controller.emptyString

    signal sure()
    signal cancel()

    anchors.bottom: parent.bottom
    anchors.bottomMargin: 16
    anchors.horizontalCenter: parent.horizontalCenter
    spacing: 12

    ZQNorButton {
        objectName: "cancelButton"
        width: buttonsId.buttonWidth
        height: 34
        radius: 6
        btText: qsTr("Cancel") + Controller.emptyString
        textColor: themeFontColor
        pixelSize: 13
        buttonColor: comboxThemeColor
        releaseColor: comboxThemeColor
        pressedColor: comboxBorderColor
        onClicked: buttonsId.cancel()
    }
    ZQNorButton {
        objectName: "sureButton"
        width: buttonsId.buttonWidth
        height: 34
        radius: 6
        btText: buttonsId.sureText
        textColor: "white"
        pixelSize: 13
        buttonColor: themeBtnColor
        releaseColor: themeBtnColor
        pressedColor: "#2E54F3"
        onClicked: buttonsId.sure()
    }
}

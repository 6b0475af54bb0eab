import QtQuick 2.12
import Qt.Controller 1.0

// "Set Launch Options": the selected program's options in one field; OK stores them, the
// close icon and Esc leave them as they were.
DialogFrame {
    id: launchOptionsId

    boxWidth: 360
    boxHeight: 170
    title: qsTr("Set Launch Options") + Controller.emptyString

    ZQLineEditNormal {
        id: optionsInputId
        objectName: "launchOptionsInput"
        anchors.top: parent.top
        anchors.topMargin: 50
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: 34
        placeholderText: qsTr("Launch Options") + Controller.emptyString
        text: mainWindow.selectProgramPram
    }

    ZQNorButton {
        objectName: "okButton"
        width: 328
        height: 36
        radius: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        btText: qsTr("OK") + Controller.emptyString
        textColor: "white"
        pixelSize: 14
        buttonColor: themeBtnColor
        onClicked: {
            Controller.setLaunchOptions(mainWindow.selectProgramName, optionsInputId.text);
            mainWindow.selectProgramPram = optionsInputId.text;
            launchOptionsId.close();
        }
    }
}

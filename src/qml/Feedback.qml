import QtQuick 2.14
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import "qrc:/AccountInput.js" as AccountInput

// The feedback dialog (in loader2Id). Send hands the three texts over unchecked and
// closes; the answer's toast is the main window's (DialogAnswers).
DialogFrame {
    id: feedbackId

    boxWidth: 340
    boxHeight: 479
    title: qsTr("Feedback") + Controller.emptyString

    Component.onCompleted: {
        nameFieldId.text = UserInfo.getUserName();
        emailFieldId.text = UserInfo.getEmail();
        nameFieldId.forceActiveFocus();
    }

    function send() {
        Controller.feedback(nameFieldId.text, emailFieldId.text, detailId.text);
        feedbackId.close();
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 50
        anchors.horizontalCenter: parent.horizontalCenter
        width: 300
        spacing: 6

        Text {
            objectName: "introText"
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("We'd like to know what you think about your experience with KIVproxy. After taking the suggestion, we will give away the IP for free.")
                  + Controller.emptyString
            color: themeFontColor
            opacity: 0.5
            font.pixelSize: 12
        }
        Item {
            width: 1
            height: 4
        }
        Text {
            text: qsTr("Name") + Controller.emptyString
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 12
        }
        ZQLineEditNormal {
            id: nameFieldId
            objectName: "nameField"
            width: parent.width
            height: 34
            placeholderText: qsTr("Please enter your name") + Controller.emptyString
            KeyNavigation.tab: emailFieldId.input
        }
        Text {
            text: qsTr("Email") + Controller.emptyString
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 12
        }
        ZQLineEditNormal {
            id: emailFieldId
            objectName: "emailField"
            width: parent.width
            height: 34
            placeholderText: qsTr("Please enter your email") + Controller.emptyString
            validator: RegularExpressionValidator {
                regularExpression: AccountInput.emailPattern
            }
            KeyNavigation.tab: detailId
        }
        Text {
            text: qsTr("Problem Description") + Controller.emptyString
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 12
        }
        Rectangle {
            width: parent.width
            height: 150
            radius: 4
            color: comboxThemeColor
            border.width: 1
            border.color: detailId.activeFocus ? "#BFBFBF" : comboxBorderColor
            Flickable {
                id: detailFlickId
                anchors.fill: parent
                anchors.margins: 8
                contentHeight: detailId.contentHeight
                clip: true
                TextEdit {
                    id: detailId
                    objectName: "detailField"
                    width: detailFlickId.width
                    wrapMode: TextEdit.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    color: themeFontColor
                    font.pixelSize: 12
                    selectByMouse: true
                    onCursorRectangleChanged: {
                        if (cursorRectangle.y + cursorRectangle.height > detailFlickId.contentY
                                + detailFlickId.height)
                            detailFlickId.contentY = cursorRectangle.y + cursorRectangle.height
                                    - detailFlickId.height;
                    }
                }
                Text {
                    anchors.fill: detailId
                    visible: detailId.text === "" && !detailId.activeFocus
                    text: qsTr("Describe your problem or product suggestion") + Controller.emptyString
                    color: themeFontColor
                    opacity: 0.4
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }
        Item {
            width: 1
            height: 10
        }
        ZQNorButton {
            objectName: "sendButton"
            width: parent.width
            height: 36
            radius: 6
            btText: qsTr("Send") + Controller.emptyString
            textColor: "white"
            pixelSize: 14
            buttonColor: themeBtnColor
            releaseColor: themeBtnColor
            pressedColor: "#2E54F3"
            onClicked: feedbackId.send()
        }
    }
}

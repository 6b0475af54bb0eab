import QtQuick 2.14
import Qt.Controller 1.0
import "qrc:/AccountInput.js" as AccountInput

// The registration dialog (in loader2Id): e-mail, password and the captcha. The captcha
// image comes from a reply's address and is shown only from https or a data image.
DialogFrame {
    id: registerId

    boxWidth: 300
    boxHeight: 410
    title: qsTr("Join KIVProxy Today") + Controller.emptyString

    Component.onCompleted: {
        emailFieldId.forceActiveFocus();
        askCaptcha();
    }

    Keys.onReturnPressed: signUp()
    Keys.onEnterPressed: signUp()

    // A captcha request that fails or times out has no answer of its own: the icon stops
    // after this long whatever happens.
    property int captchaDeadlineMs: 30000

    // The link stays on one line: a word joiner between its characters (Chinese text may
    // break between any two) and no breaking space between its words.
    function unbroken(text) {
        return Array.from(text).join("\u2060").replace(/ /g, "\u00a0");
    }

    function askCaptcha() {
        captchaRefreshId.running = true;
        captchaDeadlineId.restart();
        Controller.getCaptcha();
    }

    Timer {
        id: captchaDeadlineId
        interval: registerId.captchaDeadlineMs
        onTriggered: captchaRefreshId.running = false
    }

    function showCaptcha(img) {
        captchaRefreshId.running = false;
        captchaDeadlineId.stop();
        // The same address twice still shows the new picture.
        captchaImageId.source = "";
        if (AccountInput.isSafeImageUrl(img))
            captchaImageId.source = img;
        else
            console.warn("Register: captcha image address refused");
    }

    function signUp() {
        if (emailFieldId.text === "" || passwordFieldId.text === "") {
            errorTextId.text = qsTr("Email or password cannot be empty") + Controller.emptyString;
            return;
        }
        errorTextId.text = "";
        Controller.register4ClientV2(emailFieldId.text, passwordFieldId.text, codeFieldId.text);
    }

    Connections {
        target: Controller
        function onSendVerImage(img) {
            registerId.showCaptcha(img);
        }
        function onLoginStatus(status, message) {
            // Success signs the user in; the main window closes the dialog.
            if (status)
                return;
            errorTextId.text = AccountInput.plain(message);
            registerId.askCaptcha();
        }
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 58
        anchors.horizontalCenter: parent.horizontalCenter
        width: 252
        spacing: 6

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
            placeholderText: ""
            validator: RegularExpressionValidator {
                regularExpression: AccountInput.emailPattern
            }
            KeyNavigation.tab: passwordFieldId.input
        }
        Text {
            text: qsTr("Password") + Controller.emptyString
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 12
        }
        PasswordField {
            id: passwordFieldId
            objectName: "passwordField"
            width: parent.width
            height: 34
            placeholderText: ""
            KeyNavigation.tab: codeFieldId.input
        }
        Text {
            text: qsTr("Verification Code") + Controller.emptyString
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 12
        }
        Row {
            width: parent.width
            spacing: 8
            ZQLineEditNormal {
                id: codeFieldId
                objectName: "codeField"
                width: parent.width - captchaBoxId.width - captchaRefreshId.width - 16
                height: 34
                placeholderText: ""
                validator: RegularExpressionValidator {
                    regularExpression: AccountInput.noSpacePattern
                }
            }
            Rectangle {
                id: captchaBoxId
                width: 90
                height: 34
                radius: 4
                color: comboxThemeColor
                clip: true
                Image {
                    id: captchaImageId
                    objectName: "captchaImage"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    asynchronous: true
                }
            }
            Image {
                id: captchaRefreshId
                objectName: "captchaRefresh"
                property bool running: false
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: refreshBtnIcon
                NumberAnimation on rotation {
                    running: captchaRefreshId.running
                    from: 0
                    to: 360
                    duration: 700
                    loops: Animation.Infinite
                }
                onRunningChanged: if (!running) rotation = 0
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: registerId.askCaptcha()
                }
            }
        }
        Text {
            id: errorTextId
            objectName: "errorText"
            width: parent.width
            height: 20
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            color: "#FF3B30"
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        ZQNorButton {
            objectName: "signUpButton"
            width: parent.width
            height: 36
            radius: 6
            btText: qsTr("Sign Up") + Controller.emptyString
            textColor: "white"
            pixelSize: 14
            buttonColor: themeBtnColor
            releaseColor: themeBtnColor
            pressedColor: "#2E54F3"
            onClicked: registerId.signUp()
        }
        Text {
            objectName: "privacyText"
            width: parent.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.StyledText
            linkColor: themeBtnColor
            text: qsTr("Your personal data shall be processed in accordance with our")
                  + " <a href=\"policy\">" + registerId.unbroken(qsTr("Privacy Policy")) + "</a>"
                  + Controller.emptyString
            color: themeFontColor
            opacity: 0.5
            font.pixelSize: 11
            onLinkActivated: Controller.jumpUrl(Controller.getPolicyUrl())
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                text: qsTr("Already have an account?") + Controller.emptyString
                color: themeFontColor
                opacity: 0.5
                font.pixelSize: 12
            }
            Text {
                objectName: "signInLink"
                text: qsTr("Sign In") + Controller.emptyString
                color: themeBtnColor
                font.pixelSize: 12
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: loader2Id.source = "qrc:/Login.qml"
                }
            }
        }
    }
}

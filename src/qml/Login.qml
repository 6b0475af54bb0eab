import QtQuick 2.14
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import "qrc:/AccountInput.js" as AccountInput

// The sign-in dialog (in loader2Id). The stored password never reaches this file: while
// the e-mail is the stored user name and a password is stored, the password field shows
// a fixed mask, and Sign In on the untouched mask signs in with the stored account.
DialogFrame {
    id: loginId

    // Waiting for a sign-in answer (Sign In or Google Login).
    property bool signingIn: false
    property bool googleWaiting: false

    boxWidth: 300
    boxHeight: 390
    title: qsTr("Sign in to your account") + Controller.emptyString

    Component.onCompleted: {
        emailFieldId.text = UserInfo.getEmail();
        if (emailFieldId.text !== "" && emailFieldId.text === UserInfo.getUserName()
                && Controller.hasStoredPassword() === true)
            passwordFieldId.showMask();
        emailFieldId.forceActiveFocus();
    }

    Keys.onReturnPressed: signIn()
    Keys.onEnterPressed: signIn()
    onDismissing: {
        // The close button ends a running Google poll; Esc leaves it alone.
        if (byButton)
            Controller.stopTimer4GoogleLogin();
    }

    function signIn() {
        if (signingIn)
            return;
        var email = emailFieldId.text;
        if (email === "" || passwordFieldId.text === "") {
            errorTextId.text = qsTr("Email or password cannot be empty") + Controller.emptyString;
            return;
        }
        errorTextId.text = "";
        signingIn = true;
        if (passwordFieldId.masked && email === UserInfo.getUserName())
            Controller.loginStored();
        else
            Controller.login(email, passwordFieldId.text);
    }

    function googleSignIn() {
        errorTextId.text = "";
        googleWaiting = true;
        Controller.googleLogin();
    }

    function endWaiting() {
        signingIn = false;
        googleWaiting = false;
    }

    Connections {
        target: Controller
        function onLoginStatus(status, message) {
            loginId.endWaiting();
            if (!status)
                errorTextId.text = AccountInput.plain(message);
        }
        function onLoginTimeout() {
            // The main window sends the sign-in again.
            loginId.signingIn = false;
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
            height: 36
            placeholderText: ""
            validator: RegularExpressionValidator {
                regularExpression: AccountInput.emailPattern
            }
            KeyNavigation.tab: passwordFieldId.input
            Connections {
                target: emailFieldId.input
                function onTextEdited() {
                    passwordFieldId.clearMask();
                }
            }
        }
        Item {
            width: 1
            height: 6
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
            height: 36
            placeholderText: ""
        }
        Text {
            id: errorTextId
            objectName: "errorText"
            width: parent.width
            height: 22
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            color: "#FF3B30"
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        ZQNorButton {
            id: signInButtonId
            objectName: "signInButton"
            width: parent.width
            height: 36
            radius: 6
            enabled: !loginId.signingIn && !loginId.googleWaiting
            btText: loginId.signingIn ? qsTr("Signing in") + Controller.emptyString
                                      : qsTr("Sign In") + Controller.emptyString
            textColor: "white"
            pixelSize: 14
            buttonColor: themeBtnColor
            releaseColor: themeBtnColor
            pressedColor: "#2E54F3"
            disableColor: Qt.rgba(0x41 / 255, 0x64 / 255, 0xf6 / 255, 0.6)
            onClicked: loginId.signIn()
            BusyIcon {
                objectName: "signInBusy"
                anchors.verticalCenter: parent.verticalCenter
                x: parent.width / 2 - 50
                running: loginId.signingIn
            }
        }
        Item {
            width: parent.width
            height: 28
            Rectangle {
                anchors.left: parent.left
                anchors.right: orTextId.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: comboxBorderColor
            }
            Text {
                id: orTextId
                anchors.centerIn: parent
                text: qsTr("or") + Controller.emptyString
                color: themeFontColor
                opacity: 0.4
                font.pixelSize: 12
            }
            Rectangle {
                anchors.left: orTextId.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: comboxBorderColor
            }
        }
        ZQGoogleButton {
            id: googleButtonId
            objectName: "googleButton"
            width: parent.width
            height: 36
            radius: 6
            btText: qsTr("Google Login") + Controller.emptyString
            textColor: themeFontColor
            pressedTextColor: themeFontColor
            releaseTextColor: themeFontColor
            pixelSize: 12
            buttonColor: googleBtnBgColor
            releaseColor: googleBtnBgColor
            pressedColor: googleBtnBgColor
            hoverOpacity: 0.8
            borderColor: googleBtnBgColor
            pressdBorderColor: themeBtnColor
            textRightMargin: 88
            onClicked: loginId.googleSignIn()
            Image {
                anchors.verticalCenter: parent.verticalCenter
                x: 62
                width: 18
                height: 18
                source: "qrc:/image/google.png"
            }
            BusyIcon {
                objectName: "googleBusy"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 14
                source: "qrc:/image/busy_blue.png"
                running: loginId.googleWaiting
            }
        }
        Item {
            width: 1
            height: 4
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                text: qsTr("Don't have an account yet?") + Controller.emptyString
                color: themeFontColor
                opacity: 0.5
                font.pixelSize: 12
            }
            Text {
                objectName: "signUpLink"
                text: qsTr("Sign Up") + Controller.emptyString
                color: themeBtnColor
                font.pixelSize: 12
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: loader2Id.source = "qrc:/Register.qml"
                }
            }
        }
    }
}

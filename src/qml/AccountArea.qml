import QtQuick 2.12
import Qt.Controller 1.0

// The header's account area: "Login" and "Register" while nobody is signed in, else the
// user icon, the user's name with the balances and a drop arrow, whose click opens the
// user popup.
Item {
    id: accountId

    property bool signedIn: false
    property string userName: "--"
    property string email: ""
    property string ipBalance: "******"
    property string flowBalance: "******"
    readonly property alias popup: userPopupId

    signal loginClicked()
    signal registerClicked()

    width: signedIn ? accountRowId.implicitWidth : buttonsRowId.implicitWidth
    height: 36

    Row {
        id: buttonsRowId
        objectName: "loginButtons"
        visible: !accountId.signedIn
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        ZQNorButton {
            objectName: "loginButton"
            width: 72
            height: 30
            radius: 6
            btText: qsTr("Login") + Controller.emptyString
            textColor: themeFontColor
            pixelSize: 12
            buttonColor: "transparent"
            releaseColor: "transparent"
            pressedColor: loginBtnPressColor
            onClicked: {
                if (!Controller.getIsLogin())
                    accountId.loginClicked();
            }
        }
        ZQNorButton {
            objectName: "registerButton"
            width: 72
            height: 30
            radius: 6
            btText: qsTr("Register") + Controller.emptyString
            textColor: "white"
            pixelSize: 12
            buttonColor: themeBtnColor
            releaseColor: themeBtnColor
            pressedColor: "#2E54F3"
            onClicked: {
                if (!Controller.getIsLogin())
                    accountId.registerClicked();
            }
        }
    }

    Row {
        id: accountRowId
        objectName: "accountHeader"
        visible: accountId.signedIn
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: "qrc:/image/user.png"
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "userNameText"
                textFormat: Text.PlainText
                text: accountId.userName
                color: themeFontColor
                font.pixelSize: 12
                font.bold: true
            }
            Text {
                objectName: "balanceText"
                textFormat: Text.PlainText
                text: qsTr("IP: ") + accountId.ipBalance + "   " + qsTr("Traffic: ")
                      + accountId.flowBalance + " GB" + Controller.emptyString
                color: themeFontColor
                opacity: 0.5
                font.pixelSize: 10
            }
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: indicatorImgSourceParent
        }
    }
    MouseArea {
        objectName: "accountHeaderArea"
        anchors.fill: accountRowId
        visible: accountId.signedIn
        cursorShape: Qt.PointingHandCursor
        onClicked: userPopupId.opened ? userPopupId.close() : userPopupId.open()
    }

    UserPopup {
        id: userPopupId
        objectName: "userPopup"
        // Below the header, its right edge on the area's.
        x: accountId.width - width
        y: accountId.height + 12
        userName: accountId.userName
        email: accountId.email
    }
}

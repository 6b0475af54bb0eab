import QtQuick 2.12
import QtQuick.Controls 2.12 as C2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import Qt.Clipboard 1.0

// The signed-in user's popup under the header's account area: the head with the e-mail
// and its copy icon, then "CDKey", "Referral", "Partner", "Language" and "Log Out".
// Choosing an entry closes it, except "Language": hovering or clicking it opens the
// language popup below and to the right of it, hovering another entry closes that again,
// and choosing a language closes both.
C2.Popup {
    id: popupId

    readonly property alias languagePopup: languagePopupId
    property string userName: "--"
    property string email: ""

    width: 230
    height: 264
    padding: 0
    closePolicy: C2.Popup.CloseOnEscape | C2.Popup.CloseOnPressOutsideParent

    // What each entry does, by its object name (the tests choose entries through it).
    function choose(entry) {
        if (entry === "languageEntry") {
            openLanguage();
            return;
        }
        close();
        if (entry === "cdkEntry") {
            mainWindow.openVoucher();
        } else if (entry === "referralEntry") {
            Controller.jumpUrl(Controller.getReferralUrl());
        } else if (entry === "partnerEntry") {
            mainWindow.openPartner();
        } else if (entry === "logOutEntry") {
            if (Controller.getIsLogin())
                Controller.loginOut();
            else
                mainWindow.openLogin();
        }
    }

    // The pointer over an entry: "Language" opens the language popup, any other closes it.
    function hovered(entry) {
        if (entry === "languageEntry")
            openLanguage();
        else
            languagePopupId.close();
    }

    function openLanguage() {
        var entry = null;
        for (var i = 0; i < entriesId.count; ++i) {
            if (entriesId.itemAt(i).objectName === "languageEntry")
                entry = entriesId.itemAt(i);
        }
        var corner = entry.mapToItem(popupId.contentItem, entry.width - 40, entry.height - 4);
        languagePopupId.x = corner.x;
        languagePopupId.y = corner.y;
        languagePopupId.open();
    }

    onClosed: languagePopupId.close()

    LanguagePopup {
        id: languagePopupId
        objectName: "languagePopup"
        parent: popupId.contentItem
        onChosen: {
            close();
            popupId.close();
            mainWindow.switchLanguage(index);
        }
    }

    function copyEmail() {
        clipboardId.setText(UserInfo.getEmail());
        mainWindow.showToast(1, qsTr("Copy Success!"));
    }

    Clipboard {
        id: clipboardId
    }

    background: Item {
        BoxShadow {
            anchors.fill: parent
            radius: 10
            shadowColor: comboxShadowThemeColor
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: popUserBgColor
            border.width: 1
            border.color: popBorderColor
        }
    }

    contentItem: Column {
        // ---- head ----
        Rectangle {
            width: popupId.width
            height: 74
            radius: 10
            color: personalBgColor
            Image {
                id: headIconId
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                source: "qrc:/image/user.png"
            }
            Column {
                anchors.left: headIconId.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "popupUserName"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: popupId.userName
                    color: themeFontColor
                    font.pixelSize: 13
                    font.bold: true
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 4
                    Text {
                        text: qsTr("Email:") + Controller.emptyString
                        color: themeFontColor
                        opacity: 0.5
                        font.pixelSize: 11
                    }
                    Text {
                        objectName: "popupEmail"
                        width: 112
                        textFormat: Text.PlainText
                        text: popupId.email
                        color: themeFontColor
                        opacity: 0.5
                        font.pixelSize: 11
                        elide: Text.ElideRight
                    }
                    Image {
                        objectName: "copyEmail"
                        width: 14
                        height: 14
                        source: mainWindow.themed("btn_copy_n")
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -4
                            cursorShape: Qt.PointingHandCursor
                            onClicked: popupId.copyEmail()
                        }
                    }
                }
            }
        }

        Item {
            width: 1
            height: 6
        }

        Repeater {
            id: entriesId
            model: [
                { name: "cdkEntry", icon: "cdk_uncheck", text: QT_TR_NOOP("CDKey") },
                { name: "referralEntry", icon: "referral_uncheck", text: QT_TR_NOOP("Referral") },
                { name: "partnerEntry", icon: "btn_partner_n", text: QT_TR_NOOP("Partner") },
                { name: "languageEntry", icon: "language_uncheck", text: QT_TR_NOOP("Language") },
                { name: "logOutEntry", icon: "", text: QT_TR_NOOP("Log Out") }
            ]
            delegate: Rectangle {
                objectName: modelData.name
                x: 8
                width: popupId.width - 16
                height: modelData.name === "logOutEntry" ? 40 : 34
                radius: 6
                color: entryMouseId.containsMouse ? popupThemeEnterColor : "transparent"
                Image {
                    id: entryIconId
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    visible: modelData.icon !== ""
                    source: modelData.icon === "" ? "" : mainWindow.themed(modelData.icon)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: modelData.icon === "" ? 10 : 36
                    text: qsTr(modelData.text) + Controller.emptyString
                    color: modelData.name === "logOutEntry" ? themeBtnColor : themeFontColor
                    font.pixelSize: 13
                }
                // The referral badge.
                Rectangle {
                    objectName: modelData.name === "referralEntry" ? "referralBadge" : ""
                    visible: modelData.name === "referralEntry"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeTextId.implicitWidth + 12
                    height: 18
                    radius: 9
                    color: referralRectBgColor
                    Text {
                        id: badgeTextId
                        anchors.centerIn: parent
                        text: qsTr("10% Commission") + Controller.emptyString
                        color: "#ff5764"
                        font.pixelSize: 10
                    }
                }
                MouseArea {
                    id: entryMouseId
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onContainsMouseChanged: if (containsMouse) popupId.hovered(modelData.name)
                    onClicked: popupId.choose(modelData.name)
                }
            }
        }
    }
}

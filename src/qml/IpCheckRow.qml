import QtQuick 2.12
import Qt.Controller 1.0

// The row at the bottom of the rotating-IP pages: the address of the last IP check with
// its "Check" button, the LAN address used for the proxy ports, and the "Country Code"
// link.
Item {
    id: rowId

    property color addressColor: themeBtnColor
    property var localIpList: []

    height: 30

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Local IP:") + Controller.emptyString
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 12
        }
        Text {
            objectName: "checkIpAddress"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: checkIpAddress
            color: rowId.addressColor
            font.pixelSize: 12
        }
        ZQNorButton {
            objectName: "checkIpButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            height: 26
            radius: 6
            btText: qsTr("Check") + Controller.emptyString
            textColor: themeBtnColor
            pixelSize: 12
            buttonColor: comboxThemeColor
            releaseColor: comboxThemeColor
            pressedColor: countryCodeBtnPressColor
            onClicked: {
                if (!mainWindow.requireLogin())
                    return;
                mainWindow.isIpCheckByUser = true;
                Controller.checkIp();
            }
        }
        Item {
            width: 20
            height: 1
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("LAN:") + Controller.emptyString
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 12
        }
        ZQCombox3 {
            id: lanComboId
            objectName: "lanCombo"
            anchors.verticalCenter: parent.verticalCenter
            width: 150
            height: 26
            editEnbale: false
            popupDown: false
            // The themed arrow: the combo's own light one is nearly invisible in the dark.
            indicatorImgSource: indicatorImgSourceParent
            fillColor: comboxThemeColor
            boderColor: comboxBorderColor
            textColor: themeFontColor
            hoverColor: themeFontColor
            selectFillColor: popupThemeEnterColor
            model: rowId.localIpList
            currentText: Controller.getLocalIp()
            onSelected: {
                Controller.changeCurrentLocalIp(text);
                // The extraction page shows its example link from these.
                var example = mainWindow.currentLanguage === 0 ? Controller.getApiExample()
                                                               : Controller.getApiExampleCN();
                mainWindow.apiExampleText = example;
            }
        }
        Image {
            id: lanTipsId
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            source: lanTipsIcon
            MouseArea {
                id: lanTipsMouseId
                anchors.fill: parent
                hoverEnabled: true
            }
            Rectangle {
                visible: lanTipsMouseId.containsMouse
                anchors.bottom: parent.top
                anchors.bottomMargin: 6
                anchors.horizontalCenter: parent.horizontalCenter
                width: lanTipsTextId.implicitWidth + 20
                height: 28
                radius: 4
                color: popupThemeColor
                border.color: comboxBorderColor
                Text {
                    id: lanTipsTextId
                    anchors.centerIn: parent
                    text: qsTr("Other devices in the local network can use this IP address for network proxy.")
                          + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
            }
        }
    }

    ZQNorButton {
        objectName: "countryCodeButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 100
        height: 26
        radius: 6
        btText: qsTr("Country Code") + Controller.emptyString
        textColor: themeBtnColor
        pixelSize: 12
        buttonColor: comboxThemeColor
        releaseColor: comboxThemeColor
        pressedColor: countryCodeBtnPressColor
        onClicked: Controller.jumpUrl(Controller.getCountryCodeUrl())
    }
}

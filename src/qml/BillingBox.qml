import QtQuick 2.12
import QtQuick.Controls 2.12 as C2
import Qt.Controller 1.0
import Qt.UserInfo 1.0

// The header's billing box: "Billing Mode" with the balance refresh, the balance of the
// current billing mode (a click chooses the mode), the plan's price image and the cart.
// It answers changeBillingMode and the two balance signals itself.
Item {
    id: billingId

    // True while the IP balance is shown (billing by IP count); the main window's
    // rechargeMode mirrors it (0 by IP, 1 by traffic).
    property bool isUseIp: Controller.getIsUseIp()
    property string ipBalance: "******"
    property string flowBalance: "******"
    // The balance refresh waits for its answer while this is set.
    property bool refreshing: false
    // The plan's price image of the current mode (see allowedPriceImage).
    property string priceImage: ""
    readonly property alias popup: modePopupId

    width: contentRowId.implicitWidth
    height: 60
    visible: !staticTabId.checked

    onIsUseIpChanged: updatePriceImage()
    Component.onCompleted: updatePriceImage()

    // A price image comes from the service's configuration: only https and the built-in
    // images are loaded; anything else shows the built-in image of the mode.
    function allowedPriceImage(url, byIp) {
        var text = String(url);
        if (/^https:\/\/[^\/?#]+/i.test(text) || text.indexOf("qrc:/") === 0)
            return text;
        if (text !== "")
            console.warn("billing box: price image not loaded (only https or qrc:/)");
        return byIp ? "qrc:/image/adv.png" : "qrc:/image/adv_flow.png";
    }

    // On a change of the mode, and when a configuration answer brings new addresses.
    function updatePriceImage() {
        priceImage = allowedPriceImage(isUseIp ? Controller.getIpPriceImageUrl()
                                               : Controller.getFlowPriceImageUrl(), isUseIp);
    }

    function refreshBalance() {
        if (!mainWindow.requireLogin())
            return;
        refreshing = true;
        if (isUseIp)
            Controller.getUesrIpNumber();
        else
            Controller.getUesrFlow();
    }

    function stopRefresh() {
        refreshing = false;
    }

    function applyBillingMode(mode) {
        modePopupId.close();
        isUseIp = mode === 0;
        Controller.changeResDomain(isUseIp);
        mainWindow.rechargeMode = isUseIp ? 0 : 1;
        Controller.setIsAuthByIp(isUseIp);
        if (Controller.getIsLogin()) {
            var f = mainWindow.proxyListFilters();
            Controller.getLineList(f[0], f[1], f[2], f[3], f[4], f[5], f[6], mainWindow.getLineNum,
                                   false, Controller.getIsBatchSet());
        }
        mainWindow.refreshApiLink();
        var today = Controller.getTodayProxyServerInfo(Controller.getShowNumber(),
                                    Controller.getIsAuthByIp());
        mainWindow.assignTodayList(today === undefined ? [] : today);
    }

    Row {
        id: contentRowId
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Billing Mode") + Controller.emptyString
                    color: themeFontColor
                    opacity: 0.6
                    font.pixelSize: 12
                }
                Image {
                    id: refreshIconId
                    objectName: "billingRefresh"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    source: mainWindow.themed("btn_refresh_n")
                    RotationAnimation on rotation {
                        id: turnId
                        running: billingId.refreshing
                        from: 0
                        to: 360
                        duration: 700
                        loops: Animation.Infinite
                        onStopped: refreshIconId.rotation = 0
                    }
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: billingId.refreshBalance()
                    }
                }
            }

            // The balance of the current mode; a click opens the mode popup.
            Rectangle {
                id: balanceFieldId
                objectName: "balanceField"
                width: balanceRowId.implicitWidth + 20
                height: 28
                radius: 6
                color: billionModelBgColor
                Row {
                    id: balanceRowId
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    spacing: 4
                    Text {
                        objectName: "balanceLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: (billingId.isUseIp ? qsTr("IP Balance:") : qsTr("Traffic Balance:"))
                              + Controller.emptyString
                        color: themeFontColor
                        font.pixelSize: 12
                    }
                    Text {
                        objectName: "balanceValue"
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: billingId.isUseIp ? billingId.ipBalance : billingId.flowBalance
                        color: themeBtnColor
                        font.pixelSize: 13
                        font.bold: true
                    }
                    Text {
                        objectName: "balanceUnit"
                        anchors.verticalCenter: parent.verticalCenter
                        text: (billingId.isUseIp ? qsTr("IPs") : qsTr("G")) + Controller.emptyString
                        color: themeFontColor
                        font.pixelSize: 12
                    }
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: billionCheck
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: modePopupId.opened ? modePopupId.close() : modePopupId.open()
                }

                C2.Popup {
                    id: modePopupId
                    objectName: "billingModePopup"
                    y: balanceFieldId.height + 4
                    width: 210
                    height: 92
                    padding: 6
                    closePolicy: C2.Popup.CloseOnEscape | C2.Popup.CloseOnPressOutsideParent
                    background: Item {
                        BoxShadow {
                            anchors.fill: parent
                            radius: 8
                            shadowColor: comboxShadowThemeColor
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: popBillionBgColor
                            border.width: 1
                            border.color: comboxBorderColor
                        }
                    }
                    contentItem: Column {
                        spacing: 4
                        Repeater {
                            model: [
                                { mode: 0, name: "billingModeIp" },
                                { mode: 1, name: "billingModeTraffic" }
                            ]
                            delegate: Rectangle {
                                readonly property bool current: (modelData.mode === 0)
                                                                === billingId.isUseIp
                                objectName: modelData.name
                                width: 198
                                height: 36
                                radius: 6
                                color: current || rowMouseId.containsMouse ? popBillionSelectBgColor
                                                                           : popBillionBgColor
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: 10
                                    text: (modelData.mode === 0
                                           ? qsTr("IP Balance:") + " " + billingId.ipBalance
                                             + " " + qsTr("IPs")
                                           : qsTr("Traffic Balance:") + " " + billingId.flowBalance
                                             + " " + qsTr("G")) + Controller.emptyString
                                    color: parent.current ? themeBtnColor : themeFontColor
                                    font.pixelSize: 12
                                }
                                Image {
                                    objectName: "billingModeCheck"
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.right: parent.right
                                    anchors.rightMargin: 10
                                    visible: parent.current
                                    source: "qrc:/image/btn_billionModel_check.png"
                                }
                                MouseArea {
                                    id: rowMouseId
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: Controller.changeBillingMode(modelData.mode)
                                }
                            }
                        }
                    }
                }
            }
        }

        Image {
            id: priceImageId
            objectName: "priceImage"
            anchors.verticalCenter: parent.verticalCenter
            height: 44
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            source: billingId.priceImage
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Controller.jumpUrl(Controller.getRechargeUrl())
            }
        }

        Rectangle {
            objectName: "cartButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 16
            color: themeBtnColor
            Image {
                anchors.centerIn: parent
                source: "qrc:/image/cart.png"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: Controller.jumpUrl(Controller.getRechargeUrl())
            }
        }
    }

    Connections {
        target: Controller
        function onChangeBillingMode(mode) {
            billingId.applyBillingMode(mode);
        }
        function onGetUserIpNumsStatus(status, message) {
            if (status)
                billingId.ipBalance = String(UserInfo.getIpNums());
            billingId.stopRefresh();
        }
        // A balance request that got no answer (or failed) ends the refresh as well.
        function onGetUserIpNumsTimeout() {
            billingId.stopRefresh();
        }
        function onGetUserFlowStatus(status, message) {
            if (status)
                billingId.flowBalance = (UserInfo.getFlowBalance() / 1000).toFixed(2);
            billingId.stopRefresh();
        }
    }
}

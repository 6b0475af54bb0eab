import QtQuick 2.12
import Qt.Controller 1.0

// The "Auto Proxy" sub-tab: the filters, the port range and the switch time of the port
// automatic proxy, which extracts lines for the range through the local engine API now
// and at every switch. "Start Auto Proxy" hands the engine a JSON link of this page's own
// values; the extraction-link page building its link later does not change it.
Item {
    id: pageId

    readonly property alias countryCombox: countryComboxId
    readonly property alias stateCombox: stateComboxId
    readonly property alias cityCombox: cityComboxId
    readonly property alias ispCombox: ispComboxId
    readonly property alias zipCombox: zipComboxId
    readonly property alias startIpInput: startIpInputId
    readonly property alias endIpInput: endIpInputId
    readonly property alias beginPortInput: beginPortInputId
    readonly property alias portNumInput: portNumInputId
    readonly property alias switchTimeInput: switchTimeInputId
    readonly property alias cascade: cascadeId
    property bool expanded: false
    property bool running: false

    readonly property var portPattern:
        /^([1-9]\d{0,3}|[1-5]\d{4}|6[0-4]\d{3}|65[0-4]\d{2}|655[0-2]\d|6553[0-5])$/
    readonly property var numberPattern: /^([1-9]\d{0,2}|1000)$/
    readonly property var minutesPattern: /^([1-9]\d{0,3}|10000)$/
    readonly property var addressPattern:
        /^(([01]{0,1}\d{0,1}\d|2[0-4]\d|25[0-5])\.){3}([01]{0,1}\d{0,1}\d|2[0-4]\d|25[0-5])$/
    readonly property color wrongAddressColor: "#ff5764"

    // The boxes give up width on narrow windows so that the link and the two buttons beside
    // them stay inside the page: 630 is the four boxes at full width.
    readonly property real boxScale: {
        var beside = expandLinkId.width + startButtonId.width + clearButtonId.width
                + 6 * firstRowId.spacing;
        return Math.max(0.45, Math.min(1, (contentColumnId.width - beside) / 630));
    }

    function isWrongAddress(text) {
        return text !== "" && !addressPattern.test(text);
    }

    function start() {
        if (!mainWindow.requireLogin())
            return;
        if (beginPortInputId.text === "" || portNumInputId.text === ""
                || switchTimeInputId.text === "") {
            Controller.jsonError();
            return;
        }
        switchTimeInputId.text = String(Controller.getAutoSwitchTimerForApi());
        var f = cascadeId.texts();
        Controller.createApiLink(f[0], f[1], f[2], f[3], f[4], startIpInputId.text,
                                 endIpInputId.text, portNumInputId.text, beginPortInputId.text,
                                 "json");
        // It runs only on a started engine; otherwise the page stays stopped and says why.
        running = Controller.startApiAutoProxy();
        if (!running)
            mainWindow.showToast(0, qsTr("Please start the proxy first!"));
    }

    function stop() {
        Controller.stopApiAutoProxy();
        running = false;
    }

    function clearFilters() {
        cascadeId.clear();
        startIpInputId.text = "";
        endIpInputId.text = "";
    }

    Component.onCompleted: {
        cascadeId.fillCountries();
        cascadeId.fillIsp();
        cascadeId.fillZip();
    }

    Connections {
        target: Controller
        // An extraction of the running automatic proxy gave no line.
        function onAutoProxyPortNoIP() {
            if (!pageId.running)
                return;
            tips = qsTr("No usable IP was obtained.");
            loader2Id.source = "qrc:/Tips.qml";
            pageId.stop();
        }
        // The engine's stop ends the automatic proxy with it: the page shows it stopped.
        function onLocalTranStatus(status) {
            if (!status)
                pageId.running = false;
        }
    }

    FilterCascade {
        id: cascadeId
        country: countryComboxId
        state: stateComboxId
        city: cityComboxId
        isp: ispComboxId
        zip: zipComboxId
        onCountryTyped: Controller.setAutoProxyCountry(text)
        onStateChosen: Controller.setAutoProxyState(text)
        onCityChosen: Controller.setAutoProxyCity(text)
    }

    Column {
        id: contentColumnId
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 14
        spacing: 20

        Row {
            id: firstRowId
            spacing: 10
            ZQComboxCountry {
                id: countryComboxId
                objectName: "autoCountryCombox"
                width: Math.round(180 * pageId.boxScale)
                placeholderText: qsTr("Country/Region") + Controller.emptyString
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                hoverColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                shadowColor: comboxShadowThemeColor
                placeholderColor: placeholderAllThemeColor
                indicatorImgSource: indicatorImgSourceParent
            }
            ZQCombox3 {
                id: stateComboxId
                objectName: "autoStateCombox"
                width: Math.round(150 * pageId.boxScale)
                placeholderText: qsTr("State") + Controller.emptyString
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                hoverColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                shadowColor: comboxShadowThemeColor
                placeholderColor: placeholderAllThemeColor
                indicatorImgSource: indicatorImgSourceParent
            }
            ZQCombox3 {
                id: cityComboxId
                objectName: "autoCityCombox"
                width: Math.round(150 * pageId.boxScale)
                placeholderText: qsTr("City") + Controller.emptyString
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                hoverColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                shadowColor: comboxShadowThemeColor
                placeholderColor: placeholderAllThemeColor
                indicatorImgSource: indicatorImgSourceParent
            }
            ZQCombox3 {
                id: ispComboxId
                objectName: "autoIspCombox"
                width: Math.round(150 * pageId.boxScale)
                placeholderText: qsTr("ISP") + Controller.emptyString
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                hoverColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                shadowColor: comboxShadowThemeColor
                placeholderColor: placeholderAllThemeColor
                indicatorImgSource: indicatorImgSourceParent
            }
            Text {
                id: expandLinkId
                objectName: "autoExpandLink"
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: (pageId.expanded ? qsTr("Hide") : qsTr("Expand")) + Controller.emptyString
                color: themeBtnColor
                font.pixelSize: 12
                font.underline: true
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: pageId.expanded = !pageId.expanded
                }
            }
            ZQNorButton {
                id: startButtonId
                objectName: "autoStartButton"
                width: 130
                height: 30
                radius: 6
                btText: (pageId.running ? qsTr("Stop Auto Proxy") : qsTr("Start Auto Proxy"))
                        + Controller.emptyString
                pixelSize: 12
                textColor: "white"
                hoverTextColor: "white"
                buttonColor: pageId.running ? "#ee3e67" : themeBtnColor
                onClicked: pageId.running ? pageId.stop() : pageId.start()
            }
            ZQClearButton {
                id: clearButtonId
                objectName: "autoClearButton"
                width: 110
                btText: qsTr("Clear filters") + Controller.emptyString
                textColor: themeFontColor
                pixelSize: 12
                onClicked: pageId.clearFilters()
            }
        }

        Row {
            objectName: "autoSecondRow"
            spacing: 10
            visible: pageId.expanded
            ZQCombox3 {
                id: zipComboxId
                objectName: "autoZipCombox"
                width: Math.round(180 * pageId.boxScale)
                placeholderText: qsTr("ZIP") + Controller.emptyString
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                hoverColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                shadowColor: comboxShadowThemeColor
                placeholderColor: placeholderAllThemeColor
                indicatorImgSource: indicatorImgSourceParent
            }
            ZQLineEditNormal {
                id: startIpInputId
                objectName: "autoStartIpInput"
                width: 150
                placeHolderColor: placeholderAllThemeColor
                color: pageId.isWrongAddress(text) ? pageId.wrongAddressColor : themeFontColor
                placeholderText: "88.88.0.0"
                validator: RegExpValidator {
                    regExp: pageId.addressPattern
                }
            }
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: "-"
                color: themeFontColor
            }
            ZQLineEditNormal {
                id: endIpInputId
                objectName: "autoEndIpInput"
                width: 150
                placeHolderColor: placeholderAllThemeColor
                color: pageId.isWrongAddress(text) ? pageId.wrongAddressColor : themeFontColor
                placeholderText: "88.88.255.255"
                validator: RegExpValidator {
                    regExp: pageId.addressPattern
                }
            }
        }

        Row {
            spacing: 10
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Begin Port:") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 12
            }
            // The three numbers are stored as they are typed; an empty input is not a
            // value yet (Start refuses it) and leaves its setting alone.
            ZQLineEditNormal {
                id: beginPortInputId
                objectName: "autoBeginPortInput"
                width: 120
                placeholderText: ""
                placeHolderColor: placeholderAllThemeColor
                text: String(Controller.getAutoProxyStartPort())
                validator: RegExpValidator {
                    regExp: pageId.portPattern
                }
                onTextChanged: if (text !== "") Controller.setAutoProxyStartPort(Number(text))
            }
            Text {
                height: 30
                leftPadding: 20
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Port Num:") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 12
            }
            ZQLineEditNormal {
                id: portNumInputId
                objectName: "autoPortNumInput"
                width: 100
                placeholderText: "100"
                placeHolderColor: placeholderAllThemeColor
                text: String(Controller.getAutoProxyPortNum())
                validator: RegExpValidator {
                    regExp: pageId.numberPattern
                }
                onTextChanged: if (text !== "") Controller.setAutoProxyPortNum(Number(text))
            }
            Text {
                height: 30
                leftPadding: 20
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Auto switch time:") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 12
            }
            ZQLineEditNormal {
                id: switchTimeInputId
                objectName: "autoSwitchTimeInput"
                width: 100
                placeholderText: ""
                placeHolderColor: placeholderAllThemeColor
                text: String(Controller.getAutoSwitchTimerForApi())
                validator: RegExpValidator {
                    regExp: pageId.minutesPattern
                }
                onTextChanged: if (text !== "") Controller.setAutoSwitchTimerForApi(Number(text))
            }
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("(min)") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 12
            }
        }

        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Tip:After enabling the automatic proxy function, the exit IP corresponding to each port will change at regular intervals based on the query conditions and port range you set. Please note that fees will be deducted every time.")
                  + Controller.emptyString
            color: "#ff5764"
            font.pixelSize: 12
        }
    }
}

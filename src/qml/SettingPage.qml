import QtQuick 2.12
import Qt.Controller 1.0

// The "Setting" tab: the autostart switch, the engine's port range ("Used"), the proxy-server
// region, the country limit of the Proxy List, the line freeze time and the billing mode the
// next start uses. Each control takes effect as its row says: the range at "Used", the
// limit and freeze time at "Save", the region and autostart at once.
Item {
    id: pageId

    readonly property alias autoStartSwitch: autoStartSwitchId
    readonly property alias beginPortInput: beginPortInputId
    readonly property alias portNumInput: portNumInputId
    readonly property alias regionCombox: regionComboxId
    readonly property alias limitInput: limitInputId
    readonly property alias coolingInput: coolingInputId
    readonly property alias billingCombox: billingComboxId
    // The text of the last port-range report (each of its lines is shown in its colour).
    property string report: ""

    readonly property var regionEntries: mainWindow.currentLanguage === 0
            ? ["Auto", "Asia[AS]", "Europe[EU]", "North America[NA]"]
            : ["智能", "亚洲[AS]", "欧洲[EU]", "北美州[NA]"]
    readonly property var portPattern:
        /^([1-9]\d{0,3}|[1-5]\d{4}|6[0-4]\d{3}|65[0-4]\d{2}|655[0-2]\d|6553[0-5])$/
    readonly property var numberPattern: /^([1-9]\d{0,2}|1000)$/
    readonly property var limitPattern: /^[A-Za-z]+(,[A-Za-z]+)*$/
    readonly property var hoursPattern: /^[1-9]\d{0,2}$/

    // The port range changed (the row menu's range text follows) and the country limit
    // was saved (the country lists that apply it are assigned again).
    signal portRangeApplied
    signal countryLimitSaved

    function showTipsDialog(text) {
        tips = text;
        loader2Id.source = "qrc:/Tips.qml";
    }

    // The switch shows whether the entry exists: a failed change says so and puts the
    // switch back.
    function autoStartToggled(on) {
        var done = on ? Controller.createAutoStartLink() : Controller.deleteAutoStartLink();
        if (!done)
            mainWindow.showToast(0, on ? qsTr("Failed to turn on the automatic launch!")
                                       : qsTr("Failed to turn off the automatic launch!"));
        autoStartSwitchId.checked = Controller.getIsAutoStart();
    }

    // "Used": an empty or "0" begin port is 10000 and an empty or "0" count 100; a range
    // whose begin and count add up to more than 65535 is refused and nothing is set.
    function applyPortRange() {
        if (beginPortInputId.text === "" || beginPortInputId.text === "0")
            beginPortInputId.text = "10000";
        if (portNumInputId.text === "" || portNumInputId.text === "0")
            portNumInputId.text = "100";
        if (Number(beginPortInputId.text) + Number(portNumInputId.text) > 65535) {
            showTipsDialog(qsTr("The port cannot be greater than 65535!"));
            return;
        }
        report = Controller.setPortRange(beginPortInputId.text, portNumInputId.text);
        Controller.createPortInfoList();
        portRangeApplied();
        mainWindow.showToast(1, qsTr("Successfully set port range!"));
    }

    // A report line that names a port in use, or a count of such ports above 0 (either
    // language of the report): shown in red, the others in green.
    function isRefusedLine(line) {
        if (/can not be used|不可使用/.test(line))
            return true;
        return /occupied|佔用/.test(line) && !/^0\D/.test(line);
    }

    function chooseRegion(index) {
        Controller.setSelectRegion(index);
        mainWindow.refreshApiLink();
    }

    function saveLimit() {
        Controller.setLimitCountryCode(limitInputId.text);
        mainWindow.showToast(1, qsTr("Successfully implemented national search restrictions!"));
        countryLimitSaved();
    }

    // An empty input is no freeze time: nothing is stored.
    function saveCoolingHour() {
        if (coolingInputId.text === "")
            return;
        Controller.setCoolingHour(Number(coolingInputId.text));
        mainWindow.showToast(1, qsTr("Successfully configured IP search cooldown time limit!"));
    }

    // The billing mode of the next start; the running mode stays as it is.
    function chooseBilling(index) {
        var byIp = index === 0;
        Controller.setIsUseIp(byIp);
        Controller.setBindByIp(byIp);
        Controller.setIsIpResDomain(byIp);
        Controller.setRechargeMode(byIp ? 0 : 1);
        mainWindow.showToast(1, qsTr("Setting successful !"));
    }

    // The entry may have been changed outside the program since the page was made.
    onVisibleChanged: if (visible) autoStartSwitchId.checked = Controller.getIsAutoStart()

    // The region combo shows the stored entry in the current language.
    onRegionEntriesChanged: regionComboxId.currentText = regionEntries[Controller.getSelectRegion()]
                                                         || regionEntries[0]

    Column {
        x: 30
        y: 30
        width: parent.width - 60
        spacing: 26

        Row {
            spacing: 14
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Automatically launch KivS5Proxy when you turn on your device:")
                      + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 14
            }
            ZQSwitchButton {
                id: autoStartSwitchId
                objectName: "autoStartSwitch"
                anchors.verticalCenter: parent.verticalCenter
                checked: Controller.getIsAutoStart()
                // Only the user's toggles change the entry, never the loaded state.
                onToggled: pageId.autoStartToggled(checked)
            }
        }

        Column {
            spacing: 10
            Row {
                spacing: 10
                Text {
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Begin Port:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 14
                }
                ZQLineEditNormal {
                    id: beginPortInputId
                    objectName: "settingBeginPortInput"
                    width: 120
                    placeholderText: ""
                    placeHolderColor: placeholderAllThemeColor
                    text: String(Controller.getStartPort())
                    validator: RegExpValidator {
                        regExp: pageId.portPattern
                    }
                }
                Text {
                    height: 30
                    leftPadding: 20
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Port Num:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 14
                }
                ZQLineEditNormal {
                    id: portNumInputId
                    objectName: "settingPortNumInput"
                    width: 100
                    placeholderText: "100"
                    placeHolderColor: placeholderAllThemeColor
                    text: String(Controller.getPortNum())
                    validator: RegExpValidator {
                        regExp: pageId.numberPattern
                    }
                }
                ZQNorButton {
                    objectName: "usedButton"
                    width: 80
                    height: 30
                    radius: 6
                    btText: qsTr("Used") + Controller.emptyString
                    pixelSize: 12
                    textColor: "white"
                    hoverTextColor: "white"
                    buttonColor: themeBtnColor
                    onClicked: pageId.applyPortRange()
                }
            }
            Rectangle {
                objectName: "portReportBox"
                width: Math.min(700, pageId.width - 60)
                height: 90
                radius: 6
                color: settingPortBgColor
                // Up to a thousand lines: made as they scroll into view.
                ListView {
                    id: reportLinesId
                    objectName: "portReport"
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: pageId.report === "" ? [] : pageId.report.split("\n")
                    delegate: Text {
                        objectName: "reportLine"
                        width: reportLinesId.width
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        text: modelData
                        color: pageId.isRefusedLine(modelData) ? "#FF3B30" : "#34D94D"
                        font.pixelSize: 12
                    }
                }
            }
        }

        Row {
            spacing: 10
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Proxy Server:") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 14
            }
            ZQCombox {
                id: regionComboxId
                objectName: "regionCombox"
                width: 180
                editEnbale: false
                model: pageId.regionEntries
                currentText: pageId.regionEntries[Controller.getSelectRegion()]
                             || pageId.regionEntries[0]
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                hoverColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                shadowColor: comboxShadowThemeColor
                placeholderText: ""
                onComboxIndexChanged: pageId.chooseRegion(index)
            }
        }

        Row {
            spacing: 10
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Limit Country selection in ProxyList:") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 14
            }
            ZQLineEditNormal {
                id: limitInputId
                objectName: "limitInput"
                width: 200
                placeholderText: qsTr("all") + Controller.emptyString
                placeHolderColor: placeholderAllThemeColor
                text: Controller.getLimitCountryCode()
                validator: RegExpValidator {
                    regExp: pageId.limitPattern
                }
            }
            ZQNorButton {
                objectName: "limitSaveButton"
                width: 80
                height: 30
                radius: 6
                btText: qsTr("Save") + Controller.emptyString
                pixelSize: 12
                textColor: "white"
                hoverTextColor: "white"
                buttonColor: themeBtnColor
                onClicked: pageId.saveLimit()
            }
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("(e.g:US,JP,SG or All for no limit)") + Controller.emptyString
                color: themeFontColor
                opacity: 0.6
                font.pixelSize: 12
            }
        }

        Row {
            spacing: 10
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Set proxylist line freeze time:") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 14
            }
            ZQLineEditNormal {
                id: coolingInputId
                objectName: "coolingInput"
                width: 100
                placeholderText: qsTr("eg:24") + Controller.emptyString
                placeHolderColor: placeholderAllThemeColor
                text: String(Controller.getCoolingHour())
                validator: RegExpValidator {
                    regExp: pageId.hoursPattern
                }
            }
            ZQNorButton {
                objectName: "coolingSaveButton"
                width: 80
                height: 30
                radius: 6
                btText: qsTr("Save") + Controller.emptyString
                pixelSize: 12
                textColor: "white"
                hoverTextColor: "white"
                buttonColor: themeBtnColor
                onClicked: pageId.saveCoolingHour()
            }
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("(After setting the time,the extraced IP will no longer be displayed within the set time)")
                      + Controller.emptyString
                color: themeFontColor
                opacity: 0.6
                font.pixelSize: 12
            }
        }

        Row {
            spacing: 10
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Default billing mode:") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 14
            }
            ZQCombox {
                id: billingComboxId
                objectName: "billingCombox"
                width: 120
                editEnbale: false
                model: ["IP", "Traffic"]
                currentText: Controller.getIsUseIp() ? "IP" : "Traffic"
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                hoverColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                shadowColor: comboxShadowThemeColor
                placeholderText: ""
                onComboxIndexChanged: pageId.chooseBilling(index)
            }
            Text {
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: qsTr("(After setting, the program will default to using the currently selected billing model every time it starts)")
                      + Controller.emptyString
                color: themeFontColor
                opacity: 0.6
                font.pixelSize: 12
            }
        }
    }
}

import QtQuick 2.12
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.12 as C2
import Qt.Controller 1.0
import Qt.Clipboard 1.0

// The "API Proxy" sub-tab: the filters, port, count and data type of the local extraction
// link, the link with "Generate Link", "Copy Link" and "Open Link", and the engine API's
// parameter description and example. The link is built again whenever one of its values
// changes; building it never touches a running automatic proxy, which keeps its own request.
Item {
    id: pageId

    readonly property alias countryCombox: countryComboxId
    readonly property alias stateCombox: stateComboxId
    readonly property alias cityCombox: cityComboxId
    readonly property alias ispCombox: ispComboxId
    readonly property alias zipCombox: zipComboxId
    readonly property alias portInput: portInputId
    readonly property alias numberInput: numberInputId
    readonly property alias linkInput: linkInputId
    readonly property alias cascade: cascadeId
    property string apiPort: String(Controller.getLocalPort())
    property bool complete: false
    // Set while generate() writes the inputs it fills in, which must not start another build.
    property bool generating: false

    readonly property var portPattern:
        /^([1-9]\d{0,3}|[1-5]\d{4}|6[0-4]\d{3}|65[0-4]\d{2}|655[0-2]\d|6553[0-5])$/
    readonly property var numberPattern: /^([1-9]\d{0,2}|1000)$/

    // The link from the page's values while a user is signed in; from the button (byUser)
    // with the success toast. An empty or "0" count is "1", an empty or "0" port "40000".
    function generate(byUser) {
        if (!Controller.getIsLogin())
            return;
        generating = true;
        if (numberInputId.text === "" || numberInputId.text === "0")
            numberInputId.text = "1";
        if (portInputId.text === "" || portInputId.text === "0")
            portInputId.text = "40000";
        generating = false;
        var f = cascadeId.texts();
        linkInputId.text = Controller.createApiLink(f[0], f[1], f[2], f[3], f[4], "", "",
                                                    numberInputId.text, portInputId.text,
                                                    jsonRadioId.checked ? "json" : "txt");
        linkInputId.input.cursorPosition = 0;
        linkInputId.ensureVisible(0);
        if (byUser)
            mainWindow.showToast(1, qsTr("API link generated successfully!"));
    }

    // A change of a value outside generate(), once the page is complete.
    function valueChanged() {
        if (complete && !generating)
            generate(false);
    }

    function copyLink() {
        if (!mainWindow.requireLogin())
            return;
        clipboardId.setText(linkInputId.text);
        mainWindow.showToast(1, qsTr("API link copied successfully!"));
    }

    function openLink() {
        if (!mainWindow.requireLogin())
            return;
        if (linkInputId.text !== "")
            Controller.jumpUrl(linkInputId.text);
    }

    function reloadExample() {
        mainWindow.apiExampleText = mainWindow.currentLanguage === 0
                ? Controller.getApiExample() : Controller.getApiExampleCN();
    }

    Component.onCompleted: {
        cascadeId.fillCountries();
        cascadeId.fillIsp();
        cascadeId.fillZip();
        reloadExample();
        complete = true;
    }

    Connections {
        target: Controller
        function onSendLocalPort(port) {
            pageId.apiPort = port;
            pageId.generate(false);
        }
    }
    Connections {
        target: mainWindow
        function onCurrentLanguageChanged() {
            pageId.reloadExample();
        }
    }

    Clipboard {
        id: clipboardId
    }

    FilterCascade {
        id: cascadeId
        noLimit: true
        country: countryComboxId
        state: stateComboxId
        city: cityComboxId
        isp: ispComboxId
        zip: zipComboxId
    }

    C1.ExclusiveGroup {
        id: dataTypeGroupId
    }

    Flickable {
        id: flickId
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 14
        contentHeight: contentId.height + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The page is taller than a small window: the bar says there is more below.
        C2.ScrollBar.vertical: C2.ScrollBar {
            objectName: "apiPageScrollBar"
            // In the page's right margin, beside the buttons rather than over them.
            parent: flickId.parent
            anchors.top: flickId.top
            anchors.bottom: flickId.bottom
            anchors.left: flickId.right
            anchors.leftMargin: 4
            policy: flickId.contentHeight > flickId.height ? C2.ScrollBar.AlwaysOn
                                                            : C2.ScrollBar.AsNeeded
        }

        Column {
            id: contentId
            width: flickId.width
            spacing: 14

            Row {
                spacing: 10
                Text {
                    width: 100
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Locations:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                ZQComboxCountry {
                    id: countryComboxId
                    objectName: "apiCountryCombox"
                    width: 180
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
                    onComboxTextChanged: pageId.valueChanged()
                }
                ZQCombox3 {
                    id: stateComboxId
                    objectName: "apiStateCombox"
                    width: 150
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
                    onComboxTextChanged: pageId.valueChanged()
                }
                ZQCombox3 {
                    id: cityComboxId
                    objectName: "apiCityCombox"
                    width: 150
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
                    onComboxTextChanged: pageId.valueChanged()
                }
            }

            Row {
                spacing: 10
                Text {
                    width: 100
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Other Info:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                ZQCombox3 {
                    id: ispComboxId
                    objectName: "apiIspCombox"
                    width: 180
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
                    onComboxTextChanged: pageId.valueChanged()
                }
                ZQCombox3 {
                    id: zipComboxId
                    objectName: "apiZipCombox"
                    width: 150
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
                    onComboxTextChanged: pageId.valueChanged()
                }
                ZQClearButton {
                    objectName: "apiClearButton"
                    width: 110
                    btText: qsTr("Clear filters") + Controller.emptyString
                    textColor: themeFontColor
                    pixelSize: 12
                    onClicked: cascadeId.clear()
                }
            }

            Row {
                spacing: 10
                Text {
                    width: 100
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Port Range:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                ZQLineEditNormal {
                    id: portInputId
                    objectName: "apiPortInput"
                    width: 180
                    placeholderText: ""
                    placeHolderColor: placeholderAllThemeColor
                    text: String(Controller.getStartPort() + 10000)
                    validator: RegExpValidator {
                        regExp: pageId.portPattern
                    }
                    onTextChanged: if (text !== "") pageId.valueChanged()
                }
                Text {
                    height: 30
                    leftPadding: 20
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Extract Number:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                ZQLineEditNormal {
                    id: numberInputId
                    objectName: "apiNumberInput"
                    width: 100
                    placeholderText: ""
                    placeHolderColor: placeholderAllThemeColor
                    text: "1"
                    validator: RegExpValidator {
                        regExp: pageId.numberPattern
                    }
                    onTextChanged: if (text !== "") pageId.valueChanged()
                }
                Text {
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: "<=1000"
                    color: themeFontColor
                    opacity: 0.6
                    font.pixelSize: 12
                }
                Text {
                    height: 30
                    leftPadding: 20
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("API Port:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                Text {
                    objectName: "apiPortText"
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: pageId.apiPort
                    color: themeBtnColor
                    font.pixelSize: 12
                }
            }

            Row {
                spacing: 10
                Text {
                    width: 100
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Data Type:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                ZQRadioButton {
                    id: txtRadioId
                    objectName: "txtRadio"
                    anchors.verticalCenter: parent.verticalCenter
                    radioText: "TXT"
                    radioTextColor: themeFontColor
                    pixelSize: 12
                    checked: true
                    exclusiveGroup: dataTypeGroupId
                    onClicked: pageId.generate(false)
                }
                ZQRadioButton {
                    id: jsonRadioId
                    objectName: "jsonRadio"
                    anchors.verticalCenter: parent.verticalCenter
                    radioText: "JSON"
                    radioTextColor: themeFontColor
                    pixelSize: 12
                    exclusiveGroup: dataTypeGroupId
                    onClicked: pageId.generate(false)
                }
            }

            Row {
                spacing: 10
                Text {
                    width: 100
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Api Link:") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                ZQLineEditNormal {
                    id: linkInputId
                    objectName: "apiLinkInput"
                    width: Math.max(300, contentId.width - 110 - 3 * 130)
                    placeholderText: ""
                    bgcolor: apiInputBgColor
                    placeHolderColor: placeholderAllThemeColor
                }
                ZQNorButton {
                    objectName: "generateLinkButton"
                    width: 120
                    height: 30
                    radius: 6
                    btText: qsTr("Generate Link") + Controller.emptyString
                    pixelSize: 12
                    textColor: "white"
                    hoverTextColor: "white"
                    buttonColor: themeBtnColor
                    onClicked: pageId.generate(true)
                }
                ZQNorButton {
                    objectName: "copyLinkButton"
                    width: 120
                    height: 30
                    radius: 6
                    btText: qsTr("Copy Link") + Controller.emptyString
                    pixelSize: 12
                    textColor: themeFontColor
                    hoverTextColor: themeFontColor
                    buttonColor: comboxThemeColor
                    borderColor: btnBgColor
                    border.width: 1
                    onClicked: pageId.copyLink()
                }
                ZQNorButton {
                    objectName: "openLinkButton"
                    width: 120
                    height: 30
                    radius: 6
                    btText: qsTr("Open Link") + Controller.emptyString
                    pixelSize: 12
                    textColor: themeFontColor
                    hoverTextColor: themeFontColor
                    buttonColor: comboxThemeColor
                    borderColor: btnBgColor
                    border.width: 1
                    onClicked: pageId.openLink()
                }
            }

            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: qsTr("Tip: In API mode, when the proxy IP is successfully obtained, the account IP balance will be deducted.")
                      + Controller.emptyString
                color: "#ff5764"
                font.pixelSize: 12
            }

            Text {
                text: qsTr("Parameter Description") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 14
                font.bold: true
            }

            Column {
                objectName: "parameterDescription"
                spacing: 6
                Repeater {
                    model: [
                        { key: "[country]:", text: QT_TR_NOOP("Country Code") },
                        { key: "[state]:", text: QT_TR_NOOP("State") },
                        { key: "[city]:", text: QT_TR_NOOP("City") },
                        { key: "[zip]:", text: QT_TR_NOOP("ZIP Code") },
                        { key: "[isp]:", text: QT_TR_NOOP("ISP") },
                        { key: "[t]:", text: QT_TR_NOOP("Returned data type,Support") },
                        { key: "", text: "", red: true },
                        { key: "[port]:", text: QT_TR_NOOP("Start Port") },
                        { key: "[num]:", text: QT_TR_NOOP("Extract number") }
                    ]
                    delegate: Item {
                        width: rowId.width
                        height: 18
                        Row {
                            id: rowId
                            spacing: 12
                            Text {
                                width: 80
                                text: modelData.key
                                color: themeFontColor
                                font.pixelSize: 12
                            }
                            Text {
                                visible: modelData.red !== true
                                text: qsTr(modelData.text) + Controller.emptyString
                                color: themeFontColor
                                font.pixelSize: 12
                            }
                            Text {
                                visible: modelData.red === true
                                text: qsTr("The above parameters can be null.")
                                      + Controller.emptyString
                                color: "#ff5764"
                                font.pixelSize: 12
                            }
                            Text {
                                visible: modelData.red === true
                                text: qsTr("Default is random") + Controller.emptyString
                                color: themeFontColor
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }

            Text {
                text: qsTr("[Example]") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 14
                font.bold: true
            }

            Rectangle {
                width: parent.width
                height: exampleTextId.contentHeight + 20
                radius: 6
                color: "black"
                TextEdit {
                    id: exampleTextId
                    objectName: "apiExample"
                    x: 10
                    y: 10
                    width: parent.width - 20
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.RichText
                    text: mainWindow.apiExampleText
                    color: "white"
                    font.pixelSize: 12
                }
            }
        }
    }
}

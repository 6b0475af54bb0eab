import QtQuick 2.12
import QtQuick.Controls 2.12 as C2
import Qt.labs.platform 1.1 as Platform
import Qt.Controller 1.0
import Qt.Clipboard 1.0
import "LineCells.js" as Cells

// The Program Proxy page: the program grid with its header rows and menu, the automatic
// rotation, the user agents and the program settings, as four tabs ("Program" first).
Item {
    id: pageId

    property var programs: []
    // The header rows of the Program tab. The local proxy's port shows as "random" until a
    // line is connected; "default" (the time zone's and the user agents' value before any
    // change) shows in the interface's language.
    property string localProxyPort: ""
    readonly property string localProxyText: Controller.getLocalIp() + ":"
                                             + (localProxyPort !== "" ? localProxyPort
                                                                      : qsTr("random"))
                                             + Controller.emptyString
    property string proxyInfoText: ""
    property string ipText: "***.***.***.***"
    property string chromeUseragentText: "default"
    property string firefoxUseragentText: "default"
    // The rotation as this page shows it (its own actions, the phones' and the engine's).
    property bool autoProxyRunning: false
    // Mirrored boxes of two tabs share these.
    property bool autoRunWhenChange: Controller.getAutoRunAppWhenProxyChange()
    property bool autoChangeUseragent: Controller.getAutoChangeUseragent()
    property var historyLines: []
    property var userAgents: []
    property string browserChoice: "all"

    readonly property alias programTab: programTabId
    readonly property alias autoProxyTab: autoProxyTabId
    readonly property alias userAgentTab: userAgentTabId
    readonly property alias settingTab: settingTabId
    readonly property alias grid: gridViewId
    readonly property alias programMenu: programMenuId
    readonly property alias filterBar: filterBarId
    readonly property alias delayInput: delayInputId
    readonly property alias switchInput: switchInputId
    readonly property alias chromeCountInput: chromeCountId
    readonly property alias firefoxCountInput: firefoxCountId
    readonly property alias fileDialog: fileDialogId

    readonly property string noProgramText:
        qsTr("Failed to connect: Before connecting, please add the application.")

    // ---- the grid ------------------------------------------------------------------
    function reload() {
        programs = Controller.getProcessInfoList();
    }
    // The listed programs without the add tile.
    function programCount() {
        return Controller.getProcessInfoList().length - 1;
    }
    function addProgram(url) {
        Controller.addPrograme(String(url));
        reload();
    }
    function deleteProgram(name) {
        Controller.delPrograme(name);
        reload();
    }
    // Files dropped on the grid, one by one.
    function dropUrls(urls) {
        for (var i = 0; i < urls.length; ++i)
            addProgram(urls[i]);
    }

    // A click on a tile: the add tile opens the file dialog; a program tile is selected,
    // and a right click opens its menu at (x, y) when a user is signed in and the engine
    // runs.
    function tileClicked(program, rightButton, x, y) {
        if (program.qId === -1) {
            openFileDialog();
            return;
        }
        if (!Controller.getIsLogin()) {
            mainWindow.showToast(0, qsTr("Please login first!") + Controller.emptyString);
            return;
        }
        if (!Controller.getIsStart()) {
            mainWindow.showToast(0, qsTr("Please start the proxy first!") + Controller.emptyString);
            return;
        }
        mainWindow.selectProgramName = program.qName;
        mainWindow.selectProgramPath = program.qPath;
        mainWindow.selectProgramPram = program.qParm;
        if (!rightButton)
            return;
        // Moved left or up where it would pass the page's right or bottom edge.
        var menuX = x;
        if (menuX + programMenuId.width > pageId.width)
            menuX = x - programMenuId.width;
        var menuY = y;
        if (menuY + programMenuId.height > pageId.height)
            menuY = y - programMenuId.height;
        programMenuId.x = Math.max(0, menuX);
        programMenuId.y = Math.max(0, menuY);
        programMenuId.open();
    }

    // The file dialog starts on the desktop, or in the home folder where there is no
    // desktop folder (a dialog given a missing folder starts in the working folder).
    function openFileDialog() {
        var paths = Platform.StandardPaths;
        var found = paths.locate(Platform.StandardPaths.DesktopLocation, "",
                                 Platform.StandardPaths.LocateDirectory);
        fileDialogId.folder = paths.writableLocation(
                    String(found) !== "" ? Platform.StandardPaths.DesktopLocation
                                         : Platform.StandardPaths.HomeLocation);
        fileDialogId.open();
    }

    // "Run": Chrome and Firefox by the browser tools, any other program by itself.
    function runSelected() {
        programMenuId.close();
        if (!Controller.getIsDriverRun()) {
            mainWindow.showToast(0, qsTr("Before running the app, you need to make a program proxy connection first!") + Controller.emptyString);
            return;
        }
        var kind = Controller.browserKind(mainWindow.selectProgramName);
        if (kind === 1)
            Controller.startChromeProgram();
        else if (kind === 2)
            Controller.startFixefoxProgram(mainWindow.selectProgramPath,
                                           mainWindow.selectProgramPram);
        else
            Controller.startProgramByName(mainWindow.selectProgramPath,
                                          mainWindow.selectProgramPram);
    }

    function clearBrowserInfo() {
        if (!Controller.getIsDriverRun()) {
            mainWindow.tips = qsTr("You need to make a program proxy connection first!") + Controller.emptyString;
            loader2Id.source = "qrc:/Tips.qml";
            return;
        }
        if (Controller.clearBrowserCache() === true) {
            mainWindow.showToast(1, qsTr("Successfully cleared browser cache!") + Controller.emptyString);
        } else {
            mainWindow.tips = qsTr("Clearing failed: Please select the browser that needs to clear the info in the program setting interface first!") + Controller.emptyString;
            loader2Id.source = "qrc:/Tips.qml";
        }
    }

    function headerValue(value) {
        return value === "default" ? qsTr("default") : value;
    }

    // The header without a line on the program port.
    function clearLine() {
        ipText = "***.***.***.***";
        proxyInfoText = "";
        localProxyPort = "";
    }

    function resetHeader() {
        clearLine();
        mainWindow.timeZoneText = "default";
        chromeUseragentText = "default";
        firefoxUseragentText = "default";
    }

    // "Stop Proxy": the rotation's stop, the programs out of the driver tool, the header
    // reset, then the caches and the programs as the settings say.
    function stopProxy() {
        stopAutoProxy();
        Controller.delAllProxyProgramToDriver();
        resetHeader();
        if (Controller.getAutoClearBrowerCache())
            Controller.onlyClearBrowserCache();
        if (Controller.getAutoCloseApp())
            Controller.autoCloseFilterProgramThread();
    }

    // ---- the rotation ----------------------------------------------------------------
    // The delay: a whole number of 1 to 60 seconds, else 30.
    function checkedDelay(text) {
        var t = String(text).trim();
        if (!/^[0-9]+$/.test(t))
            return "30";
        var n = parseInt(t, 10);
        return n >= 1 && n <= 60 ? String(n) : "30";
    }
    // The switch time: 0.1 to 6 hours, else 1.
    function checkedHours(text) {
        var t = String(text).trim();
        if (!/^[0-9]+(\.[0-9]+)?$/.test(t))
            return "1";
        var h = parseFloat(t);
        return h >= 0.1 && h <= 6 ? t : "1";
    }

    function startAutoProxy() {
        if (programCount() <= 0) {
            mainWindow.tipsType = 1;
            mainWindow.tips = noProgramText + Controller.emptyString;
            loader2Id.source = "qrc:/Tips.qml";
            return;
        }
        delayInputId.text = checkedDelay(delayInputId.text);
        switchInputId.text = checkedHours(switchInputId.text);
        autoProxyRunning = true;
        var f = filterBarId.filters();
        Controller.startAutoProxy(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    }

    function stopAutoProxy() {
        autoProxyRunning = false;
        Controller.stopAutoProxy();
    }

    function reloadHistory() {
        var list = Controller.getProxyServerInfoListAutoHistory();
        historyLines = list === undefined || list === null ? [] : list;
    }

    function clearHistory() {
        Controller.clearAutoProxyHistory();
        reloadHistory();
    }

    function storeFilters() {
        Controller.setAutoProxyCountry(filterBarId.countryCombox.currentText);
        Controller.setAutoProxyState(filterBarId.stateCombox.currentText);
        Controller.setAutoProxyCity(filterBarId.cityCombox.currentText);
    }

    // ---- user agents -------------------------------------------------------------------
    function userAgentTag() {
        if (browserChoice === "chrome")
            return "chrome:" + chromeCountId.text;
        if (browserChoice === "firefox")
            return "firefox:" + firefoxCountId.text;
        return "chrome:" + chromeCountId.text + "-" + "firefox:" + firefoxCountId.text;
    }
    function generateUserAgents() {
        Controller.createUserAgent(userAgentTag());
    }

    // A click on a box ends its binding; the mirrored boxes are set here each time.
    function setAutoRunWhenChange(value) {
        Controller.setAutoRunAppWhenProxyChange(value);
        autoRunWhenChange = value;
        autoRunBoxId.checked = value;
        autoRunSettingBoxId.checked = value;
    }
    function setAutoChangeUseragent(value) {
        Controller.setAutoChangeUseragent(value);
        autoChangeUseragent = value;
        agentBoxId.checked = value;
        agentSettingBoxId.checked = value;
    }
    function setRule(model) {
        Controller.setProxyModel(model);
        Controller.changeProxyModel(model);
        showRule(model);
    }
    function showRule(model) {
        proxyModel = model;
        for (var i = 0; i < ruleRepeaterId.count; ++i)
            ruleRepeaterId.itemAt(i).checked = i === model;
    }
    property int proxyModel: Controller.getProxyModel()

    // The settings as they are now (a phone changed them).
    function showSettings() {
        filterBarId.setQuietly(filterBarId.countryCombox, Controller.getAutoProxyCountry());
        filterBarId.setQuietly(filterBarId.stateCombox, Controller.getAutoProxyState());
        filterBarId.setQuietly(filterBarId.cityCombox, Controller.getAutoProxyCity());
        switchInputId.text = String(Controller.getAutoSwitchTimerHourForAutoProxy());
        delayInputId.text = String(Controller.getDelayTimeBeforeRuning());
        var run = Controller.getAutoRunAppWhenProxyChange();
        autoRunWhenChange = run;
        autoRunBoxId.checked = run;
        autoRunSettingBoxId.checked = run;
        autoCloseBoxId.checked = Controller.getAutoCloseApp();
        autoZoneBoxId.checked = Controller.getAutoChangeTimeZone();
        showRule(Controller.getProxyModel());
    }

    Connections {
        target: Controller
        // A bind on the program port answered (or ended without an answer): the header shows
        // the line the programs now go through, none after a failure (its text is shown by
        // the binding handlers).
        function onBindPortForProgramProxyStatus(status, message, country, city) {
            if (!status) {
                pageId.clearLine();
                return;
            }
            pageId.ipText = message;
            pageId.proxyInfoText = "(" + country + "," + city + ")";
            pageId.localProxyPort = String(Controller.getPortForProgrameProxy());
        }
        function onTimeZoneChanged() {
            mainWindow.timeZoneText = Controller.getTimeZoneName();
        }
        function onGetLineListForAutoStatus(status, message) {
            if (status) {
                Controller.setPortSessionForAutoProxy();
                pageId.reloadHistory();
            } else {
                mainWindow.showToast(0, qsTr("Get proxy list fail!") + Controller.emptyString);
            }
        }
        function onProgramProxyStatus(message) {
            console.info("programProxyStatus:", message);
        }
        // Every answer replaces the list, a failed one with none.
        function onUseragentStatus(status) {
            pageId.userAgents = Controller.getUserAgentList();
        }
        function onAutoProxyParamChangeByPhone() {
            pageId.showSettings();
        }
        function onStartAutoProxyByPhone() {
            pageId.autoProxyRunning = true;
        }
        function onStopAutoProxyByPhone() {
            pageId.stopAutoProxy();
        }
        function onStartAutoProxyStatus(status) {
            if (status)
                pageId.autoProxyRunning = true;
        }
        function onStopAutoProxyStatus(status) {
            pageId.autoProxyRunning = false;
        }
    }
    // The browser tools' user-agent change.
    Connections {
        target: Controller
        function onChangeUseragentStatus(tag, useragent) {
            if (tag === "chrome")
                pageId.chromeUseragentText = useragent;
            else if (tag === "firefox")
                pageId.firefoxUseragentText = useragent;
        }
    }

    Clipboard {
        id: clipboardId
    }

    Platform.FileDialog {
        id: fileDialogId
        title: qsTr("choose program") + Controller.emptyString
        fileMode: Platform.FileDialog.OpenFile
        // Programs on this system need not end in ".exe": every file is offered, and the
        // list takes only executables.
        nameFilters: [qsTr("Programs (*)") + Controller.emptyString, "exe (*.exe *.lnk)",
                      qsTr("All files (*)") + Controller.emptyString]
        onAccepted: pageId.addProgram(file)
    }

    // ---- tabs ------------------------------------------------------------------------------
    ZQExclusiveGroup {
        id: tabGroupId
    }
    Row {
        id: tabRowId
        x: 20
        y: 14
        spacing: 30
        ZQExclusiveButton2 {
            id: programTabId
            objectName: "programTab"
            text: qsTr("Program") + Controller.emptyString
            checkColor: themeFontColor
            checked: true
            exclusiveGroup: tabGroupId
        }
        ZQExclusiveButton2 {
            id: autoProxyTabId
            objectName: "autoProxyProgramTab"
            text: qsTr("AutoProxy") + Controller.emptyString
            checkColor: themeFontColor
            exclusiveGroup: tabGroupId
            onCheckedChanged: {
                if (checked && pageId.historyLines.length === 0)
                    pageId.reloadHistory();
            }
        }
        ZQExclusiveButton2 {
            id: userAgentTabId
            objectName: "userAgentTab"
            text: qsTr("UserAgent") + Controller.emptyString
            checkColor: themeFontColor
            exclusiveGroup: tabGroupId
        }
        ZQExclusiveButton2 {
            id: settingTabId
            objectName: "programSettingTab"
            text: qsTr("Program Setting") + Controller.emptyString
            checkColor: themeFontColor
            exclusiveGroup: tabGroupId
        }
    }

    Rectangle {
        id: contentId
        anchors.top: tabRowId.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        radius: 6
        color: themeFuncationColor

        // ---- Program tab ---------------------------------------------------------------
        Item {
            id: programPaneId
            objectName: "programPane"
            anchors.fill: parent
            anchors.margins: 16
            visible: programTabId.checked

            Grid {
                id: headerRowsId
                columns: 2
                columnSpacing: 16
                rowSpacing: 10
                Text { text: qsTr("Local Proxy") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                TextEdit {
                    objectName: "localProxyText"
                    text: pageId.localProxyText
                    readOnly: true
                    selectByMouse: true
                    color: themeFontColor
                    font.pixelSize: 12
                }
                Text { text: qsTr("Proxy Info") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                Row {
                    spacing: 8
                    Text { objectName: "ipText"; textFormat: Text.PlainText; text: pageId.ipText; color: themeFontColor; font.pixelSize: 12 }
                    Text { objectName: "proxyInfoText"; textFormat: Text.PlainText; text: pageId.proxyInfoText; color: themeFontColor; font.pixelSize: 12 }
                }
                Text { text: qsTr("Timezone") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                Text { objectName: "timeZoneText"; text: pageId.headerValue(mainWindow.timeZoneText) + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                Text { objectName: "chromeUseragentLabel"; text: qsTr("Chrome useragent:") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                Text { objectName: "chromeUseragentText"; textFormat: Text.PlainText; text: pageId.headerValue(pageId.chromeUseragentText) + Controller.emptyString; color: themeFontColor; font.pixelSize: 12; width: 600; elide: Text.ElideRight }
                Text { objectName: "firefoxUseragentLabel"; text: qsTr("Firefox useragent:") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                Text { objectName: "firefoxUseragentText"; textFormat: Text.PlainText; text: pageId.headerValue(pageId.firefoxUseragentText) + Controller.emptyString; color: themeFontColor; font.pixelSize: 12; width: 600; elide: Text.ElideRight }
            }

            Row {
                anchors.right: parent.right
                anchors.top: parent.top
                spacing: 10
                ZQNorButton {
                    objectName: "clearBrowserInfoButton"
                    width: 150; height: 32; radius: 6
                    btText: qsTr("Clear Browser Info") + Controller.emptyString
                    buttonColor: comboxThemeColor
                    borderColor: btnBgColor
                    border.width: 1
                    textColor: themeFontColor
                    pixelSize: 12
                    onClicked: pageId.clearBrowserInfo()
                }
                ZQNorButton {
                    objectName: "stopProxyButton"
                    width: 110; height: 32; radius: 6
                    btText: qsTr("Stop Proxy") + Controller.emptyString
                    buttonColor: comboxThemeColor
                    borderColor: btnBgColor
                    border.width: 1
                    textColor: themeFontColor
                    pixelSize: 12
                    onClicked: pageId.stopProxy()
                }
                ZQNorButton {
                    objectName: "goProxyListButton"
                    width: 120; height: 32; radius: 6
                    btText: qsTr("Go Proxy List") + Controller.emptyString
                    buttonColor: themeBtnColor
                    textColor: "white"
                    pixelSize: 12
                    onClicked: mainWindow.showProxyList()
                }
            }

            Rectangle {
                id: gridFrameId
                anchors.top: headerRowsId.bottom
                anchors.topMargin: 16
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                radius: 6
                color: programBgColor

                GridView {
                    id: gridViewId
                    objectName: "programGrid"
                    anchors.fill: parent
                    anchors.margins: 10
                    clip: true
                    cellWidth: 90
                    cellHeight: 90
                    model: pageId.programs
                    delegate: Item {
                        id: tileId
                        objectName: "programTile"
                        width: 90
                        height: 90
                        readonly property var program: modelData
                        Image {
                            id: tileImageId
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 14
                            width: 36
                            height: 36
                            fillMode: Image.PreserveAspectFit
                            source: tileId.program.qId === -1 ? addProxyBtnIcon : tileId.program.qImage
                        }
                        Text {
                            anchors.top: tileImageId.bottom
                            anchors.topMargin: 6
                            width: parent.width - 6
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideMiddle
                            textFormat: Text.PlainText
                            text: tileId.program.qName
                            color: themeFontColor
                            font.pixelSize: 12
                        }
                        MouseArea {
                            id: tileMouseId
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.LeftButton | Qt.RightButton
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                var p = mapToItem(pageId, mouse.x, mouse.y);
                                pageId.tileClicked(tileId.program, mouse.button === Qt.RightButton,
                                                   p.x, p.y);
                            }
                        }
                        Image {
                            objectName: "deleteIcon"
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 8
                            source: "qrc:/image/btn_program_delete.png"
                            visible: tileId.program.qId !== -1
                                     && (tileMouseId.containsMouse || deleteMouseId.containsMouse)
                            MouseArea {
                                id: deleteMouseId
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: pageId.deleteProgram(tileId.program.qName)
                            }
                        }
                    }
                }
                DropArea {
                    objectName: "programDropArea"
                    anchors.fill: parent
                    onDropped: {
                        if (drop.hasUrls)
                            pageId.dropUrls(drop.urls);
                    }
                }
            }
        }

        // ---- AutoProxy tab ---------------------------------------------------------------
        Item {
            id: autoPaneId
            objectName: "autoProxyPane"
            anchors.fill: parent
            anchors.margins: 16
            visible: autoProxyTabId.checked

            ProxyFilterBar {
                id: filterBarId
                objectName: "autoProxyFilterBar"
                width: parent.width
                countryNoLimit: true
                searchButtons: false
                onCountryTyped: Controller.setAutoProxyCountry(text)
                onStateChosen: Controller.setAutoProxyState(text)
                onCityChosen: Controller.setAutoProxyCity(text)
                onClearClicked: {
                    clear();
                    pageId.storeFilters();
                }
                ZQNorButton {
                    objectName: "startAutoProxyButton"
                    width: 130; height: 30; radius: 6
                    visible: !pageId.autoProxyRunning
                    btText: qsTr("Start Auto Proxy") + Controller.emptyString
                    buttonColor: themeBtnColor
                    textColor: "white"
                    pixelSize: 12
                    onClicked: pageId.startAutoProxy()
                }
                ZQNorButton {
                    objectName: "stopAutoProxyButton"
                    width: 130; height: 30; radius: 6
                    visible: pageId.autoProxyRunning
                    btText: qsTr("Stop Auto Proxy") + Controller.emptyString
                    buttonColor: "#ff5764"
                    textColor: "white"
                    pixelSize: 12
                    onClicked: pageId.stopAutoProxy()
                }
            }
            // A chosen country is stored as a typed one is.
            Connections {
                target: filterBarId.countryCombox
                function onSelected(text) {
                    Controller.setAutoProxyCountry(text);
                }
            }

            Column {
                id: autoSettingsId
                anchors.top: filterBarId.bottom
                anchors.topMargin: 16
                spacing: 10
                Row {
                    spacing: 16
                    ZQCheckButton {
                        id: autoRunBoxId
                        objectName: "autoRunWhenChangeBox"
                        textShow: qsTr("Auto run program when using new proxy") + Controller.emptyString
                        colorText: themeFontColor
                        checked: pageId.autoRunWhenChange
                        onClicked: pageId.setAutoRunWhenChange(checked)
                    }
                    Text {
                        text: qsTr("Select programs to auto run:") + Controller.emptyString
                        color: themeFontColor
                        font.pixelSize: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    ZQNorButton {
                        objectName: "selectProgramsButton"
                        width: 70; height: 24; radius: 4
                        btText: qsTr("Select") + Controller.emptyString
                        buttonColor: comboxThemeColor
                        borderColor: btnBgColor
                        border.width: 1
                        textColor: themeFontColor
                        pixelSize: 12
                        onClicked: programTabId.checked = true
                    }
                }
                Row {
                    spacing: 8
                    Text { text: qsTr("Delay:") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                    ZQLineEditNormal {
                        id: delayInputId
                        objectName: "delayInput"
                        width: 60; height: 28
                        placeholderText: ""
                        text: String(Controller.getDelayTimeBeforeRuning())
                        validator: IntValidator { bottom: 1; top: 60 }
                        onTextChanged: {
                            var n = parseInt(text, 10);
                            if (!isNaN(n))
                                Controller.setDelayTimeBeforeRuning(n);
                        }
                    }
                    Text { text: qsTr("Seconds before running the program") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                }
                Row {
                    spacing: 8
                    Text { text: qsTr("Auto switch time:") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                    ZQLineEditNormal {
                        id: switchInputId
                        objectName: "switchInput"
                        width: 60; height: 28
                        placeholderText: ""
                        text: String(Controller.getAutoSwitchTimerHourForAutoProxy())
                        validator: RegExpValidator { regExp: /^(0(\.[1-9]?)?|[1-5](\.[0-9]?)?|6(\.0?)?)$/ }
                        onTextChanged: {
                            var h = parseFloat(text);
                            if (!isNaN(h))
                                Controller.setAutoSwitchTimerHourForAutoProxy(h);
                        }
                    }
                    Text { text: qsTr("hours to automatically switch new Proxy IP (hour ≤ 6)") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                }
            }

            Row {
                id: historyTitleId
                anchors.top: autoSettingsId.bottom
                anchors.topMargin: 16
                spacing: 12
                Text { text: qsTr("Auto Proxy History") + Controller.emptyString; color: themeFontColor; font.pixelSize: 14; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                ZQNorButton {
                    objectName: "clearHistoryButton"
                    width: 60; height: 24; radius: 4
                    btText: qsTr("Clear") + Controller.emptyString
                    buttonColor: comboxThemeColor
                    borderColor: btnBgColor
                    border.width: 1
                    textColor: themeFontColor
                    pixelSize: 12
                    onClicked: pageId.clearHistory()
                }
            }
            Rectangle {
                id: historyHeadId
                anchors.top: historyTitleId.bottom
                anchors.topMargin: 8
                width: parent.width
                height: 32
                color: listviewHeaderThemeColor
                Row {
                    anchors.fill: parent
                    Repeater {
                        // Read again when the language changes (emptyString).
                        model: [qsTr("ProxyIP"), qsTr("Ping"), qsTr("Country "), qsTr("City"),
                                qsTr("ZIP"), qsTr("Bind time"), qsTr("Online")]
                               .map(function(t) { return t + Controller.emptyString; })
                        Text {
                            width: historyHeadId.width / 7
                            height: 32
                            verticalAlignment: Text.AlignVCenter
                            leftPadding: 10
                            text: modelData
                            color: themeFontColor
                            font.pixelSize: 12
                        }
                    }
                }
            }
            ListView {
                objectName: "historyList"
                anchors.top: historyHeadId.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                model: pageId.historyLines
                delegate: Rectangle {
                    width: historyHeadId.width
                    height: 32
                    color: index % 2 ? listviewRectBgColor2 : listviewRectBgColor1
                    readonly property var line: modelData
                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: [line.qIp, String(line.qPing), line.qCountry, line.qCity, line.qZip,
                                    Cells.bindTime(line) + Controller.emptyStringForTimeZone,
                                    String(line.qOnLine)]
                            Row {
                                width: historyHeadId.width / 7
                                height: 32
                                spacing: 4
                                leftPadding: 10
                                Image {
                                    visible: index === 2
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 20; height: 14
                                    source: index === 2 ? Controller.getCountryImageUrl(line.qCountry) : ""
                                }
                                Text {
                                    objectName: "historyCell"
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: modelData
                                    color: themeFontColor
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- UserAgent tab -----------------------------------------------------------------
        Item {
            id: userAgentPaneId
            objectName: "userAgentPane"
            anchors.fill: parent
            anchors.margins: 16
            visible: userAgentTabId.checked

            Row {
                id: userAgentBarId
                spacing: 10
                ZQCombox {
                    objectName: "browserCombox"
                    width: 110; height: 30
                    model: ["all", "chrome", "firefox"]
                    currentText: pageId.browserChoice
                    editEnbale: false
                    fillColor: comboxThemeColor
                    boderColor: comboxBorderColor
                    textColor: themeFontColor
                    hoverColor: themeFontColor
                    selectFillColor: popupThemeEnterColor
                    onSelected: pageId.browserChoice = text
                }
                Text { visible: pageId.browserChoice !== "firefox"; text: "chrome:"; color: themeFontColor; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                ZQLineEditNormal {
                    id: chromeCountId
                    objectName: "chromeCountInput"
                    visible: pageId.browserChoice !== "firefox"
                    width: 60; height: 30
                    placeholderText: ""
                    text: "10"
                    validator: IntValidator { bottom: 0; top: 100 }
                }
                Text { visible: pageId.browserChoice !== "chrome"; text: "firefox:"; color: themeFontColor; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                ZQLineEditNormal {
                    id: firefoxCountId
                    objectName: "firefoxCountInput"
                    visible: pageId.browserChoice !== "chrome"
                    width: 60; height: 30
                    placeholderText: ""
                    text: "10"
                    validator: IntValidator { bottom: 0; top: 100 }
                }
                ZQNorButton {
                    objectName: "generateButton"
                    width: 90; height: 30; radius: 6
                    btText: qsTr("Generate") + Controller.emptyString
                    buttonColor: themeBtnColor
                    textColor: "white"
                    pixelSize: 12
                    onClicked: pageId.generateUserAgents()
                }
                ZQCheckButton {
                    id: agentBoxId
                    objectName: "autoChangeUseragentBox"
                    anchors.verticalCenter: parent.verticalCenter
                    textShow: qsTr("Auto change useragent") + Controller.emptyString
                    colorText: themeFontColor
                    checked: pageId.autoChangeUseragent
                    onClicked: pageId.setAutoChangeUseragent(checked)
                }
            }
            Rectangle {
                id: agentHeadId
                anchors.top: userAgentBarId.bottom
                anchors.topMargin: 12
                width: parent.width
                height: 32
                color: listviewHeaderThemeColor
                Row {
                    anchors.fill: parent
                    Text { width: 60; height: 32; leftPadding: 10; verticalAlignment: Text.AlignVCenter; text: qsTr("ID") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                    Text { width: 100; height: 32; leftPadding: 10; verticalAlignment: Text.AlignVCenter; text: qsTr("Browser") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                    Text { width: agentHeadId.width - 240; height: 32; leftPadding: 10; verticalAlignment: Text.AlignVCenter; text: qsTr("Useragent") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                    Text { width: 80; height: 32; leftPadding: 10; verticalAlignment: Text.AlignVCenter; text: qsTr("Copy") + Controller.emptyString; color: themeFontColor; font.pixelSize: 12 }
                }
            }
            ListView {
                objectName: "userAgentList"
                anchors.top: agentHeadId.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                model: pageId.userAgents
                delegate: Rectangle {
                    width: agentHeadId.width
                    height: 32
                    color: index % 2 ? listviewRectBgColor2 : listviewRectBgColor1
                    Row {
                        anchors.fill: parent
                        Text { width: 60; height: 32; leftPadding: 10; verticalAlignment: Text.AlignVCenter; textFormat: Text.PlainText; text: modelData.qId; color: themeFontColor; font.pixelSize: 12 }
                        Text { width: 100; height: 32; leftPadding: 10; verticalAlignment: Text.AlignVCenter; textFormat: Text.PlainText; text: modelData.qTag; color: themeFontColor; font.pixelSize: 12 }
                        Text { width: agentHeadId.width - 240; height: 32; leftPadding: 10; verticalAlignment: Text.AlignVCenter; textFormat: Text.PlainText; text: modelData.qUseragent; elide: Text.ElideRight; color: themeFontColor; font.pixelSize: 12 }
                        Image {
                            objectName: "copyUserAgent"
                            anchors.verticalCenter: parent.verticalCenter
                            source: mainWindow.themed("btn_copy_n")
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    clipboardId.setText(modelData.qUseragent);
                                    mainWindow.showToast(1, qsTr("Copy Success!") + Controller.emptyString);
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- Program Setting tab -------------------------------------------------------
        Flickable {
            id: settingPaneId
            objectName: "programSettingPane"
            anchors.fill: parent
            anchors.margins: 16
            visible: settingTabId.checked
            clip: true
            contentHeight: settingColumnId.height

            Column {
                id: settingColumnId
                spacing: 12
                width: parent.width
                Text { text: qsTr("Select the browser that needs to clear the info:") + Controller.emptyString; color: themeFontColor; font.pixelSize: 14; font.bold: true }
                Row {
                    spacing: 24
                    ZQCheckButton { objectName: "clearChromeBox"; textShow: qsTr("Chrome") + Controller.emptyString; colorText: themeFontColor; checked: Controller.getClearChrome(); onClicked: Controller.setClearChrome(checked) }
                    ZQCheckButton { objectName: "clearFirefoxBox"; textShow: qsTr("Firefox") + Controller.emptyString; colorText: themeFontColor; checked: Controller.getClearFirefox(); onClicked: Controller.setClearFirefox(checked) }
                    ZQCheckButton { objectName: "clearEdgeBox"; textShow: qsTr("Edge") + Controller.emptyString; colorText: themeFontColor; checked: Controller.getClearEdge(); onClicked: Controller.setClearEdge(checked) }
                    ZQCheckButton { objectName: "clearIEBox"; textShow: qsTr("IE") + Controller.emptyString; colorText: themeFontColor; checked: Controller.getClearIE(); onClicked: Controller.setClearIE(checked) }
                }
                ZQCheckButton {
                    objectName: "autoClearBrowserBox"
                    textShow: qsTr("Auto clear browser info when you click \"Connect\" or \"Stop Proxy\"") + Controller.emptyString
                    colorText: themeFontColor
                    checked: Controller.getAutoClearBrowerCache()
                    onClicked: Controller.setAutoClearBrowerCache(checked)
                }
                ZQCheckButton {
                    id: autoCloseBoxId
                    objectName: "autoCloseAppBox"
                    textShow: qsTr("Auto close program when proxy changes") + Controller.emptyString
                    colorText: themeFontColor
                    checked: Controller.getAutoCloseApp()
                    onClicked: Controller.setAutoCloseApp(checked)
                }
                ZQCheckButton {
                    id: autoRunSettingBoxId
                    objectName: "autoRunWhenChangeSettingBox"
                    textShow: qsTr("Auto run program when using new proxy") + Controller.emptyString
                    colorText: themeFontColor
                    checked: pageId.autoRunWhenChange
                    onClicked: pageId.setAutoRunWhenChange(checked)
                }
                ZQCheckButton {
                    objectName: "autoRunAppBox"
                    textShow: qsTr("Auto run App after clicking \"Clear Browser Info\" (If already open, the app will be restarted)") + Controller.emptyString
                    colorText: themeFontColor
                    checked: Controller.getAutoRunApp()
                    onClicked: Controller.setAutoRunApp(checked)
                }
                ZQCheckButton {
                    id: autoZoneBoxId
                    objectName: "autoChangeTimeZoneBox"
                    textShow: qsTr("Auto change TimeZone") + Controller.emptyString
                    colorText: themeFontColor
                    checked: Controller.getAutoChangeTimeZone()
                    onClicked: Controller.setAutoChangeTimeZone(checked)
                }
                ZQCheckButton {
                    id: agentSettingBoxId
                    objectName: "autoChangeUseragentSettingBox"
                    textShow: qsTr("Auto change useragent") + Controller.emptyString
                    colorText: themeFontColor
                    checked: pageId.autoChangeUseragent
                    onClicked: pageId.setAutoChangeUseragent(checked)
                }
                Text { text: qsTr("Proxy rules") + Controller.emptyString; color: themeFontColor; font.pixelSize: 14; font.bold: true }
                ZQExclusiveGroup {
                    id: ruleGroupId
                }
                Repeater {
                    id: ruleRepeaterId
                    model: [
                        qsTr("\"Proxy\" the entire system with all appliactions network connections including system connections to work trough the proxy"),
                        qsTr("Only \"proxy\" the appliactions in \"Program\" tab,the others go through your local network"),
                        qsTr("Only \"proxy\" the appliactions in \"Program\" tab,block the others for internet connections")
                    ].map(function(t) { return t + Controller.emptyString; })
                    ZQRadioButton {
                        objectName: "ruleButton" + index
                        radioText: modelData
                        radioTextColor: themeFontColor
                        pixelSize: 12
                        exclusiveGroup: ruleGroupId
                        checked: pageId.proxyModel === index
                        onClick: pageId.setRule(index)
                    }
                }
            }
        }
    }

    // ---- the program menu ----------------------------------------------------------------
    C2.Popup {
        id: programMenuId
        objectName: "programMenu"
        width: 177
        // The entries' own heights: a positioner's height would come a frame late, with
        // the box drawn short of its last entry meanwhile.
        height: menuEntriesId.children.length * 36
        padding: 0
        z: 2500
        background: Rectangle {
            color: popupThemeColor
            border.color: comboxBorderColor
            radius: 6
        }
        Column {
            id: menuEntriesId
            width: parent.width
            RowMenuEntry {
                objectName: "goProxyListEntry"
                text: qsTr("Go Proxy List") + Controller.emptyString
                onClicked: { programMenuId.close(); mainWindow.showProxyList(); }
            }
            RowMenuEntry {
                objectName: "goStaticListEntry"
                text: qsTr("Go Static Proxy List") + Controller.emptyString
                onClicked: { programMenuId.close(); mainWindow.showStaticList(); }
            }
            RowMenuEntry {
                objectName: "runEntry"
                text: qsTr("Run") + Controller.emptyString
                onClicked: pageId.runSelected()
            }
            RowMenuEntry {
                objectName: "deleteEntry"
                text: qsTr("Delete") + Controller.emptyString
                onClicked: { programMenuId.close(); pageId.deleteProgram(mainWindow.selectProgramName); }
            }
            RowMenuEntry {
                objectName: "launchOptionsEntry"
                text: qsTr("Set Launch Options") + Controller.emptyString
                onClicked: { programMenuId.close(); loader2Id.source = "qrc:/SetLaunchOptions.qml"; }
            }
        }
    }
}

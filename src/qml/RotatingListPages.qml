import QtQuick 2.12
import QtQuick.Controls 2.12 as C2
import Qt.Controller 1.0

// The list pages of "Rotating Residential IPs": the sub-tab row ("Proxy List", "Today
// List", "Favorite List", "Auto Proxy", "API Proxy"), the page flags they and the left
// navigation set, and the Proxy List page: its filter bar with the automatic refresh, the
// table, the "Show" count, the row clicks and the catalogue handlers. It reads and writes
// the main window's page flags and selection by name.
Item {
    id: pagesId

    readonly property alias proxyListBar: proxyListBarId
    readonly property alias proxyTable: proxyTableId
    readonly property alias refreshTimer: timerToGetLineList
    readonly property alias rowMenu: popupId
    readonly property alias subTabGroup: subTabGroupId
    readonly property alias todayPage: todayPageId
    readonly property alias favoritePage: favoritePageId
    readonly property bool apiProxyShown: apiProxyTabId.checked
    // The main window's IP-check row belongs to the list sub-tabs.
    readonly property bool ipCheckRowShown: proxyListTabId.checked || todayListTabId.checked
                                            || favoriteListTabId.checked
    readonly property alias autoProxyPage: autoProxyPageId
    readonly property alias apiProxyPage: apiProxyPageId
    // The favourite lines (their page draws them).
    property var favoriteLines: []
    // The room below the tables of the three sub-tabs with the "Show" count: the count and
    // the gap above it.
    readonly property real showRowSpace: subPagesId.height - showRowId.y + 10
    // Set while a Proxy List request is on its way: a refresh tick then sends nothing.
    property bool refreshBusy: false

    // ---- page flags -------------------------------------------------------------------

    function setFlags(all, today, favorite, isStaticPage, portAutoProxy) {
        if (all !== undefined)
            isAllList = all;
        if (today !== undefined)
            isToday = today;
        if (favorite !== undefined)
            isFavorite = favorite;
        if (isStaticPage !== undefined)
            isStatic = isStaticPage;
        if (portAutoProxy !== undefined)
            isPortAutoProxy = portAutoProxy;
    }

    // The Today page's lines for the "Show" count.
    function assignTodayLines(num) {
        todayPageId.setLines(Controller.getTodayProxyServerInfo(num, Controller.getIsAuthByIp()));
    }

    function assignFavoriteLines() {
        var list = Controller.getFavoriteProxyServerInfo();
        favoriteLines = list === undefined ? [] : list;
        favoritePageId.setLines(favoriteLines);
    }

    // The flags of a sub-tab that became checked (also when the rotating area is shown
    // again, for the sub-tab that is checked then).
    function subTabChecked(tab) {
        if (tab === proxyListTabId) {
            setFlags(true, false, false, false, false);
        } else if (tab === todayListTabId) {
            setFlags(false, true, false, false, false);
            assignTodayLines(getLineNum);
        } else if (tab === favoriteListTabId) {
            setFlags(false, false, true, false, false);
            favoritePageId.bar.clear();
            assignFavoriteLines();
        } else if (tab === autoProxyTabId) {
            setFlags(false, false, false, false, true);
            favoritePageId.bar.clear();
            assignFavoriteLines();
        } else if (tab === apiProxyTabId) {
            setFlags(undefined, undefined, false, false, undefined);
            mainWindow.refreshApiLink();
        }
    }

    function showProxyListTab() {
        proxyListTabId.checked = true;
    }

    function currentSubTab() {
        var tabs = [proxyListTabId, todayListTabId, favoriteListTabId, autoProxyTabId,
                    apiProxyTabId];
        for (var i = 0; i < tabs.length; ++i) {
            if (tabs[i].checked)
                return tabs[i];
        }
        return proxyListTabId;
    }

    Connections {
        target: rotatingTabId
        function onCheckedChanged() {
            if (!rotatingTabId.checked)
                return;
            pagesId.setFlags(undefined, undefined, false, false, undefined);
            pagesId.subTabChecked(pagesId.currentSubTab());
        }
    }
    Connections {
        target: staticTabId
        function onCheckedChanged() {
            if (staticTabId.checked)
                pagesId.setFlags(undefined, false, false, true, undefined);
        }
    }
    Connections {
        target: programProxyTabId
        function onCheckedChanged() {
            pagesId.setFlags(undefined, undefined, false, false, undefined);
        }
    }
    Connections {
        target: settingTabId
        function onCheckedChanged() {
            if (settingTabId.checked)
                pagesId.setFlags(undefined, undefined, undefined, false, undefined);
        }
    }

    // ---- messages -----------------------------------------------------------------------

    function toast(type, text) {
        tipsRectId.show(type, text);
    }

    function showTipsDialog(text) {
        tips = text;
        mainWindow.openTips("qrc:/Tips.qml");
    }

    // Signed in: true. Otherwise the Login dialog with the error toast.
    function signedInOrLogin() {
        if (Controller.getIsLogin())
            return true;
        loader2Id.source = "qrc:/Login.qml";
        toast(0, qsTr("Please log in first!"));
        return false;
    }

    // ---- requests -----------------------------------------------------------------------

    function proxyListFilters() {
        return proxyListBarId.filters();
    }

    // Every Proxy List request goes out here, so that the automatic refresh knows one is
    // on its way.
    function sendLineList(num, isAppend, batch) {
        var f = proxyListFilters();
        refreshBusy = true;
        Controller.getLineList(f[0], f[1], f[2], f[3], f[4], f[5], f[6], num, isAppend === true,
                               batch === true);
    }

    // The current list page again, by the page flags.
    function reloadByFlags() {
        if (isToday) {
            Controller.getTodayList("0");
            Controller.getTodayList("1");
            Controller.getTodayList("3");
            Controller.getTodayList("4");
        } else if (isFavorite) {
            Controller.getFavoriteList();
        } else if (isStatic) {
            Controller.getUserStaticIpInfo();
        } else {
            sendLineList(getLineNum);
        }
    }

    function search() {
        if (!signedInOrLogin())
            return;
        loadingId.visible = true;
        sendLineList(getLineNum);
    }

    function clearFilters() {
        proxyListBarId.clear();
        if (!Controller.getIsLogin())
            return;
        loadingId.visible = true;
        reloadByFlags();
    }

    function refresh() {
        if (!signedInOrLogin())
            return;
        loadingId.visible = true;
        reloadByFlags();
    }

    // "Clear filters" of the Today and Favorite bars (their boxes are empty by now).
    function clearedUserBar() {
        if (!Controller.getIsLogin())
            return;
        loadingId.visible = true;
        reloadByFlags();
    }

    function isBatchOverlayShown() {
        return String(loader4Id.source) === "qrc:/BatchBindTips.qml";
    }

    // One tick of the automatic refresh: a plain request while signed in, unless a request
    // is on its way or a batch waits for its lines (a plain request would end the batch).
    function refreshTick() {
        if (!Controller.getIsLogin() || refreshBusy || isBatchOverlayShown())
            return;
        sendLineList(getLineNum);
    }

    function allowProxyListRefresh() {
        refreshBusy = false;
    }

    function reloadProxyList() {
        proxyTableId.setLines(Controller.getProxyServerInfo());
    }

    function setAutoRefresh(on) {
        Controller.setIsAutoRefresh(on);
        if (on)
            timerToGetLineList.start();
        else
            timerToGetLineList.stop();
    }

    function setRefreshMinutes(minutes) {
        Controller.setAutoRefreshTime(minutes);
        timerToGetLineList.interval = minutes * 60000;
        if (autoRefreshBoxId.checked)
            timerToGetLineList.restart();
    }

    function setShowNumber(num) {
        getLineNum = num;
        Controller.setShowNumber(num);
        assignTodayLines(num);
        if (Controller.getIsLogin())
            sendLineList(num);
    }

    function sortBy(header, isDesc, key) {
        proxyTableId.setLines(Controller.sortAllProxyList(isDesc, key));
        // "ip" sorts descending on true, every other key ascending.
        header.sortedDown = key === "ip" ? isDesc : !isDesc;
        header.isDesc = !isDesc;
    }

    // ---- selection ----------------------------------------------------------------------

    function emptyOrDash(text) {
        return text === undefined || text === null || text === "" || text === "-";
    }

    // "US-Dallas-Texas"; "random" for a missing city or state.
    function areaText(line) {
        return line.qCountry + "-" + (emptyOrDash(line.qCity) ? "random" : line.qCity) + "-"
                + (emptyOrDash(line.qState) ? "random" : line.qState);
    }

    function select(fullIndex, line) {
        selectPoolType = line.qPoolType;
        selectOperatorType = line.qOperatorType;
        selectIp = line.qIp;
        selectServer = line.qProxyIp;
        selectSn = line.qSn;
        selectSessionId = line.qSessionId;
        selectRegion = line.qRegion;
        selectCountry = line.qCountry;
        selectCity = line.qCity;
        selectOnline = true;
        selectIndex = fullIndex;
        selectArea = areaText(line);
        selectListPage = "all";
    }

    // The toast of a row action that needs the engine and a signed-in user: the Proxy List
    // shows its two texts untranslated, the Today and Favorite pages in the language shown.
    function refuseRowAction(translated) {
        if (!Controller.getIsLogin())
            toast(0, translated ? qsTr("Please login first!") : "Please login first!");
        else
            toast(0, translated ? qsTr("Please start the proxy first!")
                                : "Please start the proxy first!");
    }

    // The row menu at (x, y) of the right-hand area, kept 10 pixels inside it, for a line
    // of the list item list.
    function openRowMenu(x, y, list) {
        popupId.listArea = list;
        popupId.refresh();
        var w = popupId.width;
        var h = popupId.height;
        popupId.x = Math.max(10, Math.min(x, rightRectId.width - w - 10));
        popupId.y = Math.max(10, Math.min(y, rightRectId.height - h - 10));
        popupId.open();
    }

    function rowClicked(fullIndex, line, button, x, y) {
        select(fullIndex, line);
        if (Controller.getIsDisableIp()) {
            toast(0, qsTr("Prohibited in China's network environment!"));
            return;
        }
        if (Controller.getIsStart() && Controller.getIsLogin()) {
            if (button === Qt.RightButton) {
                var p = proxyTableId.mapToItem(rightRectId, x, y);
                openRowMenu(p.x, p.y, proxyTableId);
            }
            return;
        }
        refuseRowAction(false);
    }

    function rowDoubleClicked(fullIndex, line) {
        if (!Controller.getIsOpenProgramFun())
            return;
        select(fullIndex, line);
        if (Controller.getIsDisableIp()) {
            toast(0, qsTr("Prohibited in China's network environment!"));
            return;
        }
        if (Controller.getIsStart() && Controller.getIsLogin()) {
            mainWindow.setPortSessionForProgram();
            return;
        }
        refuseRowAction(false);
    }

    // The Today and Favorite rows: the selection (the Today page also sets the port),
    // the page and the line's pool type and operator for the bind, and for a single
    // click the charge decision.
    function selectUserLine(page, index, line, withPort) {
        select(index, line);
        selectListPage = page;
        selectOnline = line.qOnLine;
        if (withPort)
            selectPort = line.qBindPort;
    }

    // An online line must be charged again when it expired or was taken on another
    // device; an offline line keeps the decision (it opens no menu).
    function chargeDecision(line) {
        if (!line.qOnLine)
            return;
        isRecharge = line.qIsExpired;
        if (line.qIsFromOtherDevice)
            isRecharge = true;
    }

    function userRowClicked(page, table, index, line, button, x, y) {
        selectUserLine(page, index, line, page === "today");
        chargeDecision(line);
        if (Controller.getIsDisableIp()) {
            toast(0, qsTr("Prohibited in China's network environment!"));
            return;
        }
        if (!Controller.getIsStart() || !Controller.getIsLogin()) {
            refuseRowAction(true);
            return;
        }
        if (!line.qOnLine) {
            toast(0, qsTr("Line Offline!"));
            return;
        }
        if (button === Qt.RightButton) {
            var p = table.mapToItem(rightRectId, x, y);
            openRowMenu(p.x, p.y, table);
        }
    }

    function userRowDoubleClicked(page, index, line) {
        if (!Controller.getIsOpenProgramFun())
            return;
        selectUserLine(page, index, line, false);
        if (Controller.getIsDisableIp()) {
            toast(0, qsTr("Prohibited in China's network environment!"));
            return;
        }
        if (!Controller.getIsStart() || !Controller.getIsLogin()) {
            refuseRowAction(true);
            return;
        }
        if (!line.qOnLine) {
            toast(0, qsTr("Line Offline!"));
            return;
        }
        mainWindow.setPortSessionForProgram();
    }

    // The answer to a favourite change: both lists again, and its toast.
    function favoriteChanged(status, operType) {
        loadingId.visible = false;
        if (status) {
            assignTodayLines(Controller.getShowNumber());
            assignFavoriteLines();
            toast(1, operType === 1 ? qsTr("Successfully added to the favorites list!")
                                    : qsTr("Successfully removed from favorites list!"));
        } else {
            toast(0, operType === 1 ? qsTr("Failed to add to favorites list!")
                                    : qsTr("Failed removed from favorites list!"));
        }
    }

    function remarkChanged(status) {
        if (status) {
            toast(1, qsTr("Successfully modified remarks!"));
            Controller.getFavoriteList();
        } else {
            toast(0, qsTr("Failed to modify remarks!"));
        }
    }

    function favoriteListAnswered(status) {
        loadingId.visible = false;
        if (status)
            assignFavoriteLines();
    }

    // ---- today and favourite handlers ---------------------------------------------------

    Connections {
        target: Controller
        // A change of the today list (a return, a sweep, a reply): the Today list as the
        // bar searches it, and the favourites, which a return drops lines from too.
        function onTodayListChanged() {
            todayPageId.assignSearched();
            pagesId.assignFavoriteLines();
        }
        function onGetTodayListStatus(status, message) {
            loadingId.visible = false;
            todayPageId.assignShown();
        }
    }
    // The favourites' own signals.
    Connections {
        target: Controller
        function onGetFavoriteListStatus(status, message) {
            pagesId.favoriteListAnswered(status);
        }
        function onFavoriteProxyListChanged(status, operType) {
            pagesId.favoriteChanged(status, operType);
        }
        function onUpdateFavoriteListStatus(status) {
            pagesId.remarkChanged(status);
        }
    }

    // ---- catalogue handlers -------------------------------------------------------------

    Connections {
        target: Controller
        function onGetLineListStatus(status, isAppend, message) {
            pagesId.allowProxyListRefresh();
            loadingId.visible = false;
            if (!status) {
                // A refused batch list is reported once, by the batch's end toast.
                if (!Controller.getIsBatchSet())
                    pagesId.showTipsDialog(message);
                return;
            }
            pagesId.reloadProxyList();
            if (isAppend)
                proxyTableId.setCurrentFullIndex(proxyTableId.lines.length - 100);
            pagesId.toast(1, qsTr("Get proxy list success!"));
        }
        function onGetAreaListStatus(status, message) {
            if (!status) {
                pagesId.showTipsDialog(message);
                return;
            }
            proxyListBarId.countryCombox.model = Controller.getCountryNameList();
            proxyListBarId.stateCombox.model = Controller.searchStateNameList("", "");
            proxyListBarId.cityCombox.model = Controller.searchCityNameList("", "", "");
            var bars = [todayPageId.bar, favoritePageId.bar];
            for (var i = 0; i < bars.length; ++i) {
                bars[i].countryCombox.model = Controller.getCountryNameListNoLimit();
                bars[i].stateCombox.model = Controller.searchStateNameList("", "");
                bars[i].cityCombox.model = Controller.searchCityNameList("", "", "");
            }
        }
    }
    // A new ISP or ZIP list refills the boxes of every filter bar from the Proxy List's
    // country and an empty text (the other pages' bars take the same names).
    Connections {
        target: Controller
        function onGetAsnListStatus(status) {
            if (!status)
                return;
            var list = Controller.searchIspListV2(proxyListBarId.countryCombox.currentText, "");
            proxyListBarId.ispCombox.model = list;
            todayPageId.bar.ispCombox.model = list;
            favoritePageId.bar.ispCombox.model = list;
        }
        function onGetZipListStatus(status) {
            if (!status)
                return;
            var list = Controller.searchZipList(proxyListBarId.countryCombox.currentText, "");
            proxyListBarId.zipCombox.model = list;
            todayPageId.bar.zipCombox.model = list;
            favoritePageId.bar.zipCombox.model = list;
        }
    }

    // ---- layout -------------------------------------------------------------------------

    ZQExclusiveGroup {
        id: subTabGroupId
    }

    Row {
        id: subTabsId
        x: 20
        spacing: 10
        ZQExclusiveButton2 {
            id: proxyListTabId
            objectName: "proxyListTab"
            text: qsTr("Proxy List") + Controller.emptyString
            checkColor: themeFontColor
            checked: true
            exclusiveGroup: subTabGroupId
            onCheckedChanged: if (checked) pagesId.subTabChecked(proxyListTabId)
        }
        ZQExclusiveButton2 {
            id: todayListTabId
            objectName: "todayListTab"
            text: qsTr("Today List") + Controller.emptyString
            checkColor: themeFontColor
            exclusiveGroup: subTabGroupId
            onCheckedChanged: if (checked) pagesId.subTabChecked(todayListTabId)
        }
        ZQExclusiveButton2 {
            id: favoriteListTabId
            objectName: "favoriteListTab"
            text: qsTr("Favorite List") + Controller.emptyString
            checkColor: themeFontColor
            exclusiveGroup: subTabGroupId
            onCheckedChanged: if (checked) pagesId.subTabChecked(favoriteListTabId)
        }
        ZQExclusiveButton2 {
            id: autoProxyTabId
            objectName: "autoProxyTab"
            text: qsTr("Auto Proxy") + Controller.emptyString
            checkColor: themeFontColor
            exclusiveGroup: subTabGroupId
            onCheckedChanged: if (checked) pagesId.subTabChecked(autoProxyTabId)
        }
        ZQExclusiveButton2 {
            id: apiProxyTabId
            objectName: "apiProxyTab"
            text: qsTr("API Proxy") + Controller.emptyString
            checkColor: themeFontColor
            exclusiveGroup: subTabGroupId
            onCheckedChanged: if (checked) pagesId.subTabChecked(apiProxyTabId)
        }
    }

    Item {
        id: subPagesId
        anchors.top: subTabsId.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            id: proxyListPageId
            objectName: "proxyListPage"
            anchors.fill: parent
            visible: proxyListTabId.checked

            ProxyFilterBar {
                id: proxyListBarId
                objectName: "proxyListBar"
                x: 20
                y: 10
                width: parent.width - 40
                onSearchClicked: pagesId.search()
                onClearClicked: pagesId.clearFilters()
                onRefreshClicked: pagesId.refresh()

                Image {
                    objectName: "autoRefreshClock"
                    anchors.verticalCenter: parent.verticalCenter
                    source: btnAutoTime
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: autoRefreshRowId.visible = !autoRefreshRowId.visible
                    }
                }
                Row {
                    id: autoRefreshRowId
                    objectName: "autoRefreshControls"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    visible: Controller.getIsShowAutoRefresh()
                    ZQCheckButton {
                        id: autoRefreshBoxId
                        objectName: "autoRefreshBox"
                        anchors.verticalCenter: parent.verticalCenter
                        textShow: qsTr("Auto Refresh") + Controller.emptyString
                        colorText: themeFontColor
                        checked: Controller.getIsAutoRefresh()
                        onClicked: pagesId.setAutoRefresh(checked)
                    }
                    ZQCombox {
                        id: refreshMinutesId
                        objectName: "refreshMinutes"
                        width: 60
                        editEnbale: false
                        model: ["5", "10", "15", "30", "60"]
                        currentText: String(Controller.getAutoRefreshTime())
                        fillColor: comboxThemeColor
                        bgColor: popupThemeColor
                        boderColor: comboxBorderColor
                        textColor: themeFontColor
                        hoverColor: themeFontColor
                        selectFillColor: popupThemeEnterColor
                        placeholderText: ""
                        onSelected: pagesId.setRefreshMinutes(Number(text))
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("(min)") + Controller.emptyString
                        color: themeFontColor
                        font.pixelSize: 12
                    }
                }
            }

            ProxyListView {
                id: proxyTableId
                objectName: "proxyTable"
                anchors.top: proxyListBarId.bottom
                anchors.topMargin: 16
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.bottomMargin: pagesId.showRowSpace
                showsRealIp: isToday
                onRowClicked: pagesId.rowClicked(fullIndex, line, button, x, y)
                onRowDoubleClicked: pagesId.rowDoubleClicked(fullIndex, line)
                onSortClicked: pagesId.sortBy(header, isDesc, key)
            }

        }

        // The "Show" count of the Proxy List, Today List and Favorite List sub-tabs, below
        // their tables.
        Row {
            id: showRowId
            objectName: "showRow"
            visible: proxyListTabId.checked || todayListTabId.checked
                     || favoriteListTabId.checked
            z: 1
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 60
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Show") + Controller.emptyString
                color: themeFontColor
                font.pixelSize: 12
            }
            ZQCombox {
                id: showNumberId
                objectName: "showNumber"
                width: 80
                editEnbale: false
                popupDown: false
                model: ["100", "200", "500", "1000"]
                currentText: "100"
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                hoverColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                placeholderText: ""
                onSelected: pagesId.setShowNumber(Number(text))
            }
        }

        TodayListPage {
            id: todayPageId
            objectName: "todayListPage"
            tableBottomMargin: pagesId.showRowSpace
            anchors.fill: parent
            visible: todayListTabId.checked
            onRowClicked: pagesId.userRowClicked("today", table, index, line, button, x, y)
            onRowDoubleClicked: pagesId.userRowDoubleClicked("today", index, line)
            onClearClicked: pagesId.clearedUserBar()
            onRefreshClicked: pagesId.refresh()
        }
        FavoriteListPage {
            id: favoritePageId
            objectName: "favoriteListPage"
            tableBottomMargin: pagesId.showRowSpace
            anchors.fill: parent
            visible: favoriteListTabId.checked
            onRowClicked: pagesId.userRowClicked("favorite", table, index, line, button, x, y)
            onRowDoubleClicked: pagesId.userRowDoubleClicked("favorite", index, line)
            onClearClicked: pagesId.clearedUserBar()
            onRefreshClicked: pagesId.refresh()
        }
        // The Auto Proxy and API Proxy pages.
        AutoProxyPage {
            id: autoProxyPageId
            objectName: "autoProxyPage"
            anchors.fill: parent
            visible: autoProxyTabId.checked
        }
        ApiProxyPage {
            id: apiProxyPageId
            objectName: "apiProxyPage"
            anchors.fill: parent
            visible: apiProxyTabId.checked
        }
    }

    // The automatic refresh of the Proxy List.
    Timer {
        id: timerToGetLineList
        objectName: "timerToGetLineList"
        interval: Math.max(1, Controller.getAutoRefreshTime()) * 60000
        repeat: true
        onTriggered: pagesId.refreshTick()
    }

    // The row menu and its port chooser; a bind from it clears the current row.
    RowMenu {
        id: popupId
        objectName: "rowMenu"
        onBound: proxyTableId.view.currentIndex = -1
    }
}

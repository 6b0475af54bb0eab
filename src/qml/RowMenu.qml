import QtQuick 2.12
import QtQuick.Controls 2.12 as C2
import Qt.Controller 1.0
import Qt.Clipboard 1.0

// The row menu of a line of the Proxy List, Today, Favorite or Static page, with its port
// chooser beside it, and the bind they start: on a chosen port, or on the program port by
// "Connect" (connectLine, which the list pages' double click reaches through the main
// window's setPortSessionForProgram). The line is the main window's selection; the page it
// came from is selectListPage, which the row click recorded, so a bind never follows the
// page flags of another page.
C2.Popup {
    id: menuId

    readonly property alias portChooser: chooserId
    readonly property alias portList: portListId
    // Set as the menu opens: what the visible entries depend on.
    property bool programFun: false
    property int programPort: 0
    property string portRange: ""
    // The list of the line the menu was opened for: the port chooser stands beside the
    // menu over that list (the whole right-hand area when there is none).
    property Item listArea: null

    // A line was bound from the menu: the list page clears its current row.
    signal bound()

    parent: rightRectId
    width: 177
    height: entriesId.height
    z: 2500
    padding: 0
    background: Rectangle {
        color: popupThemeColor
        border.color: comboxBorderColor
        radius: 6
    }

    onAboutToShow: refresh()

    // What the entries depend on, read again as the menu opens (and before the list page
    // places it, so that its height is right).
    function refresh() {
        programFun = Controller.getIsOpenProgramFun();
        programPort = Controller.getPortForProgrameProxy();
        portRange = Controller.getPortRange();
    }

    // "all", "today", "favorite" or "static": the page of the selected line.
    function linePage() {
        if (selectListPage !== "")
            return selectListPage;
        if (isStatic)
            return "static";
        if (isToday)
            return "today";
        if (isFavorite)
            return "favorite";
        return "all";
    }

    function toast(type, text) {
        mainWindow.showToast(type, text);
    }

    // Binds the selected line to port p by the rule of its page.
    function bindPort(p) {
        var page = linePage();
        var auth = Controller.getIsAuthByIp();
        if (page === "static") {
            Controller.setStaticPortSession(selectIp, p);
        } else if (page === "today" || page === "favorite") {
            var charge = isRecharge;
            Controller.setPortSessionV2(selectPoolType, selectOperatorType, selectSessionId,
                                        selectIp, p, selectServer, selectSn, charge ? 0 : p,
                                        selectArea, selectRegion, charge, false, auth);
            if (page === "today") {
                mainWindow.assignTodayList(
                    Controller.getTodayProxyServerInfo(Controller.getShowNumber(), auth));
            }
        } else {
            Controller.setPortSessionV2(selectPoolType, selectOperatorType, selectSessionId,
                                        selectIp, p, selectServer, selectSn, 0, selectArea,
                                        selectRegion, true, false, auth);
        }
    }

    function hideAll() {
        chooserId.close();
        menuId.close();
    }

    // A row of the port chooser.
    function choosePort(p) {
        bindPort(p);
        hideAll();
        bound();
    }

    function openChooser() {
        if (chooserId.opened)
            return;
        programPort = Controller.getPortForProgrameProxy();
        portListId.model = Controller.getPortInfoList();
        placeChooser();
        chooserId.open();
    }

    // Beside the menu on the side where it fits (the right first), 10 pixels below the
    // list's top and as high as the list less 20 pixels.
    function placeChooser() {
        var list = listArea ? listArea.mapToItem(rightRectId, 0, 0, listArea.width,
                                                 listArea.height)
                            : Qt.rect(0, 0, rightRectId.width, rightRectId.height);
        var right = menuId.x + menuId.width;
        chooserId.x = right + chooserId.width <= rightRectId.width ? right
                                                                   : menuId.x - chooserId.width;
        chooserId.y = list.y + 10;
        chooserId.height = Math.max(36, list.height - 20);
    }

    // The program grid holds the listed programs and its "add" tile.
    function programGridCount() {
        return Controller.getProcessInfoList().length;
    }

    // Binds the selected line on the program port and turns per-program proxying on.
    function connectLine() {
        if (programGridCount() <= 1) {
            menuId.close();
            mainWindow.tipsType = 1;
            mainWindow.tips = qsTr("Failed to connect: Before connecting, please add the application.");
            loader2Id.source = "qrc:/Tips.qml";
            return;
        }
        Controller.addAllProxyProgramToDriver();
        menuId.close();
        bindPort(Controller.getPortForProgrameProxy());
        hideAll();
        mainWindow.showProgramTab();
        if (Controller.getAutoChangeTimeZone()) {
            mainWindow.timeZoneText = Controller.changeTimeZone(selectCountry);
        }
        if (Controller.getAutoClearBrowerCache())
            Controller.onlyClearBrowserCache();
        if (Controller.getAutoCloseApp())
            Controller.autoCloseFilterProgram();
        if (Controller.getAutoRunAppWhenProxyChange())
            Controller.autoRunAppWhenProxyChangeFunc();
    }

    // The "Connect" entry: a used-up IP balance opens the balance box instead.
    function connectEntry() {
        if (Controller.checkIpIsNeedBuy()) {
            menuId.close();
            loader2Id.source = "qrc:/TipsBuy.qml";
            return;
        }
        mainWindow.setPortSessionForProgram();
    }

    function favoriteEntry() {
        var page = linePage();
        menuId.close();
        if (page === "today") {
            if (Controller.addFavoriteList(selectSn, selectIp))
                loadingId.visible = true;
            else
                toast(0, qsTr("This IP is already a favorite!"));
        } else {
            loadingId.visible = true;
            Controller.delFavoriteList(selectSn, selectIp);
        }
    }

    function copyEntry() {
        menuId.close();
        clipboardId.setText(Controller.getLocalIp() + ":" + selectPort);
    }

    function batchEntry() {
        menuId.close();
        loader2Id.source = "qrc:/TipsBatch.qml";
    }

    Clipboard {
        id: clipboardId
    }

    // The entries follow each other; a hidden one takes no room, so the height is right
    // at once (a positioner would wait for the next frame).
    Item {
        id: entriesId
        width: parent.width
        height: connectEntryId.height + forwardEntryId.height + rangeEntryId.height
                + favoriteEntryId.height + copyEntryId.height

        RowMenuEntry {
            id: connectEntryId
            objectName: "connectEntry"
            text: qsTr("Connect") + Controller.emptyString
            shown: menuId.programFun && selectOnline
            onClicked: menuId.connectEntry()
        }
        RowMenuEntry {
            id: forwardEntryId
            objectName: "forwardEntry"
            anchors.top: connectEntryId.bottom
            text: qsTr("Forward Port To Proxy") + Controller.emptyString
            arrow: true
            shown: selectOnline
            onHovered: menuId.openChooser()
            onClicked: menuId.openChooser()
        }
        RowMenuEntry {
            id: rangeEntryId
            objectName: "rangeEntry"
            anchors.top: forwardEntryId.bottom
            text: menuId.portRange
            shown: menuId.linePage() === "all"
            onClicked: menuId.batchEntry()
        }
        RowMenuEntry {
            id: favoriteEntryId
            objectName: "favoriteEntry"
            readonly property string page: menuId.linePage()
            anchors.top: rangeEntryId.bottom
            text: (page === "today" ? qsTr("Favorite") : qsTr("Unfavorite")) + Controller.emptyString
            shown: (page === "today" || page === "favorite") && selectOnline
            onClicked: menuId.favoriteEntry()
        }
        RowMenuEntry {
            id: copyEntryId
            objectName: "copyEntry"
            anchors.top: favoriteEntryId.bottom
            text: qsTr("Copy IP:Port(Forward)") + Controller.emptyString
            shown: menuId.linePage() === "today" && selectPort !== 0 && selectOnline
            onClicked: menuId.copyEntry()
        }
    }

    // The port chooser: every port of the table but the program port.
    C2.Popup {
        id: chooserId
        objectName: "portChooser"
        parent: rightRectId
        width: 110
        z: 250000
        padding: 0
        background: Rectangle {
            color: popupThemeColor
            border.color: comboxBorderColor
            radius: 6
        }

        ListView {
            id: portListId
            objectName: "portList"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            C2.ScrollBar.vertical: C2.ScrollBar {
            }
            delegate: Rectangle {
                readonly property int port: modelData.qPort
                readonly property bool hidden: port === menuId.programPort
                objectName: "port_" + port
                width: portListId.width
                height: hidden ? 0 : 36
                visible: !hidden
                color: portMouseId.containsMouse ? popupThemeEnterColor : "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    text: parent.port + (modelData.qUsed ? qsTr("(Used)") : qsTr("(Free)"))
                          + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                MouseArea {
                    id: portMouseId
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: menuId.choosePort(parent.port)
                }
            }
        }
    }
}

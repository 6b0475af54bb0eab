import QtQuick 2.12
import Qt.Controller 1.0
import "LineCells.js" as Cells

// The "Today List" sub-tab: its filter bar with "Show Offline IP", and the user's lines of
// today with the favourite star, the port check and the return link. What a row click
// means (selection, menu, toasts) is the rotating area's; this page reports the clicks.
Item {
    id: pageId

    readonly property alias bar: barId
    readonly property alias table: tableId
    // The room below the table (the rotating area's "Show" count sits there).
    property real tableBottomMargin: 20
    readonly property alias showOfflineBox: showOfflineBoxId
    // Assignments of the list since the page was made (tests read this).
    property int assignCount: 0

    signal rowClicked(int index, var line, int button, real x, real y)
    signal rowDoubleClicked(int index, var line)
    // The bar's "Clear filters" (after it emptied its boxes) and "Refresh".
    signal clearClicked()
    signal refreshClicked()

    function setLines(list) {
        tableId.lines = list === undefined || list === null ? [] : list;
        assignCount += 1;
    }

    // The lines of the Show count (the sub-tab, the today-list status, favourite changes).
    function assignShown() {
        setLines(Controller.getTodayProxyServerInfo(Controller.getShowNumber(),
                                                    Controller.getIsAuthByIp()));
    }

    // The lines that pass the bar's texts (after todayListChanged and "Search").
    function assignSearched() {
        var f = barId.filters();
        setLines(Controller.searchTotayList(f[0], f[1], f[2], f[3], f[4], f[5], f[6]));
    }

    function search() {
        if (!mainWindow.requireLogin())
            return;
        assignSearched();
    }

    // The bar's boxes and the kept today search are emptied together, so that the next
    // header sort does not bring the old search back under an empty bar.
    function clear() {
        barId.clear();
        Controller.searchTotayList("", "", "", "", "", "", "");
        clearClicked();
    }

    function sortBy(header, isDesc, key) {
        setLines(Controller.sortTodayProxyList(isDesc, key, String(Controller.getShowNumber())));
        // "ip" sorts descending on true, every other key ascending.
        header.sortedDown = key === "ip" ? isDesc : !isDesc;
        header.isDesc = !isDesc;
    }

    // The star: a favourite is removed; another line is added when the favourites take
    // it (an sn already there sends nothing, so no overlay may wait for an answer).
    function starClicked(line) {
        if (line.qIsFavorite) {
            loadingId.visible = true;
            Controller.delFavoriteList(line.qSn, line.qIp);
            return;
        }
        if (Controller.addFavoriteList(line.qSn, line.qIp) === true)
            loadingId.visible = true;
        else
            mainWindow.showToast(0, qsTr("This IP is already a favorite!"));
    }

    function checkClicked(line) {
        loadingId.visible = true;
        Controller.checkPortStatus(line.qBindPort, 0);
    }

    function applyClicked(line) {
        selectIpForReturn = line.qIp;
        selectSnForReturn = line.qSn;
        onLineForReturn = line.qOnLine;
        selectReplyBindPort = line.qBindPort;
        selecltBindTimeForReturn = line.qBindTime;
        loader2Id.source = "qrc:/ReturnIP.qml";
    }

    ProxyFilterBar {
        id: barId
        objectName: "todayBar"
        x: 20
        y: 10
        width: parent.width - 40
        countryNoLimit: true
        onSearchClicked: pageId.search()
        onClearClicked: pageId.clear()
        onRefreshClicked: pageId.refreshClicked()
    }

    // Above the list, on the right.
    Row {
        id: controlsId
        anchors.top: barId.bottom
        anchors.topMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 20
        height: 26
        ZQCheckButton {
            id: showOfflineBoxId
            objectName: "showOfflineBox"
            anchors.verticalCenter: parent.verticalCenter
            textShow: qsTr("Show Offline IP") + Controller.emptyString
            colorText: themeFontColor
            checked: true
            onCheckedChanged: isShowOfflineIp = checked
        }
    }

    LineTable {
        id: tableId
        objectName: "todayTable"
        anchors.top: controlsId.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: pageId.tableBottomMargin
        rowShown: function(line) {
            return Cells.todayRowShown(line, isShowOfflineIp, rechargeMode);
        }
        rowOffline: function(line) {
            return !line.qOnLine || !Cells.usable(line);
        }
        onRowClicked: pageId.rowClicked(index, line, button, x, y)
        onRowDoubleClicked: pageId.rowDoubleClicked(index, line)
        onSortClicked: pageId.sortBy(header, isDesc, key)

        columns: [
            LineColumn {
                name: "star"
                part: 0.04
                cell: Component {
                    Item {
                        readonly property var line: parent ? parent.line : null
                        Image {
                            objectName: "star"
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            source: parent.line && parent.line.qIsFavorite
                                    ? "qrc:/image/btn_favorite_check.png" : favoriteIcon
                            MouseArea {
                                objectName: "starMouse"
                                anchors.fill: parent
                                anchors.margins: -4
                                cursorShape: Qt.PointingHandCursor
                                onClicked: pageId.starClicked(parent.parent.line)
                            }
                        }
                    }
                }
            },
            LineColumn {
                name: "ip"
                title: qsTr("ProxyIP") + Controller.emptyString
                key: "ip"
                part: 0.16
                cell: Component {
                    Row {
                        readonly property var line: parent ? parent.line : null
                        spacing: 4
                        TextInput {
                            objectName: "ipText"
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            readOnly: true
                            selectByMouse: true
                            text: parent.line ? String(parent.line.qIp) : ""
                            color: themeFontColor
                            font.pixelSize: 12
                        }
                        Text {
                            objectName: "apiTag"
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            visible: parent.line !== null && Cells.isApiLine(parent.line)
                            text: "[API]"
                            color: themeBtnColor
                            font.pixelSize: 11
                        }
                        Text {
                            objectName: "trafficTag"
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            visible: parent.line !== null && Cells.isTrafficLine(parent.line)
                            text: "[Traffic]"
                            color: themeBtnColor
                            font.pixelSize: 11
                        }
                    }
                }
            },
            LineColumn {
                name: "ping"
                title: qsTr("Ping") + Controller.emptyString
                key: "ping"
                part: 0.05
                textOf: Cells.ping
            },
            LineColumn {
                name: "country"
                title: qsTr("Country ") + Controller.emptyString
                key: "country"
                part: 0.07
                cell: Component {
                    CountryCell {
                    }
                }
            },
            LineColumn {
                name: "state"
                title: qsTr("State") + Controller.emptyString
                key: "state"
                part: 0.08
                shown: mainWindow.width > 1270 + 90 * zoomWidth
                textOf: function(line) { return line.qState; }
            },
            LineColumn {
                name: "city"
                title: qsTr("city") + Controller.emptyString
                key: "city"
                part: 0.08
                textOf: function(line) { return line.qCity; }
            },
            LineColumn {
                name: "isp"
                title: qsTr("ISP") + Controller.emptyString
                key: "isp"
                part: 0.09
                textOf: function(line) { return line.qIsp; }
            },
            LineColumn {
                name: "zip"
                title: qsTr("ZIP") + Controller.emptyString
                key: "zip"
                part: 0.06
                shown: mainWindow.isMaximised === true
                textOf: function(line) { return line.qZip; }
            },
            LineColumn {
                name: "bindTime"
                title: qsTr("Bind time") + Controller.emptyString
                key: "bindTime"
                part: 0.08
                textOf: Cells.bindTime
                isTime: true
            },
            LineColumn {
                name: "bindPort"
                title: qsTr("Port") + Controller.emptyString
                key: "bindPort"
                part: 0.05
                textOf: Cells.bindPort
            },
            LineColumn {
                name: "useable"
                title: qsTr("Useable") + Controller.emptyString
                key: "useable"
                part: 0.06
                textOf: function(line) { return Cells.flagText(Cells.usable(line)); }
                colorOf: function(line) { return Cells.flagColor(Cells.usable(line)); }
            },
            LineColumn {
                name: "online"
                title: qsTr("Online") + Controller.emptyString
                key: "online"
                part: 0.06
                textOf: function(line) { return Cells.flagText(line.qOnLine); }
                colorOf: function(line) { return Cells.flagColor(line.qOnLine); }
            },
            LineColumn {
                name: "status"
                title: qsTr("Status") + Controller.emptyString
                part: 0.06
                cell: Component {
                    Item {
                        readonly property var line: parent ? parent.line : null
                        // A plain button: one is made for every row in view.
                        Rectangle {
                            objectName: "checkButton"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: parent.line !== null && Cells.canCheck(parent.line)
                            width: 52
                            height: 24
                            radius: 4
                            color: todayListCheckBtnColor
                            Text {
                                anchors.centerIn: parent
                                text: qsTr("Check") + Controller.emptyString
                                color: todayListCheckTextColor
                                font.pixelSize: 12
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: pageId.checkClicked(parent.parent.line)
                            }
                        }
                    }
                }
            },
            LineColumn {
                name: "returnIp"
                title: qsTr("Return IP") + Controller.emptyString
                part: 0.07
                tip: qsTr("The extracted IP can't be used? Click to apply for refund of IPs balance.")
                     + Controller.emptyString
                cell: Component {
                    Item {
                        readonly property var line: parent ? parent.line : null
                        Text {
                            objectName: "applyLink"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: parent.line !== null && Cells.canReturn(parent.line)
                            text: qsTr("Apply") + Controller.emptyString
                            color: themeBtnColor
                            font.pixelSize: 12
                            font.underline: true
                            MouseArea {
                                objectName: "applyMouse"
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: pageId.applyClicked(parent.parent.line)
                            }
                        }
                    }
                }
            }
        ]
    }
}

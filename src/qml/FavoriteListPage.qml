import QtQuick 2.12
import Qt.Controller 1.0
import "LineCells.js" as Cells

// The "Favorite List" sub-tab: its filter bar with "Unfavorite All Offline IP", and the
// user's favourite lines with their remarks. Offline favourites stay listed. Row clicks go
// to the rotating area, as on the Today page.
Item {
    id: pageId

    readonly property alias bar: barId
    readonly property alias table: tableId
    // The room below the table (the rotating area's "Show" count sits there).
    property real tableBottomMargin: 20
    property int assignCount: 0

    signal rowClicked(int index, var line, int button, real x, real y)
    signal rowDoubleClicked(int index, var line)
    signal clearClicked()
    signal refreshClicked()

    function setLines(list) {
        tableId.lines = list === undefined || list === null ? [] : list;
        assignCount += 1;
    }

    function assignAll() {
        setLines(Controller.getFavoriteProxyServerInfo());
    }

    function search() {
        if (!mainWindow.requireLogin())
            return;
        var f = barId.filters();
        setLines(Controller.searchFavoriteList(f[0], f[1], f[2], f[3], f[4], f[5], f[6]));
    }

    function clear() {
        barId.clear();
        clearClicked();
    }

    function sortBy(header, isDesc, key) {
        setLines(Controller.sortFavoriteProxyList(isDesc, key));
        header.sortedDown = key === "ip" ? isDesc : !isDesc;
        header.isDesc = !isDesc;
    }

    function starClicked(line) {
        loadingId.visible = true;
        Controller.delFavoriteList(line.qSn, line.qIp);
    }

    // The remark editor works on the line kept by saveTempData.
    function editRemark(line) {
        Controller.saveTempData(line.qSn, line.qIp);
        loader2Id.source = "qrc:/RemarkLineEdit.qml";
    }

    ProxyFilterBar {
        id: barId
        objectName: "favoriteBar"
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
        ZQNorButton {
            objectName: "unfavoriteOfflineButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 170
            height: 26
            radius: 6
            btText: qsTr("Unfavorite All Offline IP") + Controller.emptyString
            pixelSize: 12
            textColor: themeFontColor
            hoverTextColor: themeBtnColor
            buttonColor: comboxThemeColor
            borderColor: btnBgColor
            border.width: 1
            onClicked: Controller.delAllOfflineFavoriteList()
        }
    }

    LineTable {
        id: tableId
        objectName: "favoriteTable"
        anchors.top: controlsId.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: pageId.tableBottomMargin
        rowShown: function(line) {
            return line.qAuthType === rechargeMode;
        }
        rowOffline: function(line) {
            return !line.qOnLine;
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
                            source: "qrc:/image/btn_favorite_check.png"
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
                part: 0.13
                cell: Component {
                    Item {
                        readonly property var line: parent ? parent.line : null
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
            // The state has a header and cells, both hidden, as has the ISO code.
            LineColumn {
                name: "state"
                title: qsTr("State") + Controller.emptyString
                key: "state"
                shown: false
                textOf: function(line) { return line.qState; }
            },
            LineColumn {
                name: "iso"
                shown: false
                textOf: function(line) { return line.qIso; }
            },
            LineColumn {
                name: "city"
                title: qsTr("City") + Controller.emptyString
                key: "city"
                part: 0.09
                textOf: function(line) { return line.qCity; }
            },
            LineColumn {
                name: "zip"
                title: qsTr("Zip") + Controller.emptyString
                key: "zip"
                part: 0.06
                textOf: function(line) { return line.qZip; }
            },
            LineColumn {
                name: "isp"
                title: qsTr("ISP") + Controller.emptyString
                key: "isp"
                part: 0.1
                textOf: function(line) { return line.qIsp; }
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
                title: qsTr("Bind Port") + Controller.emptyString
                key: "bindPort"
                part: 0.07
                textOf: Cells.bindPort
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
                name: "remark"
                title: qsTr("Remark") + Controller.emptyString
                part: 0.15
                cell: Component {
                    Item {
                        readonly property var line: parent ? parent.line : null
                        Text {
                            id: remarkTextId
                            objectName: "remarkText"
                            width: Math.min(implicitWidth, parent.width - 24)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            text: parent.line && parent.line.qRemark !== undefined
                                  && parent.line.qRemark !== null ? String(parent.line.qRemark) : ""
                            color: themeFontColor
                            font.pixelSize: 12
                        }
                        Image {
                            objectName: "editIcon"
                            anchors.left: remarkTextId.right
                            anchors.leftMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            source: remarkIcon
                            MouseArea {
                                objectName: "editMouse"
                                anchors.fill: parent
                                anchors.margins: -4
                                cursorShape: Qt.PointingHandCursor
                                onClicked: pageId.editRemark(parent.parent.line)
                            }
                        }
                    }
                }
            }
        ]
    }
}

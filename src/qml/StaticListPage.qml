import QtQuick 2.12
import Qt.Controller 1.0
import "LineCells.js" as Cells

// The "Static Residential IPs" page: the count line and the user's static lines. A row
// click needs a verified identity; it then selects the line for the row menu, which the
// main window opens where menuAsked says.
Item {
    id: pageId

    readonly property alias table: tableId
    property int assignCount: 0

    // The row menu for the selected line at (x, y) of the right-hand area, beside list.
    signal menuAsked(real x, real y, Item list)

    function setLines(list) {
        tableId.lines = list === undefined || list === null ? [] : list;
        assignCount += 1;
    }

    function assignAll() {
        setLines(Controller.getStaticProxyServerInfo());
    }

    // An unverified user gets the identity dialog over the disabled frame, and nothing
    // else happens. Otherwise: the static flags; true.
    function identityChecked() {
        if (!Controller.getIsRealNameAuth()) {
            mainFrameId.enabled = false;
            loaderAuthId.source = "qrc:/RealNameAuth.qml";
            return false;
        }
        isStatic = true;
        isFavorite = false;
        isToday = false;
        return true;
    }

    function select(index, line) {
        selectListPage = "static";
        selectPoolType = line.qPoolType;
        selectOperatorType = line.qOperatorType;
        selectIp = line.qIp;
        selectArea = line.qCountry;
        selectCountry = line.qCountry;
        selectOnline = line.qOnLine;
        selectIndex = index;
    }

    // True when the row may be used; otherwise the toast that says why.
    function usableOrToast(line) {
        if (Controller.getIsDisableIp()) {
            mainWindow.showToast(0, qsTr("Prohibited in China's network environment!"));
            return false;
        }
        if (!Controller.getIsLogin()) {
            mainWindow.showToast(0, qsTr("Please login first!"));
            return false;
        }
        if (!Controller.getIsStart()) {
            mainWindow.showToast(0, qsTr("Please start the proxy first!"));
            return false;
        }
        if (line.qIsExpired) {
            mainWindow.showToast(0, qsTr("Line is expired!"));
            return false;
        }
        return true;
    }

    function rowClicked(index, line, button, x, y) {
        if (!identityChecked())
            return;
        select(index, line);
        if (!usableOrToast(line))
            return;
        if (button === Qt.RightButton) {
            var p = tableId.mapToItem(rightRectId, x, y);
            menuAsked(p.x, p.y, tableId);
        }
    }

    function rowDoubleClicked(index, line) {
        if (!identityChecked())
            return;
        if (!Controller.getIsOpenProgramFun())
            return;
        select(index, line);
        if (usableOrToast(line) && typeof mainWindow.setPortSessionForProgram === "function")
            mainWindow.setPortSessionForProgram();
    }

    Connections {
        target: Controller
        function onGetStaticLineListStatus(status, message) {
            loadingId.visible = false;
            if (status)
                pageId.assignAll();
        }
    }

    Row {
        id: countRowId
        objectName: "countRow"
        x: 20
        y: 16
        spacing: 30
        Text {
            objectName: "lineCount"
            text: qsTr("Number of static residential proxies:") + Controller.emptyString
                  + tableId.lines.length
            color: themeFontColor
            font.pixelSize: 14
        }
        Text {
            objectName: "expiringSoon"
            text: qsTr("Expiring soon:") + Controller.emptyString + Controller.qExpiringSoonNum
            color: themeFontColor
            font.pixelSize: 14
        }
    }

    LineTable {
        id: tableId
        objectName: "staticTable"
        anchors.top: countRowId.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 20
        onRowClicked: pageId.rowClicked(index, line, button, x, y)
        onRowDoubleClicked: pageId.rowDoubleClicked(index, line)

        columns: [
            LineColumn {
                name: "ip"
                title: qsTr("My IP") + Controller.emptyString
                part: 0.18
                textOf: function(line) { return line.qIp; }
            },
            LineColumn {
                name: "ping"
                title: qsTr("Ping") + Controller.emptyString
                part: 0.08
                textOf: function(line) { return line.qPing; }
            },
            LineColumn {
                name: "country"
                title: qsTr("Country ") + Controller.emptyString
                part: 0.12
                cell: Component {
                    CountryCell {
                    }
                }
            },
            LineColumn {
                name: "bindPort"
                title: qsTr("Bind Port") + Controller.emptyString
                part: 0.1
                textOf: Cells.bindPort
            },
            LineColumn {
                name: "useable"
                title: qsTr("Useable") + Controller.emptyString
                part: 0.1
                textOf: function(line) { return Cells.flagText(!line.qIsExpired); }
                colorOf: function(line) { return Cells.flagColor(!line.qIsExpired); }
            },
            LineColumn {
                name: "expireTime"
                title: qsTr("Expire Time") + Controller.emptyString
                part: 0.18
                textOf: function(line) { return Cells.localTime(line.qExpireTime, true); }
                isTime: true
            },
            LineColumn {
                name: "daysRemaining"
                title: qsTr("Days Remaining") + Controller.emptyString
                part: 0.16
                // "N days" in the language shown, above one day; else the countdown text.
                textOf: function(line) {
                    return line.qDaysRemaining > 1
                            ? qsTr("%1 days").arg(line.qDaysRemaining) + Controller.emptyString
                            : String(line.qRemainingTimes);
                }
            },
            LineColumn {
                name: "online"
                title: qsTr("Online") + Controller.emptyString
                shown: false
                textOf: function(line) { return Cells.flagText(line.qOnLine); }
            }
        ]
    }
}

import QtQuick 2.15
import QtQuick.Controls 1.4
import Qt.Controller 1.0

// The Proxy List's table: a header that stays on top and one row per line. Lines whose
// qIsHideForAll is set are left out of the view; row numbers, the selection and the
// current row still count in the full list's indexes.
Item {
    id: tableId

    // The full line list as assigned, and the lines the view shows with their indexes in it.
    property var lines: []
    property var shownLines: []
    property var fullIndexes: []
    // Whether the rows show qIp instead of qHideIp.
    property bool showsRealIp: false
    readonly property alias view: listviewId
    readonly property alias headerGroup: headerGroupId

    // A row was clicked (left or right) or double-clicked: the full list's index, the line
    // and the pointer in the table's coordinates.
    signal rowClicked(int fullIndex, var line, int button, real x, real y)
    signal rowDoubleClicked(int fullIndex, var line)
    // A header asks for a sort: its flag and key.
    signal sortClicked(var header, bool isDesc, string key)

    // The column widths as parts of the row's width, in the order of the headers.
    readonly property var columnParts: [0.06, 0.17, 0.08, 0.14, 0.13, 0.13, 0.09, 0.2]

    // The view's row under the pointer, -1 when the pointer is over none.
    readonly property int hoveredIndex: rowsMouseId.containsMouse
                                        ? rowsMouseId.rowAt(rowsMouseId.mouseX, rowsMouseId.mouseY)
                                        : -1

    function setLines(list) {
        var all = list === undefined || list === null ? [] : list;
        // The shown lines are only copied out once a collapsed line turns up: with nothing
        // collapsed the view takes the list as it came (a list of objects is a cheaper
        // model than an array built here).
        var shown = null;
        var indexes = [];
        for (var i = 0; i < all.length; ++i) {
            var line = all[i];
            if (line && line.qIsHideForAll === true) {
                if (shown === null)
                    shown = all.slice(0, i);
                continue;
            }
            if (shown !== null)
                shown.push(line);
            indexes.push(i);
        }
        lines = all;
        fullIndexes = indexes;
        shownLines = shown === null ? all : shown;
    }

    // The view's row of a full-list index: the first shown row at or after it (the last row
    // when none is), -1 for an empty view.
    function viewIndexOf(fullIndex) {
        for (var i = 0; i < fullIndexes.length; ++i) {
            if (fullIndexes[i] >= fullIndex)
                return i;
        }
        return fullIndexes.length - 1;
    }

    function setCurrentFullIndex(fullIndex) {
        listviewId.currentIndex = viewIndexOf(Math.max(0, fullIndex));
    }

    // A cell shows nothing for a missing field or "-".
    function cellText(value) {
        if (value === undefined || value === null)
            return "";
        var text = String(value);
        return text === "-" ? "" : text;
    }

    function columnWidth(column) {
        return Math.floor(listviewId.width * columnParts[column]);
    }

    // Rows are made with their number only; their cells are made together on the next turn
    // of the event loop, so that assigning a long list stays quick whether or not the
    // engine incubates asynchronously. A row kept for reuse keeps its cells.
    property var pendingCells: []

    function queueCells(loader) {
        pendingCells.push(loader);
        if (pendingCells.length === 1)
            Qt.callLater(makeCells);
    }

    function makeCells() {
        var loaders = pendingCells;
        pendingCells = [];
        for (var i = 0; i < loaders.length; ++i) {
            if (loaders[i])
                loaders[i].active = true;
        }
    }

    ExclusiveGroup {
        id: headerGroupId
    }

    ListView {
        id: listviewId
        objectName: "listview"
        anchors.fill: parent
        clip: true
        model: tableId.shownLines
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader
        currentIndex: -1
        highlightMoveDuration: 0
        reuseItems: true
        // Rows are cheap to make on the way (and kept for reuse), so none are made ahead.
        cacheBuffer: 0

        header: Rectangle {
            id: headerRowId
            objectName: "listHeader"
            z: 2
            width: listviewId.width
            height: 40
            color: listviewHeaderThemeColor

            Row {
                anchors.fill: parent
                Text {
                    width: tableId.columnWidth(0)
                    height: parent.height
                    leftPadding: 12
                    verticalAlignment: Text.AlignVCenter
                    text: "#"
                    color: themeFontColor
                    font.pixelSize: 12
                }
                // Titles are translated where they are shown, so that they follow a
                // language switch.
                Repeater {
                    model: [
                        { title: QT_TR_NOOP("ProxyIP"), key: "ip" },
                        { title: QT_TR_NOOP("Ping"), key: "ping" },
                        { title: QT_TR_NOOP("Country "), key: "country" },
                        { title: QT_TR_NOOP("State"), key: "state" },
                        { title: QT_TR_NOOP("City"), key: "city" },
                        { title: QT_TR_NOOP("ZIP"), key: "zip" },
                        { title: QT_TR_NOOP("ISP"), key: "isp" }
                    ]
                    delegate: Item {
                        width: tableId.columnWidth(index + 1)
                        height: headerRowId.height
                        ZQButtonHeader {
                            id: headerButtonId
                            objectName: "header_" + modelData.key
                            property string key: modelData.key
                            anchors.verticalCenter: parent.verticalCenter
                            showText: qsTr(modelData.title) + Controller.emptyString
                            exclusiveGroup: headerGroupId
                            followsOrder: true
                            onClicked: tableId.sortClicked(headerButtonId, isDesc, key)
                        }
                    }
                }
                // The ISO code has a column and a header of its own, both hidden.
                Text {
                    objectName: "header_iso"
                    visible: false
                    text: "ISO"
                }
            }
        }

        delegate: Rectangle {
            id: rowId
            readonly property var line: modelData
            // The view's model and the indexes change together; a row on its way out may
            // still ask for an index beyond them.
            readonly property int fullIndex: index < tableId.fullIndexes.length
                                             ? tableId.fullIndexes[index] : -1
            readonly property bool highlighted: ListView.isCurrentItem
                                                || index === tableId.hoveredIndex
            objectName: "row_" + fullIndex
            width: listviewId.width
            height: 36
            color: highlighted ? listviewRectEnterColor
                               : (index % 2 === 0 ? listviewRectBgColor1 : listviewRectBgColor2)

            Text {
                objectName: "number"
                width: tableId.columnWidth(0)
                height: parent.height
                leftPadding: 12
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: rowId.fullIndex + 1
                color: themeFontColor
                font.pixelSize: 12
            }
            // The other cells are made after the row, so that assigning a long list
            // and scrolling stay quick; they follow within a frame or two.
            Loader {
                id: cellsId
                objectName: "cells"
                x: tableId.columnWidth(0)
                width: parent.width - x
                height: parent.height
                active: false
                asynchronous: true
                Component.onCompleted: tableId.queueCells(cellsId)
                sourceComponent: Component {
                    Row {
                        Text {
                            objectName: "ip"
                            width: tableId.columnWidth(1)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: tableId.cellText(tableId.showsRealIp ? rowId.line.qIp : rowId.line.qHideIp)
                            color: themeFontColor
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "ping"
                            width: tableId.columnWidth(2)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: tableId.cellText(rowId.line.qPing)
                            color: themeFontColor
                            font.pixelSize: 12
                        }
                        Item {
                            width: tableId.columnWidth(3)
                            height: parent.height
                            Image {
                                id: flagId
                                objectName: "flag"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                sourceSize: Qt.size(16, 16)
                                asynchronous: true
                                cache: true
                                fillMode: Image.PreserveAspectCrop
                                source: tableId.cellText(rowId.line.qCountry) === ""
                                        ? "" : Controller.getCountryImageUrl(rowId.line.qCountry)
                                // An unknown code has no file: nothing is drawn.
                                visible: status === Image.Ready
                            }
                            Text {
                                objectName: "country"
                                anchors.left: flagId.right
                                anchors.leftMargin: 6
                                anchors.right: parent.right
                                height: parent.height
                                verticalAlignment: Text.AlignVCenter
                                textFormat: Text.PlainText
                                text: tableId.cellText(rowId.line.qCountry)
                                color: themeFontColor
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            objectName: "state"
                            width: tableId.columnWidth(4)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: tableId.cellText(rowId.line.qState)
                            color: themeFontColor
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "city"
                            width: tableId.columnWidth(5)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: tableId.cellText(rowId.line.qCity)
                            color: themeFontColor
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "zip"
                            width: tableId.columnWidth(6)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: tableId.cellText(rowId.line.qZip)
                            color: themeFontColor
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "isp"
                            width: tableId.columnWidth(7)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            textFormat: Text.PlainText
                            text: tableId.cellText(rowId.line.qIsp)
                            color: themeFontColor
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "iso"
                            visible: false
                            textFormat: Text.PlainText
                            text: tableId.cellText(rowId.line.qIso)
                        }
                    }
                }
            }
        }

        // One pointer area over all rows, in the view's content (so that the view still
        // flicks), below the header: it gives the row under the pointer to the highlight
        // and its clicks to the row signals. Rows have no area of their own, so a row
        // costs no hover tracking when it is made, reused or moved.
        MouseArea {
            id: rowsMouseId
            objectName: "rowsMouse"
            // A view's own children are not its content: this one is put there by hand.
            parent: listviewId.contentItem
            z: 1.5
            y: listviewId.originY
            width: listviewId.width
            height: Math.max(listviewId.contentHeight, listviewId.height)
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton

            // The view's row at a point of this area, -1 where there is none.
            function rowAt(x, y) {
                return listviewId.indexAt(x, rowsMouseId.y + y);
            }
            // The row's own line and index: what the row under the pointer shows, also
            // when a new list has been assigned and the view has not laid it out yet.
            function emitRow(mouse, isDouble) {
                var row = rowAt(mouse.x, mouse.y);
                var item = row < 0 ? null : listviewId.itemAtIndex(row);
                if (item === null)
                    return;
                listviewId.currentIndex = row;
                if (isDouble) {
                    tableId.rowDoubleClicked(item.fullIndex, item.line);
                    return;
                }
                var p = mapToItem(tableId, mouse.x, mouse.y);
                tableId.rowClicked(item.fullIndex, item.line, mouse.button, p.x, p.y);
            }
            onClicked: emitRow(mouse, false)
            onDoubleClicked: emitRow(mouse, true)
        }
    }
}

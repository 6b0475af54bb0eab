import QtQuick 2.15
import QtQuick.Controls 1.4
import Qt.Controller 1.0

// The table of the user's own lines (Today, Favorite, Static): a header that stays on top
// and one row per line, with the columns a page gives as LineColumn objects. A row the
// page's rowShown(line) refuses is collapsed to no height; rowOffline(line) gives a row the
// offline colour. Both are read in the rows' bindings, so what they read (a line's fields,
// main-window flags) is followed.
Item {
    id: tableId

    property var lines: []
    property list<QtObject> columns
    property var rowShown: function(line) { return true; }
    property var rowOffline: function(line) { return false; }
    readonly property alias view: listviewId
    readonly property alias headerGroup: headerGroupId
    readonly property int rowHeight: 36

    // A row was clicked (left or right) or double-clicked: its index in `lines`, the line
    // and the pointer in the table's coordinates.
    signal rowClicked(int index, var line, int button, real x, real y)
    signal rowDoubleClicked(int index, var line)
    // A sorting header asks for a sort: its flag and key.
    signal sortClicked(var header, bool isDesc, string key)

    // The shares of the shown columns add up to the row's width.
    readonly property real shownParts: {
        var sum = 0;
        for (var i = 0; i < columns.length; ++i) {
            if (columns[i].shown)
                sum += columns[i].part;
        }
        return sum > 0 ? sum : 1;
    }

    // Rows and the header start their cells this far in.
    readonly property int inset: 10

    function columnWidth(column) {
        return column.shown ? Math.floor((listviewId.width - inset) * column.part / shownParts) : 0;
    }

    // A cell shows nothing for a missing field or "-".
    function cellText(value) {
        if (value === undefined || value === null)
            return "";
        var text = String(value);
        return text === "-" ? "" : text;
    }

    function column(name) {
        for (var i = 0; i < columns.length; ++i) {
            if (columns[i].name === name)
                return columns[i];
        }
        return null;
    }

    // The row item of a line's index while the view has it made, else null.
    function rowItem(index) {
        return listviewId.itemAtIndex(index);
    }

    ExclusiveGroup {
        id: headerGroupId
    }

    // The cell of a column without a component of its own: its text.
    Component {
        id: textCellId
        Text {
            readonly property var column: parent ? parent.column : null
            readonly property var line: parent ? parent.line : null
            rightPadding: 6
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: column && line && column.textOf
                  ? tableId.cellText(column.textOf(line))
                    + (column.isTime ? Controller.emptyStringForTimeZone : "")
                  : ""
            color: column && line && column.colorOf ? column.colorOf(line) : themeFontColor
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }

    ListView {
        id: listviewId
        objectName: "listview"
        anchors.fill: parent
        clip: true
        model: tableId.lines
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader
        currentIndex: -1
        highlightMoveDuration: 0
        // Rows are kept for reuse and none are made ahead, so a scroll rebinds only the
        // rows that come into view.
        reuseItems: true
        cacheBuffer: 0

        header: Rectangle {
            id: headerRowId
            objectName: "listHeader"
            z: 2
            width: listviewId.width
            height: 40
            color: listviewHeaderThemeColor

            Row {
                x: tableId.inset
                height: parent.height
                Repeater {
                    model: tableId.columns
                    delegate: Item {
                        id: headerCellId
                        readonly property var column: modelData
                        objectName: "header_" + column.name
                        width: tableId.columnWidth(column)
                        height: headerRowId.height
                        visible: column.shown
                        ZQButtonHeader {
                            id: headerButtonId
                            objectName: "sort_" + headerCellId.column.name
                            property string key: headerCellId.column.key
                            visible: key !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            showText: headerCellId.column.title
                            exclusiveGroup: headerGroupId
                            followsOrder: true
                            onClicked: tableId.sortClicked(headerButtonId, isDesc, key)
                        }
                        Text {
                            objectName: "title"
                            visible: headerCellId.column.key === ""
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            text: headerCellId.column.title
                            color: themeFontColor
                            font.pixelSize: 12
                        }
                        // A question mark beside the title shows the column's tip while
                        // the pointer is over it.
                        Image {
                            id: tipIconId
                            objectName: "tipIcon"
                            visible: headerCellId.column.tip !== undefined
                                     && headerCellId.column.tip !== ""
                            x: headerCellId.column.key === "" ? titleWidth.advanceWidth + 4 : 0
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            source: returnIpIcon
                            TextMetrics {
                                id: titleWidth
                                font.pixelSize: 12
                                text: headerCellId.column.title
                            }
                            MouseArea {
                                id: tipMouseId
                                objectName: "tipMouse"
                                anchors.fill: parent
                                hoverEnabled: true
                            }
                            Rectangle {
                                objectName: "tip"
                                visible: tipMouseId.containsMouse
                                anchors.top: parent.bottom
                                anchors.topMargin: 4
                                anchors.right: parent.right
                                width: tipTextId.implicitWidth + 16
                                height: tipTextId.implicitHeight + 10
                                radius: 4
                                color: returnIpRectBgColor
                                Text {
                                    id: tipTextId
                                    objectName: "tipText"
                                    anchors.centerIn: parent
                                    text: headerCellId.column.tip === undefined
                                          ? "" : headerCellId.column.tip
                                    color: "white"
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                }
            }
        }

        delegate: Rectangle {
            id: rowId
            readonly property var line: modelData
            readonly property bool shown: line ? tableId.rowShown(line) === true : false
            objectName: "row_" + index
            width: listviewId.width
            height: shown ? tableId.rowHeight : 0
            visible: shown
            color: ListView.isCurrentItem ? listviewRectEnterColor
                 : line && tableId.rowOffline(line) ? offlineListViewThemeColor
                 : (index % 2 === 0 ? listviewRectBgColor1 : listviewRectBgColor2)

            MouseArea {
                objectName: "rowMouse"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    listviewId.currentIndex = index;
                    var p = mapToItem(tableId, mouse.x, mouse.y);
                    tableId.rowClicked(index, rowId.line, mouse.button, p.x, p.y);
                }
                onDoubleClicked: {
                    listviewId.currentIndex = index;
                    tableId.rowDoubleClicked(index, rowId.line);
                }
            }

            Row {
                x: tableId.inset
                height: parent.height
                visible: rowId.shown
                Repeater {
                    model: tableId.columns
                    delegate: Loader {
                        readonly property var column: modelData
                        readonly property var line: rowId.line
                        objectName: "cell_" + column.name
                        width: tableId.columnWidth(column)
                        height: rowId.height
                        active: column.shown && rowId.shown
                        visible: active
                        sourceComponent: column.cell !== null ? column.cell : textCellId
                    }
                }
            }
        }
    }
}

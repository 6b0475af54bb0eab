import QtQml 2.12

// One column of a LineTable: its header text and sort key (none: the header does not
// sort), its share of the row's width, whether it is shown, and its cell. A cell is the
// text `textOf(line)` in `colorOf(line)` (the theme's font colour when unset), or the
// component `cell`, whose root item reads the row's line as `parent.line`.
QtObject {
    property string name: ""
    property string title: ""
    property string key: ""
    property real part: 0.1
    property bool shown: true
    // Shown by a question mark beside the title while the pointer is over it.
    property string tip: ""
    property var textOf: null
    // A date or time: its text is joined with emptyStringForTimeZone, so that it is written
    // again after a time-zone change.
    property bool isTime: false
    property var colorOf: null
    property Component cell: null
}

import QtQuick 2.12

// ZQCombox3 whose rows show the country's flag before its name; its list keeps room for a
// country's name however narrow the box is.
ZQCombox3 {
    showFlags: true
    popupMinWidth: 260
    rowHeight: 32
    rowPitch: 36
}

import QtQuick 2.12

// ZQCombox3 whose rows show the country's flag before its name.
ZQCombox3 {
    showFlags: true
    rowHeight: 32
    rowPitch: 36
}

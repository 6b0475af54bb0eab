import QtQuick 2.12
import QtQuick.Controls 1.4

// A sub-tab: pressing it checks it; the checked one has an accent bar under its text.
Rectangle {
    id: tabId

    property bool checked: false
    property ExclusiveGroup exclusiveGroup: null
    property string text: ""
    property color textColor: themeFontColor
    property color checkColor: "#181c39"
    property color checkTextColor: checkColor

    width: 100
    height: 65
    color: "transparent"

    onExclusiveGroupChanged: {
        if (exclusiveGroup)
            exclusiveGroup.bindCheckable(tabId);
    }

    Text {
        id: textId
        anchors.centerIn: parent
        text: tabId.text
        font.pixelSize: 14
        font.bold: tabId.checked
        color: tabId.checked ? tabId.checkColor : "#8a8d95"
        opacity: tabId.checked ? 1 : 0.6
    }

    Rectangle {
        objectName: "bar"
        visible: tabId.checked
        width: 30
        height: 3
        radius: 1.5
        color: "#4164F6"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: textId.bottom
        anchors.topMargin: 3
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: tabId.checked = true
    }
}

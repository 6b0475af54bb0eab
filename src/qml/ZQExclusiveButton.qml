import QtQuick 2.12
import QtQuick.Controls 1.4

// A navigation tab: pressing it checks it, and its group unchecks the others.
Rectangle {
    id: tabId

    property bool checked: false
    property ExclusiveGroup exclusiveGroup: null
    property string text: ""
    property color textColor: leftBtnFontColor
    property string icon: ""
    property string checkIcon: icon
    property color checkColor: "#f3f8fe"
    property color checkTextColor: "#222636"

    width: 206
    height: 40
    radius: 6
    color: checked ? checkColor : "transparent"

    onExclusiveGroupChanged: {
        if (exclusiveGroup)
            exclusiveGroup.bindCheckable(tabId);
    }

    Image {
        id: iconId
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        source: tabId.checked ? tabId.checkIcon : tabId.icon
    }

    Text {
        anchors.left: iconId.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: tabId.text
        elide: Text.ElideRight
        font.pixelSize: 14
        font.bold: tabId.checked
        color: tabId.checked ? tabId.checkTextColor : tabId.textColor
        opacity: tabId.checked ? 1 : 0.75
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onPressed: tabId.checked = true
    }
}

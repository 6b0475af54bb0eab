import QtQuick 2.12
import QtQuick.Controls 1.4

// A sortable column title: the text, then the sort arrows. The checked header highlights
// the arrow of its direction (down when isDesc, as it stands after the click handlers).
Rectangle {
    id: headerId

    property string showText: ""
    property int pixelSize: 12
    property color textColor: themeFontColor
    property bool isDesc: true
    property bool checked: false
    property ExclusiveGroup exclusiveGroup: null
    property string indicatorImgSource: updownImgSourceParent

    // The direction shown, taken after `clicked` so that a handler flipping isDesc shows.
    property bool highlightDown: true
    // A handler that knows the order its sort gave sets followsOrder and, in `clicked`,
    // sortedDown; the arrow then shows that order instead of isDesc.
    property bool followsOrder: false
    property bool sortedDown: true

    signal clicked

    width: textId.implicitWidth + 8 + arrowId.width
    height: 30
    color: "transparent"

    onExclusiveGroupChanged: {
        if (exclusiveGroup)
            exclusiveGroup.bindCheckable(headerId);
    }

    Text {
        id: textId
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: headerId.showText
        color: headerId.textColor
        font.pixelSize: headerId.pixelSize
    }

    Image {
        id: arrowId
        objectName: "arrow"
        anchors.left: textId.right
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        source: headerId.checked ? "qrc:/image/updown_s.png" : headerId.indicatorImgSource
        // "updown_s" highlights the down arrow; turned over it highlights the up arrow.
        rotation: headerId.checked && !headerId.highlightDown ? 180 : 0
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            headerId.checked = true;
            headerId.clicked();
            headerId.highlightDown = headerId.followsOrder ? headerId.sortedDown : headerId.isDesc;
        }
    }
}

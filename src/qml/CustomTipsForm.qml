import QtQuick 2.12
import QtQuick.Window 2.2

// A corner window that slides in from beyond the right edge of the desktop, its bottom on
// the bottom of the available desktop, and slides out again.
Window {
    id: tipsFormId

    property string title: ""
    property Component content: null

    readonly property real restX: Screen.desktopAvailableWidth
    readonly property real shownX: Screen.desktopAvailableWidth - width - 5
    readonly property alias showAnimation: showAnimationId
    readonly property alias hideAnimation: hideAnimationId

    flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    modality: Qt.NonModal
    color: "transparent"
    visible: false
    opacity: 0
    width: 300
    height: 200
    x: restX
    y: Screen.desktopAvailableHeight - height

    function showTip() {
        hideAnimationId.stop();
        showAnimationId.start();
    }

    function hideTip() {
        showAnimationId.stop();
        hideAnimationId.start();
    }

    Loader {
        anchors.fill: parent
        sourceComponent: tipsFormId.content
    }

    ParallelAnimation {
        id: showAnimationId
        onStarted: tipsFormId.visible = true
        NumberAnimation {
            target: tipsFormId
            property: "opacity"
            to: 1
            duration: 1500
        }
        NumberAnimation {
            target: tipsFormId
            property: "x"
            to: tipsFormId.shownX
            duration: 1500
        }
    }

    ParallelAnimation {
        id: hideAnimationId
        onFinished: tipsFormId.visible = false
        NumberAnimation {
            target: tipsFormId
            property: "opacity"
            to: 0
            duration: 1500
        }
        NumberAnimation {
            target: tipsFormId
            property: "x"
            to: tipsFormId.restX
            duration: 1500
        }
    }
}

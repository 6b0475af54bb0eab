import QtQuick 2.12

// The short message bar of the main window's right-hand area: show(type, text) sets the
// style and the text and starts the animation (the main window offers it as
// opacityAnimatorId). Start does nothing while it runs: a second message takes over the bar
// and goes with the first message's time. The text is plain: it may come from a reply.
Rectangle {
    id: toastId

    // 1 success, 0 error.
    property int tipType: 1
    property alias text: textId.text
    readonly property alias opacityAnimator: opacityAnimatorId

    // Raised for every message shown, as it is shown.
    signal shown(int type, string text)

    function show(type, message) {
        tipType = type;
        text = message;
        opacityAnimatorId.start();
        shown(type, message);
    }

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    y: 20
    z: 30000
    height: 30
    width: textId.implicitWidth + 50
    radius: 4
    opacity: 0
    color: tipType === 1 ? "#E2FCE9" : "#fbdcda"

    Image {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        source: toastId.tipType === 1 ? "qrc:/image/success2.png" : "qrc:/image/icon_xiaotishi.png"
    }

    Text {
        id: textId
        objectName: "toastText"
        x: 32
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: toastId.tipType === 1 ? "#34d94d" : "#ef4438"
    }

    SequentialAnimation {
        id: opacityAnimatorId
        PropertyAction {
            target: toastId
            property: "opacity"
            value: 1
        }
        PauseAnimation {
            duration: 3000
        }
        NumberAnimation {
            target: toastId
            property: "opacity"
            to: 0
            duration: 500
        }
    }
}

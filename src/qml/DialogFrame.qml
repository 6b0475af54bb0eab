import QtQuick 2.12
import QtQuick.Window 2.2
import Qt.Controller 1.0

// The frame of every dialog: the dialog file's root, filling the loader that holds it.
// A dimmed (or transparent) backdrop that drags the window, and in its middle the box
// with a shadow, a border and a close button. The dialog's own items go into the box.
Rectangle {
    id: frameId

    property bool dimmed: true
    property int boxWidth: 300
    property int boxHeight: 200
    property int boxRadius: 6
    property color boxColor: themeFuncationColor
    property string title: ""
    property bool showClose: true
    default property alias content: boxId.data
    readonly property alias box: boxId
    // A box of a fixed colour (Tips2's white) keeps the light title and close icon.
    readonly property bool themedBox: boxColor === themeFuncationColor

    // The software scene graph draws no blurred shadow, so the box keeps a visible outline.
    readonly property bool useCpu: Controller.getIsUseCPU()

    anchors.fill: parent
    color: dimmed ? Qt.rgba(0, 0, 0, 100 / 255) : "transparent"
    focus: true

    // The user closes the dialog by its close button (byButton) or by Esc; raised just
    // before the dialog goes, so that it can end what it started.
    signal dismissing(bool byButton)

    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: dismiss(false)

    function dismiss(byButton) {
        dismissing(byButton);
        close();
    }

    // Clears the loader that holds the dialog and tells the main window to enable its
    // frame again.
    function close() {
        var controller = Controller;
        var loader = frameId.parent;
        if (loader && loader.source !== undefined)
            loader.source = "";
        controller.isEnableChanged();
    }

    MouseArea {
        property point pressPoint: Qt.point(0, 0)
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            var window = frameId.Window.window;
            if (!window)
                return;
            window.x += mouse.x - pressPoint.x;
            window.y += mouse.y - pressPoint.y;
        }
    }

    BoxShadow {
        anchors.fill: boxId
        radius: boxId.radius
        spread: 8
        samples: 16
        shadowColor: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)
    }

    Rectangle {
        id: boxId
        objectName: "dialogBox"
        anchors.centerIn: parent
        width: frameId.boxWidth
        height: frameId.boxHeight
        radius: frameId.boxRadius
        color: frameId.boxColor
        border.width: 1
        border.color: frameId.useCpu ? "#dee3e5" : popBorderColor

        Text {
            id: titleId
            visible: frameId.title !== ""
            anchors.top: parent.top
            anchors.topMargin: 16
            anchors.horizontalCenter: parent.horizontalCenter
            text: frameId.title
            color: frameId.themedBox ? themeFontColor : "#1C1C1C"
            font.pixelSize: 16
            font.bold: true
        }

        Image {
            id: closeButtonId
            objectName: "closeButton"
            visible: frameId.showClose
            z: 10
            width: 8
            height: 8
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 14
            anchors.rightMargin: 14
            source: closeMouseId.containsMouse ? "qrc:/image/close.png"
                    : frameId.themedBox ? closeBtnIcon : "qrc:/image/closeDefault.png"

            MouseArea {
                id: closeMouseId
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: frameId.dismiss(true)
            }
        }
    }
}

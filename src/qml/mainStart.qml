import QtQuick 2.12
import QtQuick.Window 2.15
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import Qt.UpdateInfo 1.0
import Qt.Clipboard 1.0
import ZV.utility 1.0

// The splash: the first window of a run. It asks for the client IP check and, on the
// first answer of any kind, hands over to the main window, which it loads once. It then
// stays hidden for the rest of the run and only relays the activation that a second
// launch gives it (the process activates this window) to the main window.
Window {
    id: mainWindowStart

    // Set to ask the main window to come to the front; the main window resets it.
    property bool activeSelf: false
    // Set once the main window has been loaded.
    property bool mainWindowIsCreate: false
    // The main window, once loaded.
    readonly property var mainWindowItem: mainLoaderId.item

    width: 150
    height: 150
    x: (Screen.width - width) / 2
    y: (Screen.height - height) / 2
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowMaximizeButtonHint
    color: "transparent"
    title: qsTr("KIV Proxy Start") + Controller.emptyString
    visible: true

    // The answer to a check (any check, also a failed one): every answer stores the
    // window flag; only the first loads the main window.
    function handOver() {
        Controller.setIsStartCreateOver(true);
        Controller.saveQuickWindowsFlag();
        activeSelf = false;
        mainWindowStart.close();
        if (!mainWindowIsCreate) {
            mainLoaderId.source = "qrc:/main.qml";
            mainWindowIsCreate = true;
        }
    }

    // After the hand-over this window only becomes visible or active when a second
    // launch raised it: pass that on and disappear again.
    function relayActivation() {
        if (!mainWindowIsCreate || !(visible || active))
            return;
        mainWindowStart.hide();
        mainWindowStart.close();
        activeSelf = true;
    }

    onActiveChanged: relayActivation()
    onVisibleChanged: relayActivation()

    Component.onCompleted: {
        // Without the IP check in this build no answer would ever come.
        if (typeof Controller.checkIp === "function")
            Controller.checkIp();
        else
            Qt.callLater(handOver);
    }

    Connections {
        target: Controller
        function onCheckIpStatus(status, ip, message) {
            mainWindowStart.handOver();
        }
    }

    // The logo box and its shadow, one picture drawn when the program is built
    // (resources/image/src): a blur in the scene would be most of the work of the splash's
    // first frame.
    Image {
        anchors.centerIn: parent
        source: "qrc:/image/splash_box.png"
    }

    // The box itself, 120 px wide with corners of 25 px, as the picture draws it.
    Item {
        id: logoBoxId
        width: 120
        height: 120
        anchors.centerIn: parent

        AnimatedImage {
            anchors.centerIn: parent
            source: "qrc:/image/start.gif"
            playing: mainWindowStart.visible
        }
    }

    // A left-button drag anywhere moves the splash.
    MouseArea {
        property point pressPoint
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            mainWindowStart.x += mouse.x - pressPoint.x;
            mainWindowStart.y += mouse.y - pressPoint.y;
        }
    }

    Loader {
        id: mainLoaderId
    }
}

import QtQuick 2.12
import QtQuick.Window 2.2

// Placeholder splash window until the real splash exists.
Window {
    id: splashId
    width: 480
    height: 300
    visible: true
    title: "KIV S5 Proxy"
    color: "#4164F6"
    Text {
        anchors.centerIn: parent
        text: "KIV S5 Proxy"
        color: "white"
        font.pixelSize: 28
    }
}

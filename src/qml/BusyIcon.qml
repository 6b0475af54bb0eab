import QtQuick 2.12

// The turning icon of a button that waits for an answer; it turns while `running`.
Image {
    id: busyId

    property bool running: false

    width: 14
    height: 14
    visible: running
    source: "qrc:/image/busy.png"

    NumberAnimation on rotation {
        running: busyId.running
        from: 0
        to: 360
        duration: 700
        loops: Animation.Infinite
    }
    onRunningChanged: if (!running) rotation = 0
}

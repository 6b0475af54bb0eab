import QtQuick 2.12
import QtQuick.Controls 2.12 as C2
import Qt.Controller 1.0

// The invalid ports: bound today lines whose port stopped working, each with its return,
// rebind or free; "Free All" frees every invalid port at once.
DialogFrame {
    id: invalidId

    property var lines: []
    readonly property int refundSeconds: Controller.getCheckReturnIpTime() * 60
    // Rows shown: a bound line that went invalid.
    readonly property int shownCount: {
        var n = 0;
        for (var i = 0; i < lines.length; ++i) {
            if (isShown(lines[i]))
                ++n;
        }
        return n;
    }

    boxWidth: 492
    boxHeight: 430
    title: qsTr("Invalid Socks5 List") + Controller.emptyString

    Component.onCompleted: {
        lines = Controller.getInvaildTodayList();
        Controller.checkInvalidBindPort();
    }

    function isShown(line) {
        return line.qBindPort !== 0 && line.qInvalidTime > 0;
    }

    // "return", "rebind" or "": what Operate offers for a line.
    function operation(line) {
        if (line.qOnLine)
            return "";
        return Controller.getCurrentTime() - line.qBindTime < refundSeconds ? "return" : "rebind";
    }

    function operate(line) {
        var op = operation(line);
        if (op === "return") {
            mainWindow.selectIpForReturn = line.qIp;
            mainWindow.selectSnForReturn = line.qSn;
            mainWindow.onLineForReturn = line.qOnLine;
            mainWindow.selectReplyBindPort = line.qBindPort;
            mainWindow.selecltBindTimeForReturn = line.qBindTime;
            loader2Id.source = "qrc:/ReturnIP.qml";
        } else if (op === "rebind") {
            mainWindow.showProxyList();
            invalidId.close();
        }
    }

    function freeOne(port) {
        bindingHandlersId.noteDialogFree(true, qsTr("Free Success!"));
        Controller.freeOneProxyPort(port);
    }

    // Nothing invalid sends nothing, so no answer would come.
    function freeAll() {
        if (shownCount === 0)
            return;
        bindingHandlersId.noteDialogFree(true, qsTr("Free all invalid port success!"));
        Controller.freeInvalidPort();
    }

    Row {
        x: 20
        y: 52
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Number of bind ports:") + Controller.emptyString
            color: themeFontColor
            font.pixelSize: 12
        }
        Text {
            objectName: "bindCount"
            anchors.verticalCenter: parent.verticalCenter
            text: Controller.qTotalBindPort
            color: "#5077ff"
            font.pixelSize: 16
            font.bold: true
        }
        Item {
            width: 18
            height: 1
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Number of invalid ports:") + Controller.emptyString
            color: themeFontColor
            font.pixelSize: 12
        }
        Text {
            objectName: "invalidCount"
            anchors.verticalCenter: parent.verticalCenter
            text: Controller.qTotalInvalidBindPort
            color: "#ff3b30"
            font.pixelSize: 16
            font.bold: true
        }
    }
    ListDialogButton {
        objectName: "freeAllButton"
        x: parent.width - width - 20
        y: 48
        filled: true
        text: qsTr("Free All") + Controller.emptyString
        onClicked: invalidId.freeAll()
    }
    Text {
        x: 20
        y: 84
        text: qsTr("The extracted IP can't be used? Click to apply for refund of IPs balance.")
              + Controller.emptyString
        color: "#ff5764"
        font.pixelSize: 12
    }

    // Titles are translated where they are shown, so that they follow a language switch.
    readonly property var columns: [
        { title: QT_TR_NOOP("Invalid Time"), width: 100 },
        { title: QT_TR_NOOP("Port"), width: 70 },
        { title: QT_TR_NOOP("Bind IP"), width: 120 },
        { title: QT_TR_NOOP("Operate"), width: 90 },
        { title: QT_TR_NOOP("Free"), width: 72 }
    ]

    Rectangle {
        id: tableHeaderId
        x: 20
        y: 110
        width: parent.width - 40
        height: 32
        radius: 4
        color: listviewRectBgColor1
        Row {
            anchors.fill: parent
            Repeater {
                model: invalidId.columns
                Text {
                    width: modelData.width
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr(modelData.title) + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                    font.bold: true
                }
            }
        }
    }

    ListView {
        id: listId
        objectName: "invalidList"
        x: 20
        anchors.top: tableHeaderId.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: parent.width - 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: invalidId.lines
        C2.ScrollBar.vertical: C2.ScrollBar {
        }
        delegate: Rectangle {
            readonly property var line: modelData
            readonly property bool shown: invalidId.isShown(line)
            readonly property string op: invalidId.operation(line)
            objectName: "invalid_" + line.qBindPort
            width: listId.width
            height: shown ? 36 : 0
            visible: shown
            color: index % 2 === 0 ? listviewRectBgColor2 : listviewRectBgColor1
            Row {
                anchors.fill: parent
                Text {
                    objectName: "invalidTime"
                    width: invalidId.columns[0].width
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: Qt.formatDateTime(new Date(line.qInvalidTime * 1000), "MM-dd HH:mm")
                          + Controller.emptyStringForTimeZone
                    color: themeFontColor
                    font.pixelSize: 12
                }
                Text {
                    width: invalidId.columns[1].width
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: line.qBindPort
                    color: themeFontColor
                    font.pixelSize: 12
                }
                Item {
                    width: invalidId.columns[2].width
                    height: parent.height
                    TextInput {
                        objectName: "bindIp"
                        anchors.centerIn: parent
                        width: parent.width - 8
                        horizontalAlignment: TextInput.AlignHCenter
                        text: line.qIp
                        readOnly: true
                        selectByMouse: true
                        color: themeFontColor
                        font.pixelSize: 12
                        clip: true
                    }
                }
                Item {
                    width: invalidId.columns[3].width
                    height: parent.height
                    ListDialogButton {
                        objectName: "operateButton"
                        anchors.centerIn: parent
                        width: 80
                        text: op === "return" ? qsTr("Return IP")
                              : op === "rebind" ? qsTr("Change Bind") : ""
                        onClicked: invalidId.operate(line)
                    }
                }
                Item {
                    width: invalidId.columns[4].width
                    height: parent.height
                    ListDialogButton {
                        objectName: "freeButton"
                        anchors.centerIn: parent
                        accent: "#ff5764"
                        text: qsTr("Free") + Controller.emptyString
                        onClicked: invalidId.freeOne(line.qBindPort)
                    }
                }
            }
        }
    }

    Column {
        objectName: "noData"
        visible: invalidId.shownCount === 0
        anchors.centerIn: listId
        spacing: 8
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/image/noData.png"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("No data yet") + Controller.emptyString
            color: themeFontColor
            opacity: 0.5
            font.pixelSize: 12
        }
    }
}

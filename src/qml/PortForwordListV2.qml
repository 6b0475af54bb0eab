import QtQuick 2.12
import QtQuick.Controls 2.12 as C2
import Qt.Controller 1.0
import Qt.Clipboard 1.0

// The forward list: every local port with its state and bound line, each used port with
// Free and Copy; "Free All" and "Copy All" for the whole table.
DialogFrame {
    id: forwardId

    property var ports: []
    readonly property int programPort: Controller.getPortForProgrameProxy()

    boxWidth: 680
    boxHeight: 406
    title: qsTr("Forward List") + Controller.emptyString

    Component.onCompleted: ports = Controller.getPortForwordListV2()

    // A line taken through the extraction link.
    function isApiLine(line) {
        return line !== null && line !== undefined && (line.qBindType === 1 || line.qBindType === 4);
    }

    function freeOne(port) {
        bindingHandlersId.noteDialogFree(true, qsTr("Free Success!"));
        Controller.freeOneProxyPort(port);
    }

    function freeAll() {
        bindingHandlersId.noteDialogFree(false, qsTr("Free All Success!"));
        Controller.freeProxyPort();
    }

    function copyOne(port) {
        clipboardId.setText(Controller.getLocalIp() + ":" + port);
        mainWindow.showToast(1, qsTr("Copy Success!"));
    }

    function copyAll() {
        clipboardId.setText(Controller.getCopyAllInfo());
        mainWindow.showToast(1, qsTr("Copy All Success!"));
    }

    Clipboard {
        id: clipboardId
    }

    Row {
        x: parent.width - width - 40
        y: 48
        spacing: 10
        ListDialogButton {
            objectName: "freeAllButton"
            accent: "#ff5764"
            text: qsTr("Free All") + Controller.emptyString
            onClicked: forwardId.freeAll()
        }
        ListDialogButton {
            objectName: "copyAllButton"
            filled: true
            text: qsTr("Copy All") + Controller.emptyString
            onClicked: forwardId.copyAll()
        }
    }

    // Titles are translated where they are shown, so that they follow a language switch.
    readonly property var columns: [
        { title: QT_TR_NOOP("LocalIP"), width: 120 },
        { title: QT_TR_NOOP("Port"), width: 60 },
        { title: QT_TR_NOOP("Status"), width: 60 },
        { title: QT_TR_NOOP("Bind Ip"), width: 110 },
        { title: QT_TR_NOOP("Country"), width: 80 },
        { title: QT_TR_NOOP("City"), width: 90 },
        { title: QT_TR_NOOP("Operate"), width: 60 },
        { title: QT_TR_NOOP("Copy"), width: 60 }
    ]

    Rectangle {
        id: tableHeaderId
        x: 20
        y: 84
        width: parent.width - 40
        height: 32
        radius: 4
        color: listviewRectBgColor1
        Row {
            anchors.fill: parent
            Repeater {
                model: forwardId.columns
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
        objectName: "forwardList"
        x: 20
        anchors.top: tableHeaderId.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: parent.width - 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: forwardId.ports
        C2.ScrollBar.vertical: C2.ScrollBar {
        }
        delegate: Rectangle {
            readonly property int port: modelData.qPort
            readonly property bool used: modelData.qUsed
            readonly property var line: modelData.qLineInfo
            readonly property bool hasLine: used && line !== null && line !== undefined
            readonly property bool hidden: port === forwardId.programPort
            objectName: "forward_" + port
            width: listId.width
            height: hidden ? 0 : 36
            visible: !hidden
            color: index % 2 === 0 ? listviewRectBgColor2 : listviewRectBgColor1

            Row {
                anchors.fill: parent
                Item {
                    width: forwardId.columns[0].width
                    height: parent.height
                    Row {
                        anchors.centerIn: parent
                        spacing: 2
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Controller.getLocalIp()
                            color: themeFontColor
                            font.pixelSize: 12
                        }
                        Text {
                            objectName: "apiTag"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: forwardId.isApiLine(line)
                            text: "[Api]"
                            color: themeBtnColor
                            font.pixelSize: 9
                        }
                    }
                }
                Text {
                    width: forwardId.columns[1].width
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: port
                    color: themeFontColor
                    font.pixelSize: 12
                }
                Text {
                    objectName: "status"
                    width: forwardId.columns[2].width
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: (used ? qsTr("Used") : qsTr("Free")) + Controller.emptyString
                    color: used ? "#34c759" : themeFontColor
                    font.pixelSize: 12
                }
                Text {
                    objectName: "bindIp"
                    width: forwardId.columns[3].width
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: hasLine ? line.qIp : ""
                    textFormat: Text.PlainText
                    color: themeFontColor
                    font.pixelSize: 12
                }
                Item {
                    width: forwardId.columns[4].width
                    height: parent.height
                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        visible: hasLine
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 11
                            source: hasLine ? Controller.getCountryImageUrl(line.qCountry) : ""
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: hasLine ? line.qCountry : ""
                            textFormat: Text.PlainText
                            color: themeFontColor
                            font.pixelSize: 12
                        }
                    }
                }
                Text {
                    width: forwardId.columns[5].width
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: hasLine ? line.qCity : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: themeFontColor
                    font.pixelSize: 12
                }
                Item {
                    width: forwardId.columns[6].width
                    height: parent.height
                    ListDialogButton {
                        objectName: "freeButton"
                        anchors.centerIn: parent
                        visible: used
                        accent: "#ff5764"
                        text: qsTr("Free") + Controller.emptyString
                        onClicked: forwardId.freeOne(port)
                    }
                }
                Item {
                    width: forwardId.columns[7].width
                    height: parent.height
                    ListDialogButton {
                        objectName: "copyButton"
                        anchors.centerIn: parent
                        visible: used
                        text: qsTr("Copy") + Controller.emptyString
                        onClicked: forwardId.copyOne(port)
                    }
                }
            }
        }
    }
}

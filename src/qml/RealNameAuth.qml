import QtQuick 2.14
import Qt.Controller 1.0

// The identity-verification dialog (in loaderAuthId) over a still, coarse snapshot of
// the main frame. The static list page disabled the main frame when it opened it; every
// way out of this dialog enables the frame again.
DialogFrame {
    id: authId

    // Waiting for the refresh's answer.
    property bool refreshing: false

    dimmed: false
    boxWidth: 370
    boxHeight: 196
    boxRadius: 16

    Component.onCompleted: forceActiveFocus()

    function verify() {
        Controller.realNameAuth();
        authId.close();
    }

    function refresh() {
        if (refreshing)
            return;
        refreshing = true;
        Controller.refreshRealNameAuthStatus();
    }

    Connections {
        target: Controller
        function onRefreshRealNameAuthStatusOver() {
            authId.refreshing = false;
        }
    }

    // A 3-pixel mosaic of the window's content, taken once as the dialog opens, under a
    // dark veil. It sits below the box (the frame's first child).
    ShaderEffectSource {
        objectName: "mosaic"
        parent: authId
        z: -2
        anchors.fill: parent
        sourceItem: mainFrameId
        live: false
        smooth: false
        hideSource: false
        textureSize: Qt.size(Math.max(1, Math.round(width / 3)), Math.max(1, Math.round(height / 3)))
    }
    Rectangle {
        objectName: "veil"
        parent: authId
        z: -1
        anchors.fill: parent
        color: "#80282828"
    }

    Image {
        anchors.right: parent.right
        anchors.rightMargin: 22
        anchors.verticalCenter: parent.verticalCenter
        width: 120
        height: 120
        source: "qrc:/image/authBgImg.png"
        asynchronous: true
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 26
        anchors.verticalCenter: parent.verticalCenter
        width: 190
        spacing: 16

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("This feature restricts access for security purposes") + Controller.emptyString
            color: themeFontColor
            font.pixelSize: 14
            font.bold: true
        }
        ZQNorButton {
            objectName: "verifyButton"
            width: 150
            height: 34
            radius: 6
            btText: qsTr("Verify identity") + Controller.emptyString
            textColor: "white"
            pixelSize: 12
            buttonColor: "#2a2b32"
            releaseColor: "#2a2b32"
            pressedColor: "#3a3b44"
            textRightMargin: 0
            onClicked: authId.verify()
            Image {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                width: 16
                height: 16
                source: "qrc:/image/authBtnImg.png"
            }
        }
        Row {
            width: parent.width
            spacing: 6
            Text {
                width: parent.width - 20
                wrapMode: Text.Wrap
                text: qsTr("If you have already verified your identity, please try again")
                      + Controller.emptyString
                color: themeFontColor
                opacity: 0.5
                font.pixelSize: 11
            }
            Image {
                id: authRefreshId
                objectName: "refreshIcon"
                anchors.bottom: parent.bottom
                width: 14
                height: 14
                source: "qrc:/image/authRefreshBtnImg.png"
                NumberAnimation on rotation {
                    running: authId.refreshing
                    from: 0
                    to: 360
                    duration: 700
                    loops: Animation.Infinite
                }
                Connections {
                    target: authId
                    function onRefreshingChanged() {
                        if (!authId.refreshing)
                            authRefreshId.rotation = 0;
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: authId.refresh()
                }
            }
        }
    }
}

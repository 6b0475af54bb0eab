import QtQuick 2.12
import Qt.Controller 1.0

// The partner panel: a layer over the window that catches clicks, and a 600-pixel panel
// of partner banners that slides in from the right edge and back out; the layer goes
// when the slide out has ended. A banner opens its partner's page.
Item {
    id: partnerId

    property var partners: []
    readonly property alias panel: panelId
    readonly property alias slideIn: slideInId
    readonly property alias slideOut: slideOutId
    readonly property real shownX: width - panelId.width - 5

    visible: false

    function open() {
        slideOutId.stop();
        visible = true;
        slideInId.start();
    }

    function close() {
        if (!visible)
            return;
        slideInId.stop();
        slideOutId.start();
    }

    Connections {
        target: Controller
        function onGetPartnerInfoStatus(status) {
            if (status)
                partnerId.partners = Controller.getPartnerInfoList();
        }
    }

    // The layer: a click beside the panel closes it.
    MouseArea {
        objectName: "partnerLayer"
        anchors.fill: parent
        anchors.margins: 5
        hoverEnabled: true
        onClicked: partnerId.close()
        onWheel: wheel.accepted = true
    }

    Item {
        id: panelId
        objectName: "partnerPanel"
        x: partnerId.width
        y: 2
        width: 600
        height: partnerId.height - 4

        BoxShadow {
            anchors.fill: parent
            radius: 10
            shadowColor: comboxShadowThemeColor
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: partnerBgColor
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }

        Text {
            x: 20
            y: 20
            text: qsTr("Partner") + Controller.emptyString
            color: themeFontColor
            font.pixelSize: 16
            font.bold: true
        }
        Image {
            objectName: "partnerClose"
            anchors.right: parent.right
            anchors.rightMargin: 20
            y: 22
            width: 16
            height: 16
            source: closeBtnIcon
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: partnerId.close()
            }
        }
        ListView {
            id: listId
            objectName: "partnerList"
            x: 20
            y: 60
            width: 560
            height: Math.min(620, parent.height - 80)
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            model: partnerId.partners
            delegate: Image {
                objectName: "partner" + index
                width: 560
                height: 111
                fillMode: Image.Stretch
                sourceSize: Qt.size(560, 111)
                asynchronous: true
                source: modelData.qImagePath
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Controller.jumpUrl(modelData.qJumpUrl)
                }
            }
        }
    }

    NumberAnimation {
        id: slideInId
        target: panelId
        property: "x"
        to: partnerId.shownX
        duration: 500
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: slideOutId
        target: panelId
        property: "x"
        to: partnerId.width
        duration: 500
        easing.type: Easing.InCubic
        onFinished: partnerId.visible = false
    }
}

import QtQuick 2.12
import QtQuick.Window 2.2
import Qt.Controller 1.0
import "Theme.js" as Theme

// The notices: the notice centre (a veil over the main frame with the list of notices and
// the chosen one's text) and the top-notice popup at the top right of the right-hand
// area, with the unread state that the badge beside "My Message" and the bell's dot show.
// The root lies over the main frame and takes no input itself.
Item {
    id: noticesId

    // What the centre shows.
    property var notices: []
    property int currentRow: 0
    property string description: ""
    property bool emptyShown: false
    // The unread state: the badge's count, the badge and the bell's dot.
    property int unreadCount: 0
    property bool badgeShown: false
    property bool dotShown: false
    readonly property bool centreShown: veilId.visible
    readonly property alias topNoticeShown: topNoticeItem.visible
    // Where the top-notice popup sits (the top right of the right-hand area).
    property real topNoticeX: width - 260 - 30
    property real topNoticeY: 76

    // A count of unread notices from the Controller: above 0 shows it in the badge with
    // the bell's dot; 0 hides both.
    function showCount(count) {
        unreadCount = count;
        badgeShown = count > 0;
        dotShown = count > 0;
    }

    function assignList() {
        var list = Controller.getNoticeInfoList();
        notices = list;
        emptyShown = list.length === 0;
    }

    // The bell: the centre opens, the first notice of the last answer counts as read.
    function openFromBell() {
        veilId.visible = true;
        showCount(Controller.setNoticeIdIsRead(mainWindow.topNoticeFirstId));
        assignList();
    }

    function chooseRow(index) {
        var notice = notices[index];
        if (!notice)
            return;
        description = notice.qDescribe;
        showCount(Controller.setNoticeIdIsRead(notice.qId));
        currentRow = index;
    }

    function readAll() {
        Controller.readAllNotice();
        showCount(0);
    }

    function closeCentre() {
        veilId.visible = false;
    }

    // "View Details" of the top-notice popup.
    function viewDetails() {
        currentRow = Controller.viewNoticeDetail(mainWindow.topNoticeId);
        description = mainWindow.topNoticeDesc;
        veilId.visible = true;
        topNoticeItem.visible = false;
        showCount(Controller.setNoticeIdIsRead(mainWindow.topNoticeId));
    }

    // A link in a notice's text: the service's price page for a "pricing" link, any other
    // page in the browser (which takes web pages only).
    function openLink(link) {
        var address = String(link);
        if (address.indexOf("pricing") !== -1)
            Controller.jumpUrl(Controller.getRechargeUrl());
        else
            Controller.jumpUrl(address);
    }

    function applyNoticeStatus(status, noReadNum, index, desc, id) {
        if (!status)
            return;
        assignList();
        if (notices.length === 0)
            return;
        mainWindow.topNoticeFirstId = id;
        currentRow = index;
        description = desc;
        showCount(noReadNum);
    }

    function applyTopNotice(id, title, subtitle, desc) {
        topTitleId.text = title;
        topSubtitleId.text = subtitle;
        mainWindow.topNoticeId = id;
        mainWindow.topNoticeDesc = desc;
        dotShown = true;
        topNoticeItem.visible = true;
    }

    Connections {
        target: Controller
        function onGetNoticeStatus(status, noReadNum, index, desc, id) {
            noticesId.applyNoticeStatus(status, noReadNum, index, desc, id);
        }
        function onSendTopNotice(id, title, subtitle, desc) {
            noticesId.applyTopNotice(id, title, subtitle, desc);
        }
    }

    // ---- the notice centre ------------------------------------------------------------
    Rectangle {
        id: veilId
        objectName: "noticeCentre"
        anchors.fill: parent
        // Over the top-notice popup while open.
        z: 1
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.4)
        visible: false

        // A drag on the veil moves the window; nothing reaches the pages below.
        MouseArea {
            property point pressPoint: Qt.point(0, 0)
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            hoverEnabled: true
            onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                var window = veilId.Window.window;
                if (!pressed || !window || window.visibility === Window.Maximized)
                    return;
                window.x += mouse.x - pressPoint.x;
                window.y += mouse.y - pressPoint.y;
            }
            onWheel: wheel.accepted = true
        }

        Rectangle {
            id: boxId
            objectName: "noticeBox"
            anchors.centerIn: parent
            width: 680
            height: 440
            radius: 8
            color: themeFuncationColor
            clip: true

            MouseArea {
                anchors.fill: parent
            }

            // ---- head ----
            Item {
                id: headId
                width: parent.width
                height: 37
                Text {
                    id: headTitleId
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("My Message") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 14
                    font.bold: true
                }
                Rectangle {
                    objectName: "noticeBadge"
                    visible: noticesId.badgeShown
                    anchors.left: headTitleId.right
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(16, badgeTextId.implicitWidth + 8)
                    height: 16
                    radius: 8
                    color: "#FF3B30"
                    Text {
                        id: badgeTextId
                        objectName: "noticeBadgeText"
                        anchors.centerIn: parent
                        text: String(noticesId.unreadCount)
                        color: "white"
                        font.pixelSize: 10
                    }
                }
                Rectangle {
                    id: readAllId
                    objectName: "oneClickRead"
                    anchors.right: closeId.left
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: readAllTextId.implicitWidth + 20
                    height: 24
                    radius: 4
                    color: readAllMouseId.containsMouse ? listviewRectEnterColor : themeColor
                    Text {
                        id: readAllTextId
                        anchors.centerIn: parent
                        text: qsTr("One-Click Read") + Controller.emptyString
                        color: "#4164F6"
                        font.pixelSize: 12
                    }
                    MouseArea {
                        id: readAllMouseId
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: noticesId.readAll()
                    }
                }
                Image {
                    id: closeId
                    objectName: "noticeClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: closeBtnIcon
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: noticesId.closeCentre()
                    }
                }
            }

            // ---- the list of notices ----
            ListView {
                id: listId
                objectName: "noticeList"
                y: headId.height
                width: 169
                height: 403
                clip: true
                visible: !noticesId.emptyShown
                model: noticesId.notices
                currentIndex: noticesId.currentRow
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    id: rowId
                    objectName: "noticeRow" + index
                    width: 169
                    height: 68
                    color: index === listId.currentIndex || rowMouseId.containsMouse
                           ? Theme.noticeRowColor[mainWindow.currentTheme - 1] : "transparent"
                    Rectangle {
                        objectName: "unreadDot"
                        visible: !modelData.qIsRead
                        x: 10
                        y: 18
                        width: 6
                        height: 6
                        radius: 3
                        color: "#77E38A"
                    }
                    Text {
                        x: 22
                        y: 12
                        width: parent.width - 32
                        text: modelData.qTitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: themeFontColor
                        font.pixelSize: 13
                    }
                    Text {
                        x: 22
                        y: 38
                        width: parent.width - 32
                        text: modelData.qSubtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: themeFontColor
                        opacity: 0.5
                        font.pixelSize: 11
                    }
                    MouseArea {
                        id: rowMouseId
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: noticesId.chooseRow(index)
                    }
                }
            }

            // ---- the chosen notice's text ----
            Rectangle {
                objectName: "noticeTextArea"
                x: 170
                y: headId.height
                width: 510
                height: 403
                color: Theme.noticeTextAreaColor[mainWindow.currentTheme - 1]
                visible: !noticesId.emptyShown
                Flickable {
                    id: textFlickId
                    anchors.fill: parent
                    anchors.margins: 14
                    clip: true
                    contentWidth: width
                    contentHeight: noticeTextId.paintedHeight
                    boundsBehavior: Flickable.StopAtBounds
                    TextEdit {
                        id: noticeTextId
                        objectName: "noticeText"
                        width: textFlickId.width
                        // Links in the accent colour, which both themes' text areas show
                        // (the default blue is hard to read on the dark one).
                        text: noticesId.description === ""
                              ? "" : "<style>a { color: " + themeBtnColor + "; }</style>"
                                     + noticesId.description
                        textFormat: TextEdit.RichText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        color: themeFontColor
                        font.pixelSize: 13
                        onLinkActivated: noticesId.openLink(link)
                    }
                }
            }

            // ---- no notice ----
            Column {
                objectName: "noticeEmpty"
                visible: noticesId.emptyShown
                anchors.centerIn: parent
                spacing: 10
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "qrc:/image/noNotice.png"
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("No notification yet") + Controller.emptyString
                    color: themeFontColor
                    opacity: 0.5
                    font.pixelSize: 13
                }
            }
        }
    }

    // ---- the top-notice popup -----------------------------------------------------------
    Rectangle {
        id: topNoticeItem
        objectName: "topNotice"
        x: noticesId.topNoticeX
        y: noticesId.topNoticeY
        width: 260
        height: 134
        radius: 8
        color: noticeBgColor
        visible: false

        BoxShadow {
            anchors.fill: parent
            radius: 8
            z: -1
            shadowColor: comboxShadowThemeColor
        }
        Image {
            anchors.fill: parent
            source: mainWindow.themed("notice_bg")
        }
        MouseArea {
            anchors.fill: parent
        }
        Image {
            id: tipIconId
            x: 12
            y: 12
            width: 24
            height: 24
            source: "qrc:/image/btn_notice_tip.png"
        }
        Text {
            id: topTitleId
            objectName: "topNoticeTitle"
            anchors.left: tipIconId.right
            anchors.leftMargin: 8
            anchors.right: topCloseId.left
            anchors.rightMargin: 8
            anchors.verticalCenter: tipIconId.verticalCenter
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: themeFontColor
            font.pixelSize: 14
            font.bold: true
        }
        Image {
            id: topCloseId
            objectName: "topNoticeClose"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: tipIconId.verticalCenter
            width: 14
            height: 14
            source: closeBtnIcon
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: topNoticeItem.visible = false
            }
        }
        Text {
            id: topSubtitleId
            objectName: "topNoticeSubtitle"
            x: 12
            y: 44
            width: parent.width - 24
            height: 40
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 12
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            spacing: 10
            Rectangle {
                objectName: "topNoticeKnown"
                width: knownTextId.implicitWidth + 24
                height: 26
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: comboxBorderColor
                Text {
                    id: knownTextId
                    anchors.centerIn: parent
                    text: qsTr("Known") + Controller.emptyString
                    color: themeFontColor
                    font.pixelSize: 12
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: topNoticeItem.visible = false
                }
            }
            Rectangle {
                objectName: "topNoticeView"
                width: viewTextId.implicitWidth + 24
                height: 26
                radius: 4
                color: themeBtnColor
                Text {
                    id: viewTextId
                    anchors.centerIn: parent
                    text: qsTr("View Details") + Controller.emptyString
                    color: "white"
                    font.pixelSize: 12
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: noticesId.viewDetails()
                }
            }
        }
    }
}

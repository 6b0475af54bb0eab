import QtQuick 2.14
import Qt.Controller 1.0
import Qt.UpdateInfo 1.0

// The update dialog (in loader3Id): the notes of the update check's answer, Update and
// Cancel, the download's progress. Whichever way it closes, an automatic update question
// goes on with the start-up requests, and the user's own question (isCheckByUser) is
// answered: the flag ends with the dialog.
DialogFrame {
    id: updateId

    readonly property bool forced: UpdateInfo.getForceUpate()
    readonly property bool needed: UpdateInfo.getIsNeedUpdate()
    property bool downloading: false
    // The download's progress: a fraction, or -1 while the size is not known.
    property real progress: 0
    // Why the last download ended without the file ("" while none failed).
    property string failure: ""

    boxWidth: 294
    boxHeight: 220
    title: qsTr("Update") + Controller.emptyString

    // Whether the user asked the question this dialog answers (the flag as it opened).
    property bool askedByUser: false

    Component.onCompleted: askedByUser = mainWindow.isCheckByUser
    onDismissing: finish()

    // The service's notes as plain text, as every text of a reply: its markup becomes line
    // breaks (paragraphs, "<br>") or goes, so that nothing in it is fetched or styled.
    function notesText() {
        if (!needed)
            return qsTr("The KIV S5 Proxy you are currently using is the lastest version")
                    + Controller.emptyString;
        return String(UpdateInfo.getDesc())
                .replace(/<br\s*\/?>|<\/p\s*>/gi, "\n")
                .replace(/<[^>]*>/g, "")
                .replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, "\"")
                .replace(/&#39;/g, "'").replace(/&nbsp;/g, " ").replace(/&amp;/g, "&")
                .trim();
    }

    // The requests the start-up left until the update question was answered.
    function startupRequests() {
        Controller.checkActivities("1");
        Controller.getPartnerInfo();
        Controller.readAreaList();
        Controller.getAreaList();
        if (!Controller.getIsLogin() && Controller.hasStoredPassword() === true)
            Controller.loginStored();
    }

    // The dialog ends: the start-up goes on unless the user asked, and the flag is spent.
    function finish() {
        if (askedByUser)
            mainWindow.isCheckByUser = false;
        else
            startupRequests();
    }

    function startDownload() {
        failure = "";
        downloading = true;
        progress = 0;
        Controller.downloadUpdateFile(UpdateInfo.getDownUrl());
    }

    function setProgress(current, maximum) {
        progress = maximum > 0 ? Math.max(0, Math.min(1, current / maximum)) : -1;
    }

    Connections {
        target: Controller
        function onSendDownloadUpdatePraProgress(currentValue, maxValue) {
            updateId.setProgress(currentValue, maxValue);
        }
        // A download that ended without the file (or did not start): the reason, and the
        // buttons again.
        function onDownloadUpdateFileStatus(status, message) {
            if (status)
                return;
            updateId.failure = message;
            updateId.downloading = false;
        }
        function onSendDownloadFileSuccess() {
            if (Controller.runProgrameByUpdateExe())
                return;
            updateId.finish();
            updateId.close();
        }
    }

    Rectangle {
        id: notesBoxId
        anchors.top: parent.top
        anchors.topMargin: 46
        anchors.horizontalCenter: parent.horizontalCenter
        width: 262
        height: 92
        radius: 4
        color: comboxThemeColor
        Flickable {
            id: notesFlickId
            anchors.fill: parent
            anchors.margins: 8
            contentHeight: notesId.paintedHeight
            clip: true
            Text {
                id: notesId
                objectName: "notesText"
                width: notesFlickId.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: updateId.notesText()
                color: themeFontColor
                font.pixelSize: 12
            }
        }
    }

    Text {
        objectName: "failureText"
        visible: updateId.failure !== "" && !updateId.downloading
        anchors.top: notesBoxId.bottom
        anchors.topMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        width: 262
        text: updateId.failure
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: "#FF3B30"
        font.pixelSize: 11
    }

    Row {
        objectName: "buttonRow"
        visible: !updateId.downloading
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14
        ZQNorButton {
            objectName: "cancelButton"
            visible: !updateId.forced
            width: updateButtonId.visible ? 124 : 262
            height: 34
            radius: 6
            btText: qsTr("Cancel") + Controller.emptyString
            textColor: themeFontColor
            pixelSize: 13
            buttonColor: comboxThemeColor
            releaseColor: comboxThemeColor
            pressedColor: comboxBorderColor
            onClicked: {
                updateId.finish();
                updateId.close();
            }
        }
        ZQNorButton {
            id: updateButtonId
            objectName: "updateButton"
            visible: updateId.needed
            width: updateId.forced ? 262 : 124
            height: 34
            radius: 6
            btText: qsTr("Update") + Controller.emptyString
            textColor: "white"
            pixelSize: 13
            buttonColor: themeBtnColor
            releaseColor: themeBtnColor
            pressedColor: "#2E54F3"
            onClicked: updateId.startDownload()
        }
    }

    Column {
        objectName: "downloadArea"
        visible: updateId.downloading
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        width: 262
        spacing: 6

        Row {
            width: parent.width
            spacing: 8
            Rectangle {
                id: trackId
                objectName: "progressTrack"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - percentId.width - 8
                height: 6
                radius: 3
                color: progressBarBgColor
                clip: true
                Rectangle {
                    id: barId
                    objectName: "progressBar"
                    readonly property bool indeterminate: updateId.progress < 0
                    height: parent.height
                    radius: 3
                    color: themeBtnColor
                    width: indeterminate ? parent.width / 3 : parent.width * updateId.progress
                    x: 0
                    SequentialAnimation on x {
                        running: barId.indeterminate && updateId.downloading
                        loops: Animation.Infinite
                        NumberAnimation {
                            from: -barId.width
                            to: trackId.width
                            duration: 1200
                        }
                    }
                    onIndeterminateChanged: if (!indeterminate) x = 0
                }
            }
            Text {
                id: percentId
                objectName: "progressText"
                width: 36
                horizontalAlignment: Text.AlignRight
                text: updateId.progress < 0 ? "" : Math.round(updateId.progress * 100) + " %"
                color: themeFontColor
                font.pixelSize: 12
            }
        }
        Text {
            objectName: "manualLine"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            linkColor: themeBtnColor
            text: qsTr("Update error? Visit to") + " <a href=\"site\">"
                  + String(Controller.getOfficalWebSit()).replace(/&/g, "&amp;").replace(/</g, "&lt;")
                  + "</a> "
                  + qsTr("download the new version.") + Controller.emptyString
            color: themeFontColor
            opacity: 0.75
            font.pixelSize: 11
            onLinkActivated: Controller.jumpUrl(Controller.getOfficalWebSit())
        }
    }
}

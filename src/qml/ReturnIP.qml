import QtQuick 2.12
import Qt.Controller 1.0

// The review of an IP return for the main window's return line (selectIpForReturn and
// the others). It decides once, as it opens: an unbound line is returned while it is
// offline and was bound less than the refund window ago; a bound line has its port tested,
// and a dead port becomes a return. Every outcome of its own request ends the wait.
DialogFrame {
    id: returnIpId

    // "waiting", "success" or "failed".
    property string phase: "waiting"
    property bool sentCheck: false
    property string resultTitle: ""
    property string resultText: ""
    property string balanceText: ""
    // Read by the main window: a check time-out is this dialog's to show.
    readonly property bool waitingForCheck: phase === "waiting" && sentCheck

    boxWidth: 274
    boxHeight: 196

    function fail(title) {
        phase = "failed";
        resultTitle = title;
        resultText = qsTr("The IP you appealed does not meet the requirements.");
    }

    function decide() {
        var port = mainWindow.selectReplyBindPort;
        if (port !== 0) {
            sentCheck = true;
            Controller.checkPortStatus(port, 1);
            return;
        }
        if (mainWindow.onLineForReturn) {
            fail(qsTr("Audit failed"));
            return;
        }
        var age = Controller.getCurrentTime() - mainWindow.selecltBindTimeForReturn;
        if (age < Controller.getCheckReturnIpTime() * 60)
            Controller.returnIp(mainWindow.selectIpForReturn, mainWindow.selectSnForReturn, 0);
        else
            fail(qsTr("Audit failed"));
    }

    Component.onCompleted: decide()

    Connections {
        target: Controller
        function onReturnIpStatus(status, currentIp) {
            if (returnIpId.phase !== "waiting")
                return;
            if (!status) {
                returnIpId.fail(qsTr("Application failed"));
                return;
            }
            returnIpId.phase = "success";
            returnIpId.resultTitle = qsTr("Application success!");
            returnIpId.balanceText = qsTr("IPs Balance:") + (currentIp - 1) + "  -> " + currentIp;
        }
        function onReturnIpTimeout() {
            if (returnIpId.phase === "waiting")
                returnIpId.fail(qsTr("Application failed"));
        }
        // The return went out and its link was cut: the lists and the balance that are
        // asked for again tell whether the IP went back.
        function onReturnIpResultUnknown(message) {
            if (returnIpId.phase !== "waiting")
                return;
            returnIpId.fail(qsTr("Application result unknown"));
            returnIpId.resultText = message;
        }
        function onSendCheckPortStatusForReturnIP(status, message) {
            if (returnIpId.waitingForCheck)
                returnIpId.fail(qsTr("Application failed"));
        }
        function onGetCheckPortStatusApiTimeout() {
            if (returnIpId.waitingForCheck)
                returnIpId.fail(qsTr("Application failed"));
        }
    }

    Column {
        objectName: "waitingView"
        visible: returnIpId.phase === "waiting"
        anchors.centerIn: parent
        spacing: 14
        BusyIcon {
            objectName: "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            source: "qrc:/image/busy_blue.png"
            running: parent.visible
        }
        Text {
            objectName: "waitingText"
            text: qsTr("Reviewing, please wait ...") + Controller.emptyString
            color: themeFontColor
            font.pixelSize: 13
        }
    }

    Column {
        objectName: "resultView"
        visible: returnIpId.phase !== "waiting"
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 32
        spacing: 6
        Image {
            objectName: "resultImage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            source: returnIpId.phase === "success" ? "qrc:/image/success3.png"
                                                   : "qrc:/image/failed3.png"
        }
        Text {
            objectName: "resultTitle"
            width: parent.width
            text: returnIpId.resultTitle
            color: themeFontColor
            font.pixelSize: 14
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "resultText"
            width: parent.width
            text: returnIpId.phase === "success" ? returnIpId.balanceText : returnIpId.resultText
            textFormat: Text.PlainText
            color: themeFontColor
            opacity: 0.7
            font.pixelSize: 12
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    ZQNorButton {
        objectName: "okButton"
        visible: returnIpId.phase !== "waiting"
        width: 242
        height: 34
        radius: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        btText: qsTr("OK") + Controller.emptyString
        textColor: "white"
        pixelSize: 13
        buttonColor: themeBtnColor
        releaseColor: themeBtnColor
        pressedColor: "#2E54F3"
        onClicked: returnIpId.close()
    }
}

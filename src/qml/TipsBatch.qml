import QtQuick 2.12
import Qt.Controller 1.0

// The batch confirmation: how many IPs the batch bind takes, then Sure or Cancel.
DialogFrame {
    id: tipsBatchId

    readonly property bool english: mainWindow.currentLanguage === 0

    boxWidth: 274
    boxHeight: 180
    title: qsTr("Tips") + Controller.emptyString

    Column {
        anchors.top: parent.top
        anchors.topMargin: 50
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 32
        spacing: 6
        Text {
            objectName: "batchText"
            width: parent.width
            textFormat: Text.StyledText
            text: (tipsBatchId.english ? "The number of IPs that need to be consumed is "
                                       : "需要消耗的ip數為:")
                  + "<b><font color=\"#4164F6\">" + Controller.getPortNum() + "</font></b>"
            color: themeFontColor
            font.pixelSize: 12
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "continueText"
            width: parent.width
            text: tipsBatchId.english ? "Do you want to continue?" : "是否繼續?"
            color: themeFontColor
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
        }
    }

    DialogButtons {
        onCancel: tipsBatchId.close()
        onSure: {
            tipsBatchId.close();
            Controller.qmlSureBatchGetIp();
        }
    }
}

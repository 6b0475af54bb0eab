import QtQuick 2.12
import Qt.Controller 1.0

// The IP balance is used up: Sure opens the pricing page in the browser.
DialogFrame {
    id: tipsBuyId

    boxWidth: 330
    boxHeight: 250
    title: qsTr("Tips") + Controller.emptyString

    Image {
        anchors.top: parent.top
        anchors.topMargin: 54
        anchors.horizontalCenter: parent.horizontalCenter
        width: 48
        height: 48
        source: "qrc:/image/failed3.png"
    }
    Text {
        objectName: "buyText"
        anchors.top: parent.top
        anchors.topMargin: 118
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        text: qsTr("Rotating residential proxies has been used up, please renew.")
              + Controller.emptyString
        color: themeFontColor
        font.pixelSize: 13
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    DialogButtons {
        buttonWidth: 137
        onCancel: tipsBuyId.close()
        onSure: {
            Controller.jumpUrl(Controller.getRechargeUrl());
            tipsBuyId.close();
        }
    }
}

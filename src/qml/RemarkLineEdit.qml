import QtQuick 2.12
import Qt.Controller 1.0

// The remark editor of a favourite: "Confirm" sets the typed remark (an empty one clears
// it) on the favourite that saveTempData kept; "Cancel" and the close icon only close.
// The input has the keyboard focus from the start, so a remark can be typed at once;
// Esc still reaches the frame, which closes the editor.
DialogFrame {
    id: remarkId

    boxWidth: 360
    boxHeight: 190
    title: qsTr("Note") + Controller.emptyString

    function confirm() {
        // Read before the editor closes: its names are gone then.
        var sn = Controller.getCurrentSn();
        var ip = Controller.getCurrentIp();
        var text = remarkInputId.text;
        close();
        Controller.updateFavoriteList(sn, ip, text);
    }

    // After the frame's own start, which takes the focus for itself.
    Component.onCompleted: remarkInputId.forceActiveFocus()

    ZQLineEditNormal {
        id: remarkInputId
        objectName: "remarkInput"
        anchors.top: parent.top
        anchors.topMargin: 60
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        height: 34
        placeholderText: ""
        focus: true
    }

    DialogButtons {
        buttonWidth: 137
        sureText: qsTr("Confirm") + Controller.emptyString
        onCancel: remarkId.close()
        onSure: remarkId.confirm()
    }
}

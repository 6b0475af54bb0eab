import QtQuick 2.14
import "qrc:/AccountInput.js" as AccountInput

// A password input with the eye icon. The eye reveals only what the user typed here:
// while `masked` the field holds a fixed mask that stands for a stored password the
// dialog never sees, and the mask stays hidden. Any edit of the field clears the mask.
ZQLineEditNormal {
    id: fieldId

    readonly property string mask: "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
    property bool masked: false
    property bool revealed: false

    // Shows the mask in place of a stored password.
    function showMask() {
        masked = true;
        text = mask;
    }
    // Drops the mask (an edit of the e-mail, or of this field).
    function clearMask() {
        if (!masked)
            return;
        masked = false;
        text = "";
    }

    echoMode: revealed && !masked ? TextInput.Normal : TextInput.Password
    validator: RegularExpressionValidator {
        regularExpression: AccountInput.noSpacePattern
    }
    textLeftPadding: 10

    Connections {
        target: fieldId.input
        function onTextEdited() {
            if (!fieldId.masked)
                return;
            // What was typed after the mask stays; anything else starts afresh.
            var typed = fieldId.text.startsWith(fieldId.mask)
                    ? fieldId.text.substring(fieldId.mask.length) : "";
            fieldId.masked = false;
            fieldId.text = typed;
        }
    }

    Image {
        objectName: "eyeIcon"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        source: fieldId.revealed ? passWordHideIcon : passWordShowIcon
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: fieldId.revealed = !fieldId.revealed
        }
    }
}

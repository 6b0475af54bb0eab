import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A radio button: a 16-pixel ring with a dot while checked, then a rich text. `click` is
// raised only when a click checks an unchecked button.
RadioButton {
    id: radioId

    property string radioText: ""
    property color radioColor: "#4164F6"
    property color radioTextColor: "white"
    property int pixelSize: 14

    // The state at the press, so that the click can tell whether it changed anything.
    property bool checkedAtPress: false

    signal click

    text: radioText

    onPressedChanged: {
        if (pressed)
            checkedAtPress = checked;
    }
    onClicked: {
        if (!checkedAtPress)
            click();
    }

    style: RadioButtonStyle {
        spacing: 6
        indicator: Rectangle {
            implicitWidth: 16
            implicitHeight: 16
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: control.hovered ? radioId.radioColor : radioBorderColor
            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: radioId.radioColor
                visible: control.checked
            }
        }
        label: Text {
            text: control.text
            textFormat: Text.RichText
            color: radioId.radioTextColor
            font.pixelSize: radioId.pixelSize
            verticalAlignment: Text.AlignVCenter
        }
    }
}

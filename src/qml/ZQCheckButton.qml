import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A check box drawn with the program's own images: "check.png" when checked, else the
// theme's unchecked box, followed by the text.
CheckBox {
    id: checkId

    property string textShow: ""
    property color colorText: "#333333"
    property int pixsize: 12

    text: textShow

    style: CheckBoxStyle {
        spacing: 6
        indicator: Image {
            source: control.checked ? "qrc:/image/check.png" : btnCheckIcon
        }
        label: Text {
            text: control.text
            color: checkId.colorText
            font.pixelSize: checkId.pixsize
            verticalAlignment: Text.AlignVCenter
        }
    }
}

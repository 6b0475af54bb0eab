import QtQuick 2.12
import Qt.Controller 1.0

// A list cell of a line's country: the round flag of qCountry, then the code. The root
// sits in a LineTable cell and reads the row's line from it.
Item {
    readonly property var line: parent ? parent.line : null
    readonly property string code: line && line.qCountry !== undefined && line.qCountry !== null
                                   && line.qCountry !== "-" ? String(line.qCountry) : ""

    Image {
        id: flagId
        objectName: "flag"
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        sourceSize: Qt.size(16, 16)
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectCrop
        source: parent.code === "" ? "" : Controller.getCountryImageUrl(parent.code)
        // An unknown code has no file: nothing is drawn.
        visible: status === Image.Ready
    }
    Text {
        objectName: "country"
        anchors.left: flagId.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: parent.code
        color: themeFontColor
        font.pixelSize: 12
        elide: Text.ElideRight
    }
}

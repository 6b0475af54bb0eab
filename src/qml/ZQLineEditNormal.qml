import QtQuick 2.12

// A one-line input with a placeholder that fades out while the input is focused or filled.
FocusScope {
    id: editId

    property alias text: inputId.text
    property string placeholderText: "hello world"
    property alias echoMode: inputId.echoMode
    property alias validator: inputId.validator
    property alias font: inputId.font
    property int pixelSize: 12
    property color color: themeFontColor
    property color bgcolor: comboxThemeColor
    property color placeHolderColor: themeFontColor
    property color boderColor: comboxBorderColor
    property int textLeftPadding: 10
    property string enterImage: ""
    property string exitImge: ""

    // The border while the input has focus (ZQLineEditSpecial uses the accent).
    property color focusBoderColor: "#BFBFBF"
    // The input itself, for callers that need its selection or cursor.
    readonly property alias input: inputId

    width: 200
    height: 30

    function ensureVisible(position) {
        inputId.ensureVisible(position);
    }

    Rectangle {
        id: frameId
        objectName: "frame"
        anchors.fill: parent
        radius: 4
        color: editId.bgcolor
        border.width: 1
        border.color: inputId.activeFocus ? editId.focusBoderColor : editId.boderColor

        Image {
            objectName: "picture"
            anchors.fill: parent
            visible: source != ""
            source: inputId.activeFocus ? editId.enterImage : editId.exitImge
        }
    }

    TextInput {
        id: inputId
        focus: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: editId.textLeftPadding
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        color: editId.color
        font.pixelSize: editId.pixelSize
        clip: true
        selectByMouse: true
    }

    Text {
        id: placeholderId
        objectName: "placeholder"
        anchors.fill: inputId
        verticalAlignment: Text.AlignVCenter
        text: editId.placeholderText
        color: editId.placeHolderColor
        font.pixelSize: editId.pixelSize
        elide: Text.ElideRight
        opacity: inputId.activeFocus || inputId.text !== "" ? 0 : 0.4
        Behavior on opacity {
            NumberAnimation {
                duration: 200
            }
        }
    }
}

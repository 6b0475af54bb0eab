import QtQuick 2.12
import QtQuick.Controls 2.12 as C2
import Qt.Controller 1.0

// The editable combo the ZQCombox variants share: a text field with a drop arrow whose
// list opens below (popupDown) or above the field.
C2.Control {
    id: comboId

    property color bgColor: fillColor
    property color fillColor: "white"
    property color boderColor: "#eaeaea"
    property color selectFillColor: "#e7f2ff"
    property color textColor: "#333333"
    property color hoverColor: "#333333"
    property color shadowColor: "#F5F5F5"
    property string placeholderText: "IP"
    property color placeholderColor: "#b7c2cc"
    property string indicatorImgSource: indicatorImgSourceParent
    property var model: []
    property alias popup: popupId
    property alias currentText: inputId.text
    property bool editEnbale: true
    property bool popupDown: true

    // Row geometry: the height of a row and the height the list reserves for each row.
    property int rowHeight: height
    property int rowPitch: rowHeight
    property int popupHeight: Math.min(listId.count * rowPitch, 400)
    property color focusBorderColor: "#5077ff"
    // Rows start with the country's flag (ZQComboxCountry).
    property bool showFlags: false
    // The list may be wider than a box that a narrow window made small, so that long rows
    // stay readable ("[GB] United Kingdom" and "[US] United States" apart).
    property int popupMinWidth: 0
    // The whole text, or the placeholder, when the box is too narrow to show it; the
    // tooltip shows it while the pointer rests on the box.
    readonly property string cutText: inputId.text !== ""
                                      ? (inputId.contentWidth > inputId.width ? inputId.text : "")
                                      : (placeholderId.visible && placeholderId.truncated
                                         ? placeholderId.text : "")

    signal comboxTextChanged(string text)
    signal selected(string text)
    // Raised between `selected` and the text change; ZQCombox re-emits it with its index.
    signal rowChosen(int index)

    width: 192
    height: 30
    font.pixelSize: 12
    padding: 0

    function ensureVisible(position) {
        inputId.ensureVisible(position);
    }

    // A chosen row shows from its start ("[US] United States of America", not its end).
    function choose(index, text) {
        popupId.close();
        selected(text);
        rowChosen(index);
        inputId.text = text;
        inputId.cursorPosition = 0;
    }

    background: Rectangle {
        color: comboId.fillColor
        radius: 4
        border.width: 1
        border.color: inputId.activeFocus ? comboId.focusBorderColor : comboId.boderColor
    }

    contentItem: Item {
        TextInput {
            id: inputId
            objectName: "input"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.right: arrowAreaId.left
            anchors.verticalCenter: parent.verticalCenter
            readOnly: !comboId.editEnbale
            color: comboId.textColor
            font: comboId.font
            clip: true
            selectByMouse: true
            // A text set from outside (a page, a phone's change) shows from its start too;
            // while the user types, the cursor stays where it is.
            onTextChanged: {
                if (!activeFocus)
                    cursorPosition = 0;
                comboId.comboxTextChanged(text);
            }
        }

        Text {
            id: placeholderId
            anchors.fill: inputId
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: comboId.placeholderText
            color: comboId.placeholderColor
            font: comboId.font
            elide: Text.ElideRight
            visible: inputId.text === "" && !inputId.activeFocus
        }

        MouseArea {
            id: arrowAreaId
            width: 28
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            cursorShape: Qt.PointingHandCursor
            onClicked: popupId.opened ? popupId.close() : popupId.open()

            Image {
                id: arrowId
                anchors.centerIn: parent
                source: comboId.indicatorImgSource
                // Down while closed and up while open; the other way round above the field.
                rotation: popupId.opened === comboId.popupDown ? 180 : 0
            }
        }
    }

    HoverHandler {
        id: hoverId
    }
    C2.ToolTip {
        objectName: "cutTextTip"
        visible: hoverId.hovered && comboId.cutText !== "" && !popupId.opened
        text: comboId.cutText
        delay: 500
    }

    C2.Popup {
        id: popupId
        y: comboId.popupDown ? comboId.height : -height
        width: Math.max(comboId.width, comboId.popupMinWidth)
        height: comboId.popupHeight
        padding: 0

        background: Rectangle {
            color: comboId.bgColor
            radius: 4
            border.width: 1
            border.color: comboId.boderColor
            BoxShadow {
                anchors.fill: parent
                z: -1
                radius: parent.radius
                shadowColor: comboId.shadowColor
                spread: 4
            }
        }

        contentItem: ListView {
            id: listId
            clip: true
            model: comboId.model
            boundsBehavior: Flickable.StopAtBounds
            delegate: Rectangle {
                id: rowId
                readonly property string rowText: typeof modelData !== "undefined" ? String(modelData)
                                                                                    : String(model.display)
                width: ListView.view.width
                height: comboId.rowHeight
                color: rowMouseId.containsMouse ? comboId.selectFillColor : "transparent"

                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Image {
                        visible: comboId.showFlags
                        width: 15
                        height: 15
                        sourceSize: Qt.size(15, 15)
                        asynchronous: true
                        anchors.verticalCenter: parent.verticalCenter
                        source: comboId.showFlags ? Controller.getCountryImageUrl(rowId.rowText) : ""
                    }
                    Text {
                        objectName: "comboRowText"
                        textFormat: Text.PlainText
                        text: rowId.rowText
                        font.pixelSize: comboId.font.pixelSize
                        font.bold: rowMouseId.containsMouse
                        color: rowMouseId.containsMouse ? comboId.hoverColor : comboId.textColor
                        width: rowId.width - 20 - (comboId.showFlags ? 21 : 0)
                        elide: Text.ElideRight
                    }
                }

                MouseArea {
                    id: rowMouseId
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: comboId.choose(index, rowId.rowText)
                }
            }
        }
    }
}

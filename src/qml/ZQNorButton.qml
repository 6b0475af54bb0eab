import QtQuick 2.12

// A flat button with an optional icon. `enabled` is the button's own flag, so hover still
// reaches a disabled button (it then shows disableColor) while clicks are swallowed.
// What it shows (colour, border, opacity, icon, text colour) is bound to the hover and
// enabled states, never assigned, so a new theme or a changed colour shows at once,
// hovered or not.
Rectangle {
    id: buttonId

    property string btText: ""
    property string btMesg: ""
    property color textColor: "#333333"
    property color pressedTextColor: textColor
    property color releaseTextColor: textColor
    property color hoverTextColor: "#333333"
    property int pixelSize: 14
    property color buttonColor: "transparent"
    property color pressedColor: buttonColor
    property color releaseColor: buttonColor
    property color disableColor: "white"
    property string btIcon: ""
    property string pressedIcon: btIcon
    property string releaseIcon: btIcon
    property string hoverIcon: btIcon
    property int wrapMode: Text.NoWrap
    property int elide: Text.ElideNone
    property bool bold: false
    property bool textVisible: true
    property bool enabled: true
    property bool padOrStretch: true
    property bool underLine: false
    property real hoverOpacity: 1
    property real exitOpacity: 1
    property real textOpacity: 1
    property color borderColor: "#999999"
    property color pressdBorderColor: "#4164F6"
    property int textLeftMargin: 0

    // What hovering changes besides the icon and the colour (set by the variants).
    property bool hoverChangesText: false
    property bool hoverChangesFrame: false
    // Where the text sits across the button; ZQGoogleButton puts it at textRightMargin.
    property int textHAlign: textLeftMargin > 0 ? Text.AlignLeft : Text.AlignHCenter
    property int textRightMargin: 0

    // Whether the pointer is over the button. At rest the button shows the release values,
    // which default to buttonColor, btIcon and textColor.
    readonly property bool hovered: mouseId.containsMouse
    readonly property string shownIcon: hovered ? pressedIcon : releaseIcon
    readonly property color shownTextColor: !hoverChangesText ? textColor
                                            : (hovered ? pressedTextColor : releaseTextColor)

    signal clicked
    signal clickedWithMesg(string text)
    signal pressed
    signal release
    signal mentered
    signal mexited

    width: 120
    height: 60
    color: !enabled ? disableColor : (hovered ? pressedColor : releaseColor)
    // No outline unless a caller gives the border a width.
    border.width: 0
    border.color: !enabled ? disableColor
                           : (hoverChangesFrame && hovered ? pressdBorderColor : borderColor)
    opacity: hoverChangesFrame && hovered ? hoverOpacity : exitOpacity
    activeFocusOnTab: true

    function textLength() {
        return textId.implicitWidth;
    }

    Image {
        id: iconId
        objectName: "icon"
        source: buttonId.shownIcon
        visible: buttonId.textLeftMargin !== -1 && source != ""
        fillMode: buttonId.textLeftMargin === 0 && !buttonId.padOrStretch ? Image.Stretch
                                                                             : Image.Pad
        // 0: centred (unscaled) or stretched over the button; another margin: a box at the
        // left, as high as the button and 10 pixels wider than high.
        x: buttonId.textLeftMargin === 0 ? (buttonId.padOrStretch ? (buttonId.width - width) / 2 : 0) : 0
        y: buttonId.textLeftMargin === 0 ? (buttonId.padOrStretch ? (buttonId.height - height) / 2 : 0) : 0
        width: buttonId.textLeftMargin === 0 ? (buttonId.padOrStretch ? implicitWidth : buttonId.width)
                                             : buttonId.height + 10
        height: buttonId.textLeftMargin === 0 ? (buttonId.padOrStretch ? implicitHeight : buttonId.height)
                                              : buttonId.height
    }

    Text {
        id: textId
        objectName: "text"
        text: buttonId.btText
        visible: buttonId.textVisible
        color: buttonId.shownTextColor
        opacity: buttonId.textOpacity
        font.pixelSize: buttonId.pixelSize
        font.bold: buttonId.bold
        font.underline: buttonId.underLine
        wrapMode: buttonId.wrapMode
        elide: buttonId.elide
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: buttonId.textHAlign
        anchors.fill: parent
        anchors.leftMargin: Math.max(buttonId.textLeftMargin, 0)
        anchors.rightMargin: buttonId.textRightMargin
    }

    MouseArea {
        id: mouseId
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: buttonId.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onEntered: buttonId.mentered()
        onExited: buttonId.mexited()
        onPressed: buttonId.pressed()
        onReleased: buttonId.release()
        onClicked: {
            buttonId.forceActiveFocus();
            if (!buttonId.enabled)
                return;
            buttonId.clicked();
            buttonId.clickedWithMesg(buttonId.btMesg);
        }
    }
}

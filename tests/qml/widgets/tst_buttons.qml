import QtQuick 2.12
import QtTest 1.2
import KivHarness 1.0
import "qrc:/"

// ZQNorButton and its variants: click, hover, the own enabled flag, icon layout, elision.
MainWindowHarness {
    id: mainWindow

    property var log: []

    ZQNorButton {
        id: norId
        x: 300
        y: 100
        btText: "Bind"
        btMesg: "10001"
        buttonColor: "#F7F9FB"
        releaseColor: "#F7F9FB"
        pressedColor: "#EBEEFD"
        disableColor: "#DDDDDD"
        borderColor: "#E4E7E9"
        btIcon: "qrc:/image/refresh_n.png"
        pressedIcon: "qrc:/image/btn_refresh_n.png"
        onClicked: mainWindow.log.push("clicked")
        onClickedWithMesg: mainWindow.log.push("mesg:" + text)
        onMentered: mainWindow.log.push("entered")
        onMexited: mainWindow.log.push("exited")
    }

    ZQSpecialButton {
        id: specialId
        x: 300
        y: 200
        btText: "Check"
        textColor: "#1C1C1C"
        pressedTextColor: "#4164F6"
        releaseTextColor: "#1C1C1C"
    }

    ZQGoogleButton {
        id: googleId
        x: 300
        y: 300
        width: 200
        height: 40
        btText: "Google Login"
        textRightMargin: 30
        exitOpacity: 1
        hoverOpacity: 0.8
        borderColor: "#E4E7E9"
        pressedTextColor: "#4164F6"
        releaseTextColor: "#1C1C1C"
    }

    // A page button as the pages declare them: its colours bound to theme roles and to a
    // state of its own (the rotation's "Stop Auto Proxy" turns red).
    property bool running: false
    property color stopColor: "#ee3e67"
    ZQNorButton {
        id: themedId
        x: 300
        y: 400
        btText: "Copy Link"
        buttonColor: mainWindow.running ? mainWindow.stopColor : btnBgColor
        textColor: themeFontColor
    }
    ZQSpecialButton {
        id: themedSpecialId
        x: 300
        y: 500
        btText: "Check"
        textColor: themeFontColor
        pressedTextColor: themeBtnColor
        releaseTextColor: themeFontColor
    }

    SignalSpy {
        id: clickSpyId
        target: norId
        signalName: "clicked"
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            mainWindow.log = [];
            clickSpyId.clear();
            norId.enabled = true;
            norId.textLeftMargin = 0;
            norId.padOrStretch = true;
            mouseMove(mainWindow, 5, 5);
        }

        function leave() {
            mouseMove(mainWindow, 5, 5);
        }

        function test_clickOrder() {
            mouseClick(norId);
            compare(mainWindow.log.filter(function (e) {
                return e.indexOf("clicked") === 0 || e.indexOf("mesg") === 0;
            }), ["clicked", "mesg:10001"]);
            verify(norId.activeFocus);
        }

        function test_disabledSwallowsClicksButShowsHover() {
            norId.enabled = false;
            compare(norId.color, norId.disableColor);
            compare(norId.border.color, norId.disableColor);
            mouseMove(norId, 10, 10);
            compare(norId.color, norId.disableColor);
            compare(findChild(norId, "mouseArea").cursorShape, Qt.ArrowCursor);
            mouseClick(norId);
            compare(clickSpyId.count, 0);
            verify(mainWindow.log.indexOf("entered") >= 0);
            leave();
            compare(norId.color, norId.disableColor);
            norId.enabled = true;
            compare(norId.color, norId.releaseColor);
            compare(norId.border.color, norId.borderColor);
        }

        function test_hover() {
            var icon = findChild(norId, "icon");
            compare(icon.source, norId.btIcon);
            mouseMove(norId, 10, 10);
            compare(norId.color, norId.pressedColor);
            compare(String(icon.source), norId.pressedIcon);
            compare(findChild(norId, "mouseArea").cursorShape, Qt.PointingHandCursor);
            leave();
            compare(norId.color, norId.releaseColor);
            compare(String(icon.source), norId.releaseIcon);
            compare(mainWindow.log, ["entered", "exited"]);
        }

        function test_specialTextFollowsHover() {
            var text = findChild(specialId, "text");
            compare(text.color, specialId.textColor);
            mouseMove(specialId, 10, 10);
            compare(text.color, specialId.pressedTextColor);
            leave();
            compare(text.color, specialId.releaseTextColor);
            // The plain button leaves its text colour alone.
            mouseMove(norId, 10, 10);
            compare(findChild(norId, "text").color, norId.textColor);
        }

        function test_googleFrameFollowsHover() {
            var text = findChild(googleId, "text");
            compare(text.horizontalAlignment, Text.AlignRight);
            compare(text.width, googleId.width - 30);
            mouseMove(googleId, 10, 10);
            compare(googleId.opacity, 0.8);
            compare(googleId.border.color, googleId.pressdBorderColor);
            compare(text.color, googleId.pressedTextColor);
            leave();
            compare(googleId.opacity, 1);
            compare(googleId.border.color, googleId.borderColor);
            compare(text.color, googleId.releaseTextColor);
        }

        // A theme switch or a new colour shows at once, whether the pointer is over the
        // button, has left it, or never came: nothing the hover did keeps an old colour.
        function test_coloursFollowTheirBindings_data() {
            var rows = [];
            var pointers = ["away", "left", "over"];
            for (var i = 0; i < pointers.length; ++i) {
                rows.push({ tag: "theme, pointer " + pointers[i], pointer: pointers[i],
                            change: "theme" });
                rows.push({ tag: "own colour, pointer " + pointers[i], pointer: pointers[i],
                            change: "running" });
                rows.push({ tag: "text colour, pointer " + pointers[i], pointer: pointers[i],
                            change: "special" });
            }
            return rows;
        }
        function test_coloursFollowTheirBindings(data) {
            var button = data.change === "special" ? themedSpecialId : themedId;
            var text = findChild(button, "text");
            if (data.pointer !== "away")
                mouseMove(button, 10, 10);
            if (data.pointer === "left")
                leave();
            if (data.change === "running")
                mainWindow.running = true;
            else
                mainWindow.changeTheme(2);
            if (data.change === "special") {
                verify(Qt.colorEqual(text.color, data.pointer === "over" ? mainWindow.themeBtnColor
                                                                          : mainWindow.themeFontColor));
            } else {
                compare(button.color, data.change === "theme" ? mainWindow.btnBgColor
                                                              : mainWindow.stopColor);
                compare(text.color, mainWindow.themeFontColor);
            }
            mainWindow.changeTheme(1);
            mainWindow.running = false;
            leave();
            compare(button.color, data.change === "special" ? Qt.rgba(0, 0, 0, 0)
                                                            : mainWindow.btnBgColor);
            compare(text.color, mainWindow.themeFontColor);
        }

        function test_opacityIsExitOpacity() {
            norId.exitOpacity = 0.5;
            compare(norId.opacity, 0.5);
            norId.exitOpacity = 1;
        }

        function test_iconLayout_data() {
            return [
                { tag: "centred", margin: 0, pad: true },
                { tag: "stretched", margin: 0, pad: false },
                { tag: "hidden", margin: -1, pad: true },
                { tag: "left", margin: 20, pad: true }
            ];
        }

        function test_iconLayout(data) {
            norId.textLeftMargin = data.margin;
            norId.padOrStretch = data.pad;
            var icon = findChild(norId, "icon");
            if (data.tag === "centred") {
                verify(icon.visible);
                compare(icon.width, icon.implicitWidth);
                compare(icon.x, (norId.width - icon.width) / 2);
                compare(icon.y, (norId.height - icon.height) / 2);
            } else if (data.tag === "stretched") {
                compare(icon.width, norId.width);
                compare(icon.height, norId.height);
                compare(icon.fillMode, Image.Stretch);
            } else if (data.tag === "hidden") {
                verify(!icon.visible);
            } else {
                compare(icon.x, 0);
                compare(icon.height, norId.height);
                compare(icon.width, norId.height + 10);
                compare(findChild(norId, "text").anchors.leftMargin, 20);
            }
        }

        function test_elision() {
            var text = findChild(norId, "text");
            norId.elide = Text.ElideRight;
            norId.btText = "A text far too long to fit on a button of this width";
            verify(text.truncated);
            verify(norId.textLength() > norId.width);
            norId.elide = Text.ElideNone;
            norId.btText = "Bind";
            verify(!text.truncated);
            compare(norId.textLength(), text.implicitWidth);
        }
    }
}

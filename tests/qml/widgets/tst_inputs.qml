import QtQuick 2.12
import QtTest 1.2
import KivHarness 1.0
import "qrc:/"
import KivTools 1.0

// Line edits, the check box, radio buttons and the switch.
MainWindowHarness {
    id: mainWindow

    ZQLineEditNormal {
        id: normalId
        x: 300
        y: 40
        enterImage: "qrc:/image/notice_bg.png"
        exitImge: "qrc:/image/notice_bg_b.png"
    }
    ZQLineEditSpecial {
        id: specialId
        x: 300
        y: 90
        placeholderText: "Port"
    }
    ZQCheckButton {
        id: checkId
        x: 300
        y: 140
        textShow: "Select all"
    }
    ZQExclusiveGroup {
        id: radioGroupId
    }
    ZQRadioButton {
        id: radioAId
        x: 300
        y: 190
        radioText: "By IP"
        exclusiveGroup: radioGroupId
        checked: true
    }
    ZQRadioButton {
        id: radioBId
        x: 300
        y: 230
        radioText: "By <b>traffic</b>"
        exclusiveGroup: radioGroupId
    }
    ZQSwitchButton {
        id: switchId
        x: 300
        y: 280
    }

    SignalSpy {
        id: clickASpyId
        target: radioAId
        signalName: "click"
    }
    SignalSpy {
        id: clickBSpyId
        target: radioBId
        signalName: "click"
    }

    TestCase {
        name: "Inputs"
        when: windowShown

        function init() {
            mainWindow.forceActiveFocus();
            normalId.text = "";
        }

        function test_lineEditFocusAndPlaceholder() {
            var frame = findChild(normalId, "frame");
            var placeholder = findChild(normalId, "placeholder");
            var picture = findChild(normalId, "picture");
            compare(normalId.placeholderText, "hello world");
            compare(frame.border.color, normalId.boderColor);
            compare(String(picture.source), normalId.exitImge);
            compare(placeholder.opacity, 0.4);
            mouseClick(normalId);
            verify(normalId.input.activeFocus);
            compare(frame.border.color, "#bfbfbf");
            compare(String(picture.source), normalId.enterImage);
            // Fades out over 200 ms rather than vanishing at once.
            verify(placeholder.opacity > 0);
            tryCompare(placeholder, "opacity", 0, Tools.ms(1000));
            mainWindow.forceActiveFocus();
            tryCompare(placeholder, "opacity", 0.4, Tools.ms(1000));
            normalId.text = "10.0.0.1";
            tryCompare(placeholder, "opacity", 0, Tools.ms(1000));
        }

        function test_lineEditSpecialFocusBorder() {
            mouseClick(specialId);
            compare(findChild(specialId, "frame").border.color, "#4164f6");
        }

        function test_lineEditBorderFollowsTheTheme() {
            var frame = findChild(normalId, "frame");
            compare(frame.border.color, "#e4e7e9");
            mainWindow.changeTheme(2);
            compare(frame.border.color, "#414141");
            mainWindow.changeTheme(1);
        }

        function test_lineEditTyping() {
            mouseClick(normalId);
            keyClick("8");
            keyClick("0");
            compare(normalId.text, "80");
        }

        function test_checkButton() {
            verify(!checkId.checked);
            compare(checkId.text, "Select all");
            mouseClick(checkId, 5, checkId.height / 2);
            verify(checkId.checked);
            mouseClick(checkId, 5, checkId.height / 2);
            verify(!checkId.checked);
        }

        function test_radioClick() {
            clickASpyId.clear();
            clickBSpyId.clear();
            // A click on the checked button changes nothing and raises nothing.
            mouseClick(radioAId, 8, radioAId.height / 2);
            verify(radioAId.checked);
            compare(clickASpyId.count, 0);
            mouseClick(radioBId, 8, radioBId.height / 2);
            verify(radioBId.checked);
            verify(!radioAId.checked);
            compare(clickBSpyId.count, 1);
            mouseClick(radioBId, 8, radioBId.height / 2);
            compare(clickBSpyId.count, 1);
            mouseClick(radioAId, 8, radioAId.height / 2);
            verify(radioAId.checked);
            compare(clickASpyId.count, 1);
        }

        function test_switch() {
            var knob = findChild(switchId, "knob");
            compare(switchId.indicator.width, 40);
            compare(switchId.indicator.height, 20);
            verify(!switchId.checked);
            compare(switchId.indicator.color, "#d2d2d2");
            compare(knob.x, 2);
            mouseClick(switchId);
            verify(switchId.checked);
            compare(switchId.indicator.color, "#4164f6");
            // The knob slides rather than jumps.
            verify(knob.x < switchId.indicator.width - knob.width - 2);
            tryCompare(knob, "x", switchId.indicator.width - knob.width - 2, Tools.ms(1000));
            mouseClick(switchId);
            tryCompare(knob, "x", 2, Tools.ms(1000));
        }
    }
}

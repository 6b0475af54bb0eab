import QtQuick 2.12
import QtQuick.Window 2.2
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import "qrc:/"

// The toast, the spinner, the corner window and the skin toggle.
MainWindowHarness {
    id: mainWindow

    Loading {
        id: spinnerId
        x: 300
        y: 300
        visible: false
    }

    CustomTipsForm {
        id: cornerId
        width: 200
        height: 100
        content: Rectangle {
            color: "#4164F6"
        }
    }

    SkinToggle {
        id: skinId
        x: 900
        y: 20
    }

    SignalSpy {
        id: toastStartSpyId
        target: mainWindow.opacityAnimatorId
        signalName: "started"
    }

    TestCase {
        name: "SharedPieces"
        when: windowShown

        function test_toastStyles_data() {
            return [
                { tag: "success", type: 1, bg: "#e2fce9", fg: "#34d94d", icon: "qrc:/image/success2.png" },
                { tag: "error", type: 0, bg: "#fbdcda", fg: "#ef4438", icon: "qrc:/image/icon_xiaotishi.png" }
            ];
        }

        function test_toastStyles(data) {
            var toast = mainWindow.tipsRectId;
            toast.tipType = data.type;
            toast.text = "Copied successfully";
            compare(toast.color, data.bg);
            compare(toast.children[1].color, data.fg);
            compare(String(toast.children[0].source), data.icon);
            compare(toast.children[1].x, 32);
            compare(toast.children[1].font.pixelSize, 12);
            compare(toast.height, 30);
            compare(toast.width, toast.children[1].implicitWidth + 50);
            compare(toast.y, 20);
            compare(toast.x, (mainWindow.rightRectId.width - toast.width) / 2);
        }

        function test_toastTiming() {
            var toast = mainWindow.tipsRectId;
            var animation = mainWindow.opacityAnimatorId;
            compare(toast.opacity, 0);
            // Fully opaque at once, for 3000 ms, then a 500 ms fade to transparent.
            compare(animation.animations.length, 3);
            compare(animation.animations[0].value, 1);
            compare(animation.animations[1].duration, 3000);
            compare(animation.animations[2].duration, 500);
            compare(animation.animations[2].to, 0);

            toastStartSpyId.clear();
            toast.tipType = 1;
            toast.text = "Bound";
            animation.start();
            verify(animation.running);
            compare(toast.opacity, 1);
            compare(toastStartSpyId.count, 1);
            // A second toast while the first shows takes over the bar at once but keeps
            // the first one's time: the run is not started again.
            toast.tipType = 0;
            toast.text = "Please log in first!";
            animation.start();
            compare(toastStartSpyId.count, 1);
            compare(toast.color, "#fbdcda");
            compare(toast.children[1].text, "Please log in first!");
            animation.complete();
            compare(toast.opacity, 0);
            verify(!animation.running);
        }

        function test_spinner() {
            compare(spinnerId.width, 60);
            compare(spinnerId.height, 60);
            compare(spinnerId.radius, 5);
            compare(spinnerId.color, mainWindow.themeFuncationColor);
            for (var i = 0; i < 5; ++i) {
                var dot = findChild(spinnerId, "dot" + i);
                verify(dot, "dot " + i);
                compare(dot.startAngle, -20 * i);
                var steps = dot.cycle.animations;
                compare(steps[0].duration, i * 100);
                var turn = steps[1].animations[0];
                compare(turn.from, -20 * i);
                compare(turn.to, -20 * i + 360);
                compare(turn.duration, 2000);
                compare(turn.easing.type, Easing.OutCubic);
                compare(steps[1].animations[1].duration, 250);
                compare(steps[1].animations[1].to, 1);
                compare(steps[2].duration, (5 - i) * 100);
                // Repeats for as long as it runs.
                verify(dot.cycle.loops < 0);
                verify(!dot.cycle.running);
                compare(dot.children[0].width, 5);
                compare(dot.children[0].color, "#4164f6");
            }
            spinnerId.visible = true;
            verify(findChild(spinnerId, "dot0").cycle.running);
            spinnerId.visible = false;
            verify(!findChild(spinnerId, "dot4").cycle.running);
        }

        function test_cornerWindow() {
            verify(!cornerId.visible);
            compare(cornerId.opacity, 0);
            compare(cornerId.x, Screen.desktopAvailableWidth);
            compare(cornerId.y, Screen.desktopAvailableHeight - cornerId.height);
            compare(cornerId.showAnimation.animations[0].duration, 1500);
            compare(cornerId.showAnimation.animations[1].duration, 1500);
            compare(cornerId.hideAnimation.animations[0].duration, 1500);
            compare(cornerId.showAnimation.animations[1].to, Screen.desktopAvailableWidth - 200 - 5);

            cornerId.showTip();
            verify(cornerId.visible);
            verify(cornerId.showAnimation.running);
            cornerId.hideTip();
            verify(!cornerId.showAnimation.running);
            verify(cornerId.hideAnimation.running);
            cornerId.showTip();
            verify(!cornerId.hideAnimation.running);
            cornerId.showAnimation.complete();
            compare(cornerId.opacity, 1);
            compare(cornerId.x, Screen.desktopAvailableWidth - cornerId.width - 5);
            cornerId.hideTip();
            cornerId.hideAnimation.complete();
            compare(cornerId.opacity, 0);
            compare(cornerId.x, Screen.desktopAvailableWidth);
            verify(!cornerId.visible);
        }

        function test_skinToggle() {
            compare(Controller.getTheme(), 1);
            compare(String(skinId.source), "qrc:/image/btn_skin_n.png");
            mouseMove(skinId, 5, 5);
            compare(String(skinId.source), "qrc:/image/btn_skin_n_s.png");
            mouseClick(skinId, 5, 5);
            compare(Controller.getTheme(), 2);
            compare(mainWindow.themeColor, "#1c1c1c");
            compare(String(skinId.source), "qrc:/image/btn_skin_w_s.png");
            mouseMove(mainWindow, 5, 5);
            compare(String(skinId.source), "qrc:/image/btn_skin_w.png");
            mouseClick(skinId, 5, 5);
            compare(Controller.getTheme(), 1);
            compare(mainWindow.themeColor, "#f7f9fb");
        }
    }
}

import QtQuick 2.12
import QtQuick.Window 2.2
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0

// The dialog frame through the two tips dialogs: the box, its border on either scene
// graph, closing by OK, by the close button and by Esc, and dragging the window.
MainWindowHarness {
    id: mainWindow

    SignalSpy {
        id: enableSpyId
        target: Controller
        signalName: "isEnableChanged"
    }

    TestCase {
        name: "DialogFrame"
        when: windowShown

        function open(url) {
            mainWindow.loader2Id.source = url;
            var dialog = mainWindow.loader2Id.item;
            verify(dialog, url);
            return dialog;
        }

        function init() {
            enableSpyId.clear();
            mainWindow.tipsType = 0;
            mainWindow.tips = "";
            mainWindow.rotatingTabId.checked = true;
            mainWindow.mainFrameId.enabled = true;
        }

        function cleanup() {
            mainWindow.loader2Id.source = "";
            mainWindow.changeTheme(1);
        }

        function expectedBorder() {
            return Controller.getIsUseCPU() ? "#dee3e5" : mainWindow.popBorderColor;
        }

        function test_tipsBox_data() {
            return [{ tag: "light", theme: 1 }, { tag: "dark", theme: 2 }];
        }

        function test_tipsBox(data) {
            mainWindow.changeTheme(data.theme);
            mainWindow.tips = "The network proxy is successfully used";
            var dialog = open("qrc:/Tips.qml");
            var box = findChild(dialog, "dialogBox");
            compare(box.width, 274);
            compare(box.height, 140);
            compare(box.radius, 6);
            compare(box.color, mainWindow.themeFuncationColor);
            compare(box.border.color, expectedBorder());
            compare(dialog.color, Qt.rgba(0, 0, 0, 100 / 255));
            compare(dialog.width, mainWindow.width);
            compare(findChild(dialog, "tipsText").text, "The network proxy is successfully used");
            var ok = findChild(dialog, "okButton");
            compare(ok.width, 242);
            compare(ok.height, 36);
            compare(ok.color, "#4164f6");
            mouseMove(ok, 5, 5);
            compare(ok.color, "#2e54f3");
            var close = findChild(dialog, "closeButton");
            compare(close.width, 8);
            compare(String(close.source), mainWindow.closeBtnIcon);
            mouseMove(close, 4, 4);
            compare(String(close.source), "qrc:/image/close.png");
        }

        function test_softwareSceneGraphOutline() {
            // The runner marks the Controller as the program's start-up does.
            compare(Controller.getIsUseCPU(), GraphicsInfo.api !== GraphicsInfo.OpenGL);
        }

        function test_okWithProgramTips() {
            mainWindow.tipsType = 1;
            var dialog = open("qrc:/Tips.qml");
            mouseClick(findChild(dialog, "okButton"));
            verify(mainWindow.programProxyTabId.checked);
            compare(mainWindow.tipsType, 0);
            compare(String(mainWindow.loader2Id.source), "");
            compare(enableSpyId.count, 1);

            // The next tips dialog is an ordinary one.
            mainWindow.rotatingTabId.checked = true;
            dialog = open("qrc:/Tips.qml");
            mouseClick(findChild(dialog, "okButton"));
            verify(mainWindow.rotatingTabId.checked);
            verify(!mainWindow.programProxyTabId.checked);
            compare(String(mainWindow.loader2Id.source), "");
        }

        function test_escapeClosesAndEnablesTheFrame() {
            mainWindow.mainFrameId.enabled = false;
            var dialog = open("qrc:/Tips.qml");
            verify(dialog.activeFocus);
            keyClick(Qt.Key_Escape);
            compare(String(mainWindow.loader2Id.source), "");
            compare(enableSpyId.count, 1);
            verify(mainWindow.mainFrameId.enabled);
        }

        function test_closeButton() {
            mainWindow.mainFrameId.enabled = false;
            var dialog = open("qrc:/Tips2.qml");
            mouseClick(findChild(dialog, "closeButton"), 4, 4);
            compare(String(mainWindow.loader2Id.source), "");
            verify(mainWindow.mainFrameId.enabled);
        }

        function test_ipTips() {
            mainWindow.checkIpAddress = "203.0.113.9";
            mainWindow.tips = "Please use in non Chinese Mainland environment";
            var dialog = open("qrc:/Tips2.qml");
            var box = findChild(dialog, "dialogBox");
            compare(box.width, 382);
            compare(box.height, 227);
            compare(box.color, "#ffffff");
            compare(box.border.color, expectedBorder());
            var ip = findChild(dialog, "ipText");
            compare(ip.text, "203.0.113.9");
            compare(ip.font.pixelSize, 24);
            verify(ip.font.bold);
            compare(ip.color, "#ff5764");
            compare(findChild(dialog, "tipsText").text, mainWindow.tips);
            mouseClick(findChild(dialog, "okButton"));
            compare(String(mainWindow.loader2Id.source), "");
            compare(enableSpyId.count, 1);
        }

        function test_dragMovesTheWindow() {
            var dialog = open("qrc:/Tips.qml");
            var window = Window.window;
            var startX = window.x;
            var startY = window.y;
            mousePress(dialog, 20, 20);
            mouseMove(dialog, 70, 50);
            mouseRelease(dialog, 70, 50);
            compare(window.x, startX + 50);
            compare(window.y, startY + 30);
            window.x = startX;
            window.y = startY;
        }
    }
}

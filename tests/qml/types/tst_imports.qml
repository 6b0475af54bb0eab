import QtQuick 2.12
import QtTest 1.2
import QtQuick.Window 2.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import Qt.UpdateInfo 1.0
import Qt.Clipboard 1.0
import ZV.utility 1.0
import PopupMessage 1.0

// Every module the program registers, under its name and version, as the QML imports it.
Item {
    width: 200
    height: 200

    Clipboard {
        id: clipboardId
    }

    SystemTrayIcon {
        id: trayId
        visible: true
        icon: "qrc:/image/small.ico"
        toolTip: "KIV Proxy"
        menu: MyMenu {
            MyAction {
                text: "Show"
                icon: "qrc:/image/small.ico"
            }
            MySeparator {}
            MyAction {
                text: "Quit"
            }
        }
    }

    // Where a paste lands: what the clipboard holds.
    TextInput {
        id: pasteId
    }

    TestCase {
        name: "Imports"

        // The class behind a QML value ("Controller(0x...)" names Controller).
        function className(value) {
            return String(value).replace(/[_(].*$/, "");
        }

        function test_singletons() {
            compare(className(Controller), "Controller");
            compare(className(UserInfo), "UserInfo");
            compare(className(UpdateInfo), "UpdateInfo");
            compare(Controller.emptyString, "");
            compare(UserInfo.getUserName(), "");
            compare(typeof UpdateInfo.getForceUpate(), "boolean");
        }

        function test_types() {
            clipboardId.setText("copied");
            pasteId.text = "";
            pasteId.paste();
            compare(pasteId.text, "copied");
            compare(className(trayId), "SystemTrayIcon");
            compare(trayId.toolTip, "KIV Proxy");
            compare(String(trayId.icon), "qrc:/image/small.ico");
            compare(className(trayId.menu), "MyMenu");
        }

        function test_popupMessage() {
            PopupMessage.setMsgInfo("Saved");
            verify(PopupMessage.visible);
            compare(PopupMessage.closeTimer.interval, 3000);
            verify(PopupMessage.closeTimer.running);
            compare(PopupMessage.y, Math.floor(Screen.desktopAvailableHeight / 5));
            PopupMessage.close();
        }
    }
}

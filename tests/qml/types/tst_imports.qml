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

    TestCase {
        name: "Imports"

        function test_singletons() {
            verify(Controller !== null && Controller !== undefined);
            compare(Controller.emptyString, "");
            compare(UserInfo.getUserName(), "");
            compare(typeof UpdateInfo.getForceUpate(), "boolean");
        }

        function test_types() {
            clipboardId.setText("copied");
            compare(trayId.toolTip, "KIV Proxy");
            compare(String(trayId.icon), "qrc:/image/small.ico");
            verify(trayId.menu !== null);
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

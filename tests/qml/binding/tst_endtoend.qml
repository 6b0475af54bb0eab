import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"

// The product's path end to end: signed in, the engine ready, a Proxy List row bound
// through its menu and the port chooser; the port then carries an HTTP fetch over SOCKS5.
MainWindowHarness {
    id: win
    width: 1400
    height: 900

    readonly property alias bindingHandlersId: handlers

    RotatingListPages {
        id: pages
        parent: win.rightRectId
        anchors.fill: parent
        anchors.topMargin: 60
    }
    BindingHandlers {
        id: handlers
    }

    SignalSpy {
        id: lineSpy
        target: Controller
        signalName: "getLineListStatus"
    }
    SignalSpy {
        id: bindSpy
        target: Controller
        signalName: "setPortSessionStatus"
    }

    TestCase {
        name: "EndToEnd"
        when: windowShown

        function cleanupTestCase() {
            Standin.stopEngine();
        }

        function test_bindThroughMenuCarriesTraffic() {
            Standin.signIn();
            tryVerify(function() { return Controller.getIsLogin(); }, 20000);
            verify(Standin.startEngine(3), "the stand-in engine is ready");
            lineSpy.clear();
            pages.sendLineList(3);
            lineSpy.wait(20000);
            compare(lineSpy.signalArguments[0][0], true);

            // The shown row (a row kept for reuse is hidden).
            var row = null;
            tryVerify(function() {
                var rows = pages.proxyTable.view.contentItem.children;
                for (var i = 0; i < rows.length; ++i) {
                    if (rows[i].objectName === "row_1" && rows[i].visible)
                        row = rows[i];
                }
                return row !== null;
            });
            mouseClick(row, 40, 10, Qt.RightButton);
            var menu = pages.rowMenu;
            tryVerify(function() { return menu.opened; });
            var forward = findChild(menu.contentItem, "forwardEntry");
            compare(forward.visible, true);
            mouseClick(forward, 20, 18);
            tryVerify(function() { return menu.portChooser.opened; });

            var port = Standin.startPort() + 1;
            var portRow = null;
            tryVerify(function() {
                portRow = findChild(menu.portList, "port_" + port);
                return portRow !== null && portRow.height === 36;
            });
            compare(portRow.children[0].text, port + "(Free)");
            mouseClick(portRow, 20, 18);
            tryVerify(function() { return !menu.opened && !menu.portChooser.opened; });
            compare(pages.proxyTable.view.currentIndex, -1, "the current row is cleared");

            tryVerify(function() { return bindSpy.count > 0; }, 10000);
            compare(bindSpy.signalArguments[0][0], true);
            compare(win.tipsRectId.text, "Extract Success!");
            compare(Standin.fetchThroughSocks(port, "hello through the row menu", 10000),
                    "hello through the row menu");
        }
    }
}

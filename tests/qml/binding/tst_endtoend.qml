import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The product's path end to end in the real main window: signed in, the engine ready, a
// Proxy List row bound through its menu and the port chooser; the port then carries an
// HTTP fetch over SOCKS5.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var pages: host.rotatingPages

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
        when: windowShown && host.ready

        function cleanupTestCase() {
            Standin.stopEngine();
        }

        function test_bindThroughMenuCarriesTraffic() {
            host.loader2Id.source = "";
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
            verify(Standin.startEngine(3), "the stand-in engine is ready");
            lineSpy.clear();
            pages.sendLineList(3);
            lineSpy.wait(Tools.ms(10000));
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
            }, Tools.ms(5000), "the Proxy List shows its first row");
            mouseClick(row, 40, 10, Qt.RightButton);
            var menu = pages.rowMenu;
            tryVerify(function() { return menu.opened; }, Tools.ms(5000), "menu.opened");
            var forward = findChild(menu.contentItem, "forwardEntry");
            compare(forward.visible, true);
            mouseClick(forward, 20, 18);
            tryVerify(function() { return menu.portChooser.opened; }, Tools.ms(5000), "menu.portChooser.opened");

            var port = Standin.startPort() + 1;
            var portRow = null;
            tryVerify(function() {
                portRow = findChild(menu.portList, "port_" + port);
                return portRow !== null && portRow.height === 36;
            }, Tools.ms(5000), "the port chooser lists port " + port + " at full height");
            compare(portRow.children[0].text, port + "(Free)");
            mouseClick(portRow, 20, 18);
            tryVerify(function() { return !menu.opened && !menu.portChooser.opened; }, Tools.ms(5000), "!menu.opened && !menu.portChooser.opened");
            compare(pages.proxyTable.view.currentIndex, -1, "the current row is cleared");

            tryVerify(function() { return bindSpy.count > 0; }, Tools.ms(10000), "bindSpy.count > 0");
            compare(bindSpy.signalArguments[0][0], true);
            verify(host.toasts.some(function(t) { return t.text === "Extract Success!"; }));
            compare(Standin.fetchThroughSocks(port, "hello through the row menu", 10000),
                    "hello through the row menu");
        }
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"

// A window that has the program-proxy connect: a double click on a line calls it once,
// only with the program proxy on, the engine started and a user signed in.
MainWindowHarness {
    id: win
    width: 1400
    height: 900

    property int connects: 0
    function setPortSessionForProgram() {
        connects += 1;
    }

    RotatingListPages {
        id: pages
        parent: win.rightRectId
        anchors.fill: parent
        anchors.topMargin: 60
    }

    SignalSpy {
        id: lineSpy
        target: Controller
        signalName: "getLineListStatus"
    }

    TestCase {
        name: "DoubleClick"
        when: windowShown

        function test_doubleClick_data() {
            return [
                { tag: "program proxy off", programFun: false, started: true, connects: 0,
                  toast: "" },
                { tag: "engine stopped", programFun: true, started: false, connects: 0,
                  toast: "Please start the proxy first!" },
                { tag: "connects", programFun: true, started: true, connects: 1, toast: "" }
            ];
        }
        function test_doubleClick(data) {
            if (!Controller.getIsLogin()) {
                Standin.signIn();
                tryVerify(function() { return Controller.getIsLogin(); }, 20000);
            }
            if (pages.proxyTable.lines.length === 0) {
                lineSpy.clear();
                pages.sendLineList(3);
                lineSpy.wait(20000);
            }
            var row = null;
            tryVerify(function() {
                row = findChild(pages.proxyTable.view, "row_1");
                return row !== null;
            });
            Standin.setIsOpenProgramFun(data.programFun);
            Standin.setIsStart(data.started);
            win.connects = 0;
            win.tipsRectId.text = "";
            mouseDoubleClickSequence(row, 20, 10);
            compare(win.connects, data.connects);
            compare(win.tipsRectId.text, data.toast);
            Standin.setIsStart(false);
        }
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The real main window's program-proxy connect on a double click on a Proxy List line:
// it runs once, only with the program proxy on, the engine started and a user signed in
// (with no program listed it ends in the tips dialog that asks for one).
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

    TestCase {
        name: "DoubleClick"
        when: windowShown && host.ready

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
                tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
            }
            host.loadingId.visible = false;
            if (pages.proxyTable.lines.length === 0) {
                lineSpy.clear();
                pages.sendLineList(3);
                lineSpy.wait(Tools.ms(10000));
            }
            var row = null;
            tryVerify(function() {
                row = findChild(pages.proxyTable.view, "row_1");
                return row !== null;
            }, Tools.ms(5000), "the Proxy List shows its first row");
            var listed = Controller.getProcessInfoList();
            for (var i = 0; i < listed.length; ++i) {
                if (listed[i].qId >= 0)
                    Controller.delPrograme(listed[i].qName);
            }
            Standin.setIsOpenProgramFun(data.programFun);
            Standin.setIsStart(data.started);
            host.loader2Id.source = "";
            win.tips = "";
            host.tipsRectId.text = "";
            mouseDoubleClickSequence(row, 20, 10);
            compare(host.dialog() === "qrc:/Tips.qml", data.connects === 1);
            compare(win.tips, data.connects === 1
                    ? "Failed to connect: Before connecting, please add the application." : "");
            compare(host.tipsRectId.text, data.toast);
            host.loader2Id.source = "";
            Standin.setIsStart(false);
        }
    }
}

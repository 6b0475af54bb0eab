import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// Requests that charge, credit or refund, whose link the stand-in cuts after it applied
// them, in the real main window over the stand-in backend and engine: how often each
// reaches the server, what the user reads, and what is asked for again.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var menu: host.rotatingPages ? host.rotatingPages.rowMenu : null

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
    SignalSpy {
        id: cdkUnknownSpy
        target: Controller
        signalName: "exchangeCdkResultUnknown"
    }

    TestCase {
        id: test
        name: "CutLinks"
        when: windowShown && host.ready

        readonly property string unknownText:
            "The connection was cut: the result is not known; refreshing."
        readonly property string bindPath: "/api/set_port_session"
        readonly property string voucherPath: "/user/exchange_ent_cdk_to_ip"
        readonly property string returnPath: "/api/return_ip"
        readonly property int waitMs: Tools.ms(60000)
        property var line: null

        function initTestCase() {
            host.loader2Id.source = "";
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(20000), "signed in");
            verify(Standin.startEngine(5), "the stand-in engine is ready");
            // No answer meets this deadline; a case's time-outs come from passing it once
            // only failed requests are left.
            Standin.setTimeoutPeriod(600000);
        }

        function cleanupTestCase() {
            Standin.passDeadlinesWhenHeld(false);
            Standin.stopEngine();
        }

        function init() {
            verify(Standin.endRequestsInFlight(), "a request of an earlier case still on its way");
            // A voucher or return is sent once: the cuts of "every delivery" left over go.
            Standin.clearRequests();
            Standin.passDeadlinesWhenHeld(true);
            host.clearToasts();
            win.tips = "";
            host.loader2Id.source = "";
            host.mainFrameId.enabled = true;
            host.rotatingTabId.checked = true;
            Controller.setIsAuthByIp(true);
            Standin.setLocalBalances(50, 50);
            Standin.setIsOpenProgramFun(false);
            Controller.setAutoChangeTimeZone(false);
            Controller.setAutoClearBrowerCache(false);
            Controller.setAutoCloseApp(false);
            Controller.setAutoRunAppWhenProxyChange(false);
            bindSpy.clear();
            cdkUnknownSpy.clear();
        }

        // The requests made for what a cut may have changed.
        function asked() {
            return { ipBalance: Standin.requestCount("/api/get_ip_balance"),
                     flowBalance: Standin.requestCount("/api/get_flow_balance"),
                     today: Standin.requestCount("/v2/get_today_info") };
        }
        function askedSince(before) {
            var now = asked();
            return { ipBalance: now.ipBalance > before.ipBalance,
                     flowBalance: now.flowBalance > before.flowBalance,
                     today: now.today > before.today };
        }

        // The first line of a fresh catalogue list (a bound line leaves it), selected as a
        // row click of the line list does.
        function selectFreshLine() {
            lineSpy.clear();
            Controller.getLineList("", "", "", "", "", "", "", 5, false, false);
            lineSpy.wait(Tools.ms(20000));
            compare(lineSpy.signalArguments[0][0], true);
            line = Controller.getProxyServerInfo()[0];
            win.selectListPage = "all";
            win.selectIp = line.qIp;
            win.selectSn = line.qSn;
            win.selectServer = line.qProxyIp;
            win.selectSessionId = line.qSessionId;
            win.selectRegion = line.qRegion;
            win.selectPoolType = line.qPoolType;
            win.selectOperatorType = line.qOperatorType;
            win.selectCountry = line.qCountry;
            win.selectArea = line.qCountry + "-random-random";
            win.selectOnline = true;
            win.selectPort = 0;
        }

        // The toasts but those of the line lists' own answers.
        function shownToasts() {
            return host.toasts.filter(function(t) { return t.text !== "Get proxy list success!"; });
        }

        function engineBindsOn(port) {
            return Standin.engineRequests(bindPath).filter(function(b) {
                return Number(b.port) === port;
            }).length;
        }

        function setPrograms(paths) {
            var listed = Controller.getProcessInfoList();
            for (var i = 0; i < listed.length; ++i) {
                if (listed[i].qId >= 0)
                    Controller.delPrograme(listed[i].qName);
            }
            for (var j = 0; j < paths.length; ++j)
                Controller.addPrograme("file://" + paths[j]);
        }

        function openReturnReview() {
            var now = Controller.getCurrentTime();
            win.selectIpForReturn = "10.7.0.9";
            win.selectSnForReturn = "sn-9";
            win.onLineForReturn = false;
            win.selectReplyBindPort = 0;
            win.selecltBindTimeForReturn = now - 60;
            host.loader2Id.source = "qrc:/ReturnIP.qml";
            tryVerify(function() { return host.loader2Id.status === Loader.Ready; }, waitMs,
                      "the review is loaded");
            return host.loader2Id.item;
        }

        // cuts: how many deliveries in a row lose their link after the server applied them
        // (the first only, or every one the client makes); asked: what is (true) or is not
        // (false) asked for again; held: the IP balance the backend reports afterwards.
        function test_cutAfterApplied_data() {
            var balances = { ipBalance: true, flowBalance: true, today: false };
            var ipAndLists = { ipBalance: true, flowBalance: false, today: true };
            // After a bind that was answered the balance is asked for later, as always.
            var nothing = { today: false };
            return [
                { tag: "voucher, first delivery cut", action: "voucher", cuts: 1, how: "reset",
                  deliveries: 1, asked: balances },
                { tag: "voucher, every delivery cut", action: "voucher", cuts: 4, how: "close",
                  deliveries: 1, asked: balances },
                { tag: "IP return, first delivery cut", action: "return", cuts: 1, how: "close",
                  deliveries: 1, asked: ipAndLists },
                { tag: "IP return, every delivery cut", action: "return", cuts: 4, how: "reset",
                  deliveries: 1, asked: ipAndLists },
                // A bind is sent again without a charge: the second delivery's answer counts.
                { tag: "charged bind, first delivery cut", action: "bind", port: 1, cuts: 1,
                  how: "reset", deliveries: 2, bound: true, asked: nothing, held: 49 },
                { tag: "charged bind, every delivery cut", action: "bind", port: 2, cuts: 4,
                  how: "close", deliveries: 4, bound: false, asked: ipAndLists, held: 47 },
                // Connect is never sent again.
                { tag: "Connect, its delivery cut", action: "connect", cuts: 1, how: "reset",
                  deliveries: 1, bound: false, asked: ipAndLists, held: 47 },
                { tag: "Connect, answered", action: "connect", cuts: 0, how: "reset",
                  deliveries: 1, bound: true, asked: nothing, held: 49 },
            ];
        }
        function test_cutAfterApplied(data) {
            // What the backend holds once the request was applied.
            Standin.setIpNums(data.held !== undefined ? data.held : 47);
            var before = asked();
            var dialog = null;
            var port = 0;
            var delivered = null;
            if (data.action === "voucher") {
                Standin.cutDeliveries(voucherPath, data.cuts, data.how);
                var sentBefore = Standin.requestCount(voucherPath);
                delivered = function() { return Standin.requestCount(voucherPath) - sentBefore; };
                host.mainFrameId.enabled = false; // as the user popup opens it
                host.loader2Id.source = "qrc:/cdk.qml";
                dialog = host.loader2Id.item;
                findChild(dialog, "codeField").forceActiveFocus();
                var code = Standin.voucher();
                for (var i = 0; i < code.length; ++i)
                    keyClick(code[i]);
                mouseClick(findChild(dialog, "okButton"));
                tryCompare(cdkUnknownSpy, "count", 1, waitMs);
                verify(host.mainFrameId.enabled, "the frame is given back");
                compare(shownToasts(), [{ type: 0, text: unknownText }]);
            } else if (data.action === "return") {
                Standin.cutDeliveries(returnPath, data.cuts, data.how);
                var returnsBefore = Standin.requestCount(returnPath);
                delivered = function() { return Standin.requestCount(returnPath) - returnsBefore; };
                dialog = openReturnReview();
                tryVerify(function() { return dialog.phase !== "waiting"; }, waitMs,
                          "the review ends");
                compare(dialog.phase, "failed");
                compare(findChild(dialog, "resultTitle").text, "Application result unknown");
                compare(findChild(dialog, "resultText").text, unknownText);
                compare(win.tips, "", "the main window adds no tips");
            } else {
                selectFreshLine();
                if (data.action === "connect") {
                    setPrograms(["/bin/true"]);
                    port = Controller.getPortForProgrameProxy();
                } else {
                    port = Standin.startPort() + data.port;
                }
                if (data.cuts > 0)
                    Standin.cutEngineDeliveries(bindPath, data.cuts, data.how);
                var bindsBefore = engineBindsOn(port);
                delivered = function() { return engineBindsOn(port) - bindsBefore; };
                if (data.action === "connect")
                    win.setPortSessionForProgram();
                else
                    menu.bindPort(port);
                tryVerify(function() { return bindSpy.count > 0; }, waitMs, "the bind ends");
                compare(bindSpy.count, 1);
                compare(bindSpy.signalArguments[0][0], data.bound);
                var header = findChild(host.programPage, "ipText");
                if (data.bound) {
                    // Charged once, on the first send.
                    compare(UserInfo.getIpNums(), 49);
                    compare(shownToasts(), [{ type: 1, text: "Extract Success!" }]);
                    compare(line.qBindPort, port);
                    if (data.action === "connect")
                        compare(header.text, line.qIp);
                } else {
                    compare(win.tips, unknownText);
                    compare(String(host.loader2Id.source), "qrc:/Tips.qml");
                    // Taken back here as a refusal is: the port is free for another line.
                    compare(line.qBindPort, 0);
                    if (data.action === "connect")
                        compare(header.text, "***.***.***.***");
                    // The IP taken for the send came back; the backend's balance then wins.
                    tryVerify(function() { return UserInfo.getIpNums() === data.held; }, waitMs,
                              "the IP balance the backend reports");
                }
            }
            compare(delivered(), data.deliveries);
            var since = function() {
                var all = askedSince(before);
                var out = {};
                for (var key in data.asked)
                    out[key] = all[key];
                return out;
            };
            tryVerify(function() { return JSON.stringify(since()) === JSON.stringify(data.asked); },
                      waitMs, "asked again: " + JSON.stringify(data.asked));
            compare(since(), data.asked);
            host.loader2Id.source = "";
        }
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The port dialogs and the header buttons of the real main window, over the real
// Controller on the stand-in backend and the stand-in engine.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var handlers: host.part("bindingHandlers")
    readonly property var buttons: host.part("bindingButtons")

    SignalSpy {
        id: sureSpy
        target: Controller
        signalName: "sureBatchGetIp"
    }
    SignalSpy {
        id: batchOverSpy
        target: Controller
        signalName: "batchSetPortSessionOver"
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
        id: test
        name: "PortDialogs"
        when: windowShown && host.ready

        property var line: null
        property int port: 0
        readonly property int window: Controller.getCheckReturnIpTime() * 60

        function signIn() {
            if (Controller.getIsLogin())
                return;
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
        }

        function initTestCase() {
            host.loader2Id.source = "";
            signIn();
            verify(Standin.startEngine(5), "the stand-in engine is ready");
            // The frees' answers are the tests' own (each dialog's text follows its answer).
            Standin.delayEngine("/api/del_port_session", 600000);
            Standin.delayEngine("/api/free_port", 600000);
            Standin.delayEngine("/api/freed_proxy_port", 600000);
            // The review's own requests get no answer while a case runs: each case's answer
            // is its own.
            Standin.delayEngine("/api/check_port_status", 600000);
            Standin.setTimeoutPeriod(600000);
            Controller.setIsAuthByIp(true);
            Standin.setLocalBalances(50, 50);
            lineSpy.clear();
            Controller.getLineList("", "", "", "", "", "", "", 5, false, false);
            lineSpy.wait(Tools.ms(10000));
            compare(lineSpy.signalArguments[0][0], true);
            // One line bound on the fourth port of the range.
            line = Controller.getProxyServerInfo()[1];
            port = Standin.startPort() + 3;
            var before = Standin.engineRequests("/api/set_port_session").length;
            Controller.setPortSessionV2(line.qPoolType, line.qOperatorType, line.qSessionId,
                                        line.qIp, port, line.qProxyIp, line.qSn, 0,
                                        line.qCountry + "-random-random", line.qRegion, true,
                                        false, true);
            tryVerify(function() { return bindSpy.count > 0; }, Tools.ms(10000), "bindSpy.count > 0");
            compare(bindSpy.signalArguments[0][0], true);
            compare(line.qBindPort, port);
        }

        function cleanupTestCase() {
            Standin.stopEngine();
        }

        function init() {
            Standin.silenceNext("/api/return_ip");
            host.clearToasts();
            win.tips = "";
            host.loader2Id.source = "";
            host.loader4Id.source = "";
            host.mainFrameId.enabled = true;
            win.currentLanguage = 0;
            handlers.dialogFrees = [];
        }

        function open(source) {
            host.loader2Id.source = source;
            tryVerify(function() { return host.loader2Id.status === Loader.Ready; }, Tools.ms(5000), "host.loader2Id.status === Loader.Ready");
            return host.loader2Id.item;
        }

        function child(name) {
            return findChild(host.loader2Id.item, name);
        }

        // Runs make(now) until the clock did not move on meanwhile, so that an age of
        // exactly the window stays exact.
        function atOneSecond(make) {
            for (var i = 0; i < 5; ++i) {
                var before = Controller.getCurrentTime();
                var result = make(before);
                if (Controller.getCurrentTime() === before)
                    return result;
                host.loader2Id.source = "";
            }
            fail("the clock kept moving");
        }

        // ---- the batch confirmation and the balance box ---------------------------------

        function test_batchTips_data() {
            return [
                { tag: "English", language: 0,
                  first: "The number of IPs that need to be consumed is ",
                  second: "Do you want to continue?" },
                { tag: "Chinese", language: 1, first: "需要消耗的ip數為:", second: "是否繼續?" }
            ];
        }
        function test_batchTips(data) {
            win.currentLanguage = data.language;
            open("qrc:/TipsBatch.qml");
            var text = child("batchText").text;
            compare(text.indexOf(data.first), 0);
            verify(text.indexOf("<b><font color=\"#4164F6\">" + Controller.getPortNum() + "</font></b>") > 0,
                   text);
            compare(child("continueText").text, data.second);
        }

        function test_batchTipsButtons_data() {
            return [
                { tag: "Sure", button: "sureButton", calls: 1 },
                { tag: "Cancel", button: "cancelButton", calls: 0 }
            ];
        }
        function test_batchTipsButtons(data) {
            sureSpy.clear();
            batchOverSpy.clear();
            lineSpy.clear();
            // A confirmed batch's list is refused, so it binds nothing the next cases see.
            if (data.calls > 0)
                Standin.refuseNext("/v2/get_line_list", 1, "no lines for this test");
            open("qrc:/TipsBatch.qml");
            mouseClick(child(data.button));
            compare(String(host.loader2Id.source), "");
            compare(sureSpy.count, data.calls);
            // A confirmed batch runs to its end before the next case.
            if (data.calls > 0) {
                batchOverSpy.wait(Tools.ms(10000));
                compare(batchOverSpy.signalArguments[0][0], false);
                compare(batchOverSpy.signalArguments[0][1], "no lines for this test");
                // The refused list, then the fresh one the end of the batch asks for.
                tryCompare(lineSpy, "count", 2, Tools.ms(10000));
            }
            compare(String(host.loader4Id.source), "");
        }

        function test_tipsBuy_data() {
            return [
                { tag: "Sure", button: "sureButton", opened: 1 },
                { tag: "Cancel", button: "cancelButton", opened: 0 }
            ];
        }
        function test_tipsBuy(data) {
            Standin.clearOpenedUrls();
            open("qrc:/TipsBuy.qml");
            compare(child("buyText").text, "Rotating residential proxies has been used up, please renew.");
            mouseClick(child(data.button));
            compare(String(host.loader2Id.source), "");
            compare(Standin.openedUrls().length, data.opened);
        }

        // Our own spinner decodes and turns.
        function test_batchOverlay() {
            host.loader4Id.source = "qrc:/BatchBindTips.qml";
            tryVerify(function() { return host.loader4Id.status === Loader.Ready; }, Tools.ms(5000), "host.loader4Id.status === Loader.Ready");
            var spinner = findChild(host.loader4Id.item, "spinner");
            tryCompare(spinner, "status", AnimatedImage.Ready, Tools.ms(5000));
            verify(spinner.frameCount > 1);
            verify(spinner.playing);
            compare(Qt.colorEqual(host.loader4Id.item.color, Qt.rgba(0, 0, 0, 77 / 255)), true);
        }

        // ---- the return review ----------------------------------------------------------

        function test_returnDecision_data() {
            return [
                { tag: "unbound online", port: 0, online: true, age: 0, request: "",
                  phase: "failed", title: "Audit failed" },
                { tag: "unbound offline, inside the window", port: 0, online: false, age: -1,
                  request: "returnIp", phase: "waiting" },
                { tag: "unbound offline, at the window", port: 0, online: false, age: 0,
                  request: "", phase: "failed", title: "Audit failed" },
                { tag: "unbound offline, never bound", port: 0, online: false, bindTime: 0,
                  request: "", phase: "failed", title: "Audit failed" },
                { tag: "bound online", port: 7, online: true, age: 0, request: "checkPortStatus",
                  phase: "waiting" },
                { tag: "bound offline, old", port: 7, online: false, age: 100,
                  request: "checkPortStatus", phase: "waiting" }
            ];
        }
        function checksSent() {
            return Standin.engineRequests("/api/check_port_status");
        }
        function test_returnDecision(data) {
            var returnsBefore = Standin.postedTo("/api/return_ip");
            var checksBefore = checksSent().length;
            var review = atOneSecond(function(now) {
                returnsBefore = Standin.postedTo("/api/return_ip");
                checksBefore = checksSent().length;
                win.selectIpForReturn = "10.7.0.9";
                win.selectSnForReturn = "sn-9";
                win.onLineForReturn = data.online;
                win.selectReplyBindPort = data.port;
                win.selecltBindTimeForReturn = data.bindTime !== undefined ? data.bindTime
                                                                           : now - test.window - data.age;
                return open("qrc:/ReturnIP.qml");
            });
            compare(review.phase, data.phase);
            compare(Standin.postedTo("/api/return_ip") - returnsBefore,
                    data.request === "returnIp" ? 1 : 0);
            if (data.request === "returnIp") {
                tryVerify(function() { return Standin.lastField("/api/return_ip", "sn") === "sn-9"; },
                          Tools.ms(10000), "Standin.lastField(\"/api/return_ip\", \"sn\") === \"sn-9\"");
                compare(Standin.lastField("/api/return_ip", "ip"), "10.7.0.9");
            }
            if (data.request === "checkPortStatus") {
                // (A review opened again when the clock moved sent a check of its own.)
                tryVerify(function() { return checksSent().length > checksBefore; }, Tools.ms(10000), "checksSent().length > checksBefore");
                compare(checksSent()[checksSent().length - 1].port, "7");
            } else {
                compare(checksSent().length, checksBefore);
            }
            compare(child("waitingView").visible, data.phase === "waiting");
            if (data.phase === "failed") {
                compare(child("resultTitle").text, data.title);
                compare(child("resultText").text, "The IP you appealed does not meet the requirements.");
                compare(String(child("resultImage").source), "qrc:/image/failed3.png");
            }
        }

        // A review waiting for its return (port 0) or its port test (port 7).
        function openWaiting(port) {
            return atOneSecond(function(now) {
                win.selectIpForReturn = "10.7.0.9";
                win.selectSnForReturn = "sn-9";
                win.onLineForReturn = false;
                win.selectReplyBindPort = port;
                win.selecltBindTimeForReturn = now - 60;
                return open("qrc:/ReturnIP.qml");
            });
        }

        function test_returnResults_data() {
            return [
                { tag: "returned", port: 0, signal: "returnIpStatus", status: true, phase: "success" },
                { tag: "returned after a dead port", port: 7, signal: "returnIpStatus",
                  status: true, phase: "success" },
                { tag: "refused", port: 0, signal: "returnIpStatus", status: false, phase: "failed" },
                { tag: "return timed out", port: 0, signal: "returnIpTimeout", phase: "failed" },
                { tag: "port works", port: 7, signal: "sendCheckPortStatusForReturnIP", status: true,
                  phase: "failed" },
                { tag: "port test refused", port: 7, signal: "sendCheckPortStatusForReturnIP",
                  status: false, phase: "failed" },
                { tag: "port test timed out", port: 7, signal: "getCheckPortStatusApiTimeout",
                  phase: "failed" },
                // What the background sweep raises, and a port test that is not this one's.
                { tag: "sweep changed the today list", port: 0, signal: "todayListChanged",
                  phase: "waiting" },
                { tag: "sweep changed the balance", port: 7, signal: "getUserIpNumsStatus",
                  status: true, phase: "waiting" },
                { tag: "a port test answer while the return waits", port: 0,
                  signal: "sendCheckPortStatusForReturnIP", status: false, phase: "waiting" }
            ];
        }
        function test_returnResults(data) {
            var review = openWaiting(data.port);
            compare(review.phase, "waiting");
            if (data.signal === "returnIpStatus")
                Controller.returnIpStatus(data.status, 12);
            else if (data.signal === "sendCheckPortStatusForReturnIP")
                Controller.sendCheckPortStatusForReturnIP(data.status, "report");
            else if (data.signal === "getUserIpNumsStatus")
                Controller.getUserIpNumsStatus(true, "");
            else
                Controller[data.signal]();
            compare(host.loader2Id.item, review, "the review stays");
            compare(review.phase, data.phase);
            if (data.phase === "success") {
                compare(child("resultTitle").text, "Application success!");
                compare(child("resultText").text, "IPs Balance:11  -> 12");
                compare(String(child("resultImage").source), "qrc:/image/success3.png");
            } else if (data.phase === "failed") {
                compare(child("resultTitle").text, "Application failed");
            }
            compare(win.tips, "", "the main window adds no tips");
            if (data.phase !== "waiting") {
                mouseClick(child("okButton"));
                compare(String(host.loader2Id.source), "");
            }
        }

        // ---- the invalid ports ----------------------------------------------------------

        function test_operate_data() {
            return [
                { tag: "offline, inside the window", online: false, age: -1, op: "return",
                  text: "Return IP" },
                { tag: "offline, at the window", online: false, age: 0, op: "rebind",
                  text: "Change Bind" },
                { tag: "offline, long ago", online: false, age: 5000, op: "rebind",
                  text: "Change Bind" },
                // Listed while offline, online again since.
                { tag: "online again", online: true, age: -1, op: "", text: "" }
            ];
        }
        function test_operate(data) {
            // The bound line went invalid.
            var result = atOneSecond(function(now) {
                line.qOnLine = false;
                line.qInvalidTime = now - 30;
                line.qBindTime = now - test.window - data.age;
                var dialog = open("qrc:/InvalidS5.qml");
                var row = findChild(dialog, "invalid_" + port);
                line.qOnLine = data.online;
                return { dialog: dialog, row: row, op: row === null ? null : row.op };
            });
            var row = result.row;
            verify(row !== null, "the invalid line has a row");
            compare(row.visible, true);
            compare(result.op, data.op);
            compare(findChild(row, "operateButton").text, data.text);
            compare(findChild(row, "bindIp").text, line.qIp);
            compare(findChild(row, "invalidTime").text,
                    Qt.formatDateTime(new Date(line.qInvalidTime * 1000), "MM-dd HH:mm"));
            compare(child("noData").visible, false);
            // The click decides again, on the clock of its own moment: the line one second
            // inside the window would be outside it when the case took a second more (a
            // loaded machine), so it goes a minute inside first.
            if (data.op === "return")
                line.qBindTime = Controller.getCurrentTime() - test.window + 60;
            host.staticTabId.checked = true;
            findChild(host.rotatingPages, "todayListTab").checked = true;
            mouseClick(findChild(row, "operateButton"));
            if (data.op === "return") {
                tryVerify(function() { return String(host.loader2Id.source) === "qrc:/ReturnIP.qml"; }, Tools.ms(5000), "String(host.loader2Id.source) === \"qrc:/ReturnIP.qml\"");
                compare(win.selectIpForReturn, line.qIp);
                compare(win.selectReplyBindPort, port);
                compare(win.selecltBindTimeForReturn, line.qBindTime);
                tryVerify(function() {
                    var sent = checksSent();
                    return sent.length > 0 && Number(sent[sent.length - 1].port) === port;
                }, Tools.ms(10000), "the engine got a check of port " + port);
            } else if (data.op === "rebind") {
                compare(String(host.loader2Id.source), "");
                // The main window's Proxy List page.
                compare(host.rotatingTabId.checked, true);
                compare(findChild(host.rotatingPages, "proxyListTab").checked, true);
            } else {
                compare(String(host.loader2Id.source), "qrc:/InvalidS5.qml");
            }
            line.qOnLine = true;
            line.qInvalidTime = 0;
        }

        function test_invalidFrees() {
            var now = Controller.getCurrentTime();
            line.qOnLine = false;
            line.qInvalidTime = now - 30;
            line.qBindTime = now - 60;
            var dialog = open("qrc:/InvalidS5.qml");
            compare(findChild(dialog, "invalidCount").text, String(Controller.qTotalInvalidBindPort));
            verify(Controller.qTotalInvalidBindPort >= 1);
            var row = findChild(dialog, "invalid_" + port);
            var one = Standin.postedTo("/api/del_port_session");
            var some = Standin.postedTo("/api/free_port");
            mouseClick(findChild(row, "freeButton"));
            compare(Standin.postedTo("/api/del_port_session"), one + 1);
            tryVerify(function() {
                var sent = Standin.engineRequests("/api/del_port_session");
                return sent.length > 0 && sent[sent.length - 1].port === String(port);
            }, Tools.ms(10000), "the free reaches the engine");
            mouseClick(child("freeAllButton"));
            compare(Standin.postedTo("/api/free_port"), some + 1);
            compare(host.toasts.length, 0, "no success before the answer");
            Controller.freeOnePortStatus(true, "");
            Controller.freeOnePortStatus(true, "");
            compare(host.toasts, [{ type: 1, text: "Free Success!" },
                                 { type: 1, text: "Free all invalid port success!" }]);
            line.qOnLine = true;
            line.qInvalidTime = 0;
        }

        // No invalid line: the empty picture, and Free All sends nothing.
        function test_invalidEmpty() {
            line.qInvalidTime = 0;
            open("qrc:/InvalidS5.qml");
            compare(child("noData").visible, true);
            var some = Standin.postedTo("/api/free_port");
            mouseClick(child("freeAllButton"));
            compare(Standin.postedTo("/api/free_port"), some);
            compare(handlers.dialogFrees.length, 0);
        }

        // ---- the forward list ------------------------------------------------------------

        function test_forwardApiTag_data() {
            return [0, 1, 2, 3, 4, 5].map(function(t) {
                return { tag: "bind type " + t, type: t, api: t === 1 || t === 4 };
            });
        }
        function test_forwardApiTag(data) {
            line.qBindType = data.type;
            var dialog = open("qrc:/PortForwordListV2.qml");
            var row = null;
            tryVerify(function() { row = findChild(dialog, "forward_" + port); return row !== null; }, Tools.ms(5000), "the forward list shows port " + port);
            compare(findChild(row, "apiTag").visible, data.api);
            compare(findChild(row, "status").text, "Used");
            compare(findChild(row, "bindIp").text, line.qIp);
            line.qBindType = 0;
        }

        function test_forwardRows() {
            var dialog = open("qrc:/PortForwordListV2.qml");
            var program = findChild(dialog, "forward_" + Controller.getPortForProgrameProxy());
            verify(program !== null);
            compare(program.height, 0, "the program port's row is hidden");
            var free = findChild(dialog, "forward_" + Standin.startPort());
            compare(findChild(free, "status").text, "Free");
            compare(findChild(free, "freeButton").visible, false);
            compare(findChild(free, "copyButton").visible, false);
            compare(findChild(free, "bindIp").text, "");
            var used = findChild(dialog, "forward_" + port);
            mouseClick(findChild(used, "copyButton"));
            compare(host.toasts, [{ type: 1, text: "Copy Success!" }]);
            var one = Standin.postedTo("/api/del_port_session");
            var all = Standin.postedTo("/api/freed_proxy_port");
            mouseClick(findChild(used, "freeButton"));
            compare(Standin.postedTo("/api/del_port_session"), one + 1);
            mouseClick(child("freeAllButton"));
            compare(Standin.postedTo("/api/freed_proxy_port"), all + 1);
            mouseClick(child("copyAllButton"));
            compare(host.toasts.length, 2);
            compare(host.toasts[1], { type: 1, text: "Copy All Success!" });
            Controller.freePortStatus(true, "");
            Controller.freeOnePortStatus(true, "");
            compare(host.toasts.slice(2), [{ type: 1, text: "Free All Success!" },
                                         { type: 1, text: "Free Success!" }]);
        }

        // ---- the header buttons -----------------------------------------------------------

        function test_headerButtons_data() {
            return [
                { tag: "Invalid S5, engine started", button: "invalidButton", started: true,
                  source: "qrc:/InvalidS5.qml", frame: false, toast: "" },
                { tag: "Invalid S5, engine stopped", button: "invalidButton", started: false,
                  source: "", frame: true, toast: "" },
                { tag: "Port Forward List, engine started", button: "portForwardButton",
                  started: true, source: "qrc:/PortForwordListV2.qml", frame: false, toast: "" },
                { tag: "Port Forward List, engine stopped", button: "portForwardButton",
                  started: false, source: "", frame: true, toast: "Please start the proxy first!" }
            ];
        }
        function test_headerButtons(data) {
            Standin.setIsStart(data.started);
            mouseClick(findChild(buttons, data.button));
            Standin.setIsStart(true);
            compare(String(host.loader2Id.source), data.source);
            compare(host.mainFrameId.enabled, data.frame);
            compare(host.toasts.length, data.toast === "" ? 0 : 1);
            if (data.toast !== "")
                compare(host.toasts[0], { type: 0, text: data.toast });
            if (data.source !== "") {
                findChild(host.loader2Id.item, "closeButton");
                host.loader2Id.item.close();
                compare(host.mainFrameId.enabled, true);
            }
        }

        function test_invalidBadge() {
            var badge = findChild(buttons, "invalidBadge");
            var invalid = findChild(buttons, "invalidButton");
            line.qOnLine = false;
            line.qInvalidTime = Controller.getCurrentTime();
            Controller.checkInvalidBindPort();
            verify(Controller.qTotalInvalidBindPort > 0);
            compare(badge.visible, true);
            compare(badge.children[0].text, String(Controller.qTotalInvalidBindPort));
            verify(Qt.colorEqual(invalid.border.color, "#ee4a41"));
            line.qOnLine = true;
            line.qInvalidTime = 0;
            Controller.checkInvalidBindPort();
            compare(Controller.qTotalInvalidBindPort, 0);
            compare(badge.visible, false);
            verify(!Qt.colorEqual(invalid.border.color, "#ee4a41"));
        }

        // Signed out, both buttons ask for the sign-in first (last: it signs out).
        function test_zz_headerButtonsSignedOut_data() {
            return [
                { tag: "Invalid S5", button: "invalidButton" },
                { tag: "Port Forward List", button: "portForwardButton" }
            ];
        }
        function test_zz_headerButtonsSignedOut(data) {
            if (Controller.getIsLogin()) {
                Controller.loginOut();
                tryVerify(function() { return !Controller.getIsLogin(); }, Tools.ms(10000), "!Controller.getIsLogin()");
            }
            mouseClick(findChild(buttons, data.button));
            compare(String(host.loader2Id.source), "qrc:/Login.qml");
            compare(host.toasts, [{ type: 0, text: "Please log in first!" }]);
        }
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"

// The row menu, its port chooser, Connect and the binding handlers in the main window's
// place, over the real Controller on the stand-in backend and the stand-in engine, with
// the recording call().
MainWindowHarness {
    id: win
    width: 1400
    height: 900

    property string timeZoneText: "default"
    readonly property alias bindingHandlersId: handlers
    // Every toast shown, as { type, text }.
    property var toasts: []
    property int proxyListReads: 0
    property int todayReads: 0
    property int favoriteReads: 0

    function showToast(type, text) {
        toasts.push({ type: type, text: text });
        tipsRectId.tipType = type;
        tipsRectId.text = text;
    }
    function setPortSessionForProgram() {
        menu.connectLine();
    }

    RowMenu {
        id: menu
    }
    // The list a row menu is opened for.
    Item {
        id: listAreaItem
        parent: win.rightRectId
        x: 20
        y: 120
        width: parent.width - 40
        height: 500
    }
    BindingHandlers {
        id: handlers
        onProxyListStale: win.proxyListReads += 1
        onTodayModelStale: win.todayReads += 1
        onFavoriteModelStale: win.favoriteReads += 1
    }

    SignalSpy {
        id: lineSpy
        target: Controller
        signalName: "getLineListStatus"
    }
    SignalSpy {
        id: favoriteSpy
        target: Controller
        signalName: "getFavoriteListStatus"
    }
    SignalSpy {
        id: bindSpy
        target: Controller
        signalName: "setPortSessionStatus"
    }

    TestCase {
        id: test
        name: "Binding"
        when: windowShown

        readonly property string bindPath: "/api/set_port_session"
        readonly property string staticPath: "/api/set_static_port_session"
        property var line: null

        function initTestCase() {
            Standin.signIn();
            tryVerify(function() { return Controller.getIsLogin(); }, 20000);
            verify(Standin.startEngine(5), "the stand-in engine is ready");
            Controller.setIsAuthByIp(true);
            fetchLine();
        }

        // The program grid holds exactly these executables (and the add tile).
        function setPrograms(paths) {
            var listed = Controller.getProcessInfoList();
            for (var i = 0; i < listed.length; ++i) {
                if (listed[i].qId >= 0)
                    Controller.delPrograme(listed[i].qName);
            }
            for (var j = 0; j < paths.length; ++j)
                Controller.addPrograme("file://" + paths[j]);
            compare(Controller.getProcessInfoList().length, paths.length + 1);
        }

        // A catalogue line of a fresh list (a new list drops the lines of the last one).
        function fetchLine() {
            lineSpy.clear();
            Controller.getLineList("", "", "", "", "", "", "", 5, false, false);
            lineSpy.wait(20000);
            compare(lineSpy.signalArguments[0][0], true);
            line = Controller.getProxyServerInfo()[0];
        }

        function cleanupTestCase() {
            Standin.stopEngine();
        }

        function init() {
            win.clearCalls();
            win.callResults = {};
            win.toasts = [];
            win.seamLog = [];
            win.tips = "";
            win.tipsType = 0;
            win.loader2Id.source = "";
            win.loader4Id.source = "";
            win.proxyListReads = 0;
            win.todayReads = 0;
            win.favoriteReads = 0;
            win.timeZoneText = "default";
            handlers.dialogFrees = [];
            Standin.setLocalBalances(50, 50);
            Controller.setIsAuthByIp(true);
            Standin.setIsOpenProgramFun(false);
            Controller.setAutoChangeTimeZone(false);
            Controller.setAutoClearBrowerCache(false);
            Controller.setAutoCloseApp(false);
            Controller.setAutoRunAppWhenProxyChange(false);
            win.rotatingTabId.checked = true;
            menu.close();
            menu.portChooser.close();
            if (line === null)
                fetchLine();
        }

        // The selection a row click of `page` leaves, for the catalogue line.
        function select(page, online, port) {
            win.selectListPage = page;
            win.selectIp = line.qIp;
            win.selectSn = line.qSn;
            win.selectServer = line.qProxyIp;
            win.selectSessionId = line.qSessionId;
            win.selectRegion = line.qRegion;
            win.selectPoolType = line.qPoolType;
            win.selectOperatorType = line.qOperatorType;
            win.selectCountry = line.qCountry;
            win.selectArea = line.qCountry + "-random-random";
            win.selectOnline = online;
            win.selectPort = port;
        }

        function engineBinds() {
            return Standin.engineRequests(bindPath);
        }

        // The binds on `port` that the engine got after its first `from` binds (a bind of
        // an earlier case may still arrive meanwhile).
        function bindsOn(port, from) {
            return engineBinds().slice(from).filter(function(b) {
                return Number(b.port) === port;
            });
        }

        // Waits for the engine's bind on `port` after its first `from` binds.
        // The static binds (ip, port) that the engine got after its first `from` ones.
        function staticBindsAfter(from) {
            return Standin.engineRequests(staticPath).slice(from).map(function(b) {
                return [b.ip, Number(b.port)];
            });
        }

        function waitForBind(port, from) {
            tryVerify(function() { return bindsOn(port, from).length > 0; }, 10000,
                      "the engine got the bind on " + port);
            compare(bindsOn(port, from).length, 1);
            return bindsOn(port, from)[0];
        }

        function openChooser() {
            menu.x = 20;
            menu.y = 20;
            menu.open();
            tryVerify(function() { return menu.opened; });
            menu.openChooser();
            tryVerify(function() { return menu.portChooser.opened; });
        }

        function chooserRow(port) {
            var row = null;
            tryVerify(function() {
                row = findChild(menu.portList, "port_" + port);
                return row !== null;
            });
            return row;
        }

        // ---- the port chooser ------------------------------------------------------------

        // Beside the menu on the side where it fits, never over it, 10 pixels below the
        // list's top and 20 pixels shorter than the list.
        function test_chooserPlacement_data() {
            var right = win.rightRectId.width;
            return [
                { tag: "menu at the left", menuX: 20, side: "right" },
                { tag: "menu in the middle", menuX: right / 2, side: "right" },
                { tag: "menu at the right edge", menuX: right - menu.width - 10, side: "left" },
                { tag: "room for exactly one chooser", menuX: right - menu.width - 110,
                  side: "right" }
            ];
        }
        function test_chooserPlacement(data) {
            menu.listArea = listAreaItem;
            menu.x = data.menuX;
            menu.y = 300;
            menu.open();
            tryVerify(function() { return menu.opened; });
            menu.openChooser();
            tryVerify(function() { return menu.portChooser.opened; });
            var chooser = menu.portChooser;
            if (data.side === "right")
                compare(chooser.x, menu.x + menu.width);
            else
                compare(chooser.x + chooser.width, menu.x);
            verify(chooser.x >= 0 && chooser.x + chooser.width <= win.rightRectId.width);
            compare(chooser.y, listAreaItem.y + 10);
            compare(chooser.height, listAreaItem.height - 20);
            menu.listArea = null;
        }

        function test_chooserRows() {
            openChooser();
            var programPort = Controller.getPortForProgrameProxy();
            var start = Standin.startPort();
            compare(chooserRow(programPort).height, 0, "the program port is never offered");
            compare(chooserRow(programPort).visible, false);
            var first = chooserRow(start);
            compare(first.height, 36);
            var texts = [];
            for (var i = 0; i < 5; ++i)
                texts.push(chooserRow(start + i).children[0].text);
            verify(texts[0] === start + "(Free)" || texts[0] === start + "(Used)", texts[0]);
        }

        function test_dispatch_data() {
            return [
                { tag: "Proxy List", page: "all", recharge: false, engine: true, openPort: 0,
                  lowered: 1, todayRead: false },
                { tag: "Proxy List, recharge flag ignored", page: "all", recharge: true,
                  engine: true, lowered: 1, todayRead: false },
                { tag: "Today, valid", page: "today", recharge: false, engine: true, lowered: 0,
                  todayRead: true },
                { tag: "Today, to pay again", page: "today", recharge: true, engine: true,
                  lowered: 1, todayRead: true },
                { tag: "Favorite, valid", page: "favorite", recharge: false, engine: true,
                  lowered: 0, todayRead: false },
                { tag: "Favorite, to pay again", page: "favorite", recharge: true, engine: true,
                  lowered: 1, todayRead: false },
                { tag: "Static", page: "static", recharge: false, engine: false, lowered: 0,
                  todayRead: false },
                { tag: "Static, recharge flag ignored", page: "static", recharge: true,
                  engine: false, lowered: 0, todayRead: false },
                // The page flags still say Static; the row came from Today.
                { tag: "Today row after the static page", page: "today", staticFlags: true,
                  recharge: false, engine: true, lowered: 0, todayRead: true }
            ];
        }
        function test_dispatch(data) {
            select(data.page, true, 0);
            win.isRecharge = data.recharge;
            win.isStatic = data.staticFlags === true;
            win.isAllList = !win.isStatic;
            var port = Standin.startPort() + 2;
            var before = engineBinds().length;
            var posted = Standin.postedTo(bindPath);
            var staticPosted = Standin.postedTo(staticPath);
            var staticBefore = Standin.engineRequests(staticPath).length;
            openChooser();
            var row = chooserRow(port);
            var ipNums = UserInfo.getIpNums();
            mouseClick(row, 20, 18);
            compare(ipNums - UserInfo.getIpNums(), data.lowered, "IP balance lowered");
            tryVerify(function() { return !menu.opened && !menu.portChooser.opened; }, 3000,
                      "menu and chooser hidden");
            if (data.engine) {
                compare(waitForBind(port, before).client_ip, line.qIp);
                compare(Standin.postedTo(staticPath), staticPosted, "no static bind");
            } else {
                compare(Standin.postedTo(staticPath), staticPosted + 1);
                tryVerify(function() { return staticBindsAfter(staticBefore).length > 0; },
                          10000, "the engine got the static bind");
                compare(staticBindsAfter(staticBefore), [[line.qIp, port]]);
                compare(Standin.postedTo(bindPath), posted, "no rotating bind");
            }
            compare(win.seamLog.indexOf("assignTodayList") >= 0, data.todayRead);
            win.isStatic = false;
            win.isAllList = true;
            win.isRecharge = false;
            if (data.engine)
                tryVerify(function() { return bindSpy.count > 0; }, 10000);
            bindSpy.clear();
        }

        // A chooser of 1,001 ports makes only the rows in view, and its last row binds.
        function test_chooserOfManyPorts() {
            select("static", true, 0);
            openChooser();
            var ports = [];
            for (var i = 0; i < 1001; ++i)
                ports.push({ qPort: 50000 + i, qUsed: i % 2 === 0 });
            menu.portList.model = ports;
            menu.portList.positionViewAtEnd();
            var last = chooserRow(51000);
            verify(menu.portList.contentItem.children.length < 100,
                   "rows made: " + menu.portList.contentItem.children.length);
            compare(last.children[0].text, "51000(Used)");
            var staticBefore = Standin.engineRequests(staticPath).length;
            Standin.delayEngine(staticPath, 0);
            mouseClick(last, 20, 18);
            tryVerify(function() { return staticBindsAfter(staticBefore).length > 0; }, 10000,
                      "the engine got the static bind");
            compare(staticBindsAfter(staticBefore), [[line.qIp, 51000]]);
        }

        // ---- the row menu ----------------------------------------------------------------

        function entry(name) {
            return findChild(menu.contentItem, name);
        }

        function test_menuEntries_data() {
            // Entries: connect, forward, range, favorite (its text), copy.
            return [
                { tag: "Proxy List online", page: "all", online: true, fun: true, port: 0,
                  shown: ["connectEntry", "forwardEntry", "rangeEntry"] },
                { tag: "Proxy List online, no program proxy", page: "all", online: true,
                  fun: false, port: 0, shown: ["forwardEntry", "rangeEntry"] },
                { tag: "Proxy List offline", page: "all", online: false, fun: true, port: 0,
                  shown: ["rangeEntry"] },
                { tag: "Today online unbound", page: "today", online: true, fun: true, port: 0,
                  shown: ["connectEntry", "forwardEntry", "favoriteEntry"], favorite: "Favorite" },
                { tag: "Today online bound", page: "today", online: true, fun: false, port: 7,
                  shown: ["forwardEntry", "favoriteEntry", "copyEntry"], favorite: "Favorite" },
                { tag: "Today offline bound", page: "today", online: false, fun: true, port: 7,
                  shown: [] },
                { tag: "Favorite online bound", page: "favorite", online: true, fun: true,
                  port: 7, shown: ["connectEntry", "forwardEntry", "favoriteEntry"],
                  favorite: "Unfavorite" },
                { tag: "Favorite offline", page: "favorite", online: false, fun: false, port: 0,
                  shown: [] },
                { tag: "Static online bound", page: "static", online: true, fun: true, port: 7,
                  shown: ["connectEntry", "forwardEntry"] },
                { tag: "Static offline", page: "static", online: false, fun: false, port: 0,
                  shown: [] }
            ];
        }
        function test_menuEntries(data) {
            Standin.setIsOpenProgramFun(data.fun);
            select(data.page, data.online, data.port);
            menu.open();
            tryVerify(function() { return menu.opened; });
            var names = ["connectEntry", "forwardEntry", "rangeEntry", "favoriteEntry", "copyEntry"];
            var shown = [];
            for (var i = 0; i < names.length; ++i) {
                if (entry(names[i]).shown)
                    shown.push(names[i]);
            }
            compare(shown, data.shown);
            compare(menu.height, 36 * data.shown.length);
            if (data.favorite !== undefined)
                compare(entry("favoriteEntry").text, data.favorite);
            if (data.page === "all")
                compare(entry("rangeEntry").text, Controller.getPortRange());
            Standin.setIsOpenProgramFun(false);
        }

        function test_rangeEntryOpensBatchTips() {
            select("all", true, 0);
            menu.open();
            tryVerify(function() { return menu.opened; });
            mouseClick(entry("rangeEntry"), 20, 18);
            compare(String(win.loader2Id.source), "qrc:/TipsBatch.qml");
            tryVerify(function() { return !menu.opened; });
        }

        function test_favoriteEntries_data() {
            return [
                { tag: "added", page: "today", result: true, loading: true, toast: "" },
                { tag: "already a favorite", page: "today", result: false, loading: false,
                  toast: "This IP is already a favorite!" },
                { tag: "removed", page: "favorite", loading: true, toast: "" }
            ];
        }
        function test_favoriteEntries(data) {
            select(data.page, true, 0);
            // The line is a favourite already where the add is to be refused.
            Standin.setFavorites(data.result === false
                                 ? [{ sn: line.qSn, ip: line.qIp, status: "Online" }] : []);
            favoriteSpy.clear();
            Controller.getFavoriteList();
            tryVerify(function() { return favoriteSpy.count > 0; }, 10000);
            var path = data.page === "today" ? "/api/add_collect_ip" : "/api/del_collect_ip";
            var before = Standin.postedTo(path);
            win.loadingId.visible = false;
            menu.favoriteEntry();
            compare(Standin.postedTo(path) - before, data.result === false ? 0 : 1);
            if (data.result !== false) {
                tryVerify(function() { return Standin.lastField(path, "sn") === line.qSn; }, 10000);
                compare(Standin.lastField(path, "ip"), line.qIp);
            }
            compare(win.loadingId.visible, data.loading);
            compare(win.toasts.length, data.toast === "" ? 0 : 1);
            if (data.toast !== "")
                compare(win.toasts[0], { type: 0, text: data.toast });
            win.loadingId.visible = false;
        }

        // ---- Connect ---------------------------------------------------------------------

        function test_connectWithEmptyGrid() {
            select("all", true, 0);
            setPrograms([]);
            var before = Standin.postedTo(bindPath);
            Standin.clearLog();
            win.setPortSessionForProgram();
            compare(win.tipsType, 1);
            compare(win.tips, "Failed to connect: Before connecting, please add the application.");
            compare(String(win.loader2Id.source), "qrc:/Tips.qml");
            verify(!Standin.logContains("processInfoList size:"), "no list to the driver");
            compare(Standin.postedTo(bindPath), before, "nothing bound");
        }

        function test_connectWithoutBalance_data() {
            return [
                { tag: "billed by IP count", byIp: true },
                { tag: "billed by traffic", byIp: false }
            ];
        }
        function test_connectWithoutBalance(data) {
            Controller.setIsAuthByIp(data.byIp);
            Standin.setIsOpenProgramFun(true);
            Standin.setLocalBalances(0, 500);
            select("all", true, 0);
            setPrograms(["/bin/true"]);
            var before = Standin.postedTo(bindPath);
            Standin.clearLog();
            menu.open();
            tryVerify(function() { return menu.opened; });
            mouseClick(entry("connectEntry"), 20, 18);
            compare(String(win.loader2Id.source), "qrc:/TipsBuy.qml");
            compare(Standin.postedTo(bindPath), before, "nothing bound");
            verify(!Standin.logContains("processInfoList size:"), "no list to the driver");
            tryVerify(function() { return !menu.opened; });
            Controller.setIsAuthByIp(true);
            Standin.setIsOpenProgramFun(false);
        }

        function test_connectSteps_data() {
            var rows = [];
            for (var m = 0; m < 16; ++m) {
                rows.push({ tag: "zone " + (m & 1 ? 1 : 0) + ", cache " + (m & 2 ? 1 : 0)
                                 + ", close " + (m & 4 ? 1 : 0) + ", run " + (m & 8 ? 1 : 0),
                            zone: (m & 1) !== 0, cache: (m & 2) !== 0, close: (m & 4) !== 0,
                            run: (m & 8) !== 0 });
            }
            return rows;
        }
        function test_connectSteps(data) {
            Controller.setAutoChangeTimeZone(data.zone);
            Controller.setAutoClearBrowerCache(data.cache);
            Controller.setAutoCloseApp(data.close);
            Controller.setAutoRunAppWhenProxyChange(data.run);
            select("all", true, 0);
            setPrograms(["/bin/true"]);
            // The line's country has a zone in the program folder's table.
            var table = {};
            table[String(line.qCountry).split("-")[0].toUpperCase()] = "Taipei Standard Time";
            verify(Standin.writeProgramFile("timezone.txt", JSON.stringify(table)));
            verify(Controller.readTimeZoneInfo());
            // The program list's steps are the Controller's own: their log lines show them.
            var direct = { addAllProxyProgramToDriver: "processInfoList size:",
                           autoCloseFilterProgram: "autoCloseFilterProgram:",
                           autoRunAppWhenProxyChangeFunc: "startProgramByName:" };
            var watched = [];
            var steps = [];
            var before = Standin.postedTo(bindPath);
            var received = engineBinds().length;
            Standin.clearLog();
            function logged() {
                var out = {};
                for (var name in direct)
                    out[name] = Standin.logContains(direct[name]);
                return out;
            }
            function step(name) {
                steps.push({ name: name, bound: Standin.postedTo(bindPath) - before,
                             programTab: win.programProxyTabId.checked, menuOpen: menu.opened,
                             logged: logged() });
            }
            function onCalled(name, args) {
                if (watched.indexOf(name) >= 0)
                    step(name);
            }
            // The zone changes at once; the cache deletion starts at once and ends later.
            function onZone() { step("changeTimeZone"); }
            var cleared = [];
            function onCleared(ok) { cleared.push(ok); }
            win.called.connect(onCalled);
            Controller.timeZoneChanged.connect(onZone);
            Controller.browserCacheCleared.connect(onCleared);
            menu.open();
            tryVerify(function() { return menu.opened; });
            win.setPortSessionForProgram();
            win.called.disconnect(onCalled);
            Controller.timeZoneChanged.disconnect(onZone);

            var expected = [];
            if (data.zone)
                expected.push("changeTimeZone");
            compare(steps.map(function(s) { return s.name; }), expected);
            // The list goes to the driver before the bind; the other steps after it, with
            // the tab checked; the programs are closed and run after the zone and caches.
            for (var i = 0; i < steps.length; ++i) {
                compare(steps[i].bound, 1, steps[i].name + " after the bind");
                compare(steps[i].programTab, true);
                compare(steps[i].menuOpen, false);
                compare(steps[i].logged.addAllProxyProgramToDriver, true);
                compare(steps[i].logged.autoCloseFilterProgram, false);
                compare(steps[i].logged.autoRunAppWhenProxyChangeFunc, false);
            }
            var after = logged();
            compare(after.addAllProxyProgramToDriver, true);
            compare(after.autoCloseFilterProgram, data.close);
            // A start after a close waits for the closed programs to have ended.
            if (data.run)
                tryVerify(function() { return logged().autoRunAppWhenProxyChangeFunc; });
            else
                compare(after.autoRunAppWhenProxyChangeFunc, false);
            compare(Standin.postedTo(bindPath), before + 1);
            compare(win.programProxyTabId.checked, true);
            compare(win.timeZoneText, data.zone ? "Taipei Standard Time" : "default");
            if (data.zone)
                compare(Standin.systemTimeZone(), "Taipei Standard Time");
            waitForBind(Controller.getPortForProgrameProxy(), received);
            // The cache deletion (nothing listed: nothing to delete) ends with success.
            if (data.cache)
                tryCompare(cleared, "length", 1);
            compare(cleared, data.cache ? [true] : []);
            Controller.browserCacheCleared.disconnect(onCleared);
        }

        // A country the zone table lacks: the header shows the user's own zone, and the
        // system zone stays.
        function test_connectZoneMissing() {
            Controller.setAutoChangeTimeZone(true);
            select("all", true, 0);
            setPrograms(["/bin/true"]);
            verify(Standin.writeProgramFile("timezone.txt", "{}"));
            verify(Controller.readTimeZoneInfo());
            var zone = Standin.systemTimeZone();
            win.setPortSessionForProgram();
            compare(win.timeZoneText, Controller.getTimeZoneName());
            compare(Standin.systemTimeZone(), zone);
        }

        // A Today line without a charge opens the program port too.
        function test_connectTodayLine() {
            select("today", true, 0);
            win.isRecharge = false;
            setPrograms(["/bin/true"]);
            var count = engineBinds().length;
            var ipNums = UserInfo.getIpNums();
            win.setPortSessionForProgram();
            compare(UserInfo.getIpNums(), ipNums, "no charge");
            waitForBind(Controller.getPortForProgrameProxy(), count);
            verify(win.seamLog.indexOf("assignTodayList") >= 0, "the Today page re-read");
        }

        // ---- handlers --------------------------------------------------------------------

        function test_refusals_data() {
            var signIn = "User password error, authentication failed, please log in again";
            return [
                { tag: "exact", message: "authentication failed", tips: signIn },
                { tag: "inside a longer text", message: "x authentication failed y", tips: signIn },
                { tag: "other letter case", message: "Authentication failed",
                  tips: "Authentication failed" },
                { tag: "other refusal", message: "port busy", tips: "port busy" },
                { tag: "markup", message: "<b>bold</b> <img src=\"x.png\">", tips: "<b>bold</b> <img src=\"x.png\">" }
            ];
        }
        function test_refusals(data) {
            Controller.setPortSessionStatus(false, data.message);
            compare(win.tips, data.tips);
            compare(String(win.loader2Id.source), "qrc:/Tips.qml");
            compare(win.proxyListReads, 1);
            compare(win.toasts.length, 0);
            var text = findChild(win.loader2Id.item, "tipsText");
            compare(text.text, data.tips);
            // Shown as typed: no tag turns into formatting or an image.
            compare(text.textFormat, Text.PlainText);
        }

        // A bind whose today list could not be saved says so, in the error style.
        function test_bindSuccess_data() {
            return [
                { tag: "saved", message: "Bind Success!", type: 1, text: "Extract Success!" },
                { tag: "static line", message: "", type: 1, text: "Extract Success!" },
                { tag: "not saved", message: "Bind success but save failed", type: 0,
                  text: "Bind success but save failed" }
            ];
        }
        function test_bindSuccess(data) {
            Controller.setPortSessionStatus(true, data.message);
            compare(win.toasts, [{ type: data.type, text: data.text }]);
            compare(win.proxyListReads, 1);
        }

        function test_bindTimeoutSendsAgain_data() {
            return [
                { tag: "bound port", bound: true },
                { tag: "no line on the port", bound: false }
            ];
        }
        function test_bindTimeoutSendsAgain(data) {
            var port = Standin.startPort() + 4;
            if (data.bound) {
                select("all", true, 0);
                var count = engineBinds().length;
                menu.bindPort(port);
                waitForBind(port, count);
                tryVerify(function() { return bindSpy.count > 0; }, 10000);
                bindSpy.clear();
            } else {
                port = 40001;
            }
            var before = Standin.postedTo(bindPath);
            var received = engineBinds().length;
            Controller.setPortSessionTimeout(String(port));
            compare(Standin.postedTo(bindPath) - before, data.bound ? 1 : 0);
            if (data.bound)
                waitForBind(port, received);
        }

        function test_userNoIpNumsOpensTipsBuy() {
            Controller.userNoIpNums();
            compare(String(win.loader2Id.source), "qrc:/TipsBuy.qml");
        }

        function test_portTests_data() {
            return [
                { tag: "works", signal: "sendCheckPortStatus", status: true,
                  tips: "The network proxy is successfully used." },
                { tag: "fails", signal: "sendCheckPortStatus", status: false,
                  tips: "The network proxy fails to be used." },
                { tag: "timed out", signal: "getCheckPortStatusApiTimeout",
                  tips: "The network proxy connection timed out!" }
            ];
        }
        function test_portTests(data) {
            win.loadingId.visible = true;
            win.checkPortIpStatus = !data.status;
            if (data.signal === "sendCheckPortStatus") {
                Controller.sendCheckPortStatus(data.status, "report");
                compare(win.checkPortIpStatus, data.status);
            } else {
                Controller.getCheckPortStatusApiTimeout();
            }
            compare(win.loadingId.visible, false);
            compare(win.tips, data.tips);
            compare(String(win.loader2Id.source), "qrc:/Tips.qml");
        }

        function test_returnStatusReadsLists_data() {
            return [ { tag: "returned", status: true, reads: 1 },
                     { tag: "refused", status: false, reads: 0 } ];
        }
        function test_returnStatusReadsLists(data) {
            Controller.returnIpStatus(data.status, 3);
            compare(win.todayReads, data.reads);
            compare(win.favoriteReads, data.reads);
        }

        // ---- the batch -------------------------------------------------------------------

        function test_batchStart() {
            var before = Standin.postedTo("/v2/get_line_list");
            lineSpy.clear();
            Controller.sureBatchGetIp();
            compare(String(win.loader4Id.source), "qrc:/BatchBindTips.qml");
            compare(Standin.postedTo("/v2/get_line_list"), before + 1);
            lineSpy.wait(20000);
        }

        function test_batchOver_data() {
            return [
                { tag: "bound, English", flag: true, language: 0,
                  toast: { type: 1, text: "Batch extraction successful!" } },
                { tag: "bound, Chinese", flag: true, language: 1,
                  toast: { type: 1, text: "批量選取成功!" } },
                { tag: "no balance, English", flag: false, language: 0,
                  toast: { type: 0, text: "Insufficient IP balance!" } },
                { tag: "no balance, Chinese", flag: false, language: 1,
                  toast: { type: 0, text: "IP餘額不足" } },
                { tag: "no balance, Chinese text, English window", flag: false, language: 0,
                  message: "IP餘額不足", toast: { type: 0, text: "Insufficient IP balance!" } },
                { tag: "list refused", flag: false, language: 0, message: "No lines left",
                  toast: { type: 0, text: "No lines left" } },
                { tag: "list failed without a text, English", flag: false, language: 0,
                  message: "", toast: { type: 0, text: "Batch extraction failed!" } },
                { tag: "list failed without a text, Chinese", flag: false, language: 1,
                  message: "", toast: { type: 0, text: "批量選取失敗!" } }
            ];
        }
        function test_batchOver(data) {
            win.currentLanguage = data.language;
            win.loader4Id.source = "qrc:/BatchBindTips.qml";
            var before = Standin.postedTo("/v2/get_line_list");
            lineSpy.clear();
            var message = data.message !== undefined ? data.message
                        : data.flag ? "not shown"
                        : data.language === 0 ? "Insufficient IP balance" : "IP餘額不足";
            Controller.batchSetPortSessionOver(data.flag, message);
            win.currentLanguage = 0;
            compare(String(win.loader4Id.source), "");
            compare(win.toasts, [data.toast]);
            compare(Standin.postedTo("/v2/get_line_list"), before + 1, "a fresh list");
            compare(win.tips, "");
            lineSpy.wait(20000);
        }

        // Every way a batch's list fails ends the overlay with the reason, never a
        // balance text: a refusal in the batch's end toast, a give-up in the tips.
        function test_batchListFails_data() {
            return [
                { tag: "refused", how: "refused", message: "No lines for <b>you</b>", tips: "",
                  toasts: [{ type: 0, text: "No lines for <b>you</b>" }] },
                { tag: "refused without a text", how: "refused", message: "", tips: "",
                  toasts: [{ type: 0, text: "Batch extraction failed!" }] },
                { tag: "no JSON", how: "json", tips: "", toasts: [] },
                { tag: "given up", how: "giveUp", tips: "The network is unreachable.",
                  toasts: [] }
            ];
        }
        function test_batchListFails(data) {
            win.loader4Id.source = "qrc:/BatchBindTips.qml";
            if (data.how === "refused") {
                Standin.refuseNext("/v2/get_line_list", 1, data.message);
                lineSpy.clear();
                Controller.getLineList("", "", "", "", "", "", "", Controller.getPortNum(), false, true);
                lineSpy.wait(20000);
                // The end of the batch asks for a fresh list; its answer comes before the
                // next case.
                lineSpy.wait(20000);
            } else if (data.how === "json") {
                Controller.jsonError();
            } else {
                Controller.getLineListStatus(false, false, data.tips);
            }
            compare(String(win.loader4Id.source), "");
            compare(win.toasts, data.toasts);
            compare(win.tips, data.tips);
            if (data.tips !== "")
                compare(String(win.loader2Id.source), "qrc:/Tips.qml");
        }

        // A failed list while no batch waits leaves the overlay loader alone.
        function test_listFailureWithoutBatch() {
            win.loader4Id.source = "";
            Controller.getLineListStatus(false, false, "refused");
            compare(win.tips, "");
        }

        // ---- frees -----------------------------------------------------------------------

        function test_frees_data() {
            return [
                { tag: "forward list free, true", dialog: "one", text: "Free Success!",
                  signal: "one", status: true, toasts: [{ type: 1, text: "Free Success!" }] },
                { tag: "forward list free, false", dialog: "one", text: "Free Success!",
                  signal: "one", status: false, toasts: [], tips: "no such port" },
                { tag: "invalid list free all, true", dialog: "one",
                  text: "Free all invalid port success!", signal: "one", status: true,
                  toasts: [{ type: 1, text: "Free all invalid port success!" }] },
                { tag: "forward list free all, true", dialog: "all", text: "Free All Success!",
                  signal: "all", status: true, toasts: [{ type: 1, text: "Free All Success!" }] },
                { tag: "forward list free all, false", dialog: "all", text: "Free All Success!",
                  signal: "all", status: false, toasts: [{ type: 0, text: "Free Failed!" }],
                  tips: "engine busy" },
                { tag: "main window one, true", signal: "one", status: true,
                  toasts: [{ type: 1, text: "Free Success!" }] },
                { tag: "main window one, false", signal: "one", status: false, toasts: [],
                  tips: "no such port" },
                { tag: "main window all, true", signal: "all", status: true,
                  toasts: [{ type: 1, text: "Free Success!" }] },
                { tag: "main window all, false", signal: "all", status: false,
                  toasts: [{ type: 0, text: "Free Failed!" }], tips: "engine busy" }
            ];
        }
        function test_frees(data) {
            // The last toast was an error: each toast sets its own style.
            tipsRectId.tipType = 0;
            if (data.dialog !== undefined)
                handlers.noteDialogFree(data.dialog === "one", data.text);
            compare(win.toasts.length, 0, "no text before the answer");
            var message = data.tips === undefined ? "" : data.tips;
            if (data.signal === "one")
                Controller.freeOnePortStatus(data.status, message);
            else
                Controller.freePortStatus(data.status, message);
            compare(win.toasts, data.toasts);
            if (data.toasts.length > 0)
                compare(tipsRectId.tipType, data.toasts[0].type);
            compare(win.todayReads, data.status ? 1 : 0);
            if (data.tips !== undefined)
                compare(win.tips, data.tips);
            compare(handlers.dialogFrees.length, 0, "the answer took its free");
        }
    }
}

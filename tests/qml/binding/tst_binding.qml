import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The row menu, its port chooser, Connect and the binding handlers of the real main
// window, over the real Controller on the stand-in backend and the stand-in engine.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var pages: host.rotatingPages
    readonly property var menu: pages ? pages.rowMenu : null
    readonly property var handlers: host.part("bindingHandlers")

    // The list a row menu is opened for.
    Item {
        id: listAreaItem
        parent: host.rightRectId
        x: 20
        y: 120
        width: parent ? parent.width - 40 : 0
        height: 500
    }

    // The lists the handlers ask the window to read again.
    SignalSpy {
        id: proxyStaleSpy
        target: handlers
        signalName: "proxyListStale"
    }
    SignalSpy {
        id: todayStaleSpy
        target: handlers
        signalName: "todayModelStale"
    }
    SignalSpy {
        id: favoriteStaleSpy
        target: handlers
        signalName: "favoriteModelStale"
    }
    SignalSpy {
        id: proxyLinesSpy
        target: pages ? pages.proxyTable : null
        signalName: "linesChanged"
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
        id: favoriteChangeSpy
        target: Controller
        signalName: "favoriteProxyListChanged"
    }
    SignalSpy {
        id: bindSpy
        target: Controller
        signalName: "setPortSessionStatus"
    }

    TestCase {
        id: test
        name: "Binding"
        when: windowShown && host.ready

        readonly property string bindPath: "/api/set_port_session"
        readonly property string staticPath: "/api/set_static_port_session"
        property var line: null

        function initTestCase() {
            host.loader2Id.source = "";
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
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
            lineSpy.wait(Tools.ms(10000));
            compare(lineSpy.signalArguments[0][0], true);
            line = Controller.getProxyServerInfo()[0];
        }

        function cleanupTestCase() {
            Standin.stopEngine();
        }

        function init() {
            host.clearToasts();
            win.tips = "";
            win.tipsType = 0;
            host.loader2Id.source = "";
            host.loader4Id.source = "";
            proxyStaleSpy.clear();
            todayStaleSpy.clear();
            favoriteStaleSpy.clear();
            win.timeZoneText = "default";
            handlers.dialogFrees = [];
            Standin.setLocalBalances(50, 50);
            Controller.setIsAuthByIp(true);
            Standin.setIsOpenProgramFun(false);
            Controller.setAutoChangeTimeZone(false);
            Controller.setAutoClearBrowerCache(false);
            Controller.setAutoCloseApp(false);
            Controller.setAutoRunAppWhenProxyChange(false);
            host.rotatingTabId.checked = true;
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
            tryVerify(function() { return bindsOn(port, from).length > 0; }, Tools.ms(10000),
                      "the engine got the bind on " + port);
            compare(bindsOn(port, from).length, 1);
            return bindsOn(port, from)[0];
        }

        function openChooser() {
            menu.x = 20;
            menu.y = 20;
            menu.open();
            tryVerify(function() { return menu.opened; }, Tools.ms(5000), "menu.opened");
            menu.openChooser();
            tryVerify(function() { return menu.portChooser.opened; }, Tools.ms(5000), "menu.portChooser.opened");
        }

        function chooserRow(port) {
            var row = null;
            tryVerify(function() {
                row = findChild(menu.portList, "port_" + port);
                return row !== null;
            }, Tools.ms(5000), "the port chooser lists port " + port);
            return row;
        }

        // ---- the port chooser ------------------------------------------------------------

        // Beside the menu on the side where it fits, never over it, 10 pixels below the
        // list's top and 20 pixels shorter than the list.
        function test_chooserPlacement_data() {
            var right = host.rightRectId.width;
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
            tryVerify(function() { return menu.opened; }, Tools.ms(5000), "menu.opened");
            menu.openChooser();
            tryVerify(function() { return menu.portChooser.opened; }, Tools.ms(5000), "menu.portChooser.opened");
            var chooser = menu.portChooser;
            if (data.side === "right")
                compare(chooser.x, menu.x + menu.width);
            else
                compare(chooser.x + chooser.width, menu.x);
            verify(chooser.x >= 0 && chooser.x + chooser.width <= host.rightRectId.width);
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
            var todayAssigned = pages.todayPage.assignCount;
            var ipNums = UserInfo.getIpNums();
            mouseClick(row, 20, 18);
            compare(ipNums - UserInfo.getIpNums(), data.lowered, "IP balance lowered");
            tryVerify(function() { return !menu.opened && !menu.portChooser.opened; }, Tools.ms(3000),
                      "menu and chooser hidden");
            if (data.engine) {
                compare(waitForBind(port, before).client_ip, line.qIp);
                compare(Standin.postedTo(staticPath), staticPosted, "no static bind");
            } else {
                compare(Standin.postedTo(staticPath), staticPosted + 1);
                tryVerify(function() { return staticBindsAfter(staticBefore).length > 0; },
                          Tools.ms(10000), "the engine got the static bind");
                compare(staticBindsAfter(staticBefore), [[line.qIp, port]]);
                compare(Standin.postedTo(bindPath), posted, "no rotating bind");
            }
            // The main window's assignTodayList gives the Today page its lines again.
            // (A bind also changes the today list, which the page shows again in any case.)
            if (data.todayRead)
                verify(pages.todayPage.assignCount > todayAssigned);
            win.isStatic = false;
            win.isAllList = true;
            win.isRecharge = false;
            if (data.engine)
                tryVerify(function() { return bindSpy.count > 0; }, Tools.ms(10000), "bindSpy.count > 0");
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
            tryVerify(function() { return staticBindsAfter(staticBefore).length > 0; }, Tools.ms(10000),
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
            tryVerify(function() { return menu.opened; }, Tools.ms(5000), "menu.opened");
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
            tryVerify(function() { return menu.opened; }, Tools.ms(5000), "menu.opened");
            mouseClick(entry("rangeEntry"), 20, 18);
            compare(String(host.loader2Id.source), "qrc:/TipsBatch.qml");
            tryVerify(function() { return !menu.opened; }, Tools.ms(5000), "!menu.opened");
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
            // A favourite list asked for by an earlier case must not stand for this one's.
            verify(Standin.endRequestsInFlight());
            favoriteSpy.clear();
            Controller.getFavoriteList();
            tryVerify(function() { return favoriteSpy.count > 0; }, Tools.ms(10000), "favoriteSpy.count > 0");
            if (data.result === false) {
                // The star is on the first today line of the favourite's IP, which can be an
                // earlier bind of it under another sn: that is the row a user would pick.
                var favorites = Controller.getFavoriteProxyServerInfo();
                compare(favorites.length, 1);
                win.selectSn = favorites[0].qSn;
                win.selectIp = favorites[0].qIp;
            }
            var path = data.page === "today" ? "/api/add_collect_ip" : "/api/del_collect_ip";
            var before = Standin.postedTo(path);
            host.loadingId.visible = false;
            host.clearToasts();
            favoriteChangeSpy.clear();
            menu.favoriteEntry();
            // The overlay waits for the answer, which the window's handler ends it with.
            compare(host.loadingId.visible, data.loading);
            compare(Standin.postedTo(path) - before, data.result === false ? 0 : 1);
            if (data.result !== false) {
                tryVerify(function() { return Standin.lastField(path, "sn") === line.qSn; }, Tools.ms(10000), "Standin.lastField(path, \"sn\") === line.qSn");
                compare(Standin.lastField(path, "ip"), line.qIp);
                // The answer, with its own toast, before the next case.
                tryVerify(function() { return favoriteChangeSpy.count > 0; }, Tools.ms(10000), "favoriteChangeSpy.count > 0");
            } else {
                compare(host.toasts.filter(function(t) { return t.text === data.toast; }),
                        [{ type: 0, text: data.toast }]);
            }
            host.loadingId.visible = false;
        }

        // ---- Connect ---------------------------------------------------------------------

        function test_connectWithEmptyGrid() {
            select("all", true, 0);
            setPrograms([]);
            var before = Standin.postedTo(bindPath);
            Standin.clearLog();
            menu.open();
            tryVerify(function() { return menu.opened; }, Tools.ms(5000), "menu.opened");
            win.setPortSessionForProgram();
            // The menu goes, so that it does not stand above the tips dialog.
            tryVerify(function() { return !menu.visible; }, Tools.ms(5000), "!menu.visible");
            compare(win.tipsType, 1);
            compare(win.tips, "Failed to connect: Before connecting, please add the application.");
            compare(String(host.loader2Id.source), "qrc:/Tips.qml");
            verify(!Standin.logContains("processInfoList size:"), "no list to the driver");
            compare(Standin.postedTo(bindPath), before, "nothing bound");
        }

        // The refusal's jump to the Program Proxy tab ends with its dialog: closed by Esc or
        // its close button, the next, unrelated tips dialog's OK stays where it is.
        function test_connectRefusalJumpEnds_data() {
            return [ { tag: "Esc", close: "esc" }, { tag: "close button", close: "button" } ];
        }
        function test_connectRefusalJumpEnds(data) {
            select("all", true, 0);
            setPrograms([]);
            win.setPortSessionForProgram();
            compare(win.tipsType, 1);
            if (data.close === "esc")
                verify(host.key(Qt.Key_Escape));
            else
                mouseClick(findChild(host.loader2Id.item, "closeButton"));
            compare(host.dialog(), "");
            verify(host.rotatingTabId.checked);
            Controller.sendCheckPortStatus(true, "report");
            compare(host.dialog(), "qrc:/Tips.qml");
            mouseClick(findChild(host.loader2Id.item, "okButton"));
            verify(host.rotatingTabId.checked, "no jump to the Program Proxy tab");
            verify(!host.programProxyTabId.checked);
        }

        // Connect shows the Program Proxy page at its "Program" sub-tab, whichever sub-tab
        // the user looked at last: its header shows the connected line.
        function test_connectShowsTheProgramSubTab() {
            select("all", true, 0);
            setPrograms(["/bin/true"]);
            var programPage = host.programPage;
            host.programProxyTabId.checked = true;
            programPage.userAgentTab.checked = true;
            host.rotatingTabId.checked = true;
            var received = engineBinds().length;
            win.setPortSessionForProgram();
            verify(host.programProxyTabId.checked);
            verify(programPage.programTab.checked);
            verify(findChild(programPage, "programPane").visible);
            waitForBind(Controller.getPortForProgrameProxy(), received);
            tryVerify(function() { return bindSpy.count > 0; }, Tools.ms(10000), "bindSpy.count > 0");
            bindSpy.clear();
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
            tryVerify(function() { return menu.opened; }, Tools.ms(5000), "menu.opened");
            mouseClick(entry("connectEntry"), 20, 18);
            compare(String(host.loader2Id.source), "qrc:/TipsBuy.qml");
            compare(Standin.postedTo(bindPath), before, "nothing bound");
            verify(!Standin.logContains("processInfoList size:"), "no list to the driver");
            tryVerify(function() { return !menu.opened; }, Tools.ms(5000), "!menu.opened");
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
                             programTab: host.programProxyTabId.checked, menuOpen: menu.opened,
                             logged: logged() });
            }
            // The zone changes at once; the cache deletion starts at once and ends later.
            function onZone() { step("changeTimeZone"); }
            var cleared = [];
            function onCleared(ok) { cleared.push(ok); }
            Controller.timeZoneChanged.connect(onZone);
            Controller.browserCacheCleared.connect(onCleared);
            menu.open();
            tryVerify(function() { return menu.opened; }, Tools.ms(5000), "menu.opened");
            win.setPortSessionForProgram();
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
                tryVerify(function() { return logged().autoRunAppWhenProxyChangeFunc; }, Tools.ms(5000), "logged().autoRunAppWhenProxyChangeFunc");
            else
                compare(after.autoRunAppWhenProxyChangeFunc, false);
            compare(Standin.postedTo(bindPath), before + 1);
            compare(host.programProxyTabId.checked, true);
            compare(win.timeZoneText, data.zone ? "Taipei Standard Time" : "default");
            if (data.zone)
                compare(Standin.systemTimeZone(), "Taipei Standard Time");
            waitForBind(Controller.getPortForProgrameProxy(), received);
            // The cache deletion (nothing listed: nothing to delete) ends with success.
            if (data.cache)
                tryCompare(cleared, "length", 1, Tools.ms(5000));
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
            var todayAssigned = pages.todayPage.assignCount;
            win.setPortSessionForProgram();
            compare(UserInfo.getIpNums(), ipNums, "no charge");
            waitForBind(Controller.getPortForProgrameProxy(), count);
            verify(pages.todayPage.assignCount > todayAssigned, "the Today page re-read");
        }

        // ---- handlers --------------------------------------------------------------------

        // The lists a handler calls stale reach the pages of the window.
        function test_staleListsReachThePages() {
            var today = pages.todayPage.assignCount;
            var favorite = pages.favoritePage.assignCount;
            var statics = host.staticPage.assignCount;
            proxyLinesSpy.clear();
            handlers.todayModelStale();
            compare(pages.todayPage.assignCount, today + 1);
            handlers.favoriteModelStale();
            compare(pages.favoritePage.assignCount, favorite + 1);
            // The Proxy List's change reloads every list model.
            handlers.proxyListStale();
            compare(proxyLinesSpy.count, 1);
            compare(pages.todayPage.assignCount, today + 2);
            compare(pages.favoritePage.assignCount, favorite + 2);
            compare(host.staticPage.assignCount, statics + 1);
        }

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
            compare(String(host.loader2Id.source), "qrc:/Tips.qml");
            compare(proxyStaleSpy.count, 1);
            compare(host.toasts.length, 0);
            var text = findChild(host.loader2Id.item, "tipsText");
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
            compare(host.toasts, [{ type: data.type, text: data.text }]);
            compare(proxyStaleSpy.count, 1);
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
                tryVerify(function() { return bindSpy.count > 0; }, Tools.ms(10000), "bindSpy.count > 0");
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
            compare(String(host.loader2Id.source), "qrc:/TipsBuy.qml");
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
            host.loadingId.visible = true;
            win.checkPortIpStatus = !data.status;
            if (data.signal === "sendCheckPortStatus") {
                Controller.sendCheckPortStatus(data.status, "report");
                compare(win.checkPortIpStatus, data.status);
            } else {
                Controller.getCheckPortStatusApiTimeout();
            }
            compare(host.loadingId.visible, false);
            compare(win.tips, data.tips);
            compare(String(host.loader2Id.source), "qrc:/Tips.qml");
        }

        function test_returnStatusReadsLists_data() {
            return [ { tag: "returned", status: true, reads: 1 },
                     { tag: "refused", status: false, reads: 0 } ];
        }
        function test_returnStatusReadsLists(data) {
            Controller.returnIpStatus(data.status, 3);
            compare(todayStaleSpy.count, data.reads);
            compare(favoriteStaleSpy.count, data.reads);
        }

        // ---- the batch -------------------------------------------------------------------

        // The toasts shown but the Proxy List's for the answers of its lists, which the fresh
        // list after a batch brings.
        function batchToasts() {
            return host.toasts.filter(function(t) { return t.text !== "Get proxy list success!"; });
        }

        function test_batchStart() {
            var before = Standin.postedTo("/v2/get_line_list");
            lineSpy.clear();
            Controller.sureBatchGetIp();
            compare(String(host.loader4Id.source), "qrc:/BatchBindTips.qml");
            compare(Standin.postedTo("/v2/get_line_list"), before + 1);
            lineSpy.wait(Tools.ms(10000));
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
            host.loader4Id.source = "qrc:/BatchBindTips.qml";
            var before = Standin.postedTo("/v2/get_line_list");
            lineSpy.clear();
            var message = data.message !== undefined ? data.message
                        : data.flag ? "not shown"
                        : data.language === 0 ? "Insufficient IP balance" : "IP餘額不足";
            Controller.batchSetPortSessionOver(data.flag, message);
            win.currentLanguage = 0;
            compare(String(host.loader4Id.source), "");
            compare(batchToasts(), [data.toast]);
            compare(Standin.postedTo("/v2/get_line_list"), before + 1, "a fresh list");
            compare(win.tips, "");
            lineSpy.wait(Tools.ms(10000));
        }

        // Every way a batch's list fails ends the overlay with the reason, never a
        // balance text: a refusal in the batch's end toast, a give-up in the tips.
        function test_batchListFails_data() {
            return [
                { tag: "refused", how: "refused", message: "No lines for <b>you</b>", tips: "",
                  toasts: [{ type: 0, text: "No lines for <b>you</b>" }] },
                { tag: "refused without a text", how: "refused", message: "", tips: "",
                  toasts: [{ type: 0, text: "Batch extraction failed!" }] },
                // The main window's answer to a reply that is no JSON.
                { tag: "no JSON", how: "json", tips: "The network proxy fails to be used!",
                  toasts: [] },
                { tag: "given up", how: "giveUp", tips: "The network is unreachable.",
                  toasts: [] }
            ];
        }
        function test_batchListFails(data) {
            host.loader4Id.source = "qrc:/BatchBindTips.qml";
            if (data.how === "refused") {
                Standin.refuseNext("/v2/get_line_list", 1, data.message);
                lineSpy.clear();
                Controller.getLineList("", "", "", "", "", "", "", Controller.getPortNum(), false, true);
                lineSpy.wait(Tools.ms(10000));
                // The end of the batch asks for a fresh list; its answer comes before the
                // next case.
                lineSpy.wait(Tools.ms(10000));
            } else if (data.how === "json") {
                Controller.jsonError();
            } else {
                Controller.getLineListStatus(false, false, data.tips);
            }
            compare(String(host.loader4Id.source), "");
            compare(batchToasts(), data.toasts);
            compare(win.tips, data.tips);
            if (data.tips !== "")
                compare(String(host.loader2Id.source), "qrc:/Tips.qml");
        }

        // A failed list while no batch waits leaves the overlay loader alone; the Proxy
        // List shows its refusal.
        function test_listFailureWithoutBatch() {
            host.loader4Id.source = "";
            Controller.getLineListStatus(false, false, "refused");
            compare(String(host.loader4Id.source), "");
            compare(win.tips, "refused");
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
            host.tipsRectId.tipType = 0;
            if (data.dialog !== undefined)
                handlers.noteDialogFree(data.dialog === "one", data.text);
            compare(host.toasts.length, 0, "no text before the answer");
            var message = data.tips === undefined ? "" : data.tips;
            if (data.signal === "one")
                Controller.freeOnePortStatus(data.status, message);
            else
                Controller.freePortStatus(data.status, message);
            compare(host.toasts, data.toasts);
            if (data.toasts.length > 0)
                compare(host.tipsRectId.tipType, data.toasts[0].type);
            compare(todayStaleSpy.count, data.status ? 1 : 0);
            if (data.tips !== undefined)
                compare(win.tips, data.tips);
            compare(handlers.dialogFrees.length, 0, "the answer took its free");
        }
    }
}

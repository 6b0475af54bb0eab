import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import Qt.labs.platform 1.1 as Platform
import KivTools 1.0

// The Program Proxy page of the real main window, over the real Controller on the
// stand-in backend: the grid and its menu, Stop Proxy, the rotation's Start and Stop, the
// user agents and their Copy, the mirrored settings, and the tips dialog the page opens.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var page: host.programPage

    SignalSpy {
        id: startSpy
        target: Controller
        signalName: "startAutoProxyStatus"
    }
    SignalSpy {
        id: stopSpy
        target: Controller
        signalName: "stopAutoProxyStatus"
    }
    SignalSpy {
        id: clearedSpy
        target: Controller
        signalName: "browserCacheCleared"
    }

    TestCase {
        id: test
        name: "ProgramPage"
        when: windowShown && host.ready

        function initTestCase() {
            Standin.setIsOpenProgramFun(true);
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
            Standin.setIsStart(true);
        }

        function init() {
            host.loader2Id.source = "";
            host.clearToasts();
            win.tips = "";
            win.tipsType = 0;
            win.timeZoneText = "default";
            host.programProxyTabId.checked = true;
            Standin.setIsDriverRun(false);
            Standin.clearLog();
            page.programTab.checked = true;
            setPrograms([]);
        }

        function cleanup() {
            if (page.autoProxyRunning)
                page.stopAutoProxy();
        }

        // The grid holds exactly these executables (and the add tile).
        function setPrograms(paths) {
            var listed = Controller.getProcessInfoList();
            for (var i = 0; i < listed.length; ++i) {
                if (listed[i].qId >= 0)
                    Controller.delPrograme(listed[i].qName);
            }
            page.dropUrls(paths.map(function(p) { return "file://" + p; }));
            page.reload();
            compare(page.grid.count, paths.length + 1);
        }

        function find(name) {
            return findChild(page, name);
        }

        // ---- the grid ------------------------------------------------------------------

        // Dropped files are added one by one; refused ones add nothing.
        function test_drops() {
            page.dropUrls(["file:///bin/true", "file:///etc/passwd", "http://x/y.exe",
                           "file:///bin/false"]);
            compare(page.grid.count, 3);
            compare(page.programs[0].qName, "true");
            compare(page.programs[1].qName, "false");
            compare(page.programs[2].qId, -1);
        }

        function test_tileClicks_data() {
            return [
                { tag: "signed out", login: false, start: true, right: true,
                  toast: "Please login first!", menu: false, selected: "" },
                { tag: "engine stopped", login: true, start: false, right: true,
                  toast: "Please start the proxy first!", menu: false, selected: "" },
                { tag: "left click selects", login: true, start: true, right: false,
                  toast: "", menu: false, selected: "true" },
                { tag: "right click opens the menu", login: true, start: true, right: true,
                  toast: "", menu: true, selected: "true" }
            ];
        }
        function test_tileClicks(data) {
            setPrograms(["/bin/true"]);
            win.selectProgramName = "";
            if (!data.login)
                Standin.signOut();
            Standin.setIsStart(data.start);
            page.tileClicked(page.programs[0], data.right, page.width - 20, 100);
            compare(host.toasts.length, data.toast === "" ? 0 : 1);
            if (data.toast !== "")
                compare(host.toasts[0], { type: 0, text: data.toast });
            compare(page.programMenu.opened || page.programMenu.visible, data.menu);
            compare(win.selectProgramName, data.selected);
            if (data.menu) {
                // Moved left so that it stays inside the page.
                verify(page.programMenu.x + page.programMenu.width <= page.width);
                page.programMenu.close();
                tryVerify(function() { return !page.programMenu.visible; }, Tools.ms(5000), "!page.programMenu.visible");
            }
            Standin.setIsStart(true);
            if (!data.login) {
                Standin.signIn();
                tryVerify(function() { return Controller.getIsLogin(); }, Tools.ms(10000), "Controller.getIsLogin()");
            }
        }

        // The program menu opens inside the page wherever the tile is, as high as its five
        // entries from the start, so that the last entry lies inside the box.
        function test_menuStaysInsideThePage_data() {
            return [
                { tag: "top left", x: 20, y: 20 },
                { tag: "bottom left", x: 20, y: page.height - 10 },
                { tag: "bottom right", x: page.width - 10, y: page.height - 10 }
            ];
        }
        function test_menuStaysInsideThePage(data) {
            setPrograms(["/bin/true"]);
            var menu = page.programMenu;
            page.tileClicked(page.programs[0], true, data.x, data.y);
            verify(menu.opened || menu.visible);
            compare(menu.height, 5 * 36);
            verify(menu.x >= 0 && menu.x + menu.width <= page.width);
            verify(menu.y >= 0 && menu.y + menu.height <= page.height);
            var last = find("launchOptionsEntry");
            tryVerify(function() { return last.y + last.height === menu.height; }, Tools.ms(5000), "last.y + last.height === menu.height");
            menu.close();
            tryVerify(function() { return !menu.visible; }, Tools.ms(5000), "!menu.visible");
        }

        // The add tile's file dialog starts on the desktop, or in the home folder while
        // there is no desktop folder (never in the program's working folder).
        function test_fileDialogStartFolder_data() {
            return [
                { tag: "no desktop folder", desktop: false },
                { tag: "a desktop folder", desktop: true }
            ];
        }
        function test_fileDialogStartFolder(data) {
            verify(Standin.setDesktopFolder(data.desktop));
            var expected = Platform.StandardPaths.writableLocation(
                        data.desktop ? Platform.StandardPaths.DesktopLocation
                                     : Platform.StandardPaths.HomeLocation);
            var dialog = page.fileDialog;
            page.tileClicked(page.programs[page.programs.length - 1], false, 0, 0);
            tryVerify(function() { return dialog.visible; }, Tools.ms(5000), "dialog.visible");
            compare(String(dialog.folder).replace(/\/$/, ""), String(expected));
            dialog.close();
            tryVerify(function() { return !dialog.visible; }, Tools.ms(5000), "!dialog.visible");
            verify(Standin.setDesktopFolder(false));
        }

        function test_deleteIconAndEntry() {
            setPrograms(["/bin/true", "/bin/false"]);
            page.deleteProgram("true");
            compare(page.grid.count, 2);
            win.selectProgramName = "false";
            find("deleteEntry").clicked();
            compare(page.grid.count, 1);
            compare(Controller.getProcessInfoList().length, 1);
        }

        // Run: the driver tool must run; Chrome and Firefox go to the browser tools by the
        // same name table as the list's own starts.
        function test_run_data() {
            return [
                // Chrome starts the first listed Chrome entry (none here), never the path.
                { tag: "driver stopped", driver: false, name: "google-chrome", toast: true,
                  firefox: false, started: false },
                { tag: "chrome", driver: true, name: "chrome.exe", toast: false,
                  firefox: false, started: false },
                { tag: "firefox", driver: true, name: "firefox", toast: false,
                  firefox: true, started: false },
                { tag: "other", driver: true, name: "true", toast: false, firefox: false,
                  started: true }
            ];
        }
        function test_run(data) {
            Standin.setIsDriverRun(data.driver);
            win.selectProgramName = data.name;
            win.selectProgramPath = data.name === "true" ? "/bin/true" : "/opt/firefox/firefox";
            win.selectProgramPram = "-P x";
            page.runSelected();
            compare(host.toasts.length, data.toast ? 1 : 0);
            if (data.toast)
                compare(host.toasts[0], { type: 0, text: "Before running the app, you need to make a program proxy connection first!" });
            // Firefox goes through the browser tools, which start the path with its options.
            compare(Standin.logContains("startProgramByName name = /opt/firefox/firefox:-P x"),
                    data.firefox);
            compare(Standin.logContains("startProgramByName name = /bin/true:-P x"), data.started);
        }

        function test_launchOptions() {
            setPrograms(["/bin/true"]);
            win.selectProgramName = "true";
            win.selectProgramPram = "";
            find("launchOptionsEntry").clicked();
            compare(String(host.loader2Id.source), "qrc:/SetLaunchOptions.qml");
            var input = findChild(host.loader2Id.item, "launchOptionsInput");
            input.text = "--a \"b c\"";
            mouseClick(findChild(host.loader2Id.item, "okButton"));
            compare(String(host.loader2Id.source), "");
            compare(Controller.getProcessInfoList()[0].qParm, "--a \"b c\"");
        }

        function test_clearBrowserInfo_data() {
            return [
                { tag: "driver stopped", driver: false, result: true,
                  tips: "You need to make a program proxy connection first!", toast: "" },
                { tag: "cleared", driver: true, result: true, tips: "",
                  toast: "Successfully cleared browser cache!" },
                { tag: "nothing chosen", driver: true, result: false,
                  tips: "Clearing failed: Please select the browser that needs to clear the info in the program setting interface first!",
                  toast: "" }
            ];
        }
        function test_clearBrowserInfo(data) {
            Standin.setIsDriverRun(data.driver);
            // A browser chosen in the settings makes the clear go ahead.
            Controller.setClearChrome(data.result);
            Controller.setClearFirefox(false);
            Controller.setClearIE(false);
            Controller.setClearEdge(false);
            clearedSpy.clear();
            mouseClick(find("clearBrowserInfoButton"));
            // Nothing listed: the deletion has nothing to do and ends well.
            if (data.driver && data.result)
                clearedSpy.wait(Tools.ms(10000));
            compare(clearedSpy.count, data.driver && data.result ? 1 : 0);
            compare(win.tips, data.tips);
            compare(String(host.loader2Id.source), data.tips === "" ? "" : "qrc:/Tips.qml");
            // The page's toast; the deletion's own message may follow it.
            compare(host.toasts.length === 0, data.toast === "");
            if (data.toast !== "")
                compare(host.toasts[0], { type: 1, text: data.toast });
        }

        // ---- the header -----------------------------------------------------------------

        function test_headerAndStopProxy_data() {
            return [
                { tag: "nothing more", cache: false, close: false },
                { tag: "caches", cache: true, close: false },
                { tag: "close", cache: false, close: true },
                { tag: "both", cache: true, close: true }
            ];
        }
        function test_headerAndStopProxy(data) {
            setPrograms(["/bin/true", "/bin/false"]);
            Controller.bindPortForProgramProxyStatus(true, "1.2.3.4", "US", "NY");
            compare(find("ipText").text, "1.2.3.4");
            compare(find("proxyInfoText").text, "(US,NY)");
            compare(find("localProxyText").text,
                    Controller.getLocalIp() + ":" + Controller.getPortForProgrameProxy());
            Controller.setAutoClearBrowerCache(data.cache);
            Controller.setAutoCloseApp(data.close);
            win.timeZoneText = "(UTC+08:00) Taipei";
            stopSpy.clear();
            clearedSpy.clear();
            mouseClick(find("stopProxyButton"));
            // The rotation's stop, then "DELETE " for every listed program.
            compare(stopSpy.count, 1);
            verify(Standin.logContains("processInfoList size: 3"));
            if (data.cache)
                tryCompare(clearedSpy, "count", 1, Tools.ms(5000));
            compare(clearedSpy.count, data.cache ? 1 : 0);
            compare(Standin.logContains("autoCloseFilterProgramThread: true,false"), data.close);
            compare(find("ipText").text, "***.***.***.***");
            compare(find("proxyInfoText").text, "");
            compare(find("timeZoneText").text, "default");
            compare(find("chromeUseragentText").text, "default");
            compare(find("firefoxUseragentText").text, "default");
            compare(find("localProxyText").text, Controller.getLocalIp() + ":random");
        }

        function test_userAgentTexts() {
            Controller.timeZoneChanged();
            compare(find("timeZoneText").text, Controller.getTimeZoneName());
        }

        // ---- the rotation ---------------------------------------------------------------

        function test_startWithOnlyTheAddTile() {
            startSpy.clear();
            page.autoProxyTab.checked = true;
            mouseClick(find("startAutoProxyButton"));
            compare(win.tipsType, 1);
            compare(win.tips, "Failed to connect: Before connecting, please add the application.");
            compare(String(host.loader2Id.source), "qrc:/Tips.qml");
            compare(startSpy.count, 0);
            compare(page.autoProxyRunning, false);
        }

        function test_startCorrectsFields_data() {
            return [
                { tag: "empty delay, 0.0 hours", delay: "", hours: "0.0", d: 30, h: 1 },
                { tag: "0 delay, 0. hours", delay: "0", hours: "0.", d: 30, h: 1 },
                { tag: "0 hours", delay: "75", hours: "0", d: 30, h: 1 },
                { tag: "above 6", delay: "5", hours: "7", d: 5, h: 1 },
                { tag: "kept", delay: "12", hours: "0.5", d: 12, h: 0.5 }
            ];
        }
        function test_startCorrectsFields(data) {
            setPrograms(["/bin/true"]);
            page.autoProxyTab.checked = true;
            page.delayInput.text = data.delay;
            page.switchInput.text = data.hours;
            startSpy.clear();
            mouseClick(find("startAutoProxyButton"));
            compare(page.delayInput.text, String(data.d));
            compare(Controller.getDelayTimeBeforeRuning(), data.d);
            compare(Controller.getAutoSwitchTimerHourForAutoProxy(), data.h);
            compare(startSpy.count, 1);
            verify(find("stopAutoProxyButton").visible);
            verify(!find("startAutoProxyButton").visible);
            mouseClick(find("stopAutoProxyButton"));
            verify(find("startAutoProxyButton").visible);
        }

        // The history's bind times are written again after a time-zone change.
        function test_historyTimeFollowsTheZone() {
            page.autoProxyTab.checked = true;
            Tools.setLocalTimeZone("UTC");
            Controller.timeZoneChanged();
            // 2026-01-01 00:00 UTC.
            page.historyLines = Standin.makeLines([{ qIp: "10.1.2.3", qCountry: "US",
                                                     qBindTime: 1767225600, qOnLine: true }]);
            var list = find("historyList");
            var shown = function(text) {
                return Tools.findChildren(list, "historyCell").some(function(c) {
                    return c.text === text;
                });
            };
            tryVerify(function() { return shown("01-01 00:00"); }, Tools.ms(5000), "shown(\"01-01 00:00\")");
            Tools.setLocalTimeZone("Asia/Tokyo");
            Controller.timeZoneChanged();
            tryVerify(function() { return shown("01-01 09:00"); }, Tools.ms(5000), "shown(\"01-01 09:00\")");
            Tools.setLocalTimeZone("");
            Controller.timeZoneChanged();
            page.historyLines = [];
        }

        function test_failedRotationReply() {
            Controller.getLineListForAutoStatus(false, "");
            compare(host.toasts, [{ type: 0, text: "Get proxy list fail!" }]);
        }

        // A chosen country and "Clear filters" are stored as typed ones are.
        function test_filtersStored() {
            page.autoProxyTab.checked = true;
            Controller.setAutoProxyCity("Old");
            page.filterBar.countryCombox.selected("Japan");
            compare(Controller.getAutoProxyCountry(), "Japan");
            page.filterBar.clearClicked();
            compare(Controller.getAutoProxyCountry(), "");
            compare(Controller.getAutoProxyState(), "");
            compare(Controller.getAutoProxyCity(), "");
        }

        // A choice that empties the boxes after it stores them emptied: the stored state
        // and city never belong to another country (or the city to another state).
        function test_choiceStoresTheEmptiedBoxes_data() {
            return [
                { tag: "country", box: "countryCombox", text: "[JP] Japan", state: "",
                  city: "" },
                { tag: "state", box: "stateCombox", text: "Tokyo", state: "Tokyo", city: "" }
            ];
        }
        function test_choiceStoresTheEmptiedBoxes(data) {
            page.autoProxyTab.checked = true;
            Controller.setAutoProxyState("Texas");
            Controller.setAutoProxyCity("Dallas");
            page.filterBar[data.box].choose(0, data.text);
            compare(page.filterBar[data.box].currentText, data.text);
            compare(Controller.getAutoProxyState(), data.state);
            compare(Controller.getAutoProxyCity(), data.city);
            compare(page.filterBar.cityCombox.currentText, "");
        }

        // A phone's change shows on the page; its start and stop switch the buttons.
        function test_phoneSignals() {
            Controller.setAutoProxyCountry("Canada");
            Controller.setDelayTimeBeforeRuning(9);
            Controller.setAutoSwitchTimerHourForAutoProxy(2);
            Controller.setProxyModel(2);
            Controller.autoProxyParamChangeByPhone();
            compare(page.filterBar.countryCombox.currentText, "Canada");
            compare(page.delayInput.text, "9");
            compare(page.switchInput.text, "2");
            compare(find("ruleButton2").checked, true);
            compare(find("ruleButton1").checked, false);
            Controller.startAutoProxyByPhone();
            verify(page.autoProxyRunning);
            Controller.stopAutoProxyByPhone();
            verify(!page.autoProxyRunning);
            Controller.setProxyModel(1);
        }

        // ---- user agents ----------------------------------------------------------------

        function test_generate_data() {
            return [
                { tag: "all", browser: "all", chrome: "10", firefox: "10",
                  sent: "chrome:10-firefox:10" },
                { tag: "chrome", browser: "chrome", chrome: "5", firefox: "10",
                  sent: "chrome:5" },
                { tag: "firefox", browser: "firefox", chrome: "5", firefox: "0",
                  sent: "firefox:0" }
            ];
        }
        function test_generate(data) {
            page.userAgentTab.checked = true;
            page.browserChoice = data.browser;
            page.chromeCountInput.text = data.chrome;
            page.firefoxCountInput.text = data.firefox;
            compare(page.chromeCountInput.visible, data.browser !== "firefox");
            compare(page.firefoxCountInput.visible, data.browser !== "chrome");
            mouseClick(find("generateButton"));
            verify(Standin.logContains("createUserAgent: " + data.sent), data.sent);
            page.browserChoice = "all";
        }

        // Every user-agent answer replaces the page's list with the Controller's, a failed
        // one (which empties it) too.
        function test_userAgentAnswers_data() {
            return [ { tag: "answer", status: true }, { tag: "failed answer", status: false } ];
        }
        function test_userAgentAnswers(data) {
            page.userAgents = [Controller];
            Controller.useragentStatus(data.status);
            compare(page.userAgents, Controller.getUserAgentList());
        }

        // A row's "Copy" puts its user agent on the system clipboard.
        function test_copyUserAgent() {
            page.userAgentTab.checked = true;
            page.userAgents = [{ qId: 1, qTag: "chrome", qUseragent: "Mozilla/5.0 (Test) One" },
                               { qId: 2, qTag: "firefox", qUseragent: "Mozilla/5.0 (Test) Two" }];
            Tools.setClipboardText("before");
            var list = find("userAgentList");
            tryVerify(function() { return Tools.findChildren(list, "copyUserAgent").length === 2; }, Tools.ms(5000), "Tools.findChildren(list, \"copyUserAgent\").length === 2");
            var copies = Tools.findChildren(list, "copyUserAgent");
            mouseClick(copies[1]);
            compare(Tools.clipboardText(), "Mozilla/5.0 (Test) Two");
            compare(host.toasts, [{ type: 1, text: "Copy Success!" }]);
            page.userAgents = [];
        }

        // The jump of "Start Auto Proxy"'s refusal to the Program Proxy tab ends with its
        // dialog, however that closes: a later, unrelated tips dialog's OK stays where it is.
        function test_refusalJumpEndsWithItsDialog_data() {
            return [
                { tag: "OK", close: "ok", jumped: true },
                { tag: "Esc", close: "esc", jumped: false },
                { tag: "close button", close: "button", jumped: false },
                { tag: "another dialog", close: "replaced", jumped: false }
            ];
        }
        function test_refusalJumpEndsWithItsDialog(data) {
            page.autoProxyTab.checked = true;
            mouseClick(find("startAutoProxyButton"));
            compare(host.dialog(), "qrc:/Tips.qml");
            compare(win.tipsType, 1);
            host.settingTabId.checked = true;
            var dialog = host.loader2Id.item;
            if (data.close === "ok")
                mouseClick(findChild(dialog, "okButton"));
            else if (data.close === "esc")
                verify(host.key(Qt.Key_Escape));
            else if (data.close === "button")
                mouseClick(findChild(dialog, "closeButton"));
            else
                host.loader2Id.source = "qrc:/Login.qml";
            compare(host.programProxyTabId.checked, data.jumped);
            compare(win.tipsType, 0);

            host.settingTabId.checked = true;
            host.loader2Id.source = "";
            win.showTips("An unrelated message");
            mouseClick(findChild(host.loader2Id.item, "okButton"));
            compare(host.dialog(), "");
            verify(host.settingTabId.checked);
            verify(!host.programProxyTabId.checked);
        }

        // ---- settings -------------------------------------------------------------------

        function test_browserBoxes_data() {
            return [
                { tag: "Chrome", box: "clearChromeBox" },
                { tag: "Firefox", box: "clearFirefoxBox" },
                { tag: "Edge", box: "clearEdgeBox" },
                { tag: "IE", box: "clearIEBox" }
            ];
        }
        function test_browserBoxes(data) {
            page.settingTab.checked = true;
            Controller.setClearChrome(false);
            Controller.setClearFirefox(false);
            Controller.setClearEdge(false);
            Controller.setClearIE(false);
            var box = find(data.box);
            box.checked = false;
            mouseClick(box, 5, box.height / 2);
            compare(Controller.getClearChrome(), data.box === "clearChromeBox");
            compare(Controller.getClearFirefox(), data.box === "clearFirefoxBox");
            compare(Controller.getClearEdge(), data.box === "clearEdgeBox");
            compare(Controller.getClearIE(), data.box === "clearIEBox");
        }

        function test_mirroredBoxes_data() {
            return [
                { tag: "auto run, AutoProxy tab", tab: "auto", click: "autoRunWhenChangeBox",
                  other: "autoRunWhenChangeSettingBox", getter: "getAutoRunAppWhenProxyChange" },
                { tag: "auto run, settings", tab: "setting", click: "autoRunWhenChangeSettingBox",
                  other: "autoRunWhenChangeBox", getter: "getAutoRunAppWhenProxyChange" },
                { tag: "user agent, UserAgent tab", tab: "agent", click: "autoChangeUseragentBox",
                  other: "autoChangeUseragentSettingBox", getter: "getAutoChangeUseragent" },
                { tag: "user agent, settings", tab: "setting",
                  click: "autoChangeUseragentSettingBox", other: "autoChangeUseragentBox",
                  getter: "getAutoChangeUseragent" }
            ];
        }
        function test_mirroredBoxes(data) {
            if (data.tab === "auto")
                page.autoProxyTab.checked = true;
            else if (data.tab === "agent")
                page.userAgentTab.checked = true;
            else
                page.settingTab.checked = true;
            var box = find(data.click);
            var before = box.checked;
            for (var round = 0; round < 2; ++round) {
                mouseClick(box, 5, box.height / 2);
                compare(box.checked, round === 0 ? !before : before);
                compare(find(data.other).checked, box.checked);
                compare(Controller[data.getter](), box.checked);
            }
        }

        function test_ruleButtons() {
            page.settingTab.checked = true;
            var b0 = find("ruleButton0");
            mouseClick(b0, 5, b0.height / 2);
            compare(Controller.getProxyModel(), 0);
            var b2 = find("ruleButton2");
            mouseClick(b2, 5, b2.height / 2);
            compare(Controller.getProxyModel(), 2);
            compare(b0.checked, false);
            var b1 = find("ruleButton1");
            mouseClick(b1, 5, b1.height / 2);
            compare(Controller.getProxyModel(), 1);
        }
    }
}

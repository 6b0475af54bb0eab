import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The rotating list pages of the real main window, over the real Controller on the
// stand-in backend (demo account and catalogue).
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
        id: loginSpy
        target: Controller
        signalName: "loginStatus"
    }
    SignalSpy {
        id: logoutSpy
        target: Controller
        signalName: "loginOutStatus"
    }
    SignalSpy {
        id: lineSpy
        target: Controller
        signalName: "getLineListStatus"
    }
    SignalSpy {
        id: areaSpy
        target: Controller
        signalName: "getAreaListStatus"
    }
    SignalSpy {
        id: asnSpy
        target: Controller
        signalName: "getAsnListStatus"
    }
    SignalSpy {
        id: zipSpy
        target: Controller
        signalName: "getZipListStatus"
    }

    TestCase {
        id: test
        name: "ProxyList"
        when: windowShown && host.ready

        readonly property string linePath: "/v2/get_line_list"
        readonly property var bar: pages.proxyListBar
        readonly property var table: pages.proxyTable

        function signIn() {
            if (Controller.getIsLogin())
                return;
            loginSpy.clear();
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
            // The window's switch asked for the Proxy List when the engine started.
            host.loadingId.visible = false;
        }

        function signOut() {
            if (!Controller.getIsLogin())
                return;
            logoutSpy.clear();
            Controller.loginOut();
            tryVerify(function() { return !Controller.getIsLogin(); }, Tools.ms(10000), "!Controller.getIsLogin()");
        }

        function loadAreaTree() {
            if (Controller.getCountryNameList().length > 0)
                return;
            areaSpy.clear();
            Controller.getAreaList();
            areaSpy.wait(Tools.ms(10000));
        }

        // The ISP and ZIP lists of the stand-in, once per run.
        function loadIspZip() {
            if (Controller.searchIspListV2("", "").length > 0
                    && Controller.searchZipList("", "").length > 0)
                return;
            asnSpy.clear();
            zipSpy.clear();
            Controller.getAsnList();
            Controller.getZipList();
            asnSpy.wait(Tools.ms(10000));
            if (zipSpy.count === 0)
                zipSpy.wait(Tools.ms(10000));
            compare(asnSpy.signalArguments[0][0], true);
            compare(zipSpy.signalArguments[0][0], true);
        }

        // A Proxy List request answered: the lines are in the table.
        function fetchLines(num) {
            lineSpy.clear();
            pages.sendLineList(num);
            lineSpy.wait(Tools.ms(10000));
            compare(lineSpy.signalArguments[0][0], true);
        }

        function child(item, name) {
            return findChild(item, name);
        }

        // The shown row of a full-list index (a row kept for reuse is hidden).
        function rowItem(fullIndex) {
            var rows = table.view.contentItem.children;
            for (var i = 0; i < rows.length; ++i) {
                if (rows[i].objectName === "row_" + fullIndex && rows[i].visible)
                    return rows[i];
            }
            return null;
        }

        // A cell of a shown row, once the row has made its cells.
        function cell(fullIndex, name) {
            var found = null;
            tryVerify(function() {
                var row = rowItem(fullIndex);
                found = row === null ? null : findChild(row, name);
                return found !== null;
            }, Tools.ms(5000), "row " + fullIndex + " shows " + name);
            return found;
        }

        // The box label of a country code, as the area list gives it.
        function labelOf(code) {
            var labels = Controller.getCountryNameList();
            for (var i = 0; i < labels.length; ++i) {
                if (labels[i].indexOf("[" + code + "]") === 0)
                    return labels[i];
            }
            return "";
        }

        function init() {
            host.loader2Id.source = "";
            host.loader4Id.source = "";
            host.loadingId.visible = false;
            host.tipsRectId.text = "";
            win.isAllList = true;
            win.isToday = false;
            win.isFavorite = false;
            win.isStatic = false;
            win.isPortAutoProxy = false;
            win.getLineNum = 100;
            bar.expanded = false;
            bar.clear();
            pages.refreshBusy = false;
            pages.refreshTimer.stop();
            Standin.setIsStart(false);
            Standin.setIsOpenProgramFun(false);
            Standin.setIsDisableIp(false);
            host.rotatingTabId.checked = true;
            child(pages, "proxyListTab").checked = true;
        }

        // ---- page flags -----------------------------------------------------------------

        function tab(name) {
            var item = child(pages, name);
            return item !== null ? item : host[name];
        }

        // Each event from flags all true (so that "unchanged" shows): the five flags as
        // (isAllList, isToday, isFavorite, isStatic, isPortAutoProxy), the list call and
        // whether the Today page got its lines again.
        function test_flags_data() {
            return [
                { tag: "sub-tab Proxy List", before: "apiProxyTab", event: "proxyListTab",
                  flags: [true, false, false, false, false], call: "" },
                { tag: "sub-tab Today List", before: "proxyListTab", event: "todayListTab",
                  flags: [false, true, false, false, false], call: "", today: true },
                { tag: "sub-tab Favorite List", before: "proxyListTab", event: "favoriteListTab",
                  flags: [false, false, true, false, false], call: "getFavoriteProxyServerInfo" },
                { tag: "sub-tab Auto Proxy", before: "proxyListTab", event: "autoProxyTab",
                  flags: [false, false, false, false, true], call: "getFavoriteProxyServerInfo" },
                { tag: "sub-tab API Proxy", before: "proxyListTab", event: "apiProxyTab",
                  flags: [true, true, false, false, true], call: "", link: true },
                { tag: "navigation Static", before: "rotatingTabId", event: "staticTabId",
                  flags: [true, false, false, true, true], call: "" },
                { tag: "navigation Program Proxy", before: "rotatingTabId",
                  event: "programProxyTabId", flags: [true, true, false, false, true], call: "" },
                { tag: "navigation Setting", before: "rotatingTabId", event: "settingTabId",
                  flags: [true, true, true, false, true], call: "" },
                // Back on the rotating area with the Proxy List sub-tab checked.
                { tag: "navigation Rotating", before: "settingTabId", event: "rotatingTabId",
                  flags: [true, false, false, false, false], call: "" }
            ];
        }
        function test_flags(data) {
            // The extraction link is built for a signed-in user only.
            if (data.link)
                signIn();
            tab(data.before).checked = true;
            pages.apiProxyPage.linkInput.text = "";
            win.isAllList = true;
            win.isToday = true;
            win.isFavorite = true;
            win.isStatic = true;
            win.isPortAutoProxy = true;
            // A marker that only a read of the favourites replaces.
            var marker = ["not read"];
            pages.favoriteLines = marker;
            var todayAssigned = pages.todayPage.assignCount;
            tab(data.event).checked = true;
            compare(pages.todayPage.assignCount - todayAssigned, data.today === true ? 1 : 0);
            compare([win.isAllList, win.isToday, win.isFavorite, win.isStatic, win.isPortAutoProxy],
                    data.flags);
            var unread = pages.favoriteLines.length === 1 && pages.favoriteLines[0] === "not read";
            compare(!unread, data.call === "getFavoriteProxyServerInfo");
            // The main window's refreshApiLink builds the extraction link again.
            compare(pages.apiProxyPage.linkInput.text !== "", data.link === true);
        }

        // Back from the static page the flags follow the sub-tab that is checked.
        function test_returnFromStaticPage_data() {
            return [
                { tag: "Proxy List", subTab: "proxyListTab", flags: [true, false, false, false, false] },
                { tag: "Today List", subTab: "todayListTab", flags: [false, true, false, false, false] },
                { tag: "Favorite List", subTab: "favoriteListTab",
                  flags: [false, false, true, false, false] },
                { tag: "Auto Proxy", subTab: "autoProxyTab", flags: [false, false, false, false, true] }
            ];
        }
        function test_returnFromStaticPage(data) {
            child(pages, data.subTab).checked = true;
            host.staticTabId.checked = true;
            compare([win.isToday, win.isFavorite, win.isStatic], [false, false, true]);
            host.rotatingTabId.checked = true;
            compare([win.isAllList, win.isToday, win.isFavorite, win.isStatic, win.isPortAutoProxy],
                    data.flags);
        }

        // ---- selection ------------------------------------------------------------------

        function test_areaText_data() {
            return [
                { tag: "full", country: "US", city: "Dallas", state: "Texas", area: "US-Dallas-Texas" },
                { tag: "empty", country: "US", city: "", state: "", area: "US-random-random" },
                { tag: "dashes", country: "US", city: "-", state: "-", area: "US-random-random" },
                { tag: "no state", country: "DE", city: "Berlin", state: "-", area: "DE-Berlin-random" },
                { tag: "no city", country: "US", city: "", state: "Texas", area: "US-random-Texas" }
            ];
        }
        function test_areaText(data) {
            var line = { qCountry: data.country, qCity: data.city, qState: data.state, qIp: "10.1.1.1",
                         qProxyIp: "gw:1", qSn: "sn", qSessionId: "sid", qRegion: "1",
                         qPoolType: "residential", qOperatorType: "demo" };
            signOut();
            pages.rowClicked(7, line, Qt.LeftButton, 0, 0);
            compare(win.selectArea, data.area);
            compare(win.selectIndex, 7);
            compare(win.selectListPage, "all");
            compare(win.selectPoolType, "residential");
            verify(win.selectOnline);
        }

        // ---- filter bar -----------------------------------------------------------------

        function test_chooseCountry() {
            loadAreaTree();
            loadIspZip();
            var label = "[DE] Germany";
            verify(Controller.getCountryNameList().indexOf(label) >= 0);
            bar.expanded = true;
            bar.stateCombox.currentText = "Bav";
            bar.cityCombox.currentText = "Mun";
            bar.ispCombox.currentText = "Tel";
            bar.zipCombox.currentText = "80";
            bar.countryCombox.choose(0, label);
            compare(bar.countryCombox.currentText, label);
            compare(bar.stateCombox.model, Controller.getStateNameList(label));
            verify(bar.stateCombox.model.length > 0);
            compare(bar.cityCombox.model, Controller.getCityNameList(label, ""));
            // The four lists from the label, and no search of the emptied boxes' own.
            compare(bar.ispCombox.model, Controller.searchIspListV2(label, ""));
            compare(bar.ispCombox.model, ["Deutsche Telekom", "Vodafone", "Telefonica",
                                          "TELE Columbus"]);
            compare(bar.zipCombox.model, ["10115", "", "80331"]);
            compare([bar.stateCombox.currentText, bar.cityCombox.currentText,
                     bar.ispCombox.currentText, bar.zipCombox.currentText], ["", "", "", ""]);
            verify(!bar.stateCombox.popup.opened);
            verify(!bar.countryCombox.popup.opened);
        }

        function test_typeCountry() {
            loadAreaTree();
            loadIspZip();
            bar.countryCombox.currentText = "ger";
            compare(bar.countryCombox.model, Controller.searchCountryNameList("ger"));
            verify(bar.countryCombox.model.indexOf("[DE] Germany") >= 0);
            compare(bar.stateCombox.model, []);
            compare(bar.cityCombox.model, Controller.getCityNameList("ger", ""));
            // "ger" is no country code: no names.
            compare(bar.ispCombox.model, []);
            compare(bar.zipCombox.model, []);
            bar.countryCombox.currentText = "DE";
            compare(bar.ispCombox.model, Controller.searchIspListV2("DE", ""));
            verify(bar.ispCombox.model.length > 0);
            verify(bar.countryCombox.popup.opened);
            bar.countryCombox.popup.close();
        }

        function test_typeAndChooseState() {
            loadAreaTree();
            loadIspZip();
            var us = labelOf("US");
            verify(us !== "");
            bar.countryCombox.choose(0, us);
            bar.stateCombox.currentText = "Cal";
            compare(bar.stateCombox.model, Controller.searchStateNameList(us, "Cal"));
            compare(bar.cityCombox.model, Controller.getCityNameList(us, "Cal"));
            bar.cityCombox.currentText = "Los";
            bar.stateCombox.choose(0, "California");
            compare(bar.cityCombox.currentText, "");
            compare(bar.cityCombox.model, Controller.getCityNameList(us, "California"));
            bar.cityCombox.currentText = "San";
            compare(bar.cityCombox.model,
                    Controller.searchCityNameList(us, "California", "San"));
            bar.ispCombox.currentText = "demo";
            compare(bar.ispCombox.model, ["Demo Broadband"]);
            bar.zipCombox.currentText = "3999";
            compare(bar.zipCombox.model, Controller.searchZipList(us, "3999"));
            // 13999, 23999, 33999 and 39990 to 39999.
            compare(bar.zipCombox.model.length, 13);
        }

        function test_addressColour_data() {
            return [
                { tag: "300", text: "10.0.0.300", wrong: true },
                { tag: "complete", text: "10.0.0.3", wrong: false },
                { tag: "empty", text: "", wrong: false },
                { tag: "three parts", text: "10.0.0", wrong: true },
                { tag: "256 first", text: "256.1.1.1", wrong: true },
                { tag: "edges", text: "0.255.249.200", wrong: false }
            ];
        }
        function test_addressColour(data) {
            bar.expanded = true;
            bar.startIpInput.text = data.text;
            bar.endIpInput.text = data.text;
            compare(Qt.colorEqual(bar.startIpInput.color, "#ff5764"), data.wrong);
            compare(Qt.colorEqual(bar.endIpInput.color, "#ff5764"), data.wrong);
        }

        function test_expandAndHide() {
            var secondRow = child(bar, "secondRow");
            var link = child(bar, "expandLink");
            verify(!secondRow.visible);
            compare(link.text, "Expand");
            mouseClick(link);
            verify(secondRow.visible);
            compare(link.text, "Hide");
            mouseClick(link);
            verify(!secondRow.visible);
        }

        function test_tabAndReturnKeys() {
            signIn();
            bar.expanded = true;
            bar.startIpInput.input.forceActiveFocus();
            host.key(Qt.Key_Tab);
            verify(bar.endIpInput.input.activeFocus);
            var before = Standin.requestCount(linePath);
            lineSpy.clear();
            host.key(Qt.Key_Return);
            verify(host.loadingId.visible);
            lineSpy.wait(Tools.ms(10000));
            compare(Standin.requestCount(linePath), before + 1);
        }

        // ---- buttons --------------------------------------------------------------------

        function test_signedOutButtons_data() {
            return [{ tag: "Search", button: "searchButton" },
                    { tag: "Refresh", button: "refreshButton" }];
        }
        function test_signedOutButtons(data) {
            signOut();
            mouseClick(child(bar, data.button));
            compare(String(host.loader2Id.source), "qrc:/Login.qml");
            compare(host.tipsRectId.text, "Please log in first!");
            compare(host.tipsRectId.tipType, 0);
            verify(!host.loadingId.visible);
            verify(!pages.refreshBusy);
        }

        // The filters as the request carries them.
        function test_searchFields_data() {
            return [
                { tag: "none", country: "", state: "", city: "", zip: "", isp: "", start: "", end: "",
                  num: 100, fields: { city: "", state: "", postal: "", isp: "", startip: "", endip: "",
                                      num: "100" }, countries: [""] },
                { tag: "country label", country: "JP", state: "Tokyo", city: "Shinjuku",
                  zip: "", isp: "", start: "", end: "", num: 200,
                  fields: { city: "Shinjuku", state: "Tokyo", postal: "", isp: "", startip: "",
                            endip: "", num: "200" }, countries: ["JP"] },
                { tag: "everything", country: "GB", state: "England", city: "London",
                  zip: "E1", isp: "Demo Broadband", start: "10.0.0.1", end: "10.0.0.9", num: 100,
                  fields: { city: "London", state: "England", postal: "E1", isp: "Demo Broadband",
                            startip: "10.0.0.1", endip: "10.0.0.9", num: "100" },
                  countries: ["GB"] },
                { tag: "wrong address as typed", country: "", state: "", city: "", zip: "", isp: "",
                  start: "10.0.0.300", end: "10.0.0.301", num: 100,
                  fields: { startip: "10.0.0.300", endip: "10.0.0.301" }, countries: [""] },
                { tag: "start address only", country: "", state: "", city: "", zip: "", isp: "",
                  start: "10.0.0.1", end: "", num: 100,
                  fields: { startip: "10.0.0.1", endip: "255.255.255.255" }, countries: [""] },
                { tag: "two gateways", country: "US", state: "", city: "", zip: "", isp: "",
                  start: "", end: "", num: 100, fields: { num: "100" }, countries: ["US", "us-west"] }
            ];
        }
        function test_searchFields(data) {
            signIn();
            loadAreaTree();
            win.getLineNum = data.num;
            bar.expanded = true;
            if (data.country !== "")
                bar.countryCombox.choose(0, labelOf(data.country));
            bar.stateCombox.currentText = data.state;
            bar.cityCombox.currentText = data.city;
            bar.zipCombox.currentText = data.zip;
            bar.ispCombox.currentText = data.isp;
            bar.startIpInput.text = data.start;
            bar.endIpInput.text = data.end;
            lineSpy.clear();
            mouseClick(child(bar, "searchButton"));
            verify(host.loadingId.visible);
            verify(pages.refreshBusy);
            lineSpy.wait(Tools.ms(10000));
            verify(!host.loadingId.visible);
            verify(!pages.refreshBusy);
            var sent = Standin.lastFields(linePath);
            for (var key in data.fields)
                compare(sent[key], data.fields[key], key);
            compare(Standin.lastFieldValues(linePath, "country"), data.countries);
        }

        function test_clearWithToday() {
            signIn();
            bar.countryCombox.currentText = "ger";
            bar.startIpInput.text = "10.0.0.1";
            win.isToday = true;
            var byIp = Standin.postedTo("/v2/get_today_info");
            var byTraffic = Standin.postedTo("/api/get_today_info");
            mouseClick(child(bar, "clearButton"));
            compare(bar.filters(), ["", "", "", "", "", "", ""]);
            // The four today types, "0" and "1" by IP count, "3" and "4" by traffic.
            compare(Standin.postedTo("/v2/get_today_info") - byIp, 2);
            compare(Standin.postedTo("/api/get_today_info") - byTraffic, 2);
            verify(host.loadingId.visible);
        }

        // Refresh reloads the list of the page flags straight from the service.
        function test_reloadByFlags_data() {
            return [
                { tag: "favourite", favorite: true, isStaticPage: false,
                  path: "/api/fetch_collect_ips" },
                { tag: "static", favorite: false, isStaticPage: true, path: "/api/get_static_line" }
            ];
        }
        function test_reloadByFlags(data) {
            signIn();
            win.isFavorite = data.favorite;
            win.isStatic = data.isStaticPage;
            var posted = Standin.postedTo(data.path);
            mouseClick(child(bar, "refreshButton"));
            compare(Standin.postedTo(data.path), posted + 1);
            verify(host.loadingId.visible);
            verify(!pages.refreshBusy);
        }

        function test_clearSignedOut() {
            signOut();
            bar.cityCombox.currentText = "x";
            mouseClick(child(bar, "clearButton"));
            compare(bar.cityCombox.currentText, "");
            verify(!host.loadingId.visible);
            compare(String(host.loader2Id.source), "");
        }

        // ---- sorting --------------------------------------------------------------------

        // Whether the lines are in this order of the property (ties allowed).
        function inOrder(lines, property, down) {
            for (var i = 1; i < lines.length; ++i) {
                var a = lines[i - 1][property];
                var b = lines[i][property];
                if (down ? a < b : a > b)
                    return false;
            }
            return true;
        }

        // Two clicks on a header: the table's order and the arrow after each (down when the
        // list is in descending order: "ip" sorts descending on true, the others ascending).
        function test_sortHeaders_data() {
            return [
                { tag: "ProxyIP", key: "ip", property: "qIp", arrows: [true, false] },
                { tag: "Country", key: "country", property: "qCountry", arrows: [false, true] },
                { tag: "Ping", key: "ping", property: "qPing", arrows: [false, true] }
            ];
        }
        function test_sortHeaders(data) {
            signIn();
            fetchLines(100);
            var header = findChild(table.view.headerItem, "header_" + data.key);
            verify(header !== null);
            for (var click = 0; click < 2; ++click) {
                mouseClick(header);
                compare(header.highlightDown, data.arrows[click]);
                // The table shows the Controller's list, sorted in place.
                var lines = Controller.getProxyServerInfo();
                compare(table.lines.length, 100);
                compare(table.lines, lines);
                verify(inOrder(lines, data.property, data.arrows[click]), data.key);
            }
            // The text order of "ip": 10.7.0.10 comes before 10.7.0.9 going up.
            if (data.key === "ip") {
                var ips = table.lines.map(function(l) { return l.qIp; });
                verify(ips.indexOf("10.7.0.10") < ips.indexOf("10.7.0.9"));
            }
            verify(header.checked);
            header.isDesc = true;
        }

        // ---- ISP and ZIP lists ----------------------------------------------------------

        // A new list refills the bar's box from the country shown and an empty text; a
        // refused reply leaves the box as it is.
        function test_refillAfterLists_data() {
            return [
                { tag: "ISP for Germany", zip: false, country: "DE",
                  names: ["Deutsche Telekom", "Vodafone", "Telefonica", "TELE Columbus"] },
                { tag: "ZIP for Germany", zip: true, country: "DE", names: ["10115", "", "80331"] },
                { tag: "ISP for every country", zip: false, country: "",
                  names: ["Comcast", "Verizon", "Demo Broadband", "AT&T", "NTT", "KDDI", "BT",
                          "Sky", "TalkTalk", "Deutsche Telekom", "Vodafone", "Telefonica",
                          "TELE Columbus", "HKBN"] },
                { tag: "ZIP for random", zip: true, country: "random", names: [] }
            ];
        }
        function test_refillAfterLists(data) {
            loadAreaTree();
            var box = data.zip ? bar.zipCombox : bar.ispCombox;
            var spy = data.zip ? zipSpy : asnSpy;
            var path = data.zip ? "/v2/get_zip_list" : "/v2/get_asn_list";
            bar.setQuietly(bar.countryCombox, data.country === "" || data.country === "random"
                           ? data.country : labelOf(data.country));
            box.model = ["kept"];
            Standin.refuseNext(path, 1, "refused");
            spy.clear();
            if (data.zip)
                Controller.getZipList();
            else
                Controller.getAsnList();
            spy.wait(Tools.ms(10000));
            compare(spy.signalArguments[0][0], false);
            compare(box.model, ["kept"]);
            spy.clear();
            if (data.zip)
                Controller.getZipList();
            else
                Controller.getAsnList();
            spy.wait(Tools.ms(10000));
            compare(spy.signalArguments[0][0], true);
            compare(box.model, data.names);
        }

        // The ZIP list of every country is bounded: one country's thousands of codes fill
        // the box with a thousand.
        function test_refillBounded() {
            loadAreaTree();
            loadIspZip();
            bar.setQuietly(bar.countryCombox, "");
            zipSpy.clear();
            Controller.getZipList();
            zipSpy.wait(Tools.ms(10000));
            // 1000 US codes, then one more from each later country with codes (JP, GB,
            // DE), of which Germany's 10115 repeats a US code and goes.
            compare(bar.zipCombox.model.length, 1002);
            compare(bar.zipCombox.model.slice(1000), ["160-0022", "E1"]);
        }

        // ---- automatic refresh ----------------------------------------------------------

        function test_refreshMinutes() {
            var box = child(pages, "autoRefreshBox");
            var minutes = child(pages, "refreshMinutes");
            var controls = child(pages, "autoRefreshControls");
            if (!controls.visible)
                mouseClick(child(pages, "autoRefreshClock"));
            verify(controls.visible);
            // The box starts from the setting; a click off stops the timer.
            compare(box.checked, Controller.getIsAutoRefresh());
            if (box.checked) {
                pages.refreshTimer.start();
                mouseClick(box);
                verify(!Controller.getIsAutoRefresh());
                verify(!pages.refreshTimer.running);
            }
            mouseClick(box);
            verify(box.checked);
            verify(Controller.getIsAutoRefresh());
            verify(pages.refreshTimer.running);
            minutes.choose(2, "15");
            compare(Controller.getAutoRefreshTime(), 15);
            compare(pages.refreshTimer.interval, 900000);
            verify(pages.refreshTimer.running);
            mouseClick(box);
            verify(!box.checked);
            verify(!Controller.getIsAutoRefresh());
            verify(!pages.refreshTimer.running);
            minutes.choose(0, "5");
            compare(pages.refreshTimer.interval, 300000);
            verify(!pages.refreshTimer.running);
        }

        // A tick sends only while signed in, with nothing on its way and no batch waiting.
        // What a tick did not send shows at the next request that is sent.
        function test_refreshTick_data() {
            return [
                { tag: "signed in", signedIn: true, busy: false, batch: false, sends: true },
                { tag: "signed out", signedIn: false, busy: false, batch: false, sends: false },
                { tag: "request on its way", signedIn: true, busy: true, batch: false, sends: false },
                { tag: "batch overlay", signedIn: true, busy: false, batch: true, sends: false }
            ];
        }
        function test_refreshTick(data) {
            if (data.signedIn)
                signIn();
            else
                signOut();
            var before = Standin.requestCount(linePath);
            pages.refreshBusy = data.busy;
            if (data.batch)
                host.loader4Id.source = "qrc:/BatchBindTips.qml";
            lineSpy.clear();
            pages.refreshTimer.triggered();
            verify(!host.loadingId.visible);
            compare(pages.refreshBusy, data.busy || data.sends);
            if (data.sends)
                lineSpy.wait(Tools.ms(10000));
            host.loader4Id.source = "";
            // One request of the test's own.
            signIn();
            fetchLines(5);
            compare(Standin.requestCount(linePath), before + (data.sends ? 2 : 1));
        }

        // A line list that gave up lets the list refresh again, hides the overlay and says why.
        function test_failedStatusAllowsTheNextTick() {
            signIn();
            pages.refreshBusy = true;
            host.loadingId.visible = true;
            Controller.getLineListStatus(false, false, "the server cannot be reached");
            verify(!pages.refreshBusy);
            verify(!host.loadingId.visible);
            compare(win.tips, "the server cannot be reached");
            compare(String(host.loader2Id.source), "qrc:/Tips.qml");
            var before = Standin.requestCount(linePath);
            lineSpy.clear();
            pages.refreshTimer.triggered();
            lineSpy.wait(Tools.ms(10000));
            compare(Standin.requestCount(linePath), before + 1);
        }

        // ---- Show -----------------------------------------------------------------------

        function test_show500() {
            signIn();
            lineSpy.clear();
            var todayAssigned = pages.todayPage.assignCount;
            child(pages, "showNumber").choose(2, "500");
            compare(win.getLineNum, 500);
            compare(Controller.getShowNumber(), 500);
            compare(pages.todayPage.assignCount, todayAssigned + 1);
            lineSpy.wait(Tools.ms(10000));
            compare(Standin.lastFields(linePath).num, "500");
            compare(table.lines.length, 500);
            lineSpy.clear();
            child(pages, "showNumber").choose(0, "100");
            lineSpy.wait(Tools.ms(10000));
        }

        // The "Show" box is below the Proxy List, Today List and Favorite List, and its
        // choice there counts for all three.
        function test_showBoxOnUserTabs_data() {
            return [
                { tag: "Proxy List", tab: "proxyListTab", shown: true },
                { tag: "Today List", tab: "todayListTab", shown: true },
                { tag: "Favorite List", tab: "favoriteListTab", shown: true },
                { tag: "Auto Proxy", tab: "autoProxyTab", shown: false },
                { tag: "API Proxy", tab: "apiProxyTab", shown: false }
            ];
        }
        function test_showBoxOnUserTabs(data) {
            signIn();
            child(pages, data.tab).checked = true;
            var box = child(pages, "showNumber");
            compare(child(pages, "showRow").visible, data.shown);
            if (!data.shown)
                return;
            // Inside the window, below the sub-tab's table.
            var at = box.mapToItem(host.mainFrameId, 0, box.height);
            verify(at.y <= host.mainFrameId.height, "inside the window");
            var table = data.tab === "todayListTab" ? pages.todayPage.table
                      : data.tab === "favoriteListTab" ? pages.favoritePage.table : pages.proxyTable;
            verify(table.mapToItem(host.mainFrameId, 0, table.height).y
                   <= box.mapToItem(host.mainFrameId, 0, 0).y, "below the table");
            lineSpy.clear();
            var todayAssigned = pages.todayPage.assignCount;
            box.choose(1, "200");
            compare(win.getLineNum, 200);
            compare(Controller.getShowNumber(), 200);
            compare(pages.todayPage.assignCount, todayAssigned + 1);
            lineSpy.wait(Tools.ms(10000));
            compare(Standin.lastFields(linePath).num, "200");
            lineSpy.clear();
            box.choose(0, "100");
            lineSpy.wait(Tools.ms(10000));
            child(pages, "proxyListTab").checked = true;
        }

        // ---- the table ------------------------------------------------------------------

        function test_linesAndCells() {
            signIn();
            fetchLines(8);
            compare(table.view.count, 8);
            tryVerify(function() { return rowItem(1) !== null; }, Tools.ms(5000), "rowItem(1) !== null");
            // The demo's second line has no city and "-" for its state, the third "-" for
            // its city and ISP and no ZIP: empty cells.
            compare(child(rowItem(1), "number").text, "2");
            compare(cell(1, "city").text, "");
            compare(cell(1, "state").text, "");
            compare(cell(2, "city").text, "");
            compare(cell(2, "isp").text, "");
            compare(cell(2, "zip").text, "");
            compare(cell(0, "isp").text, "Demo Broadband");
            compare(cell(0, "country").text, "US");
            compare(cell(0, "ip").text, Controller.getProxyServerInfo()[0].qHideIp);
            compare(host.tipsRectId.text, "Get proxy list success!");
            // Follows the area rule.
            mouseClick(rowItem(1), 20, 10, Qt.LeftButton);
            compare(win.selectArea, "US-random-random");
            compare(win.selectIp, Controller.getProxyServerInfo()[1].qIp);
            compare(win.selectIndex, 1);
            mouseClick(rowItem(2), 20, 10, Qt.LeftButton);
            compare(win.selectArea, "US-random-random");
        }

        function test_rowClickToasts_data() {
            return [
                { tag: "engine stopped", signedIn: true, started: false, disabled: false,
                  toast: "Please start the proxy first!" },
                { tag: "signed out", signedIn: false, started: true, disabled: false,
                  toast: "Please login first!" },
                { tag: "disabled address", signedIn: true, started: true, disabled: true,
                  toast: "Prohibited in China's network environment!" }
            ];
        }
        function test_rowClickToasts(data) {
            signIn();
            fetchLines(4);
            tryVerify(function() { return rowItem(3) !== null; }, Tools.ms(5000), "rowItem(3) !== null");
            if (!data.signedIn)
                signOut();
            Standin.setIsStart(data.started);
            Standin.setIsDisableIp(data.disabled);
            win.selectIndex = 0;
            host.tipsRectId.text = "";
            mouseClick(rowItem(3), 20, 10, Qt.RightButton);
            compare(host.tipsRectId.text, data.toast);
            compare(host.tipsRectId.tipType, 0);
            compare(win.selectIndex, 3);
            compare(table.view.currentIndex, 3);
            verify(!pages.rowMenu.opened);
        }

        function test_rightClickOpensMenuInside() {
            signIn();
            fetchLines(4);
            tryVerify(function() { return rowItem(0) !== null; }, Tools.ms(5000), "rowItem(0) !== null");
            Standin.setIsStart(true);
            var row = rowItem(0);
            mouseClick(row, row.width - 5, 10, Qt.LeftButton);
            verify(!pages.rowMenu.opened);
            mouseClick(row, row.width - 5, 10, Qt.RightButton);
            verify(pages.rowMenu.opened);
            verify(pages.rowMenu.x + pages.rowMenu.width <= host.rightRectId.width - 10);
            pages.rowMenu.close();
            Standin.setIsStart(false);
        }

        function test_doubleClickWithoutProgramFunction() {
            signIn();
            fetchLines(3);
            tryVerify(function() { return rowItem(2) !== null; }, Tools.ms(5000), "rowItem(2) !== null");
            Standin.setIsStart(true);
            // The program proxy is off: nothing at all.
            win.selectIndex = 0;
            pages.rowDoubleClicked(2, Controller.getProxyServerInfo()[2]);
            compare(win.selectIndex, 0);
            // On, with no connect function in this window: the selection, and no error.
            Standin.setIsOpenProgramFun(true);
            pages.rowDoubleClicked(2, Controller.getProxyServerInfo()[2]);
            compare(win.selectIndex, 2);
        }

        // Collapsed lines are left out of the view; numbers, the selection and the append
        // jump count in the full list.
        function test_collapsedLines() {
            var lines = [];
            for (var i = 0; i < 301; ++i)
                lines.push({ qIsHideForAll: i % 3 === 0, qIp: "10.0.0." + i, qHideIp: "10.0.*." + i,
                             qCountry: "US", qCity: "", qState: "", qPing: i, qZip: "", qIsp: "",
                             qIso: "US", qSn: "sn" + i, qProxyIp: "gw", qSessionId: "s", qRegion: "1",
                             qPoolType: "p", qOperatorType: "o" });
            table.setLines(lines);
            compare(table.view.count, 200);
            tryVerify(function() { return rowItem(1) !== null; }, Tools.ms(5000), "rowItem(1) !== null");
            compare(child(rowItem(1), "number").text, "2");
            compare(child(rowItem(2), "number").text, "3");
            verify(rowItem(0) === null);
            signOut();
            mouseClick(rowItem(2), 20, 10, Qt.LeftButton);
            compare(win.selectIndex, 2);
            compare(win.selectIp, "10.0.0.2");
            // The append jump to length - 100 = 201, a collapsed line: the next shown one.
            table.setCurrentFullIndex(lines.length - 100);
            compare(table.fullIndexes[table.view.currentIndex], 202);
            table.setCurrentFullIndex(-5);
            compare(table.view.currentIndex, 0);
            table.setLines([]);
            compare(table.view.count, 0);
            table.setCurrentFullIndex(10);
            compare(table.view.currentIndex, -1);
        }

        // The row under the pointer is highlighted, one row at a time.
        function test_hoverHighlightsTheRowUnderThePointer() {
            var lines = [];
            for (var i = 0; i < 60; ++i)
                lines.push({ qIsHideForAll: false, qIp: "10.0.1." + i, qHideIp: "10.0.*." + i,
                             qCountry: "US", qCity: "", qState: "", qPing: i, qZip: "", qIsp: "",
                             qIso: "US" });
            table.setLines(lines);
            table.view.currentIndex = -1;
            tryVerify(function() { return rowItem(3) !== null; }, Tools.ms(5000), "rowItem(3) !== null");
            var first = rowItem(1);
            var second = rowItem(2);
            verify(!first.highlighted && !second.highlighted);
            mouseMove(first, 20, 10);
            tryVerify(function() { return first.highlighted; }, Tools.ms(5000), "first.highlighted");
            verify(!second.highlighted);
            mouseMove(second, 20, 10);
            tryVerify(function() { return second.highlighted; }, Tools.ms(5000), "second.highlighted");
            verify(!first.highlighted);
            table.setLines([]);
        }

        function test_appendJump() {
            signIn();
            fetchLines(150);
            lineSpy.clear();
            Controller.getLineListStatus(true, true, "");
            compare(table.fullIndexes[table.view.currentIndex], 50);
        }

        // ---- catalogue handlers ---------------------------------------------------------

        function test_areaListStatus() {
            loadAreaTree();
            bar.countryCombox.model = [];
            bar.stateCombox.model = [];
            bar.cityCombox.model = [];
            Controller.getAreaListStatus(true, "");
            compare(bar.countryCombox.model, Controller.getCountryNameList());
            verify(bar.countryCombox.model.length > 0);
            compare(bar.stateCombox.model, Controller.searchStateNameList("", ""));
            compare(bar.cityCombox.model, Controller.searchCityNameList("", "", ""));
            Controller.getAreaListStatus(false, "");
            compare(String(host.loader2Id.source), "qrc:/Tips.qml");
            compare(win.tips, "");
        }
    }
}

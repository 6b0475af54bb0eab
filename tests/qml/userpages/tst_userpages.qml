import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0
import "UserLines.js" as UserLines

// The Today, Favorite and Static pages and the remark editor of the real main window,
// over the real Controller on the stand-in backend. The today, favourite and static lists
// are filled through the stand-in.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var pages: host.rotatingPages
    readonly property var staticPage: host.staticPage

    SignalSpy {
        id: loginSpy
        target: Controller
        signalName: "loginStatus"
    }
    SignalSpy {
        id: todaySpy
        target: Controller
        signalName: "getTodayListStatus"
    }
    SignalSpy {
        id: enableSpy
        target: Controller
        signalName: "isEnableChanged"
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
    SignalSpy {
        id: menuSpy
        target: staticPage
        signalName: "menuAsked"
    }

    // The remark requests sent when the editor said the frame may be enabled.
    property int updatesAtEnable: -1
    Connections {
        target: Controller
        function onIsEnableChanged() {
            root.updatesAtEnable = Standin.postedTo("/api/update_collect_ip");
        }
    }

    TestCase {
        id: test
        name: "UserPages"
        when: windowShown && host.ready

        readonly property var today: pages.todayPage
        readonly property var favorite: pages.favoritePage

        function line(fields) {
            return UserLines.line(fields);
        }

        function signIn() {
            if (Controller.getIsLogin())
                return;
            todaySpy.clear();
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
            host.loadingId.visible = false;
            // The sign-in's two today lists ("0" and "3") answer before a test fills the
            // list.
            tryVerify(function() { return todaySpy.count >= 2; }, Tools.ms(10000), "todaySpy.count >= 2");
        }

        function signOut() {
            if (!Controller.getIsLogin())
                return;
            Controller.loginOut();
            tryVerify(function() { return !Controller.getIsLogin(); }, Tools.ms(10000), "!Controller.getIsLogin()");
        }

        function signedIn(yes) {
            if (yes)
                signIn();
            else
                signOut();
        }

        // The Today page with these lines, all of them (as a change of the today list
        // shows them: every billing, no Show limit).
        function showToday(fields) {
            Standin.setTodayLines(fields);
            host.rotatingTabId.checked = true;
            findChild(pages, "proxyListTab").checked = true;
            findChild(pages, "todayListTab").checked = true;
            Controller.todayListChanged();
        }

        function showFavorites(fields) {
            Standin.setFavoriteLines(fields);
            host.rotatingTabId.checked = true;
            findChild(pages, "proxyListTab").checked = true;
            findChild(pages, "favoriteListTab").checked = true;
        }

        function showStatic(fields) {
            Standin.setStaticLines(fields);
            host.staticTabId.checked = true;
            staticPage.assignAll();
        }

        // The made row of index `i` of a table, once the view has laid it out.
        function row(table, i) {
            var found = null;
            tryVerify(function() {
                found = table.rowItem(i);
                return found !== null;
            }, Tools.ms(5000), "the table shows row " + i);
            return found;
        }

        // A cell's loaded item by column name.
        function cell(table, i, name) {
            var loader = findChild(row(table, i), "cell_" + name);
            verify(loader !== null, name);
            return loader.item;
        }

        function clickRow(table, i, button) {
            // The Ping cell: a plain text, so the row takes the click.
            var c = cell(table, i, "ping");
            mouseClick(c, 5, 5, button === undefined ? Qt.LeftButton : button);
        }

        function init() {
            // No answer of an earlier case (the sign-in's lists, a reload) lands in this one.
            verify(Standin.endRequestsInFlight(), "the requests of earlier cases ended");
            pages.rowMenu.portChooser.close();
            pages.rowMenu.close();
            host.loader2Id.source = "";
            host.loaderAuthId.source = "";
            host.mainFrameId.enabled = true;
            host.loadingId.visible = false;
            host.tipsRectId.text = "";
            win.rechargeMode = 0;
            win.isRecharge = false;
            win.selectIp = "0";
            win.selectPort = 0;
            win.selectListPage = "";
            win.isToday = false;
            win.isFavorite = false;
            win.isStatic = false;
            win.width = 1400;
            win.zoomWidth = 1400 / 1200;
            today.showOfflineBox.checked = true;
            today.bar.clear();
            favorite.bar.clear();
            Standin.setIsStart(false);
            Standin.setIsOpenProgramFun(false);
            Standin.setIsDisableIp(false);
            Standin.setRealNameAuth(true);
            Controller.setIsAuthByIp(true);
            Controller.searchTotayList("", "", "", "", "", "", "");
        }

        // ---- charge decision and selection ------------------------------------------------

        function test_chargeDecision_data() {
            return [
                { tag: "online, fresh", fields: {}, before: true, recharge: false },
                { tag: "online, expired", fields: { qIsExpired: true }, before: false,
                  recharge: true },
                { tag: "online, other device", fields: { qIsFromOtherDevice: true },
                  before: false, recharge: true },
                { tag: "offline keeps true", fields: { qOnLine: false }, before: true,
                  recharge: true },
                { tag: "offline keeps false",
                  fields: { qOnLine: false, qIsExpired: true, qIsFromOtherDevice: true },
                  before: false, recharge: false }
            ];
        }
        function test_chargeDecision(data) {
            var pagesUnder = [{ page: today, show: showToday }, { page: favorite, show: showFavorites }];
            for (var p = 0; p < pagesUnder.length; ++p) {
                pagesUnder[p].show([line(data.fields)]);
                win.isRecharge = data.before;
                clickRow(pagesUnder[p].page.table, 0);
                compare(win.isRecharge, data.recharge, pagesUnder[p].page.objectName);
            }
        }

        // Each click records its page and the line's own pool type and operator, so that
        // the bind follows the clicked line; only the Today page sets the port.
        function test_selection_data() {
            return [
                { tag: "today", show: "today", page: "today", port: 40001 },
                { tag: "favorite", show: "favorite", page: "favorite", port: 0 }
            ];
        }
        function test_selection(data) {
            var fields = line({ qIp: "10.9.9.9", qSn: "sn-9", qCity: "-", qPoolType: "5",
                                qOperatorType: "op2" });
            var table = data.show === "today" ? today.table : favorite.table;
            if (data.show === "today")
                showToday([fields]);
            else
                showFavorites([fields]);
            clickRow(table, 0);
            compare(win.selectListPage, data.page);
            compare(win.selectIp, "10.9.9.9");
            compare(win.selectSn, "sn-9");
            compare(win.selectServer, "p.kiv.test");
            compare(win.selectSessionId, "s1");
            compare(win.selectPoolType, "5");
            compare(win.selectOperatorType, "op2");
            compare(win.selectArea, "US-random-Texas");
            compare(win.selectOnline, true);
            compare(win.selectPort, data.port);
        }

        // What a click tells when the line cannot be used from here.
        function test_clickToasts_data() {
            return [
                { tag: "mainland address", disabled: true, started: true, online: true,
                  toast: "Prohibited in China's network environment!" },
                { tag: "signed out", disabled: false, started: true, online: true,
                  toast: "Please login first!" },
                { tag: "offline line", disabled: false, started: true, online: false,
                  signedIn: true, toast: "Line Offline!" },
                { tag: "engine stopped", disabled: false, started: false, online: true,
                  signedIn: true, toast: "Please start the proxy first!" }
            ];
        }
        function test_clickToasts(data) {
            signedIn(data.signedIn === true);
            showToday([line({ qOnLine: data.online })]);
            Standin.setIsDisableIp(data.disabled);
            Standin.setIsStart(data.started);
            clickRow(today.table, 0, Qt.RightButton);
            compare(host.tipsRectId.text, data.toast);
            compare(host.tipsRectId.tipType, 0);
            verify(!pages.rowMenu.opened);
        }

        // An online line with the engine running and a user signed in: the right button
        // opens the row menu, the left one only selects.
        function test_rowMenu() {
            signIn();
            showToday([line({})]);
            Standin.setIsStart(true);
            clickRow(today.table, 0, Qt.LeftButton);
            verify(!pages.rowMenu.opened);
            clickRow(today.table, 0, Qt.RightButton);
            tryVerify(function() { return pages.rowMenu.opened; }, Tools.ms(5000), "pages.rowMenu.opened");
            pages.rowMenu.close();
            compare(host.tipsRectId.text, "");
        }

        // A double click connects the line on the program port, only with the program
        // proxy on, for a usable line; the static page also needs a verified identity.
        function test_doubleClick_data() {
            return [
                { tag: "today, program proxy off", page: "today", programFun: false,
                  signedIn: true, connects: 0, toast: "" },
                { tag: "today, signed out", page: "today", programFun: true, signedIn: false,
                  connects: 0, toast: "Please login first!" },
                { tag: "today, offline", page: "today", programFun: true, signedIn: true,
                  fields: { qOnLine: false }, connects: 0, toast: "Line Offline!" },
                { tag: "today", page: "today", programFun: true, signedIn: true, connects: 1,
                  toast: "" },
                { tag: "favorite", page: "favorite", programFun: true, signedIn: true,
                  connects: 1, toast: "" },
                { tag: "static, expired", page: "static", programFun: true, signedIn: true,
                  fields: { qIsExpired: true }, connects: 0, toast: "Line is expired!" },
                { tag: "static, unverified", page: "static", programFun: true, signedIn: true,
                  unverified: true, connects: 0, toast: "" },
                { tag: "static", page: "static", programFun: true, signedIn: true, connects: 1,
                  toast: "" }
            ];
        }
        function test_doubleClick(data) {
            signedIn(data.signedIn);
            var fields = [line(data.fields === undefined ? {} : data.fields)];
            var table;
            if (data.page === "today") {
                showToday(fields);
                table = today.table;
            } else if (data.page === "favorite") {
                showFavorites(fields);
                table = favorite.table;
            } else {
                showStatic(fields);
                table = staticPage.table;
            }
            Standin.setIsOpenProgramFun(data.programFun);
            Standin.setIsStart(true);
            Standin.setRealNameAuth(data.unverified !== true);
            var c = cell(table, 0, "ping");
            // With no program listed the main window's connect ends in the tips dialog that
            // asks for one.
            var listed = Controller.getProcessInfoList();
            for (var i = 0; i < listed.length; ++i) {
                if (listed[i].qId >= 0)
                    Controller.delPrograme(listed[i].qName);
            }
            win.tips = "";
            host.tipsRectId.text = "";
            mouseDoubleClickSequence(c, 5, 5);
            compare(win.tips === "Failed to connect: Before connecting, please add the application.",
                    data.connects === 1);
            compare(host.tipsRectId.text, data.toast);
            host.loader2Id.source = "";
            if (data.unverified)
                compare(String(host.loaderAuthId.source), "qrc:/RealNameAuth.qml");
            pages.rowMenu.close();
        }

        // ---- rows ---------------------------------------------------------------------

        function test_todayRowVisibility_data() {
            return [
                { tag: "online, offline shown", online: true, showOffline: true, auth: 0,
                  mode: 0, shown: true },
                { tag: "online, offline hidden", online: true, showOffline: false, auth: 0,
                  mode: 0, shown: true },
                { tag: "offline, offline shown", online: false, showOffline: true, auth: 0,
                  mode: 0, shown: true },
                { tag: "offline, offline hidden", online: false, showOffline: false, auth: 0,
                  mode: 0, shown: false },
                { tag: "traffic line, IP billing", online: true, showOffline: true, auth: 1,
                  mode: 0, shown: false },
                { tag: "IP line, traffic billing", online: true, showOffline: true, auth: 0,
                  mode: 1, shown: false },
                { tag: "traffic line, traffic billing", online: true, showOffline: false,
                  auth: 1, mode: 1, shown: true },
                { tag: "offline traffic line, traffic billing, hidden", online: false,
                  showOffline: false, auth: 1, mode: 1, shown: false }
            ];
        }
        function test_todayRowVisibility(data) {
            // A visible first line, so that the view lays the tested one out.
            showToday([line({ qAuthType: data.mode }),
                       line({ qIp: "10.0.0.2", qOnLine: data.online, qAuthType: data.auth })]);
            win.rechargeMode = data.mode;
            // The box sets the main window's flag.
            today.showOfflineBox.checked = data.showOffline;
            compare(win.isShowOfflineIp, data.showOffline);
            var r = row(today.table, 1);
            compare(r.visible, data.shown);
            compare(r.height, data.shown ? today.table.rowHeight : 0);
        }

        // Offline favourites stay listed; only the billing mode hides a favourite.
        function test_favoriteRowVisibility_data() {
            return [
                { tag: "offline, offline hidden on Today", online: false, auth: 0, mode: 0,
                  shown: true },
                { tag: "traffic line, IP billing", online: true, auth: 1, mode: 0, shown: false },
                { tag: "traffic line, traffic billing", online: false, auth: 1, mode: 1,
                  shown: true }
            ];
        }
        function test_favoriteRowVisibility(data) {
            today.showOfflineBox.checked = false;
            showFavorites([line({ qAuthType: data.mode }),
                           line({ qIp: "10.0.0.2", qOnLine: data.online, qAuthType: data.auth })]);
            win.rechargeMode = data.mode;
            compare(row(favorite.table, 1).visible, data.shown);
        }

        // The offline colour for offline or unusable lines (usable: not expired and bound
        // at some time), else the alternating colours.
        function test_rowColours_data() {
            return [
                { tag: "usable", fields: {}, offline: false },
                { tag: "offline", fields: { qOnLine: false }, offline: true },
                { tag: "expired", fields: { qIsExpired: true }, offline: true },
                { tag: "never bound", fields: { qBindTime: 0 }, offline: true }
            ];
        }
        function test_rowColours(data) {
            showToday([line({ qOnLine: false }), line(data.fields)]);
            today.table.view.currentIndex = -1;
            var r = row(today.table, 1);
            if (data.offline)
                compare(r.color, win.offlineListViewThemeColor);
            else
                compare(r.color, win.listviewRectBgColor2);
        }

        // The IP cell's tags and the return link by bind type and billing.
        function test_tags_data() {
            var rows = [];
            var bindTypes = [0, 1, 3, 4];
            for (var i = 0; i < bindTypes.length; ++i) {
                for (var auth = 0; auth < 2; ++auth) {
                    rows.push({ tag: "bind type " + bindTypes[i] + ", auth " + auth,
                                bindType: bindTypes[i], auth: auth,
                                api: bindTypes[i] === 1 || bindTypes[i] === 4,
                                traffic: auth === 1, apply: auth === 0 });
                }
            }
            return rows;
        }
        function test_tags(data) {
            win.rechargeMode = data.auth;
            showToday([line({ qBindType: data.bindType, qAuthType: data.auth })]);
            var ip = cell(today.table, 0, "ip");
            compare(findChild(ip, "ipText").text, "10.0.0.1");
            compare(findChild(ip, "apiTag").visible, data.api);
            compare(findChild(ip, "trafficTag").visible, data.traffic);
            compare(findChild(cell(today.table, 0, "returnIp"), "applyLink").visible, data.apply);
        }

        function test_cells_data() {
            var bound = new Date(2026, 2, 7, 9, 5).getTime() / 1000;
            return [
                { tag: "bound, online", fields: { qBindTime: bound },
                  cells: { ping: "42", bindTime: "03-07 09:05", bindPort: "40001",
                           useable: "true", online: "true" },
                  colours: { useable: "#34c759", online: "#34c759" } },
                { tag: "offline, expired", fields: { qOnLine: false, qIsExpired: true },
                  cells: { ping: "--", bindPort: "", useable: "false", online: "false" },
                  colours: { useable: "#ff3b30", online: "#ff3b30" } },
                { tag: "never bound", fields: { qBindTime: 0, qBindPort: 0 },
                  cells: { bindTime: "", bindPort: "", useable: "false" } }
            ];
        }
        function test_cells(data) {
            showToday([line(data.fields)]);
            for (var name in data.cells)
                compare(cell(today.table, 0, name).text, data.cells[name], name);
            for (var c in data.colours)
                compare(String(cell(today.table, 0, c).color), data.colours[c], c);
        }

        // A time zone change writes the shown times again, in the new zone's time.
        function test_timesFollowTheZone_data() {
            // 2026-01-01 00:00 UTC: 09:00 in Tokyo.
            var t = 1767225600;
            return [
                { tag: "Today, bind time", page: "today", column: "bindTime",
                  fields: { qBindTime: t }, utc: "01-01 00:00", tokyo: "01-01 09:00" },
                { tag: "Favorite, bind time", page: "favorite", column: "bindTime",
                  fields: { qBindTime: t }, utc: "01-01 00:00", tokyo: "01-01 09:00" },
                { tag: "Static, expire time", page: "static", column: "expireTime",
                  fields: { qExpireTime: t }, utc: "2026-01-01 00:00", tokyo: "2026-01-01 09:00" }
            ];
        }
        function test_timesFollowTheZone(data) {
            Tools.setLocalTimeZone("UTC");
            Controller.timeZoneChanged();
            var table;
            if (data.page === "today") {
                showToday([line(data.fields)]);
                table = today.table;
            } else if (data.page === "favorite") {
                showFavorites([line(data.fields)]);
                table = favorite.table;
            } else {
                showStatic([line(data.fields)]);
                table = staticPage.table;
            }
            compare(cell(table, 0, data.column).text, data.utc);
            // The system's zone changes; the texts follow its announcement.
            Tools.setLocalTimeZone("Asia/Tokyo");
            Controller.timeZoneChanged();
            compare(cell(table, 0, data.column).text, data.tokyo);
            Tools.setLocalTimeZone("");
            Controller.timeZoneChanged();
        }

        // The header texts as each table spells them ("" for a column without title);
        // hidden columns are left out.
        function headerTitles(table) {
            var titles = [];
            for (var i = 0; i < table.columns.length; ++i) {
                if (table.columns[i].shown)
                    titles.push(table.columns[i].title);
            }
            return titles;
        }
        function test_headers() {
            win.width = 1400;
            win.zoomWidth = 1400 / 1200;
            compare(headerTitles(today.table),
                    ["", "ProxyIP", "Ping", "Country ", "State", "city", "ISP", "Bind time",
                     "Port", "Useable", "Online", "Status", "Return IP"]);
            compare(headerTitles(favorite.table),
                    ["", "ProxyIP", "Ping", "Country ", "City", "Zip", "ISP", "Bind time",
                     "Bind Port", "Online", "Remark"]);
            compare(headerTitles(staticPage.table),
                    ["My IP", "Ping", "Country ", "Bind Port", "Useable", "Expire Time",
                     "Days Remaining"]);
            // The favourites keep a hidden "State" header with its key.
            var state = favorite.table.column("state");
            compare([state.title, state.key, state.shown], ["State", "state", false]);
        }

        // The return tip shows while the pointer is over the question mark.
        function test_returnTip() {
            showToday([line({})]);
            var header = findChild(today.table.view.headerItem, "header_returnIp");
            var icon = findChild(header, "tipIcon");
            var tip = findChild(icon, "tip");
            verify(icon.visible);
            verify(!tip.visible);
            mouseMove(icon, 5, 5);
            tryVerify(function() { return tip.visible; }, Tools.ms(5000), "tip.visible");
            compare(findChild(tip, "tipText").text,
                    "The extracted IP can't be used? Click to apply for refund of IPs balance.");
            mouseMove(today.table, 5, 200);
            tryVerify(function() { return !tip.visible; }, Tools.ms(5000), "!tip.visible");
        }

        // ---- cell actions -------------------------------------------------------------

        // The star: a favourite is removed; another is added, and the overlay waits only
        // when the add went out.
        function test_todayStar_data() {
            return [
                { tag: "favourite", favorite: true, added: undefined, path: "/api/del_collect_ip",
                  overlay: true, toast: "" },
                { tag: "added", favorite: false, added: true, path: "/api/add_collect_ip",
                  overlay: true, toast: "" },
                { tag: "already a favourite", favorite: false, added: false,
                  path: "/api/add_collect_ip", overlay: false,
                  toast: "This IP is already a favorite!" }
            ];
        }
        function test_todayStar(data) {
            showToday([line({ qIsFavorite: data.favorite })]);
            // An add is refused, and nothing sent, while the sn is a favourite already.
            Standin.setFavoriteLines(data.added === false ? [line({})] : []);
            var sent = Standin.postedTo(data.path);
            var star = findChild(cell(today.table, 0, "star"), "star");
            compare(String(star.source).indexOf(data.favorite ? "btn_favorite_check"
                                                              : "btn_favorite_uncheck") >= 0, true);
            mouseClick(star);
            compare(Standin.postedTo(data.path) - sent, data.added === false ? 0 : 1);
            compare(host.loadingId.visible, data.overlay);
            compare(host.tipsRectId.text, data.toast);
            // The star takes the click: no row selection.
            compare(win.selectListPage, "");
        }

        function test_favoriteStar() {
            showFavorites([line({ qIsFavorite: true })]);
            var sent = Standin.postedTo("/api/del_collect_ip");
            mouseClick(findChild(cell(favorite.table, 0, "star"), "star"));
            compare(Standin.postedTo("/api/del_collect_ip") - sent, 1);
            verify(host.loadingId.visible);
        }

        // "Check" is offered for online, bound, unexpired lines and checks with type 0.
        function test_checkButton_data() {
            return [
                { tag: "bound", fields: {}, shown: true },
                { tag: "offline", fields: { qOnLine: false }, shown: false },
                { tag: "unbound", fields: { qBindPort: 0 }, shown: false },
                { tag: "expired", fields: { qIsExpired: true }, shown: false }
            ];
        }
        function test_checkButton(data) {
            showToday([line(data.fields)]);
            var button = findChild(cell(today.table, 0, "status"), "checkButton");
            compare(button.visible, data.shown);
            if (!data.shown)
                return;
            var sent = Standin.postedTo("/api/check_port_status");
            mouseClick(button);
            verify(host.loadingId.visible);
            compare(Standin.postedTo("/api/check_port_status") - sent, 1);
        }

        function test_applyLink() {
            showToday([line({ qIp: "10.1.1.1", qSn: "sn-r", qOnLine: false, qBindPort: 40007,
                              qBindTime: 1700000123 })]);
            mouseClick(findChild(cell(today.table, 0, "returnIp"), "applyLink"));
            compare([win.selectIpForReturn, win.selectSnForReturn, win.onLineForReturn,
                     win.selectReplyBindPort, win.selecltBindTimeForReturn],
                    ["10.1.1.1", "sn-r", false, 40007, 1700000123]);
            compare(String(host.loader2Id.source), "qrc:/ReturnIP.qml");
            host.loader2Id.source = "";
        }

        // ---- remark editor ------------------------------------------------------------

        function test_remarkEditor_data() {
            return [
                { tag: "empty remark sent", button: "sureButton", text: "", sent: true },
                { tag: "typed remark", button: "sureButton", text: "office", sent: true },
                { tag: "cancel", button: "cancelButton", text: "office", sent: false },
                { tag: "close icon", button: "closeButton", text: "office", sent: false },
                { tag: "Esc in the input", key: Qt.Key_Escape, text: "office", sent: false }
            ];
        }
        function test_remarkEditor(data) {
            showFavorites([line({ qRemark: "old" })]);
            var remarkCell = cell(favorite.table, 0, "remark");
            compare(findChild(remarkCell, "remarkText").text, "old");
            mouseClick(findChild(remarkCell, "editIcon"));
            compare([Controller.getCurrentSn(), Controller.getCurrentIp()], ["sn-1", "10.0.0.1"]);
            compare(String(host.loader2Id.source), "qrc:/RemarkLineEdit.qml");
            var editor = host.loader2Id.item;
            compare(editor.title, "Note");
            compare(findChild(editor, "sureButton").btText, "Confirm");
            compare(findChild(editor, "cancelButton").btText, "Cancel");
            var input = findChild(editor, "remarkInput");
            compare(input.text, "");
            // The input takes keys from the start, without a click into it.
            for (var i = 0; i < data.text.length; ++i)
                verify(host.key(data.text[i]), "a key reaches the main window");
            compare(input.text, data.text);
            enableSpy.clear();
            root.updatesAtEnable = -1;
            var sent = Standin.postedTo("/api/update_collect_ip");
            if (data.key)
                verify(host.key(data.key), "Esc reaches the main window");
            else
                mouseClick(findChild(editor, data.button));
            compare(String(host.loader2Id.source), "");
            compare(enableSpy.count, 1);
            if (data.sent) {
                // The frame is enabled first, then the remark goes out.
                compare(root.updatesAtEnable, sent);
                compare(Standin.postedTo("/api/update_collect_ip") - sent, 1);
                tryVerify(function() {
                    return Standin.requestCount("/api/update_collect_ip") > 0
                            && Standin.lastField("/api/update_collect_ip", "remark") === data.text;
                }, Tools.ms(10000), "the remark reaches the service");
            } else {
                compare(Standin.postedTo("/api/update_collect_ip") - sent, 0);
            }
        }

        // ---- handlers -----------------------------------------------------------------

        function test_favoriteAnswers_data() {
            return [
                { tag: "added", status: true, oper: 1, type: 1,
                  toast: "Successfully added to the favorites list!" },
                { tag: "removed", status: true, oper: 2, type: 1,
                  toast: "Successfully removed from favorites list!" },
                { tag: "add failed", status: false, oper: 1, type: 0,
                  toast: "Failed to add to favorites list!" },
                { tag: "remove failed", status: false, oper: 2, type: 0,
                  toast: "Failed removed from favorites list!" }
            ];
        }
        function test_favoriteAnswers(data) {
            host.loadingId.visible = true;
            var todayBefore = today.assignCount;
            var favoritesBefore = favorite.assignCount;
            pages.favoriteChanged(data.status, data.oper);
            compare(host.loadingId.visible, false);
            compare(host.tipsRectId.text, data.toast);
            compare(host.tipsRectId.tipType, data.type);
            compare(today.assignCount - todayBefore, data.status ? 1 : 0);
            compare(favorite.assignCount - favoritesBefore, data.status ? 1 : 0);
        }

        function test_remarkAnswers_data() {
            return [
                { tag: "changed", status: true, toast: "Successfully modified remarks!",
                  fetches: 1 },
                { tag: "refused", status: false, toast: "Failed to modify remarks!", fetches: 0 }
            ];
        }
        function test_remarkAnswers(data) {
            var fetches = Standin.postedTo("/api/fetch_collect_ips");
            pages.remarkChanged(data.status);
            compare(host.tipsRectId.text, data.toast);
            compare(Standin.postedTo("/api/fetch_collect_ips") - fetches, data.fetches);
        }

        // The today-list status reassigns the Show lines whatever its status.
        function test_todayStatusReloads_data() {
            return [
                { tag: "true", status: true },
                { tag: "false", status: false }
            ];
        }
        function test_todayStatusReloads(data) {
            showToday([]);
            compare(today.table.lines.length, 0);
            Standin.setTodayLines([line({}), line({ qIp: "10.0.0.2" })]);
            host.loadingId.visible = true;
            Controller.getTodayListStatus(data.status, "");
            compare(host.loadingId.visible, false);
            compare(today.table.lines.length, 2);
        }

        // A static-line status hides the overlay; a successful one lists the lines again.
        function test_staticStatus_data() {
            return [
                { tag: "true", status: true, assigned: 1 },
                { tag: "false", status: false, assigned: 0 }
            ];
        }
        function test_staticStatus(data) {
            Standin.setStaticLines([line({})]);
            var before = staticPage.assignCount;
            host.loadingId.visible = true;
            Controller.getStaticLineListStatus(data.status, "");
            compare(host.loadingId.visible, false);
            compare(staticPage.assignCount - before, data.assigned);
        }

        // A change of the today list shows it as the Today bar searches it, and reads the
        // favourites again (a return drops favourites too).
        function test_todayListChanged() {
            showToday([line({ qCountry: "US" }), line({ qIp: "10.0.0.2", qCountry: "DE" })]);
            today.bar.countryCombox.currentText = "DE";
            var favoritesBefore = favorite.assignCount;
            Controller.todayListChanged();
            compare(today.table.lines.length, 1);
            compare(today.table.lines[0].qIp, "10.0.0.2");
            compare(favorite.assignCount - favoritesBefore, 1);
        }

        // "Search" on the Today bar, then "Clear filters": the kept search is cleared too,
        // so a header sort afterwards lists every line.
        function test_searchThenClear() {
            signIn();
            var lines = [line({ qCountry: "US" }), line({ qIp: "10.0.0.2", qCountry: "DE" }),
                         line({ qIp: "10.0.0.3", qCountry: "US" })];
            showToday(lines);
            today.bar.countryCombox.currentText = "US";
            mouseClick(findChild(today.bar, "searchButton"));
            compare(today.table.lines.length, 2);
            verify(!host.loadingId.visible);
            todaySpy.clear();
            mouseClick(findChild(today.bar, "clearButton"));
            compare(today.bar.countryCombox.currentText, "");
            // Signed in, "Clear filters" reloads the today lists; they answer empty here.
            verify(host.loadingId.visible);
            tryVerify(function() { return todaySpy.count >= 2; }, Tools.ms(10000), "todaySpy.count >= 2");
            // Two answers may include one of the sign-in's; the reload's own must be in
            // before the lines are set, or it empties them afterwards.
            verify(Standin.endRequestsInFlight(), "the reload's requests ended");
            Standin.setTodayLines(lines);
            mouseClick(findChild(today.table.view.headerItem, "sort_ip"));
            compare(today.table.lines.length, 3);
        }

        function test_favoriteSearch() {
            signIn();
            showFavorites([line({ qCity: "Dallas" }), line({ qIp: "10.0.0.2", qCity: "Austin" })]);
            favorite.bar.cityCombox.currentText = "Austin";
            mouseClick(findChild(favorite.bar, "searchButton"));
            compare(favorite.table.lines.length, 1);
            compare(favorite.table.lines[0].qIp, "10.0.0.2");
        }

        // Header clicks sort through the Controller, starting descending and flipping.
        function test_sortHeaders() {
            showToday([line({ qPing: 5 }), line({ qIp: "10.0.0.2", qPing: 90 }),
                       line({ qIp: "10.0.0.3", qPing: 40 })]);
            var header = findChild(today.table.view.headerItem, "sort_ping");
            verify(header.isDesc);
            mouseClick(header);
            var first = today.table.lines.map(function(l) { return l.qPing; });
            verify(!header.isDesc);
            mouseClick(header);
            var second = today.table.lines.map(function(l) { return l.qPing; });
            compare(second, first.slice().reverse());
        }

        // A new ISP or ZIP list refills the Today and Favorite bars' boxes with the list of
        // the Proxy List's country and an empty text; a refused reply leaves them.
        function test_barsRefillIspAndZip_data() {
            return [
                { tag: "ISP", zip: false, path: "/v2/get_asn_list",
                  names: ["Deutsche Telekom", "Vodafone", "Telefonica", "TELE Columbus"] },
                { tag: "ZIP", zip: true, path: "/v2/get_zip_list", names: ["10115", "", "80331"] }
            ];
        }
        function test_barsRefillIspAndZip(data) {
            if (Controller.getCountryNameList().length === 0) {
                areaSpy.clear();
                Controller.getAreaList();
                areaSpy.wait(Tools.ms(10000));
            }
            var labels = Controller.getCountryNameList();
            var germany = labels.filter(function(label) { return label.indexOf("[DE]") === 0; });
            compare(germany.length, 1);
            pages.proxyListBar.setQuietly(pages.proxyListBar.countryCombox, germany[0]);
            var bars = [today.bar, favorite.bar];
            var spy = data.zip ? zipSpy : asnSpy;
            var send = function() {
                spy.clear();
                if (data.zip)
                    Controller.getZipList();
                else
                    Controller.getAsnList();
                spy.wait(Tools.ms(10000));
            };
            for (var i = 0; i < bars.length; ++i)
                (data.zip ? bars[i].zipCombox : bars[i].ispCombox).model = ["kept"];
            Standin.refuseNext(data.path, 1, "refused");
            send();
            compare(spy.signalArguments[0][0], false);
            for (i = 0; i < bars.length; ++i)
                compare((data.zip ? bars[i].zipCombox : bars[i].ispCombox).model, ["kept"]);
            send();
            compare(spy.signalArguments[0][0], true);
            for (i = 0; i < bars.length; ++i) {
                compare((data.zip ? bars[i].zipCombox : bars[i].ispCombox).model, data.names,
                        bars[i].objectName);
            }
            pages.proxyListBar.setQuietly(pages.proxyListBar.countryCombox, "");
        }

        // Choosing the Favorite or the Auto Proxy sub-tab empties the Favorite bar.
        function test_favoriteTabClearsBar_data() {
            return [
                { tag: "Favorite List", tab: "favoriteListTab" },
                { tag: "Auto Proxy", tab: "autoProxyTab" }
            ];
        }
        function test_favoriteTabClearsBar(data) {
            findChild(pages, "proxyListTab").checked = true;
            favorite.bar.cityCombox.currentText = "Austin";
            findChild(pages, data.tab).checked = true;
            compare(favorite.bar.cityCombox.currentText, "");
        }

        function test_unfavoriteOffline() {
            // One remove for the offline favourite, none for the online one.
            showFavorites([line({ qOnLine: false }), line({ qIp: "10.0.0.2", qSn: "sn-2" })]);
            var sent = Standin.postedTo("/api/del_collect_ip");
            mouseClick(findChild(favorite, "unfavoriteOfflineButton"));
            compare(Standin.postedTo("/api/del_collect_ip") - sent, 1);
        }

        // ---- static page --------------------------------------------------------------

        function test_staticCells_data() {
            return [
                { tag: "one day", fields: { qDaysRemaining: 1, qRemainingTimes: "23:10:05" },
                  days: "23:10:05" },
                { tag: "five days", fields: { qDaysRemaining: 5, qRemainingTimes: "4d" },
                  days: "5 days" }
            ];
        }
        function test_staticCells(data) {
            var expire = new Date(2027, 0, 2, 3, 4).getTime() / 1000;
            var fields = line(data.fields);
            fields.qExpireTime = expire;
            showStatic([fields]);
            compare(cell(staticPage.table, 0, "daysRemaining").text, data.days);
            compare(cell(staticPage.table, 0, "expireTime").text, "2027-01-02 03:04");
            compare(cell(staticPage.table, 0, "ip").text, "10.0.0.1");
            compare(cell(staticPage.table, 0, "useable").text, "true");
        }

        function test_staticCountLine() {
            showStatic([line({}), line({ qIp: "10.0.0.2" })]);
            Standin.setExpiringSoonNum(3);
            compare(findChild(staticPage, "lineCount").text,
                    "Number of static residential proxies:2");
            compare(findChild(staticPage, "expiringSoon").text, "Expiring soon:3");
            Standin.setExpiringSoonNum(0);
        }

        // An unverified user's click opens identity verification and nothing else.
        function test_staticUnverifiedClick() {
            showStatic([line({ qIp: "10.5.5.5" })]);
            Standin.setRealNameAuth(false);
            win.isToday = true;
            clickRow(staticPage.table, 0);
            compare(String(host.loaderAuthId.source), "qrc:/RealNameAuth.qml");
            compare(host.mainFrameId.enabled, false);
            compare(win.selectIp, "0");
            compare([win.isStatic, win.isToday], [false, true]);
            compare(host.tipsRectId.text, "");
            host.loaderAuthId.source = "";
        }

        function test_staticClick_data() {
            return [
                { tag: "signed out", signedIn: false, started: true, expired: false,
                  toast: "Please login first!", menu: 0 },
                { tag: "engine stopped", signedIn: true, started: false, expired: false,
                  toast: "Please start the proxy first!", menu: 0 },
                { tag: "expired", signedIn: true, started: true, expired: true,
                  toast: "Line is expired!", menu: 0 },
                { tag: "menu", signedIn: true, started: true, expired: false, toast: "",
                  menu: 1 }
            ];
        }
        function test_staticClick(data) {
            signedIn(data.signedIn);
            showStatic([line({ qIp: "10.5.5.5", qCountry: "DE", qIsExpired: data.expired })]);
            Standin.setIsStart(data.started);
            win.isToday = true;
            win.isFavorite = true;
            menuSpy.clear();
            clickRow(staticPage.table, 0, Qt.RightButton);
            compare([win.isStatic, win.isToday, win.isFavorite], [true, false, false]);
            compare(win.selectIp, "10.5.5.5");
            compare(win.selectArea, "DE");
            compare(win.selectListPage, "static");
            compare(host.tipsRectId.text, data.toast);
            compare(menuSpy.count, data.menu);
            // The main window opens the row menu for it.
            compare(pages.rowMenu.opened, data.menu === 1);
        }
    }
}

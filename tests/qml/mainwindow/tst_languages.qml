import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The real main window in its two languages: the texts that were left in English in the
// Chinese interface, and the two refusals that the Proxy List shows in English in both.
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

    TestCase {
        name: "Languages"
        when: windowShown && host.ready

        function initTestCase() {
            host.loader2Id.source = "";
        }

        function cleanupTestCase() {
            win.switchLanguage(0);
            if (Controller.getIsLogin())
                Controller.loginOut();
        }

        function signedIn(yes) {
            if (yes && !Controller.getIsLogin()) {
                loginSpy.clear();
                Standin.signIn();
                tryVerify(function() { return loginSpy.count > 0; }, Tools.ms(10000), "loginSpy.count > 0");
                tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
            } else if (!yes && Controller.getIsLogin()) {
                Controller.loginOut();
                tryVerify(function() { return !Controller.getIsLogin(); }, Tools.ms(10000), "!Controller.getIsLogin()");
            }
            host.loader2Id.source = "";
        }

        // A right click on an online line that cannot be used yet: the Today and Favorite
        // pages tell why in the language shown, the Proxy List in English.
        function test_refusalToasts_data() {
            return [
                { tag: "Today, signed out, Chinese", page: "today", language: 1,
                  signedIn: false, toast: "請先登錄!" },
                { tag: "Favorite, engine stopped, Chinese", page: "favorite", language: 1,
                  signedIn: true, toast: "請先啟動代理！" },
                { tag: "Today, engine stopped, English", page: "today", language: 0,
                  signedIn: true, toast: "Please start the proxy first!" },
                { tag: "Proxy List, signed out, Chinese", page: "all", language: 1,
                  signedIn: false, toast: "Please login first!" },
                { tag: "Proxy List, engine stopped, Chinese", page: "all", language: 1,
                  signedIn: true, toast: "Please start the proxy first!" }
            ];
        }
        function test_refusalToasts(data) {
            signedIn(data.signedIn);
            Standin.setIsStart(false);
            win.switchLanguage(data.language);
            var line = { qIp: "10.0.0.9", qProxyIp: "p", qSn: "sn", qSessionId: "s",
                         qRegion: "us", qCountry: "US", qCity: "Dallas", qState: "Texas",
                         qPoolType: "2", qOperatorType: "", qOnLine: true, qIsExpired: false,
                         qIsFromOtherDevice: false, qBindPort: 0 };
            host.clearToasts();
            if (data.page === "all")
                pages.rowClicked(0, line, Qt.RightButton, 10, 10);
            else
                pages.userRowClicked(data.page, pages.todayPage.table, 0, line, Qt.RightButton,
                                     10, 10);
            compare(host.toasts, [{ type: 0, text: data.toast }]);
            win.switchLanguage(0);
        }

        // A static line's days follow the language too.
        function test_staticDays() {
            Standin.setStaticLines([{ qIp: "10.0.0.5", qCountry: "DE", qDaysRemaining: 5,
                                      qRemainingTimes: "4d", qExpireTime: 1767225600 }]);
            host.staticTabId.checked = true;
            var table = host.staticPage.table;
            host.staticPage.assignAll();
            tryVerify(function() { return table.rowItem(0) !== null; }, Tools.ms(5000), "table.rowItem(0) !== null");
            var cell = findChild(table.rowItem(0), "cell_daysRemaining").item;
            win.switchLanguage(1);
            compare(cell.text, "5 天");
            win.switchLanguage(0);
            compare(cell.text, "5 days");
            host.rotatingTabId.checked = true;
        }

        // Texts of the pages in both languages.
        function test_labels_data() {
            return [
                { tag: "UserAgent tab", page: "program", name: "userAgentTab", property: "text",
                  english: "UserAgent", chinese: "用戶代理" },
                { tag: "Chrome user agent", page: "program", name: "chromeUseragentLabel",
                  property: "text", english: "Chrome useragent:", chinese: "Chrome 用戶代理：" },
                { tag: "Firefox user agent", page: "program", name: "firefoxUseragentLabel",
                  property: "text", english: "Firefox useragent:",
                  chinese: "Firefox 用戶代理：" },
                // "Used" applies the port range.
                { tag: "port range button", page: "setting", name: "usedButton",
                  property: "btText", english: "Used", chinese: "應用" },
                // The Program header before a line is connected, and the country limit
                // while it is empty.
                { tag: "local proxy port", page: "program", name: "localProxyText",
                  property: "text", english: Controller.getLocalIp() + ":random",
                  chinese: Controller.getLocalIp() + ":隨機" },
                { tag: "time zone", page: "program", name: "timeZoneText", property: "text",
                  english: "default", chinese: "默認" },
                { tag: "Chrome user agent value", page: "program", name: "chromeUseragentText",
                  property: "text", english: "default", chinese: "默認" },
                { tag: "Firefox user agent value", page: "program", name: "firefoxUseragentText",
                  property: "text", english: "default", chinese: "默認" },
                { tag: "country limit", page: "setting", name: "limitInput",
                  property: "placeholderText", english: "all", chinese: "全部" }
            ];
        }
        function test_labels(data) {
            var page = data.page === "program" ? host.programPage : host.settingPage;
            var item = findChild(page, data.name);
            verify(item !== null, data.name);
            win.switchLanguage(1);
            compare(item[data.property], data.chinese);
            win.switchLanguage(0);
            compare(item[data.property], data.english);
        }
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The Setting tab of the real main window, over the real Controller on the stand-in
// backend: the port range and its report, the region (and the extraction link it changes),
// the billing mode, the autostart switch, the country limit and the freeze time.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1600
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var page: host.settingPage
    readonly property var apiPage: host.rotatingPages ? host.rotatingPages.apiProxyPage : null

    SignalSpy {
        id: rangeSpy
        target: page
        signalName: "portRangeApplied"
    }
    SignalSpy {
        id: limitSpy
        target: page
        signalName: "countryLimitSaved"
    }

    TestCase {
        name: "SettingPage"
        when: windowShown && host.ready

        property int startPort: 0
        property int portNum: 0
        property string limit: ""
        property int coolingHour: 0
        property int region: 0
        property var billing: []

        function initTestCase() {
            startPort = Controller.getStartPort();
            portNum = Controller.getPortNum();
            limit = Controller.getLimitCountryCode();
            coolingHour = Controller.getCoolingHour();
            region = Controller.getSelectRegion();
            billing = [Controller.getIsUseIp(), Controller.getBindByIp(),
                       Controller.getIsIpResDomain(), Controller.getRechargeMode()];
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
        }

        function cleanupTestCase() {
            Controller.setPortRange(String(startPort), String(portNum));
            Controller.setLimitCountryCode(limit);
            Controller.setCoolingHour(coolingHour);
            Controller.setSelectRegion(region);
            Controller.setIsUseIp(billing[0]);
            Controller.setBindByIp(billing[1]);
            Controller.setIsIpResDomain(billing[2]);
            Controller.setRechargeMode(billing[3]);
            if (Controller.getIsLogin())
                Controller.loginOut();
        }

        function init() {
            host.loader2Id.source = "";
            win.tips = "";
            host.tipsRectId.text = "";
            win.currentLanguage = 0;
            host.settingTabId.checked = true;
            rangeSpy.clear();
            limitSpy.clear();
        }

        function typeInto(edit, keys) {
            edit.input.forceActiveFocus();
            edit.input.selectAll();
            host.key(Qt.Key_Backspace);
            for (var i = 0; i < keys.length; ++i)
                host.key(keys.charAt(i));
        }

        // "Used": a sum of exactly 65535 is taken, one more is refused with nothing set;
        // empty and "0" texts stand for 10000 and 100.
        function test_used_data() {
            return [
                { tag: "65435 + 100", begin: "65435", count: "100", accepted: true,
                  wantBegin: 65435, wantCount: 100 },
                { tag: "65436 + 100", begin: "65436", count: "100", accepted: false },
                { tag: "65535 + 1", begin: "65535", count: "1", accepted: false },
                { tag: "empty texts", begin: "", count: "", accepted: true, wantBegin: 10000,
                  wantCount: 100 },
                { tag: "zeros", begin: "0", count: "0", accepted: true, wantBegin: 10000,
                  wantCount: 100 },
                { tag: "empty count", begin: "20000", count: "", accepted: true,
                  wantBegin: 20000, wantCount: 100 }
            ];
        }
        function test_used(row) {
            Controller.setPortRange("30000", "50");
            page.report = "";
            page.beginPortInput.text = row.begin;
            page.portNumInput.text = row.count;
            mouseClick(findChild(page, "usedButton"));
            if (row.accepted) {
                compare(Controller.getStartPort(), row.wantBegin);
                compare(Controller.getPortNum(), row.wantCount);
                compare(page.beginPortInput.text, String(row.wantBegin));
                compare(page.portNumInput.text, String(row.wantCount));
                compare(host.tipsRectId.text, "Successfully set port range!");
                compare(rangeSpy.count, 1);
                compare(String(host.loader2Id.source), "");
                // The port table follows the new range.
                var ports = Controller.getPortInfoList();
                var found = false;
                for (var i = 0; i < ports.length; ++i)
                    found = found || ports[i].qPort === row.wantBegin;
                verify(found, "the port table has the new first port");
            } else {
                compare(win.tips, "The port cannot be greater than 65535!");
                compare(String(host.loader2Id.source), "qrc:/Tips.qml");
                compare(Controller.getStartPort(), 30000);
                compare(Controller.getPortNum(), 50);
                compare(host.tipsRectId.text, "");
                compare(rangeSpy.count, 0);
                compare(page.report, "");
            }
        }

        // The report box shows what the range check returned, a line per port, in the
        // interface's language.
        function test_usedShowsReport_data() {
            return [
                { tag: "English", language: 0, usable: "can be used", refused: "can not be used" },
                { tag: "Chinese", language: 1, usable: "可以使用", refused: "不可使用" }
            ];
        }
        function test_usedShowsReport(row) {
            win.switchLanguage(row.language);
            page.beginPortInput.text = "31000";
            page.portNumInput.text = "2";
            mouseClick(findChild(page, "usedButton"));
            var lines = page.report.split("\n");
            compare(lines.length, 5);
            for (var i = 0; i < 2; ++i) {
                verify(lines[i].indexOf(String(31000 + i)) >= 0, lines[i]);
                verify(lines[i].indexOf(row.usable) >= 0 || lines[i].indexOf(row.refused) >= 0,
                       lines[i]);
            }
            var shown = Tools.findChildren(findChild(page, "portReport"), "reportLine");
            compare(shown.length, 5);
            compare(shown[0].text, lines[0]);
            win.switchLanguage(0);
        }

        // A port in use, and a count of such ports above 0, are red; the rest is green.
        function test_reportColours_data() {
            var red = "#FF3B30", green = "#34D94D";
            return [
                { tag: "English", report: "Port 40000 can be used \nPort 40001 can not be used \n"
                                          + "\n1 port can be used \n1 port occupied",
                  colours: [green, red, green, green, red] },
                { tag: "Chinese", report: "端口 40000 可以使用 \n端口 40001 不可使用 \n"
                                          + "\n1 個端口可以使用 \n1 個端口已被佔用",
                  colours: [green, red, green, green, red] },
                { tag: "none in use", report: "Port 40000 can be used \n\n1 port can be used \n"
                                              + "0 port occupied",
                  colours: [green, green, green, green] }
            ];
        }
        function test_reportColours(row) {
            page.report = row.report;
            var shown = Tools.findChildren(findChild(page, "portReport"), "reportLine");
            compare(shown.length, row.colours.length);
            for (var i = 0; i < shown.length; ++i)
                verify(Qt.colorEqual(shown[i].color, row.colours[i]), shown[i].text);
            page.report = "";
        }

        function test_typingSetsNothingUntilUsed() {
            Controller.setPortRange("30000", "50");
            typeInto(page.portNumInput, "77");
            typeInto(page.beginPortInput, "32000");
            compare(Controller.getPortNum(), 50);
            compare(Controller.getStartPort(), 30000);
        }

        // Entry n stores region n and builds the extraction link again (the main window's
        // refreshApiLink), in both languages.
        function test_region_data() {
            return [
                { tag: "Europe[EU]", language: 0, index: 2, text: "Europe[EU]", ps: "EU" },
                { tag: "Asia[AS]", language: 0, index: 1, text: "Asia[AS]", ps: "AS" },
                { tag: "欧洲[EU]", language: 1, index: 2, text: "欧洲[EU]", ps: "EU" },
                { tag: "Auto", language: 0, index: 0, text: "Auto", ps: undefined }
            ];
        }
        function test_region(row) {
            win.currentLanguage = row.language;
            apiPage.linkInput.text = "";
            var combo = page.regionCombox;
            compare(combo.model[row.index], row.text);
            combo.choose(row.index, row.text);
            compare(Controller.getSelectRegion(), row.index);
            var link = apiPage.linkInput.text;
            verify(link !== "", "the link is built again");
            if (row.ps === undefined)
                verify(link.indexOf("&ps=") < 0);
            else
                verify(link.indexOf("&ps=" + row.ps) > 0, link);
        }

        // The combo shows the stored region in the window's language.
        function test_regionFollowsLanguage() {
            Controller.setSelectRegion(3);
            win.currentLanguage = 1;
            compare(page.regionCombox.currentText, "北美州[NA]");
            win.currentLanguage = 0;
            compare(page.regionCombox.currentText, "North America[NA]");
        }

        // The default billing mode: the four setters, nothing of the running mode.
        function test_billing_data() {
            return [
                { tag: "Traffic", index: 1, text: "Traffic", byIp: false, mode: 1 },
                { tag: "IP", index: 0, text: "IP", byIp: true, mode: 0 }
            ];
        }
        function test_billing(row) {
            var running = Controller.getIsAuthByIp();
            page.billingCombox.choose(row.index, row.text);
            compare(Controller.getIsUseIp(), row.byIp);
            compare(Controller.getBindByIp(), row.byIp);
            compare(Controller.getIsIpResDomain(), row.byIp);
            compare(Controller.getRechargeMode(), row.mode);
            compare(Controller.getIsAuthByIp(), running);
            compare(host.tipsRectId.text, "Setting successful !");
        }

        // The page as the window loaded it changed nothing; each user toggle writes or
        // removes the autostart entry (in the test's own home).
        function test_autoStartSwitch() {
            var sw = page.autoStartSwitch;
            var before = Controller.getIsAutoStart();
            compare(sw.checked, before);
            mouseClick(sw);
            compare(sw.checked, !before);
            compare(Controller.getIsAutoStart(), !before);
            mouseClick(sw);
            compare(sw.checked, before);
            compare(Controller.getIsAutoStart(), before);
        }

        // The switch shows whether the entry exists, whatever the setting said; a change
        // that fails shows the error toast and puts the switch back.
        function test_autoStartFailure() {
            Standin.blockAutostart(true);
            // The page reads the entry again each time it is shown.
            host.programProxyTabId.checked = true;
            host.settingTabId.checked = true;
            var sw = page.autoStartSwitch;
            var shownAtFirst = sw.checked;
            mouseClick(sw);
            var after = sw.checked;
            var toast = host.tipsRectId.text;
            var type = host.tipsRectId.tipType;
            var stored = Controller.getIsAutoStart();
            Standin.blockAutostart(false);
            verify(!shownAtFirst);
            verify(!after);
            verify(!stored);
            compare(toast, "Failed to turn on the automatic launch!");
            compare(type, 0);
        }

        function test_limitSave() {
            typeInto(page.limitInput, "US,JP");
            mouseClick(findChild(page, "limitSaveButton"));
            compare(Controller.getLimitCountryCode(), "US,JP");
            compare(host.tipsRectId.text, "Successfully implemented national search restrictions!");
            compare(limitSpy.count, 1);
            Controller.setLimitCountryCode(limit);
        }

        function test_coolingSave_data() {
            return [
                { tag: "24 hours", text: "24", stored: 24,
                  toast: "Successfully configured IP search cooldown time limit!" },
                { tag: "empty", text: "", stored: 7, toast: "" }
            ];
        }
        function test_coolingSave(row) {
            Controller.setCoolingHour(7);
            page.coolingInput.text = row.text;
            mouseClick(findChild(page, "coolingSaveButton"));
            compare(Controller.getCoolingHour(), row.stored);
            compare(host.tipsRectId.text, row.toast);
        }

        // Keys that cannot lead to a valid value are refused as they are typed.
        function test_inputPatterns_data() {
            return [
                { tag: "limit double comma", input: "limitInput", keys: "US,,JP",
                  shown: "US,JP" },
                { tag: "limit digits", input: "limitInput", keys: "U1S", shown: "US" },
                { tag: "limit leading comma", input: "limitInput", keys: ",all", shown: "all" },
                { tag: "freeze leading zero", input: "coolingInput", keys: "024", shown: "24" },
                { tag: "freeze four digits", input: "coolingInput", keys: "1234", shown: "123" },
                { tag: "begin port 65536", input: "beginPortInput", keys: "65536",
                  shown: "6553" },
                { tag: "port num 1000", input: "portNumInput", keys: "1000", shown: "1000" },
                { tag: "port num 1001", input: "portNumInput", keys: "1001", shown: "100" }
            ];
        }
        function test_inputPatterns(row) {
            typeInto(page[row.input], row.keys);
            compare(page[row.input].text, row.shown);
        }
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"

// The Setting tab in the main window's place, over the real Controller on the stand-in
// backend, with the recording call() for the autostart entry (its owner answers through
// call()).
MainWindowHarness {
    id: win
    width: 1600
    height: 900

    SettingPage {
        id: page
        parent: win.rightRectId
        anchors.fill: parent
        anchors.topMargin: 60
    }
    ApiProxyPage {
        id: apiPage
        visible: false
    }

    Component {
        id: pageComponent
        SettingPage {
        }
    }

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
        when: windowShown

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
            win.loader2Id.source = "";
            win.tips = "";
            win.tipsRectId.text = "";
            win.clearCalls();
            win.seamLog = [];
            win.currentLanguage = 0;
            rangeSpy.clear();
            limitSpy.clear();
        }

        function typeInto(edit, keys) {
            edit.input.forceActiveFocus();
            edit.input.selectAll();
            keyClick(Qt.Key_Backspace);
            for (var i = 0; i < keys.length; ++i)
                keyClick(keys.charAt(i));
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
            page.reportText.text = "";
            page.beginPortInput.text = row.begin;
            page.portNumInput.text = row.count;
            mouseClick(findChild(page, "usedButton"));
            if (row.accepted) {
                compare(Controller.getStartPort(), row.wantBegin);
                compare(Controller.getPortNum(), row.wantCount);
                compare(page.beginPortInput.text, String(row.wantBegin));
                compare(page.portNumInput.text, String(row.wantCount));
                compare(win.tipsRectId.text, "Successfully set port range!");
                compare(rangeSpy.count, 1);
                compare(String(win.loader2Id.source), "");
                // The port table follows the new range.
                var ports = Controller.getPortInfoList();
                var found = false;
                for (var i = 0; i < ports.length; ++i)
                    found = found || ports[i].qPort === row.wantBegin;
                verify(found, "the port table has the new first port");
            } else {
                compare(win.tips, "The port cannot be greater than 65535!");
                compare(String(win.loader2Id.source), "qrc:/Tips.qml");
                compare(Controller.getStartPort(), 30000);
                compare(Controller.getPortNum(), 50);
                compare(win.tipsRectId.text, "");
                compare(rangeSpy.count, 0);
                compare(page.reportText.text, "");
            }
        }

        // The report box shows what the range check returned.
        function test_usedShowsReport() {
            page.beginPortInput.text = "31000";
            page.portNumInput.text = "10";
            var expected = Controller.setPortRange("31000", "10");
            Controller.setPortRange("30000", "50");
            mouseClick(findChild(page, "usedButton"));
            compare(page.reportText.text, expected);
            verify(Qt.colorEqual(page.reportText.color, "#34D94D"));
        }

        function test_typingSetsNothingUntilUsed() {
            Controller.setPortRange("30000", "50");
            typeInto(page.portNumInput, "77");
            typeInto(page.beginPortInput, "32000");
            compare(Controller.getPortNum(), 50);
            compare(Controller.getStartPort(), 30000);
        }

        // Entry n stores region n and builds the extraction link again, in both languages.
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
            var combo = page.regionCombox;
            compare(combo.model[row.index], row.text);
            combo.choose(row.index, row.text);
            compare(Controller.getSelectRegion(), row.index);
            compare(win.seamLog.indexOf("refreshApiLink") >= 0, true);
            // What the main window's refreshApiLink does: the link has the new region.
            Standin.signIn();
            tryVerify(function() { return Controller.getIsLogin(); }, 20000);
            apiPage.generate(false);
            var link = apiPage.linkInput.text;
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
            compare(win.tipsRectId.text, "Setting successful !");
        }

        // A page loaded with the switch on (or off) changes nothing; each user toggle writes
        // or removes the autostart entry (in the test's own home).
        function test_autoStartSwitch() {
            var before = Controller.getIsAutoStart();
            var created = pageComponent.createObject(win.rightRectId, { width: 1300, height: 800 });
            verify(created !== null);
            var sw = created.autoStartSwitch;
            compare(sw.checked, before);
            compare(Controller.getIsAutoStart(), before);

            var wasOn = sw.checked;
            mouseClick(sw);
            var onNow = sw.checked;
            var afterFirst = Controller.getIsAutoStart();
            mouseClick(sw);
            var afterSecond = Controller.getIsAutoStart();
            var back = sw.checked;
            created.destroy();
            compare(onNow, !wasOn);
            compare(afterFirst, !wasOn);
            compare(back, wasOn);
            compare(afterSecond, wasOn);
        }

        // The switch shows whether the entry exists, whatever the setting said; a change
        // that fails shows the error toast and puts the switch back.
        function test_autoStartFailure() {
            Standin.blockAutostart(true);
            var created = pageComponent.createObject(win.rightRectId, { width: 1300, height: 800 });
            verify(created !== null);
            var sw = created.autoStartSwitch;
            var shownAtFirst = sw.checked;
            mouseClick(sw);
            var after = sw.checked;
            var toast = win.tipsRectId.text;
            var type = win.tipsRectId.tipType;
            var stored = Controller.getIsAutoStart();
            created.destroy();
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
            compare(win.tipsRectId.text, "Successfully implemented national search restrictions!");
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
            compare(win.tipsRectId.text, row.toast);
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

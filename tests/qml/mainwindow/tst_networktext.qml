import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// Texts that come from the network are shown as plain text in the real main window: an
// image tag in one is shown as it stands and never fetched. A loopback server records
// what is fetched; a rich text of the test's own, fetched after each case, shows that the
// case's fetch would have arrived by then.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window
    property string server: ""
    property int controls: 0

    SignalSpy {
        id: loginSpy
        target: Controller
        signalName: "loginStatus"
    }

    TestCase {
        name: "NetworkText"
        when: windowShown && host.ready

        function initTestCase() {
            root.server = Tools.startRecordingServer();
            verify(root.server !== "");
            host.loader2Id.source = "";
        }

        function cleanup() {
            host.part("accountArea").popup.close();
            host.rotatingPages.proxyListBar.ispCombox.popup.close();
            Standin.setAccountNames("", "");
            if (Controller.getIsLogin()) {
                Controller.loginOut();
                tryVerify(function() { return !Controller.getIsLogin(); }, Tools.ms(10000), "!Controller.getIsLogin()");
            }
        }

        function init() {
            host.loader2Id.source = "";
            host.loader3Id.source = "";
            host.loader4Id.source = "";
        }

        // A text with an image of the recording server at /name.
        function markup(name) {
            return "<b>x</b><img src=\"" + root.server + "/" + name + ".png\">";
        }

        function fetched(name) {
            return Tools.recordedPaths().indexOf("/" + name + ".png") >= 0;
        }

        // A rich text of the test's own is fetched: anything shown before it that would
        // fetch has been fetched by then.
        function settle() {
            root.controls += 1;
            var name = "control" + root.controls;
            var control = Qt.createQmlObject("import QtQuick 2.12; Text { textFormat: Text.RichText }",
                                             root);
            control.text = markup(name);
            tryVerify(function() { return fetched(name); }, Tools.ms(10000), "the control's image");
            control.destroy();
        }

        function signInAs(name, email) {
            if (Controller.getIsLogin()) {
                Controller.loginOut();
                tryVerify(function() { return !Controller.getIsLogin(); }, Tools.ms(10000), "!Controller.getIsLogin()");
            }
            Standin.setAccountNames(name, email);
            loginSpy.clear();
            Standin.signIn();
            tryVerify(function() { return loginSpy.count > 0; }, Tools.ms(10000), "loginSpy.count > 0");
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
        }

        function test_shownAsPlainText_data() {
            return [
                { tag: "IP tips message", name: "tips2" },
                { tag: "check-IP address", name: "checkip" },
                { tag: "batch failure toast", name: "toast" },
                { tag: "tips dialog", name: "tips" },
                { tag: "account name and e-mail", name: "account" },
                { tag: "update notes", name: "notes" },
                { tag: "program proxy header", name: "program" },
                { tag: "user agent", name: "agent" },
                { tag: "today line", name: "today" },
                { tag: "filter box rows", name: "combo" }
            ];
        }
        function test_shownAsPlainText(data) {
            var text = markup(data.name);
            var shown = [];
            var start = Tools.recordedPaths().length;
            if (data.name === "tips2") {
                Controller.checkIpStatus(false, "10.0.0.1", text);
                compare(host.dialog(), "qrc:/Tips2.qml");
                shown.push(findChild(host.loader2Id.item, "tipsText"));
            } else if (data.name === "checkip") {
                Controller.checkIpStatus(true, text, "");
                shown.push(findChild(host.window.contentItem, "checkIpAddress"));
            } else if (data.name === "toast") {
                Controller.batchSetPortSessionOver(false, text);
                shown.push(findChild(host.tipsRectId, "toastText"));
            } else if (data.name === "tips") {
                Controller.setPortSessionStatus(false, text);
                compare(host.dialog(), "qrc:/Tips.qml");
                shown.push(findChild(host.loader2Id.item, "tipsText"));
            } else if (data.name === "account") {
                signInAs(markup("accountname") + "@kiv.test", text);
                var area = host.part("accountArea");
                shown.push(findChild(area, "userNameText"));
                area.popup.open();
                tryVerify(function() { return area.popup.opened; }, Tools.ms(5000), "area.popup.opened");
                shown.push(findChild(area.popup.contentItem, "popupUserName"));
                shown.push(findChild(area.popup.contentItem, "popupEmail"));
            } else if (data.name === "notes") {
                Standin.setUpdate(true, false, text);
                Controller.updateStatus(true, "");
                compare(String(host.loader3Id.source), "qrc:/Update.qml");
                shown.push(findChild(host.loader3Id.item, "notesText"));
            } else if (data.name === "program") {
                Controller.bindPortForProgramProxyStatus(true, text, markup("country"), "c");
                shown.push(findChild(host.programPage, "ipText"));
                shown.push(findChild(host.programPage, "proxyInfoText"));
            } else if (data.name === "agent") {
                Controller.changeUseragentStatus("chrome", text);
                shown.push(findChild(host.programPage, "chromeUseragentText"));
            } else if (data.name === "today") {
                Standin.setTodayLines([{ qIp: "10.0.0.7", qIsp: text, qCity: markup("city"),
                                         qOnLine: true, qAuthType: 0, qBindTime: 1700000000 }]);
                host.rotatingTabId.checked = true;
                findChild(host.rotatingPages, "todayListTab").checked = true;
                Controller.todayListChanged();
                var table = host.rotatingPages.todayPage.table;
                tryVerify(function() { return table.rowItem(0) !== null; }, Tools.ms(5000), "table.rowItem(0) !== null");
                shown.push(findChild(table.rowItem(0), "cell_isp").item);
                shown.push(findChild(table.rowItem(0), "cell_city").item);
            } else if (data.name === "combo") {
                host.rotatingTabId.checked = true;
                findChild(host.rotatingPages, "proxyListTab").checked = true;
                var box = host.rotatingPages.proxyListBar.ispCombox;
                box.model = [text];
                box.popup.open();
                tryVerify(function() { return box.popup.opened; }, Tools.ms(5000), "box.popup.opened");
                var rows = Tools.findChildren(box.popup.contentItem, "comboRowText");
                tryVerify(function() {
                    rows = Tools.findChildren(box.popup.contentItem, "comboRowText");
                    return rows.length > 0;
                }, Tools.ms(5000), "the combo box lists its rows");
                shown.push(rows[0]);
            }
            // What is shown now; the fetch, if any, arrives meanwhile.
            var formats = [];
            var texts = [];
            for (var i = 0; i < shown.length; ++i) {
                verify(shown[i] !== null, "shown " + i);
                formats.push(shown[i].textFormat);
                texts.push(String(shown[i].text));
            }
            settle();
            var paths = Tools.recordedPaths().slice(start).filter(function(p) {
                return p.indexOf("/control") !== 0;
            });
            compare(paths, [], "nothing fetched");
            for (var j = 0; j < formats.length; ++j) {
                compare(formats[j], Text.PlainText, "shown as plain text: " + j);
                // The notes lose their markup; the other texts show it as it stands.
                if (data.name === "notes")
                    compare(texts[j], "x");
                else
                    verify(texts[j].indexOf("<img") >= 0, "as it stands: " + j);
            }
        }
    }
}

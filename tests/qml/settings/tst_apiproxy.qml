import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The extraction-link page ("API Proxy") of the real main window, over the real
// Controller on the stand-in backend: what each control builds, when the link is built
// again, and what a signed-out user gets.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1600
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var page: host.rotatingPages ? host.rotatingPages.apiProxyPage : null

    SignalSpy {
        id: loginSpy
        target: Controller
        signalName: "loginStatus"
    }

    TestCase {
        name: "ApiProxyPage"
        when: windowShown && host.ready

        function signIn() {
            if (Controller.getIsLogin())
                return;
            Standin.signIn();
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
        }

        function signOut() {
            if (!Controller.getIsLogin())
                return;
            Controller.loginOut();
            tryVerify(function() { return !Controller.getIsLogin(); }, Tools.ms(10000), "!Controller.getIsLogin()");
        }

        // The query of a link as key to value.
        function query(link) {
            var fields = {};
            var q = String(link).split("?")[1] || "";
            var parts = q.split("&");
            for (var i = 0; i < parts.length; ++i) {
                var kv = parts[i].split("=");
                fields[kv[0]] = decodeURIComponent(kv[1] || "");
            }
            return fields;
        }

        function button(name) {
            return findChild(page, name);
        }

        function init() {
            host.rotatingTabId.checked = true;
            findChild(host.rotatingPages, "apiProxyTab").checked = true;
            host.loader2Id.source = "";
            host.tipsRectId.text = "";
            page.cascade.clear();
            page.linkInput.text = "";
            Standin.clearOpenedUrls();
        }

        function cleanupTestCase() {
            signOut();
        }

        function test_generate_data() {
            return [
                { tag: "empty number and port", num: "", port: "", wantNum: "1",
                  wantPort: "40000" },
                { tag: "zero number and port", num: "0", port: "0", wantNum: "1",
                  wantPort: "40000" },
                { tag: "values as typed", num: "7", port: "41000", wantNum: "7",
                  wantPort: "41000" }
            ];
        }
        function test_generate(row) {
            signIn();
            page.numberInput.text = row.num;
            page.portInput.text = row.port;
            page.linkInput.text = "";
            mouseClick(button("generateLinkButton"));
            var q = query(page.linkInput.text);
            compare(q.num, row.wantNum);
            compare(q.port, row.wantPort);
            compare(q.t, "txt");
            compare(q.country, "random");
            compare(page.numberInput.text, row.wantNum);
            compare(page.portInput.text, row.wantPort);
            compare(page.linkInput.input.cursorPosition, 0);
            compare(host.tipsRectId.text, "API link generated successfully!");
            verify(String(page.linkInput.text).indexOf("/api/batch_get_ip?") > 0);
        }

        // Each of these builds the link again, without the button and without a toast.
        function test_rebuiltOn_data() {
            return [
                { tag: "JSON radio", act: function() { mouseClick(findChild(page, "jsonRadio")); },
                  key: "t", want: "json" },
                { tag: "TXT radio", act: function() {
                    mouseClick(findChild(page, "jsonRadio"));
                    page.linkInput.text = "";
                    mouseClick(findChild(page, "txtRadio"));
                }, key: "t", want: "txt" },
                { tag: "country typed", act: function() { page.countryCombox.currentText = "US"; },
                  key: "country", want: "US" },
                { tag: "ISP typed", act: function() { page.ispCombox.currentText = "Comcast"; },
                  key: "isp", want: "Comcast" },
                { tag: "number typed", act: function() { page.numberInput.text = "12"; },
                  key: "num", want: "12" },
                { tag: "port typed", act: function() { page.portInput.text = "42000"; },
                  key: "port", want: "42000" },
                { tag: "local port sent", act: function() { Controller.sendLocalPort("4321"); },
                  key: "t", want: "txt" }
            ];
        }
        function test_rebuiltOn(row) {
            signIn();
            mouseClick(findChild(page, "txtRadio"));
            page.numberInput.text = "1";
            page.portInput.text = "40000";
            page.linkInput.text = "";
            host.tipsRectId.text = "";
            row.act();
            verify(page.linkInput.text !== "", "the link was built again");
            compare(query(page.linkInput.text)[row.key], row.want);
            compare(host.tipsRectId.text, "");
        }

        function test_sendLocalPortShowsPort() {
            Controller.sendLocalPort("4321");
            compare(findChild(page, "apiPortText").text, "4321");
            Controller.sendLocalPort(String(Controller.getLocalPort()));
        }

        // Emptying an input is no value: the link is not built from it.
        function test_emptyInputBuildsNothing() {
            signIn();
            page.linkInput.text = "";
            page.numberInput.text = "";
            page.portInput.text = "";
            compare(page.linkInput.text, "");
            page.numberInput.text = "1";
            page.portInput.text = "40000";
        }

        function test_signedOut_data() {
            return [
                { tag: "Generate", button: "generateLinkButton", login: false },
                { tag: "Copy", button: "copyLinkButton", login: true },
                { tag: "Open", button: "openLinkButton", login: true }
            ];
        }
        function test_signedOut(row) {
            signOut();
            page.linkInput.text = "http://127.0.0.1:1/api/batch_get_ip?num=1";
            mouseClick(button(row.button));
            if (row.login) {
                compare(String(host.loader2Id.source), "qrc:/Login.qml");
                compare(host.tipsRectId.text, "Please log in first!");
            } else {
                compare(String(host.loader2Id.source), "");
                compare(host.tipsRectId.text, "");
                compare(page.linkInput.text, "http://127.0.0.1:1/api/batch_get_ip?num=1");
            }
            compare(Standin.openedUrls().length, 0);
        }

        // Open hands an http link to the browser; an edited link of another scheme is not
        // opened, and an empty one opens nothing.
        function test_openLink_data() {
            return [
                { tag: "built link", link: null, opened: 1 },
                { tag: "file link", link: "file:///etc/passwd", opened: 0 },
                { tag: "empty", link: "", opened: 0 }
            ];
        }
        function test_openLink(row) {
            signIn();
            mouseClick(button("generateLinkButton"));
            if (row.link !== null)
                page.linkInput.text = row.link;
            var link = page.linkInput.text;
            mouseClick(button("openLinkButton"));
            compare(Standin.openedUrls().length, row.opened);
            if (row.opened > 0)
                compare(Standin.openedUrls()[0], link);
        }

        function test_copyLink() {
            signIn();
            mouseClick(button("generateLinkButton"));
            mouseClick(button("copyLinkButton"));
            compare(host.tipsRectId.text, "API link copied successfully!");
            compare(String(host.loader2Id.source), "");
        }

        // The example follows the language: the English text for 0, the Chinese for others.
        function test_exampleFollowsLanguage() {
            win.currentLanguage = 1;
            compare(win.apiExampleText, Controller.getApiExampleCN());
            win.currentLanguage = 0;
            compare(win.apiExampleText, Controller.getApiExample());
            verify(win.apiExampleText.indexOf("/api/batch_get_ip") >= 0);
        }
    }
}

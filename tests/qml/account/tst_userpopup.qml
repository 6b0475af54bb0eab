import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The header's account area and the user popup of the real main window, with the real
// Controller against the stand-in backend.
Item {
    id: root

    MainWindowHost {
        id: host
    }
    readonly property var win: host.window
    readonly property var area: host.part("accountArea")

    // Reads the clipboard back.
    TextInput {
        id: pasteId
        visible: false
    }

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
        id: loginClickSpy
        target: area
        signalName: "loginClicked"
    }
    SignalSpy {
        id: registerClickSpy
        target: area
        signalName: "registerClicked"
    }

    TestCase {
        name: "UserPopup"
        when: windowShown && host.ready

        readonly property int waitMs: 15000

        function named(item, name) {
            if (!item)
                return null;
            if (item.objectName === name)
                return item;
            var kids = item.children;
            for (var i = 0; i < kids.length; ++i) {
                var found = named(kids[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function signIn() {
            if (!Controller.getIsLogin()) {
                loginSpy.clear();
                Standin.signIn();
                tryVerify(function () { return loginSpy.count > 0; }, Tools.ms(waitMs), "loginSpy.count > 0");
            }
            verify(Controller.getIsLogin());
            tryVerify(host.signedInAndSettled, Tools.ms(waitMs), "host.signedInAndSettled");
        }

        function signOut() {
            if (Controller.getIsLogin()) {
                logoutSpy.clear();
                Controller.loginOut();
                tryVerify(function () { return logoutSpy.count > 0; }, Tools.ms(waitMs), "logoutSpy.count > 0");
            }
            verify(!Controller.getIsLogin());
        }

        function openPopup() {
            mouseClick(named(area, "accountHeaderArea"));
            tryVerify(function () { return area.popup.opened; }, Tools.ms(5000), "area.popup.opened");
        }

        function init() {
            signIn();
            host.loader2Id.source = "";
            host.mainFrameId.enabled = true;
            Standin.clearOpenedUrls();
            loginClickSpy.clear();
            registerClickSpy.clear();
        }

        function cleanup() {
            area.popup.close();
            host.part("partners").visible = false;
            host.loader2Id.source = "";
            host.mainFrameId.enabled = true;
        }

        // Signed out: "Login" and "Register", each opening its dialog.
        function test_signedOutButtons() {
            signOut();
            verify(named(area, "loginButtons").visible);
            verify(!named(area, "accountHeader").visible);
            mouseClick(named(area, "loginButton"));
            compare(loginClickSpy.count, 1);
            compare(host.dialog(), "qrc:/Login.qml");
            host.loader2Id.source = "";
            mouseClick(named(area, "registerButton"));
            compare(registerClickSpy.count, 1);
            compare(host.dialog(), "qrc:/Register.qml");
        }

        function test_head() {
            verify(!named(area, "loginButtons").visible);
            openPopup();
            compare(area.popup.width, 230);
            compare(area.popup.height, 264);
            compare(named(area.popup.contentItem, "popupUserName").text, UserInfo.getUserName());
            compare(named(area.popup.contentItem, "popupEmail").text, UserInfo.getEmail());
            var badge = named(named(area.popup.contentItem, "referralEntry"), "referralBadge");
            verify(badge.visible);
            compare(badge.children[0].text, "10% Commission");
        }

        // The copy icon puts the e-mail on the clipboard with the success toast.
        function test_copyEmail() {
            verify(UserInfo.getEmail() !== "");
            pasteId.text = "";
            openPopup();
            mouseClick(named(area.popup.contentItem, "copyEmail"));
            compare(host.tipsRectId.text, "Copy Success!");
            compare(host.tipsRectId.tipType, 1);
            pasteId.paste();
            compare(pasteId.text, UserInfo.getEmail());
        }

        function test_entry_data() {
            return [
                { tag: "CDKey", entry: "cdkEntry", loader: "qrc:/cdk.qml", frameEnabled: false },
                { tag: "Referral", entry: "referralEntry", opened: ["https://www.kiv.test/referral"] },
                { tag: "Partner", entry: "partnerEntry", partners: true },
                { tag: "Log Out", entry: "logOutEntry", signsOut: true }
            ];
        }

        // Each entry but "Language" (below) closes the popup and does its one thing.
        function test_entry(row) {
            openPopup();
            logoutSpy.clear();
            mouseClick(named(area.popup.contentItem, row.entry));
            tryVerify(function () { return !area.popup.visible; }, Tools.ms(5000), "!area.popup.visible");
            compare(String(host.loader2Id.source), row.loader === undefined ? "" : row.loader);
            compare(host.mainFrameId.enabled, row.frameEnabled === undefined);
            compare(Standin.openedUrls(), row.opened === undefined ? [] : row.opened);
            compare(host.part("partners").visible, row.partners === true);
            if (row.signsOut) {
                tryVerify(function () { return logoutSpy.count > 0; }, Tools.ms(waitMs), "logoutSpy.count > 0");
                verify(!Controller.getIsLogin());
            } else {
                verify(Controller.getIsLogin());
            }
        }

        function findLanguagePopup() {
            return area.popup.languagePopup;
        }
        function languageRow(name) {
            return named(findLanguagePopup().contentItem, name);
        }
        function rowText(name) {
            return languageRow(name).children[0];
        }
        function entryText(entry) {
            return named(area.popup.contentItem, entry).children[1].text;
        }

        // "Language" opens the language popup below and to the right of it, by a hover or
        // a click, and the user popup stays; the pointer over another entry closes it.
        function test_languageEntryOpensThePopup() {
            openPopup();
            var entry = named(area.popup.contentItem, "languageEntry");
            var popup = findLanguagePopup();
            verify(popup !== null);
            verify(!popup.visible);
            mouseMove(entry, 20, entry.height / 2);
            tryVerify(function () { return popup.opened; }, Tools.ms(5000), "popup.opened");
            var corner = entry.mapToItem(null, entry.width, entry.height);
            var place = popup.contentItem.mapToItem(null, 0, 0);
            verify(place.x > entry.mapToItem(null, 0, 0).x + entry.width / 2);
            verify(place.y >= corner.y - 8);
            mouseMove(named(area.popup.contentItem, "cdkEntry"), 20, 10);
            tryVerify(function () { return !popup.visible; }, Tools.ms(5000), "!popup.visible");
            verify(area.popup.opened);
            mouseClick(entry);
            tryVerify(function () { return popup.opened; }, Tools.ms(5000), "popup.opened");
            verify(area.popup.opened);
            compare(String(host.loader2Id.source), "");
            // Closing the user popup takes the language popup with it.
            area.popup.close();
            tryVerify(function () { return !popup.visible; }, Tools.ms(5000), "!popup.visible");
        }

        // The row of the window's current language is highlighted and at full opacity,
        // in both themes; any index but 0 counts as Chinese.
        function test_languageRows_data() {
            return [
                { tag: "English, light", language: 0, theme: 1, current: "englishRow", other: "chineseRow" },
                { tag: "Chinese, light", language: 1, theme: 1, current: "chineseRow", other: "englishRow" },
                { tag: "English, dark", language: 0, theme: 2, current: "englishRow", other: "chineseRow" },
                { tag: "Chinese, dark", language: 1, theme: 2, current: "chineseRow", other: "englishRow" },
                { tag: "index 4 as Chinese", language: 4, theme: 1, current: "chineseRow", other: "englishRow" }
            ];
        }
        function test_languageRows(row) {
            win.changeTheme(row.theme);
            win.currentLanguage = row.language;
            openPopup();
            mouseClick(named(area.popup.contentItem, "languageEntry"));
            tryVerify(function () { return findLanguagePopup().opened; }, Tools.ms(5000), "findLanguagePopup().opened");
            compare(rowText("englishRow").text, "English");
            compare(rowText("chineseRow").text, "中文簡體");
            verify(Qt.colorEqual(languageRow(row.current).color, win.languageSelectBgColor));
            verify(Qt.colorEqual(languageRow(row.other).color, win.languageUnSelectBgColor));
            compare(rowText(row.current).opacity, 1);
            compare(rowText(row.other).opacity, 0.6);
            win.currentLanguage = 0;
            win.changeTheme(1);
        }

        // Choosing a row closes both popups and switches: the user popup's texts are in the
        // new language the next time it opens, and the window's language follows.
        function test_chooseLanguage_data() {
            return [
                { tag: "中文簡體", rows: ["chineseRow"], language: 1,
                  logOut: "退出登錄", cdk: "兌換碼" },
                { tag: "中文簡體 then English", rows: ["chineseRow", "englishRow"], language: 0,
                  logOut: "Log Out", cdk: "CDKey" }
            ];
        }
        function test_chooseLanguage(row) {
            for (var i = 0; i < row.rows.length; ++i) {
                openPopup();
                mouseClick(named(area.popup.contentItem, "languageEntry"));
                var popup = findLanguagePopup();
                tryVerify(function () { return popup.opened; }, Tools.ms(5000), "popup.opened");
                mouseClick(languageRow(row.rows[i]));
                tryVerify(function () { return !popup.visible && !area.popup.visible; }, Tools.ms(5000), "!popup.visible && !area.popup.visible");
            }
            // The main window's switch: its language and the extraction example follow.
            compare(win.currentLanguage, row.language);
            compare(win.apiExampleText, row.language === 0 ? Controller.getApiExample()
                                                           : Controller.getApiExampleCN());
            compare(Controller.getCurrentLanguage(), row.language);
            compare(entryText("logOutEntry"), row.logOut);
            compare(entryText("cdkEntry"), row.cdk);
            win.switchLanguage(0);
        }

        // "Log Out" with nobody signed in (a header left behind) opens the Login dialog.
        function test_logOutSignedOut() {
            signOut();
            area.signedIn = true;
            openPopup();
            var sent = Standin.postedTo("/api/logout");
            mouseClick(named(area.popup.contentItem, "logOutEntry"));
            compare(String(host.loader2Id.source), "qrc:/Login.qml");
            compare(Standin.postedTo("/api/logout"), sent);
        }
    }
}

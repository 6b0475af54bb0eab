import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"

// The header's account area and the user popup, with the real Controller against the
// stand-in backend.
MainWindowHarness {
    id: root

    AccountArea {
        id: area
        x: 900
        y: 20
        signedIn: Controller.getIsLogin()
        userName: UserInfo.getUserName()
        email: UserInfo.getEmail()
    }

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
        when: windowShown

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
                tryVerify(function () { return loginSpy.count > 0; }, waitMs);
            }
            verify(Controller.getIsLogin());
            area.userName = UserInfo.getUserName();
            area.email = UserInfo.getEmail();
            area.signedIn = true;
        }

        function signOut() {
            if (Controller.getIsLogin()) {
                logoutSpy.clear();
                Controller.loginOut();
                tryVerify(function () { return logoutSpy.count > 0; }, waitMs);
            }
            verify(!Controller.getIsLogin());
            area.signedIn = false;
        }

        function openPopup() {
            mouseClick(named(area, "accountHeaderArea"));
            tryVerify(function () { return area.popup.opened; });
        }

        function init() {
            signIn();
            root.seamLog = [];
            root.loader2Id.source = "";
            root.mainFrameId.enabled = true;
            Standin.clearOpenedUrls();
            loginClickSpy.clear();
            registerClickSpy.clear();
        }

        function cleanup() {
            area.popup.close();
            root.loader2Id.source = "";
            root.mainFrameId.enabled = true;
        }

        // Signed out: "Login" and "Register", each opening its dialog.
        function test_signedOutButtons() {
            signOut();
            verify(named(area, "loginButtons").visible);
            verify(!named(area, "accountHeader").visible);
            mouseClick(named(area, "loginButton"));
            compare(loginClickSpy.count, 1);
            mouseClick(named(area, "registerButton"));
            compare(registerClickSpy.count, 1);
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
            compare(root.tipsRectId.text, "Copy Success!");
            compare(root.tipsRectId.tipType, 1);
            pasteId.paste();
            compare(pasteId.text, UserInfo.getEmail());
        }

        function test_entry_data() {
            return [
                { tag: "CDKey", entry: "cdkEntry", loader: "qrc:/cdk.qml", frameEnabled: false },
                { tag: "Referral", entry: "referralEntry", opened: ["https://www.kiv.test/referral"] },
                { tag: "Partner", entry: "partnerEntry", seam: ["openPartner"] },
                { tag: "Language", entry: "languageEntry", seam: ["openLanguage"] },
                { tag: "Log Out", entry: "logOutEntry", signsOut: true }
            ];
        }

        // Each entry closes the popup and does its one thing.
        function test_entry(row) {
            openPopup();
            logoutSpy.clear();
            mouseClick(named(area.popup.contentItem, row.entry));
            tryVerify(function () { return !area.popup.visible; });
            compare(String(root.loader2Id.source), row.loader === undefined ? "" : row.loader);
            compare(root.mainFrameId.enabled, row.frameEnabled === undefined);
            compare(Standin.openedUrls(), row.opened === undefined ? [] : row.opened);
            compare(root.seamLog, row.seam === undefined ? [] : row.seam);
            if (row.signsOut) {
                tryVerify(function () { return logoutSpy.count > 0; }, waitMs);
                verify(!Controller.getIsLogin());
            } else {
                verify(Controller.getIsLogin());
            }
        }

        // "Log Out" with nobody signed in opens the Login dialog.
        function test_logOutSignedOut() {
            openPopup();
            signOut();
            area.signedIn = true;
            var sent = Standin.postedTo("/api/logout");
            mouseClick(named(area.popup.contentItem, "logOutEntry"));
            compare(String(root.loader2Id.source), "qrc:/Login.qml");
            compare(Standin.postedTo("/api/logout"), sent);
        }
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The real main window's own answers to the Controller: the client IP check (the banner,
// the IP-check row and the IP tips), the configuration, the update check, a reply that is
// no JSON, and the header after a sign-in and a sign-out.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window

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
        id: checkIpSpy
        target: Controller
        signalName: "checkIpStatus"
    }

    TestCase {
        name: "MainWindowHandlers"
        when: windowShown && host.ready

        readonly property var banner: host.part("mainlandBanner")
        readonly property var address: host.part("checkIpAddress")
        readonly property var area: host.part("accountArea")
        readonly property var billing: host.part("billingBox")

        function signOut() {
            if (!Controller.getIsLogin())
                return;
            logoutSpy.clear();
            Controller.loginOut();
            tryVerify(function() { return logoutSpy.count > 0; }, Tools.ms(10000), "logoutSpy.count > 0");
        }

        function initTestCase() {
            Standin.setPriceImages("qrc:/image/adv.png", "qrc:/image/adv_flow.png");
        }

        function init() {
            host.loader2Id.source = "";
            host.loader3Id.source = "";
            host.loadingId.visible = false;
            win.tips = "";
            win.isCheckByUser = false;
            win.isIpCheckByUser = false;
            host.clearToasts();
            Standin.clearRequests();
        }

        function cleanupTestCase() {
            Standin.setPriceImages("qrc:/image/adv.png", "qrc:/image/adv_flow.png");
            signOut();
        }

        // ---- the client IP check -------------------------------------------------------

        function test_checkIp_data() {
            return [
                { tag: "refused", status: false, byUser: false, dialog: "qrc:/Tips2.qml",
                  banner: true, colour: "#ff5764" },
                { tag: "refused, asked by the user", status: false, byUser: true,
                  dialog: "qrc:/Tips2.qml", banner: true, colour: "#ff5764" },
                { tag: "allowed", status: true, byUser: false, dialog: "", banner: false,
                  colour: "#4164F6" },
                // The user's own check shows its answer.
                { tag: "allowed, asked by the user", status: true, byUser: true,
                  dialog: "qrc:/Tips.qml", banner: false, colour: "#4164F6" }
            ];
        }
        function test_checkIp(data) {
            // The banner from the other answer, which this one must change.
            banner.visible = data.status;
            win.isIpCheckByUser = data.byUser;
            Controller.checkIpStatus(data.status, "203.0.113.9", "The answer's text");
            compare(win.checkIpAddress, "203.0.113.9");
            compare(address.text, "203.0.113.9");
            verify(Qt.colorEqual(address.color, data.colour), String(address.color));
            compare(banner.visible, data.banner);
            compare(host.dialog(), data.dialog);
            compare(win.tips, data.dialog === "" ? "" : "The answer's text");
            if (data.dialog === "qrc:/Tips2.qml") {
                compare(findChild(host.loader2Id.item, "ipText").text, "203.0.113.9");
                compare(findChild(host.loader2Id.item, "tipsText").text, "The answer's text");
            }
            // The flag belongs to the answer it was set for.
            compare(win.isIpCheckByUser, false);
            banner.visible = false;
        }

        // The user's IP check and the user's update question each keep their own flag: the
        // answer to one leaves the other's question open.
        function test_askedFlagsAreApart_data() {
            return [
                { tag: "an IP answer while the update question waits", first: "ip" },
                { tag: "an update answer while the IP check waits", first: "update" }
            ];
        }
        function test_askedFlagsAreApart(data) {
            win.isCheckByUser = true;
            win.isIpCheckByUser = true;
            var areas = Standin.postedTo("/v2/get_area_list");
            for (var i = 0; i < 2; ++i) {
                var ip = (i === 0) === (data.first === "ip");
                if (ip) {
                    Controller.checkIpStatus(true, "203.0.113.9", "The answer's text");
                    compare(host.dialog(), "qrc:/Tips.qml", "the asked-for IP answer is shown");
                    compare(win.tips, "The answer's text");
                    compare(win.isIpCheckByUser, false);
                    host.loader2Id.source = "";
                } else {
                    Controller.updateStatus(false, "");
                    // Asked for: the dialog with the version text, no start-up requests.
                    compare(String(host.loader3Id.source), "qrc:/Update.qml");
                    compare(Standin.postedTo("/v2/get_area_list"), areas);
                    host.loader3Id.source = "";
                }
                if (i === 0)
                    compare(ip ? win.isCheckByUser : win.isIpCheckByUser, true,
                            "the other question is still open");
            }
            win.isCheckByUser = false;
        }

        // A "Check" that the service never answers ends: after the re-sends the IP-check
        // row and the IP tips say that the check failed.
        function test_checkWithoutAnswer() {
            if (!Controller.getIsLogin()) {
                loginSpy.clear();
                Standin.signIn();
                tryVerify(host.signedInAndSettled, Tools.ms(20000), "the sign-in ends");
            }
            verify(Standin.endRequestsInFlight(), "a request of an earlier case still on its way");
            // As after the splash's hand-over, which the harness stands in for.
            Controller.setIsStartCreateOver(true);
            // An answer first: it ends whatever failures of the check came before.
            checkIpSpy.clear();
            Controller.checkIp();
            tryVerify(function() { return checkIpSpy.count > 0; }, Tools.ms(20000),
                      "the check is answered");
            host.loader2Id.source = "";
            for (var i = 0; i < 4; ++i)
                Standin.silenceNext("/api/check_ip");
            Standin.passDeadlinesWhenHeld(true);
            var sent = Standin.postedTo("/api/check_ip");
            var button = host.part("checkIpButton");
            verify(button, "checkIpButton");
            button.clicked();
            tryVerify(function() { return host.dialog() === "qrc:/Tips2.qml"; }, Tools.ms(30000),
                      "the check that gave up is shown");
            Standin.passDeadlinesWhenHeld(false);
            compare(Standin.postedTo("/api/check_ip") - sent, 4);
            compare(win.tips, "The network is unavailable.");
            // No answer, no address.
            compare(address.text, "***.***.***.***");
            verify(Qt.colorEqual(address.color, "#ff5764"), String(address.color));
            compare(win.isIpCheckByUser, false);
            host.loader2Id.source = "";
            banner.visible = false;
            signOut();
        }

        // ---- the configuration ---------------------------------------------------------

        function test_configuration_data() {
            return [
                { tag: "answered, account stored", status: true, stored: true, autoLogin: 1,
                  image: true },
                { tag: "answered, no password stored", status: true, stored: false,
                  autoLogin: 0, image: true },
                { tag: "failed", status: false, stored: true, autoLogin: 0, image: false }
            ];
        }
        function test_configuration(data) {
            signOut();
            Standin.storeAccount(Standin.accountUser(), Standin.accountUser(), data.stored);
            // The answer's price image, which the billing box takes up.
            Standin.setPriceImages(Standin.imageUrl, Standin.imageUrl);
            var image = findChild(billing, "priceImage");
            var before = Standin.postedTo("/api/auto_login");
            loginSpy.clear();
            Controller.getConfigStatus(data.status, "");
            compare(Standin.postedTo("/api/auto_login") - before, data.autoLogin);
            compare(String(image.source) === Standin.imageUrl, data.image);
            Standin.setPriceImages("qrc:/image/adv.png", "qrc:/image/adv_flow.png");
            billing.updatePriceImage();
            // The sign-in's answer, before the next case.
            if (data.autoLogin > 0)
                tryVerify(function() { return loginSpy.count > 0; }, Tools.ms(10000), "the sign-in ends");
            signOut();
            Standin.signOut();
        }

        // ---- the update check ----------------------------------------------------------

        function test_updateCheck_data() {
            return [
                { tag: "offered", status: true, byUser: false, dialog: true, requests: 0 },
                { tag: "offered, asked", status: true, byUser: true, dialog: true, requests: 0 },
                // Nothing to offer, nobody asked: the start-up goes on without a dialog.
                { tag: "current", status: false, byUser: false, dialog: false, requests: 1 },
                { tag: "current, asked", status: false, byUser: true, dialog: true, requests: 0 }
            ];
        }
        function test_updateCheck(data) {
            Standin.setUpdate(data.status, false, "Notes");
            win.isCheckByUser = data.byUser;
            var advert = Standin.postedTo("/api/advert");
            var partners = Standin.postedTo("/api/get_partner_info");
            var areas = Standin.postedTo("/v2/get_area_list");
            Controller.updateStatus(data.status, "");
            compare(win.updateOffered, data.status);
            compare(host.part("updateButton").visible, data.status);
            compare(String(host.loader3Id.source), data.dialog ? "qrc:/Update.qml" : "");
            compare(Standin.postedTo("/api/advert") - advert, data.requests);
            compare(Standin.postedTo("/api/get_partner_info") - partners, data.requests);
            compare(Standin.postedTo("/v2/get_area_list") - areas, data.requests);
            // Without a dialog the flag is spent at once; the dialog spends it as it closes.
            if (!data.dialog)
                compare(win.isCheckByUser, false);
            host.loader3Id.source = "";
            win.isCheckByUser = false;
            Controller.updateStatus(false, "");
        }

        // ---- a reply that is no JSON ---------------------------------------------------

        function test_jsonError() {
            host.loadingId.visible = true;
            Controller.jsonError();
            verify(!host.loadingId.visible);
            compare(host.dialog(), "qrc:/Tips.qml");
            compare(win.tips, "The network proxy fails to be used!");
            compare(findChild(host.loader2Id.item, "tipsText").text,
                    "The network proxy fails to be used!");
        }

        // ---- the header ----------------------------------------------------------------

        // A sign-in fills the header from the account, a refused one leaves it, and a
        // sign-out empties it.
        function test_header() {
            signOut();
            compare(area.signedIn, false);
            compare(area.userName, "--");
            compare(billing.ipBalance, "******");
            compare(billing.flowBalance, "******");

            Controller.loginStatus(false, "refused");
            compare(area.signedIn, false);
            compare(area.userName, "--");

            Standin.setIpNums(37);
            Standin.setFlowBalance(12340);
            var todayAssigned = host.rotatingPages.todayPage.assignCount;
            loginSpy.clear();
            Standin.signIn();
            tryVerify(function() { return loginSpy.count > 0; }, Tools.ms(10000), "loginSpy.count > 0");
            tryVerify(host.signedInAndSettled, Tools.ms(10000), "host.signedInAndSettled");
            compare(area.signedIn, true);
            compare(area.userName, UserInfo.getUserName());
            compare(area.email, UserInfo.getEmail());
            compare(findChild(area, "userNameText").text, UserInfo.getUserName());
            compare(billing.ipBalance, "37");
            compare(billing.flowBalance, "12.34");
            // The list pages take the signed-in user's lines.
            verify(host.rotatingPages.todayPage.assignCount > todayAssigned);

            signOut();
            compare(area.signedIn, false);
            compare(area.userName, "--");
            compare(area.email, "");
            compare(billing.ipBalance, "******");
            compare(billing.flowBalance, "******");
            Standin.setIpNums(20);
        }
    }
}

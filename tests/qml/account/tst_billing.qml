import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The header's billing box of the real main window, with the real Controller against the
// stand-in backend.
Item {
    id: root

    MainWindowHost {
        id: host
    }
    readonly property var win: host.window
    readonly property var box: host.part("billingBox")

    SignalSpy {
        id: modeSpy
        target: Controller
        signalName: "changeBillingMode"
    }
    SignalSpy {
        id: ipStatusSpy
        target: Controller
        signalName: "getUserIpNumsStatus"
    }
    SignalSpy {
        id: ipTimeoutSpy
        target: Controller
        signalName: "getUserIpNumsTimeout"
    }
    SignalSpy {
        id: flowStatusSpy
        target: Controller
        signalName: "getUserFlowStatus"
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

    TestCase {
        name: "BillingBox"
        when: windowShown && host.ready

        readonly property int waitMs: 15000
        readonly property string ipPath: "/api/get_ip_balance"
        readonly property string flowPath: "/api/get_flow_balance"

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

        function text(name) {
            return named(box, name).text;
        }

        function signIn() {
            if (Controller.getIsLogin())
                return;
            loginSpy.clear();
            Standin.signIn();
            tryVerify(function () { return loginSpy.count > 0; }, Tools.ms(waitMs), "loginSpy.count > 0");
            verify(Controller.getIsLogin());
            tryVerify(host.signedInAndSettled, Tools.ms(waitMs), "host.signedInAndSettled");
        }

        function signOut() {
            if (!Controller.getIsLogin())
                return;
            logoutSpy.clear();
            Controller.loginOut();
            tryVerify(function () { return logoutSpy.count > 0; }, Tools.ms(waitMs), "logoutSpy.count > 0");
            verify(!Controller.getIsLogin());
        }

        function setMode(mode) {
            Controller.changeBillingMode(mode);
            compare(box.isUseIp, mode === 0);
        }

        // The transport's usual deadline; rows that wait for a time-out shorten it.
        readonly property int deadlineMs: 10000

        function initTestCase() {
            Standin.setTimeoutPeriod(Tools.ms(deadlineMs));
            signIn();
        }

        function cleanup() {
            Standin.setTimeoutPeriod(Tools.ms(deadlineMs));
        }

        function init() {
            signIn();
            host.loader2Id.source = "";
            Standin.clearOpenedUrls();
            modeSpy.clear();
            ipStatusSpy.clear();
            ipTimeoutSpy.clear();
            flowStatusSpy.clear();
        }

        function test_mode_data() {
            return [
                { tag: "traffic", mode: 1, label: "Traffic Balance:", unit: "G", byIp: false,
                  linePath: "/i/get_line_list", rechargeMode: 1 },
                { tag: "IP count", mode: 0, label: "IP Balance:", unit: "IPs", byIp: true,
                  linePath: "/v2/get_line_list", rechargeMode: 0 }
            ];
        }

        // The mode's labels, the billing of new binds, the catalogue variant of the line
        // list that is asked for again, and the lists of the pages.
        function test_mode(row) {
            // Start from the other mode, with the popup open.
            setMode(1 - row.mode);
            box.popup.open();
            tryVerify(function () { return box.popup.opened; }, Tools.ms(5000), "box.popup.opened");
            var before = Standin.requestCount(row.linePath);
            var apiPage = host.rotatingPages.apiProxyPage;
            apiPage.linkInput.text = "";
            var todayAssigned = host.rotatingPages.todayPage.assignCount;

            Controller.changeBillingMode(row.mode);

            compare(box.isUseIp, row.byIp);
            compare(text("balanceLabel"), row.label);
            compare(text("balanceUnit"), row.unit);
            compare(Controller.getIsAuthByIp(), row.byIp);
            compare(win.rechargeMode, row.rechargeMode);
            tryVerify(function () { return !box.popup.visible; }, Tools.ms(5000), "!box.popup.visible");
            tryVerify(function () { return Standin.requestCount(row.linePath) > before; }, Tools.ms(waitMs), "Standin.requestCount(row.linePath) > before");
            // The main window builds the extraction link again and gives the Today page the
            // lines of the new mode.
            verify(apiPage.linkInput.text !== "", "the extraction link is built again");
            verify(host.rotatingPages.todayPage.assignCount > todayAssigned);
        }

        // Signed out, the mode still switches, but no line list is asked for.
        function test_modeSignedOutAsksForNoLines() {
            signOut();
            var traffic = Standin.postedTo("/i/get_line_list");
            var ip = Standin.postedTo("/v2/get_line_list");
            setMode(1);
            compare(text("balanceLabel"), "Traffic Balance:");
            compare(Controller.getIsAuthByIp(), false);
            setMode(0);
            compare(Controller.getIsAuthByIp(), true);
            compare(Standin.postedTo("/i/get_line_list"), traffic);
            compare(Standin.postedTo("/v2/get_line_list"), ip);
        }

        // A row of the popup raises the mode signal; the handler then closes the popup.
        function test_popupRowRaisesTheMode_data() {
            return [
                { tag: "traffic row", from: 0, row: "billingModeTraffic", mode: 1 },
                { tag: "IP row", from: 1, row: "billingModeIp", mode: 0 }
            ];
        }

        function test_popupRowRaisesTheMode(row) {
            setMode(row.from);
            modeSpy.clear();
            mouseClick(named(box, "balanceField"));
            tryVerify(function () { return box.popup.opened; }, Tools.ms(5000), "box.popup.opened");
            var current = named(box.popup.contentItem, row.from === 0 ? "billingModeIp"
                                                                      : "billingModeTraffic");
            verify(named(current, "billingModeCheck").visible);
            var target = named(box.popup.contentItem, row.row);
            verify(!named(target, "billingModeCheck").visible);
            mouseClick(target);
            compare(modeSpy.count, 1);
            compare(modeSpy.signalArguments[0][0], row.mode);
            tryVerify(function () { return !box.popup.visible; }, Tools.ms(5000), "!box.popup.visible");
            compare(box.isUseIp, row.mode === 0);
        }

        function test_refresh_data() {
            return [
                { tag: "IP, answer", mode: 0, ipNums: 37, shows: "37", spy: "ipStatus" },
                { tag: "IP, refused", mode: 0, refuse: true, spy: "ipStatus" },
                { tag: "IP, no answer", mode: 0, silence: true, spy: "ipTimeout" },
                { tag: "IP, network error", mode: 0, fail: 503, spy: "ipTimeout" },
                { tag: "traffic, answer", mode: 1, flow: 12340, shows: "12.34", spy: "flow" },
                { tag: "traffic, refused", mode: 1, refuse: true, spy: "flow" },
                { tag: "traffic, no answer", mode: 1, silence: true, spy: "flow" },
                { tag: "traffic, network error", mode: 1, fail: 503, spy: "flow" }
            ];
        }

        // The icon turns from the click until the one signal that ends its request.
        function test_refresh(row) {
            setMode(row.mode);
            var path = row.mode === 0 ? ipPath : flowPath;
            if (row.ipNums !== undefined)
                Standin.setIpNums(row.ipNums);
            if (row.flow !== undefined)
                Standin.setFlowBalance(row.flow);
            if (row.refuse)
                Standin.refuseNext(path, -1, "refused");
            if (row.silence)
                Standin.silenceNext(path);
            if (row.fail)
                Standin.failNext(path, row.fail);
            // No answer and a network error both end with the deadline.
            if (row.silence || row.fail)
                Standin.setTimeoutPeriod(700);
            var shownBefore = text("balanceValue");
            // Counted as they leave: under load a request can reach its short deadline
            // before the stand-in has read it.
            var before = Standin.postedTo(path);
            var icon = named(box, "billingRefresh");

            mouseClick(icon);
            verify(box.refreshing);

            var spy = row.spy === "ipStatus" ? ipStatusSpy
                    : (row.spy === "ipTimeout" ? ipTimeoutSpy : flowStatusSpy);
            tryVerify(function () { return spy.count > 0; }, Tools.ms(waitMs), "spy.count > 0");
            verify(!box.refreshing);
            tryCompare(icon, "rotation", 0, Tools.ms(5000));
            compare(Standin.postedTo(path), before + 1);
            compare(text("balanceValue"), row.shows === undefined ? shownBefore : row.shows);
            if (row.spy === "flow")
                compare(flowStatusSpy.signalArguments[0][0], row.shows !== undefined);
            if (row.spy === "ipStatus")
                compare(ipStatusSpy.signalArguments[0][0], row.shows !== undefined);
        }

        // Without a user the icon does not turn: the Login dialog opens with the error
        // toast and nothing is asked for.
        function test_refreshSignedOut_data() {
            return [ { tag: "IP", mode: 0 }, { tag: "traffic", mode: 1 } ];
        }

        function test_refreshSignedOut(row) {
            signOut();
            setMode(row.mode);
            var ip = Standin.postedTo(ipPath);
            var flow = Standin.postedTo(flowPath);
            mouseClick(named(box, "billingRefresh"));
            verify(!box.refreshing);
            compare(host.loader2Id.source, "qrc:/Login.qml");
            compare(host.tipsRectId.text, "Please log in first!");
            compare(host.tipsRectId.tipType, 0);
            compare(Standin.postedTo(ipPath), ip);
            compare(Standin.postedTo(flowPath), flow);
        }

        // Price images come only from https or qrc:/; anything else shows the built-in
        // image of the mode. An https image loads through the deployment's CA.
        function test_priceImage_data() {
            return [
                { tag: "defaults", ip: "qrc:/image/adv.png", flow: "qrc:/image/adv_flow.png",
                  showsIp: "qrc:/image/adv.png", showsFlow: "qrc:/image/adv_flow.png" },
                { tag: "https from the service", ip: Standin.imageUrl, flow: Standin.imageUrl,
                  showsIp: Standin.imageUrl, showsFlow: Standin.imageUrl },
                { tag: "plain http", ip: Standin.imageUrl.replace("https:", "http:"),
                  flow: "http://127.0.0.1:9/flow.png",
                  showsIp: "qrc:/image/adv.png", showsFlow: "qrc:/image/adv_flow.png" },
                { tag: "file", ip: "file:///etc/hostname", flow: "file:///etc/hostname",
                  showsIp: "qrc:/image/adv.png", showsFlow: "qrc:/image/adv_flow.png" },
                { tag: "data image", ip: "data:image/png;base64,iVBORw0KGgo=",
                  flow: "data:image/png;base64,iVBORw0KGgo=",
                  showsIp: "qrc:/image/adv.png", showsFlow: "qrc:/image/adv_flow.png" },
                { tag: "https without a host", ip: "https:///x.png", flow: "https:x.png",
                  showsIp: "qrc:/image/adv.png", showsFlow: "qrc:/image/adv_flow.png" },
                { tag: "empty", ip: "", flow: "",
                  showsIp: "qrc:/image/adv.png", showsFlow: "qrc:/image/adv_flow.png" }
            ];
        }

        function test_priceImage(row) {
            Standin.setPriceImages(row.ip, row.flow);
            var image = named(box, "priceImage");
            setMode(0);
            box.updatePriceImage();
            compare(String(image.source), row.showsIp);
            tryCompare(image, "status", Image.Ready, Tools.ms(waitMs));
            verify(image.sourceSize.width > 0);
            setMode(1);
            compare(String(image.source), row.showsFlow);
            tryCompare(image, "status", Image.Ready, Tools.ms(waitMs));
        }

        function cleanupTestCase() {
            Standin.setPriceImages("qrc:/image/adv.png", "qrc:/image/adv_flow.png");
        }

        // The price image and the cart open the recharge page of the sign-in answer.
        function test_rechargeLinks_data() {
            return [ { tag: "price image", name: "priceImage" }, { tag: "cart", name: "cartButton" } ];
        }

        function test_rechargeLinks(row) {
            verify(Controller.getRechargeUrl() !== "");
            mouseClick(named(box, row.name));
            compare(Standin.openedUrls(), [Controller.getRechargeUrl()]);
        }

        // Static Residential IPs hides the box.
        function test_hiddenOnTheStaticTab() {
            host.staticTabId.checked = true;
            verify(!box.visible);
            host.rotatingTabId.checked = true;
            verify(box.visible);
        }
    }
}

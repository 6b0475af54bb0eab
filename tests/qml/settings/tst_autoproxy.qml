import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The port automatic-proxy page ("Auto Proxy") beside the extraction-link page of the real
// main window, over the real Controller on the stand-in backend and the stand-in engine,
// which records the extraction calls.
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1600
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var page: host.rotatingPages ? host.rotatingPages.autoProxyPage : null
    readonly property var apiPage: host.rotatingPages ? host.rotatingPages.apiProxyPage : null

    SignalSpy {
        id: jsonErrorSpy
        target: Controller
        signalName: "jsonError"
    }
    SignalSpy {
        id: areaSpy
        target: Controller
        signalName: "getAreaListStatus"
    }

    TestCase {
        name: "AutoProxyPage"
        when: windowShown && host.ready

        readonly property string extractPath: "/api/batch_get_ip"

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

        function loadAreaTree() {
            if (Controller.getCountryNameList().length > 0)
                return;
            areaSpy.clear();
            Controller.getAreaList();
            areaSpy.wait(Tools.ms(10000));
        }

        function startButton() {
            return findChild(page, "autoStartButton");
        }

        // Types keys into an input the way a user does (the validator sees each key).
        function typeInto(edit, keys) {
            edit.input.forceActiveFocus();
            edit.input.selectAll();
            host.key(Qt.Key_Backspace);
            for (var i = 0; i < keys.length; ++i)
                host.key(keys.charAt(i));
        }

        function init() {
            host.rotatingTabId.checked = true;
            findChild(host.rotatingPages, "autoProxyTab").checked = true;
            host.loader2Id.source = "";
            win.tips = "";
            host.tipsRectId.text = "";
            jsonErrorSpy.clear();
            if (page.running)
                page.stop();
            page.clearFilters();
            page.beginPortInput.text = "40000";
            page.portNumInput.text = "10";
            page.switchTimeInput.text = "10";
        }

        function cleanupTestCase() {
            if (page.running)
                page.stop();
            Standin.setMinuteMs(60000);
            Standin.stopEngine();
            signOut();
        }

        // Each number is stored as it is typed, before any start; keys that cannot lead
        // to a valid number are refused.
        function test_numbersStoredAsTyped_data() {
            return [
                { tag: "switch time 5", input: "switchTimeInput", keys: "5", shown: "5",
                  getter: "getAutoSwitchTimerForApi", stored: 5 },
                { tag: "switch time 10000", input: "switchTimeInput", keys: "10000",
                  shown: "10000", getter: "getAutoSwitchTimerForApi", stored: 10000 },
                { tag: "switch time 10001 stops at 1000", input: "switchTimeInput",
                  keys: "10001", shown: "1000", getter: "getAutoSwitchTimerForApi",
                  stored: 1000 },
                { tag: "port num 250", input: "portNumInput", keys: "250", shown: "250",
                  getter: "getAutoProxyPortNum", stored: 250 },
                { tag: "port num leading zero refused", input: "portNumInput", keys: "05",
                  shown: "5", getter: "getAutoProxyPortNum", stored: 5 },
                { tag: "port num 1001 stops at 100", input: "portNumInput", keys: "1001",
                  shown: "100", getter: "getAutoProxyPortNum", stored: 100 },
                { tag: "begin port 65535", input: "beginPortInput", keys: "65535",
                  shown: "65535", getter: "getAutoProxyStartPort", stored: 65535 },
                { tag: "begin port 65536 stops at 6553", input: "beginPortInput",
                  keys: "65536", shown: "6553", getter: "getAutoProxyStartPort",
                  stored: 6553 },
                { tag: "begin port letters refused", input: "beginPortInput", keys: "4a1",
                  shown: "41", getter: "getAutoProxyStartPort", stored: 41 }
            ];
        }
        function test_numbersStoredAsTyped(row) {
            typeInto(page[row.input], row.keys);
            compare(page[row.input].text, row.shown);
            compare(Controller[row.getter](), row.stored);
            verify(!page.running);
        }

        // An emptied input leaves its setting as it was.
        function test_emptiedInputKeepsSetting() {
            page.portNumInput.text = "30";
            page.portNumInput.text = "";
            compare(Controller.getAutoProxyPortNum(), 30);
        }

        function test_addressColour_data() {
            return [
                { tag: "empty", text: "", wrong: false },
                { tag: "incomplete", text: "88.88", wrong: true },
                { tag: "complete", text: "88.88.0.0", wrong: false },
                { tag: "number above 255", text: "88.88.256.1", wrong: true }
            ];
        }
        function test_addressColour(row) {
            page.startIpInput.text = row.text;
            compare(Qt.colorEqual(page.startIpInput.color, "#ff5764"), row.wrong);
        }

        function test_startWithEmptyInput_data() {
            return [
                { tag: "begin port", input: "beginPortInput" },
                { tag: "port num", input: "portNumInput" },
                { tag: "switch time", input: "switchTimeInput" }
            ];
        }
        function test_startWithEmptyInput(row) {
            signIn();
            var sent = Standin.engineRequests(extractPath).length;
            page[row.input].text = "";
            mouseClick(startButton());
            compare(jsonErrorSpy.count, 1);
            verify(!page.running);
            compare(startButton().btText, "Start Auto Proxy");
            compare(Standin.engineRequests(extractPath).length, sent);
        }

        // The automatic proxy calls the engine's API: without a started engine Start says
        // so, sends nothing and the page stays stopped.
        function test_startWithoutEngine() {
            signIn();
            Controller.stopApiAutoProxy();
            var started = Controller.getIsStart();
            Standin.setIsStart(false);
            page.beginPortInput.text = "40000";
            page.portNumInput.text = "1";
            var sent = Standin.engineRequests(extractPath).length;
            mouseClick(startButton());
            var running = page.running;
            var toast = host.tipsRectId.text;
            var type = host.tipsRectId.tipType;
            Standin.setIsStart(started);
            verify(!running);
            compare(toast, "Please start the proxy first!");
            compare(type, 0);
            compare(startButton().btText, "Start Auto Proxy");
            compare(Standin.engineRequests(extractPath).length, sent);
        }

        function test_startSignedOut() {
            signOut();
            mouseClick(startButton());
            compare(String(host.loader2Id.source), "qrc:/Login.qml");
            compare(host.tipsRectId.text, "Please log in first!");
            verify(!page.running);
            compare(jsonErrorSpy.count, 0);
        }

        // Start extracts with this page's values as JSON; the extraction page building
        // its own link afterwards changes nothing of what the next switch asks for.
        function test_startUsesOwnRequest() {
            signIn();
            verify(Standin.startEngine(5), "the stand-in engine is ready");
            Standin.setMinuteMs(1500);
            var begin = Standin.startPort();
            page.countryCombox.currentText = "US";
            page.beginPortInput.text = String(begin);
            page.portNumInput.text = "2";
            page.switchTimeInput.text = "1";
            var sent = Standin.engineRequests(extractPath).length;

            mouseClick(startButton());
            verify(page.running);
            compare(startButton().btText, "Stop Auto Proxy");
            compare(page.switchTimeInput.text, String(Controller.getAutoSwitchTimerForApi()));
            tryVerify(function() { return Standin.engineRequests(extractPath).length > sent; },
                      Tools.ms(10000), "Standin.engineRequests(extractPath).length > sent");
            var first = Standin.engineRequests(extractPath)[sent];
            compare(first.num, "2");
            compare(first.port, String(begin));
            compare(first.t, "json");
            compare(first.country, "US");

            // The extraction page's link: other count, port, filters and type.
            apiPage.numberInput.text = "1";
            apiPage.portInput.text = String(begin + 3);
            apiPage.generate(true);
            verify(apiPage.linkInput.text.indexOf("t=txt") > 0);

            tryVerify(function() { return Standin.engineRequests(extractPath).length > sent + 1; },
                      Tools.ms(10000), "Standin.engineRequests(extractPath).length > sent + 1");
            var next = Standin.engineRequests(extractPath)[sent + 1];
            compare(next.num, "2");
            compare(next.port, String(begin));
            compare(next.t, "json");
            compare(next.country, "US");

            mouseClick(startButton());
            verify(!page.running);
            compare(startButton().btText, "Start Auto Proxy");
            Standin.setMinuteMs(60000);
        }

        // Without a balance the start opens the buy dialog and calls nothing; the switches
        // after it call nothing either and ask for the balance again, but never put the buy
        // dialog over the one the user opened meanwhile (here the voucher's).
        function test_noBalanceTellsOncePerStart() {
            signIn();
            verify(Standin.startEngine(5), "the stand-in engine is ready");
            // The page's own state aside (an earlier case showed a stop it did not make).
            Controller.stopApiAutoProxy();
            // A late balance answer of the sign-in would give the client its IPs back.
            verify(Standin.endRequestsInFlight(), "the sign-in's answers have come");
            verify(Controller.getIsAuthByIp(), "billed by IP count, as the sign-in leaves it");
            var ipBefore = UserInfo.getIpNums();
            var flowBefore = UserInfo.getFlowBalance();
            Standin.setIpNums(0);
            Standin.setLocalBalances(0, 0);
            Standin.setMinuteMs(200);
            page.beginPortInput.text = String(Standin.startPort());
            page.portNumInput.text = "1";
            page.switchTimeInput.text = "1";
            var sent = Standin.engineRequests(extractPath).length;
            var asked = function() {
                return Standin.postedTo("/api/get_ip_balance")
                        + Standin.postedTo("/api/get_flow_balance");
            };
            var before = asked();

            mouseClick(startButton());
            verify(page.running);
            compare(String(host.loader2Id.source), "qrc:/TipsBuy.qml");
            compare(asked(), before + 1);
            host.loader2Id.source = "";
            win.openVoucher();
            tryVerify(function() { return asked() >= before + 3; }, Tools.ms(20000),
                      "two more switches ask for the balance");
            compare(String(host.loader2Id.source), "qrc:/cdk.qml");
            compare(Standin.engineRequests(extractPath).length, sent);

            // The voucher dialog closes (its frame enabled again); the next start tells again.
            host.loader2Id.source = "";
            Controller.isEnableChanged();
            mouseClick(startButton());
            verify(!page.running);
            mouseClick(startButton());
            compare(String(host.loader2Id.source), "qrc:/TipsBuy.qml");
            host.loader2Id.source = "";
            mouseClick(startButton());
            verify(!page.running);
            Standin.setMinuteMs(60000);
            verify(Standin.endRequestsInFlight(), "the balance requests end");
            Standin.setIpNums(20);
            Standin.setLocalBalances(ipBefore, flowBefore);
        }

        // No line from an extraction stops a running automatic proxy with the tips dialog;
        // a late answer after Stop shows nothing.
        function test_noUsableIp_data() {
            return [
                { tag: "running", running: true, tips: "No usable IP was obtained." },
                { tag: "stopped", running: false, tips: "" }
            ];
        }
        function test_noUsableIp(row) {
            signIn();
            verify(Standin.startEngine(5), "the stand-in engine is ready");
            page.beginPortInput.text = String(Standin.startPort());
            page.portNumInput.text = "1";
            if (row.running)
                mouseClick(startButton());
            compare(page.running, row.running);
            Controller.autoProxyPortNoIP();
            compare(win.tips, row.tips);
            compare(String(host.loader2Id.source), row.running ? "qrc:/Tips.qml" : "");
            verify(!page.running);
            compare(startButton().btText, "Start Auto Proxy");
        }

        // A country of the stand-in catalogue with a state that has cities, and a second
        // country.
        function area() {
            loadAreaTree();
            var countries = Controller.getCountryNameList();
            for (var i = 0; i < countries.length; ++i) {
                var states = Controller.getStateNameList(countries[i]);
                for (var j = 0; j < states.length; ++j) {
                    var cities = Controller.getCityNameList(countries[i], states[j]);
                    if (cities.length > 0)
                        return { country: countries[i], state: states[j], city: cities[0],
                                 other: countries[(i + 1) % countries.length] };
                }
            }
            fail("the stand-in catalogue has a country with states and cities");
        }

        // The engine's stop (which stops the automatic proxy with it) shows on the page;
        // the engine's start does not start it.
        function test_engineStopShowsStopped() {
            signIn();
            verify(Standin.startEngine(5), "the stand-in engine is ready");
            page.beginPortInput.text = String(Standin.startPort());
            page.portNumInput.text = "1";
            mouseClick(startButton());
            verify(page.running);
            // What stopProxyV2 reports (the engine itself stays for the other tests).
            Controller.localTranStatus(false);
            verify(!page.running);
            compare(startButton().btText, "Start Auto Proxy");
            Controller.localTranStatus(true);
            verify(!page.running);
        }

        // Typing a country stores it for the rotation; a state or city is stored when
        // chosen from its list.
        function test_storesArea() {
            var a = area();
            page.countryCombox.currentText = a.country;
            compare(Controller.getAutoProxyCountry(), a.country);
            page.stateCombox.choose(0, a.state);
            compare(Controller.getAutoProxyState(), a.state);
            compare(page.stateCombox.currentText, a.state);
            page.cityCombox.choose(0, a.city);
            compare(Controller.getAutoProxyCity(), a.city);
            compare(page.cityCombox.currentText, a.city);
            // Choosing the state again empties the city, which is stored emptied.
            page.stateCombox.choose(0, a.state);
            compare(page.cityCombox.currentText, "");
            compare(Controller.getAutoProxyCity(), "");
            page.cityCombox.choose(0, a.city);
            compare(Controller.getAutoProxyCity(), a.city);
            // Choosing the country from its list is not typing: the country is not stored,
            // and the boxes after it are emptied, the stored state and city with them.
            Controller.setAutoProxyCountry("");
            page.countryCombox.choose(0, a.other);
            compare(Controller.getAutoProxyCountry(), "");
            compare(page.stateCombox.currentText, "");
            compare(page.cityCombox.currentText, "");
            compare(Controller.getAutoProxyState(), "");
            compare(Controller.getAutoProxyCity(), "");
        }

        // A city typed on this page is searched in this page's own country and state, not
        // in those of the extraction page.
        function test_citySearchUsesOwnArea() {
            var a = area();
            apiPage.countryCombox.currentText = a.other;
            page.countryCombox.currentText = a.country;
            page.stateCombox.currentText = a.state;
            var typed = a.city.charAt(0);
            page.cityCombox.currentText = typed;
            var own = Controller.searchCityNameList(a.country, a.state, typed);
            verify(own.indexOf(a.city) >= 0);
            compare(page.cityCombox.model, own);
            apiPage.countryCombox.currentText = "";
        }

        function test_clearFilters() {
            page.countryCombox.currentText = "US";
            page.ispCombox.currentText = "x";
            page.zipCombox.currentText = "1";
            page.startIpInput.text = "1.2.3.4";
            page.endIpInput.text = "1.2.3.5";
            mouseClick(findChild(page, "autoClearButton"));
            var boxes = [page.countryCombox, page.stateCombox, page.cityCombox, page.ispCombox,
                         page.zipCombox];
            for (var i = 0; i < boxes.length; ++i) {
                compare(boxes[i].currentText, "");
                verify(!boxes[i].popup.opened);
            }
            compare(page.startIpInput.text, "");
            compare(page.endIpInput.text, "");
        }

        function test_expandShowsSecondRow() {
            var link = findChild(page, "autoExpandLink");
            var second = findChild(page, "autoSecondRow");
            verify(!second.visible);
            mouseClick(link);
            verify(second.visible);
            compare(link.text, "Hide");
            mouseClick(link);
            verify(!second.visible);
            compare(link.text, "Expand");
        }
    }
}

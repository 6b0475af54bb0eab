import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The Register dialog against the stand-in: the captcha from the stand-in's https
// address (trusted through the deployment's CA file) on opening and on refresh, the
// addresses it refuses, the empty form and a refused registration.
MainWindowHarness {
    id: mainWindow

    // The transport's deadline here, which no answer under way meets, however loaded the
    // machine: a case that wants a time-out has the stand-in pass the deadlines once all
    // that is left is held back or failed (Standin.passDeadlinesWhenHeld).
    readonly property int deadline: 600000

    SignalSpy {
        id: imageSpyId
        target: Controller
        signalName: "sendVerImage"
    }
    SignalSpy {
        id: loginSpyId
        target: Controller
        signalName: "loginStatus"
    }

    TestCase {
        name: "Register"
        when: windowShown

        function initTestCase() {
            Standin.setTimeoutPeriod(mainWindow.deadline);
            Standin.setGooglePollInterval(20);
        }

        function init() {
            // No late answer to a request of the case or the file before reaches this one.
            verify(Standin.endRequestsInFlight(), "a request of an earlier case still on its way");
            Standin.passDeadlinesWhenHeld(false);
            Standin.signOut();
            Standin.clearRequests();
            mainWindow.loader2Id.source = "";
            imageSpyId.clear();
            loginSpyId.clear();
        }

        function cleanup() {
            mainWindow.loader2Id.source = "";
            Standin.signOut();
        }

        function open() {
            mainWindow.loader2Id.source = "qrc:/Register.qml";
            var dialog = mainWindow.loader2Id.item;
            verify(dialog);
            return dialog;
        }

        function part(dialog, name) {
            var item = findChild(dialog, name);
            verify(item, name);
            return item;
        }

        function typeInto(field, text) {
            field.input.forceActiveFocus();
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function test_captchaLoadsOnOpenAndOnRefresh() {
            var dialog = open();
            var image = part(dialog, "captchaImage");
            var refresh = part(dialog, "captchaRefresh");
            verify(refresh.running);
            tryCompare(imageSpyId, "count", 1, Tools.ms(10000));
            compare(String(image.source), Standin.captchaUrl());
            verify(!refresh.running);
            tryCompare(image, "status", Image.Ready, Tools.ms(10000));
            verify(!image.cache);
            compare(image.sourceSize.width, 120);

            mouseClick(refresh);
            verify(refresh.running);
            tryCompare(imageSpyId, "count", 2, Tools.ms(10000));
            tryCompare(image, "status", Image.Ready, Tools.ms(10000));
            verify(!refresh.running);
            compare(Standin.requestCount("/api/getCaptcha"), 2);
            tryVerify(function () {
                return Standin.requestCount("/captcha/cap-3b8e.png") === 2;
            }, Tools.ms(10000), "the same address is fetched again");
        }

        // Only https and data images are loaded; the icon stops either way.
        function test_captchaAddresses_data() {
            var png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
            return [
                { tag: "http", url: "http://127.0.0.1:9/captcha.png", loaded: false },
                { tag: "file", url: "file:///etc/hostname", loaded: false },
                { tag: "qrc", url: "qrc:/image/logo.png", loaded: false },
                { tag: "data image", url: png, loaded: true },
            ];
        }

        function test_captchaAddresses(data) {
            Standin.captchaImageNext(data.url);
            var dialog = open();
            tryCompare(imageSpyId, "count", 1, Tools.ms(10000));
            var image = part(dialog, "captchaImage");
            verify(!part(dialog, "captchaRefresh").running);
            if (data.loaded) {
                compare(String(image.source), data.url);
                tryCompare(image, "status", Image.Ready, Tools.ms(5000));
            } else {
                compare(String(image.source), "");
                compare(image.status, Image.Null);
            }
        }

        // A captcha request that gets no answer (an error status, a time-out) stops the
        // icon at the dialog's own deadline.
        function test_captchaWithoutAnswerStopsTheIcon_data() {
            return [{ tag: "HTTP 502", fail: 502 }, { tag: "no answer", fail: 0 }];
        }

        function test_captchaWithoutAnswerStopsTheIcon(data) {
            for (var i = 0; i < 2; ++i) {
                if (data.fail)
                    Standin.failNext("/api/getCaptcha", data.fail);
                else
                    Standin.silenceNext("/api/getCaptcha");
            }
            var dialog = open();
            var refresh = part(dialog, "captchaRefresh");
            verify(refresh.running);
            // The refresh meets a short deadline.
            dialog.captchaDeadlineMs = 300;
            mouseClick(refresh);
            verify(refresh.running);
            tryVerify(function () { return !refresh.running; }, Tools.ms(5000), "!refresh.running");
            compare(imageSpyId.count, 0);
            compare(refresh.rotation, 0);
        }

        function test_emptyFormRefuses() {
            var dialog = open();
            tryCompare(imageSpyId, "count", 1, Tools.ms(10000));
            typeInto(part(dialog, "emailField"), "new.user@kiv.test");
            keyClick(Qt.Key_Return);
            compare(part(dialog, "errorText").text, "Email or password cannot be empty");
            compare(part(dialog, "errorText").color, "#ff3b30");
            compare(Standin.requestCount("/api/ver_register"), 0);
        }

        // A refused registration shows the server's text (plain) and asks for a new captcha.
        function test_refusedRegistration_data() {
            return [
                { tag: "wrong code", email: "new.user@kiv.test", code: "XXXX",
                  shown: "Verification code error" },
                { tag: "account exists", email: "", code: "", shown: "The account already exists" },
            ];
        }

        function test_refusedRegistration(data) {
            var dialog = open();
            tryCompare(imageSpyId, "count", 1, Tools.ms(10000));
            typeInto(part(dialog, "emailField"), data.email || Standin.accountUser());
            typeInto(part(dialog, "passwordField"), "New-Pass-42");
            typeInto(part(dialog, "codeField"), data.code || Standin.captchaText());
            // The new captcha is held back, so the icon runs until it would come.
            Standin.silenceNext("/api/getCaptcha");
            mouseClick(part(dialog, "signUpButton"));
            tryCompare(loginSpyId, "count", 1, Tools.ms(10000));
            compare(part(dialog, "errorText").text, data.shown);
            compare(Standin.lastField("/api/ver_register", "password"), "New-Pass-42");
            tryVerify(function() { return Standin.requestCount("/api/getCaptcha") === 2; }, Tools.ms(10000),
                      "a new captcha is asked for");
            verify(part(dialog, "captchaRefresh").running);
            compare(imageSpyId.count, 1);
            compare(String(mainWindow.loader2Id.source), "qrc:/Register.qml");
        }

        function test_registrationSignsInAndCloses() {
            var dialog = open();
            tryCompare(imageSpyId, "count", 1, Tools.ms(10000));
            typeInto(part(dialog, "emailField"), "fresh.user@kiv.test");
            typeInto(part(dialog, "passwordField"), "Fresh-Pass-9");
            typeInto(part(dialog, "codeField"), Standin.captchaText());
            keyClick(Qt.Key_Return);
            tryCompare(loginSpyId, "count", 1, Tools.ms(10000));
            compare(loginSpyId.signalArguments[0][0], true);
            compare(String(mainWindow.loader2Id.source), "");
        }
    }
}

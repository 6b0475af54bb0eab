import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The Login dialog against the stand-in's account: the empty form, the server's answers,
// time-outs and network errors, the Google poll that gives up, the stored-account mask
// and what the e-mail and password fields let through.
MainWindowHarness {
    id: mainWindow

    // The transport's deadline here, which no answer under way meets, however loaded the
    // machine: a case that wants a time-out has the stand-in pass the deadlines once all
    // that is left is held back or failed (Standin.passDeadlinesWhenHeld).
    readonly property int deadline: 600000
    // How long a case waits for an answer or a time-out.
    readonly property int waitMs: 30000

    // The main window sends a timed-out sign-in again (with the stored account).
    property bool resendOnTimeout: false

    Connections {
        target: Controller
        function onLoginTimeout() {
            if (mainWindow.resendOnTimeout)
                Controller.loginStored();
        }
    }

    SignalSpy {
        id: loginSpyId
        target: Controller
        signalName: "loginStatus"
    }
    SignalSpy {
        id: timeoutSpyId
        target: Controller
        signalName: "loginTimeout"
    }

    TestCase {
        name: "Login"
        when: windowShown

        function initTestCase() {
            Standin.setTimeoutPeriod(mainWindow.deadline);
            Standin.setGooglePollInterval(20);
        }

        readonly property string emptyText: "Email or password cannot be empty"

        function init() {
            // No late answer to a request of the case or the file before reaches this one.
            verify(Standin.endRequestsInFlight(), "a request of an earlier case still on its way");
            Standin.passDeadlinesWhenHeld(false);
            Standin.signOut();
            Standin.clearRequests();
            // A Google poll left running by an earlier case never signs anybody in.
            Standin.setGoogleWaitReplies(-1);
            mainWindow.resendOnTimeout = false;
            mainWindow.loader2Id.source = "";
            loginSpyId.clear();
            timeoutSpyId.clear();
        }

        function cleanup() {
            mainWindow.loader2Id.source = "";
            Standin.signOut();
            mainWindow.changeTheme(1);
        }

        function open() {
            mainWindow.loader2Id.source = "qrc:/Login.qml";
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

        // Failed sign-ins count across requests until one gets an answer: a refused
        // sign-in ends the count of earlier cases.
        function answerOnce() {
            Controller.login(Standin.accountUser(), "not-the-password");
            tryCompare(loginSpyId, "count", 1, Tools.ms(10000));
            loginSpyId.clear();
        }

        function buttonText(dialog) {
            return part(dialog, "signInButton").btText;
        }

        function test_emptyFormRefusesAndSendsNothing() {
            var dialog = open();
            compare(part(dialog, "emailField").text, "");
            compare(part(dialog, "passwordField").text, "");
            keyClick(Qt.Key_Return);
            compare(part(dialog, "errorText").text, emptyText);
            compare(part(dialog, "errorText").color, "#ff3b30");
            compare(buttonText(dialog), "Sign In");
            verify(part(dialog, "signInButton").enabled);
            // Only the e-mail: still refused.
            typeInto(part(dialog, "emailField"), "amy@kiv.test");
            keyClick(Qt.Key_Enter);
            compare(part(dialog, "errorText").text, emptyText);
            compare(Controller.getIsLogin(), false);
            compare(Standin.requestCount("/api/login"), 0);
        }

        // Each answer that is not a sign-in gives the form back: "Sign In", enabled, the
        // icon stopped, and the server's text (as plain text) or nothing on a time-out.
        function test_answersGiveTheFormBack_data() {
            return [
                { tag: "wrong password", answer: "", password: "Wrong-Pass-1",
                  shown: "Incorrect account or password", timeout: false },
                { tag: "server text with markup", answer: "markup", password: "x1",
                  shown: "<b>Blocked</b> <img src=\"https://127.0.0.1:1/x.png\">",
                  timeout: false },
                { tag: "time-out", answer: "late", password: "x1", shown: "", timeout: true },
                { tag: "HTTP 502", answer: "502", password: "x1", shown: "", timeout: true },
                { tag: "HTTP 500", answer: "500", password: "x1", shown: "", timeout: true },
                { tag: "reply cut short", answer: "cut", password: "x1", shown: "",
                  timeout: true },
            ];
        }

        function test_answersGiveTheFormBack(data) {
            Standin.passDeadlinesWhenHeld(data.timeout);
            answerOnce();
            var path = "/api/login";
            if (data.answer === "markup")
                Standin.refuseNext(path, -1, data.shown);
            else if (data.answer === "late")
                Standin.silenceNext(path);
            else if (data.answer === "cut")
                Standin.cutNext(path);
            else if (data.answer !== "")
                Standin.failNext(path, Number(data.answer));
            var dialog = open();
            typeInto(part(dialog, "emailField"), Standin.accountUser());
            keyClick(Qt.Key_Tab);
            typeInto(part(dialog, "passwordField"), data.password);
            mouseClick(part(dialog, "signInButton"));
            compare(buttonText(dialog), "Signing in");
            verify(!part(dialog, "signInButton").enabled);
            verify(part(dialog, "signInBusy").running);
            if (data.timeout)
                tryCompare(timeoutSpyId, "count", 1, Tools.ms(mainWindow.waitMs));
            else
                tryCompare(loginSpyId, "count", 1, Tools.ms(10000));
            compare(buttonText(dialog), "Sign In");
            verify(part(dialog, "signInButton").enabled);
            verify(!part(dialog, "signInBusy").running);
            var error = part(dialog, "errorText");
            compare(error.text, data.shown);
            compare(error.textFormat, Text.PlainText);
            compare(Standin.lastField(path, "password"), data.password);
            verify(!Controller.getIsLogin());
            compare(String(mainWindow.loader2Id.source), "qrc:/Login.qml");
        }

        // Failed re-sends of the stored account end in a failure with a text of its own,
        // not in a form left waiting.
        function test_repeatedNetworkErrorsEndTheWait() {
            Standin.passDeadlinesWhenHeld(true);
            answerOnce();
            for (var i = 0; i < 6; ++i)
                Standin.failNext("/api/login", 503);
            Standin.storeAccount(Standin.accountUser(), Standin.accountUser(), true);
            mainWindow.resendOnTimeout = true;
            var dialog = open();
            mouseClick(part(dialog, "signInButton"));
            tryCompare(loginSpyId, "count", 1, Tools.ms(mainWindow.waitMs));
            compare(loginSpyId.signalArguments[0][0], false);
            compare(part(dialog, "errorText").text,
                    "Sign-in failed: the server cannot be reached. Please check your network and try again.");
            compare(buttonText(dialog), "Sign In");
            verify(part(dialog, "signInButton").enabled);
            // Sent again on each time-out, at most three times in a row (one request here
            // was the refused sign-in that ended earlier counts).
            compare(timeoutSpyId.count, 3);
            compare(Standin.requestCount("/api/login"), 1 + 4);
        }

        // The stand-in signs the account in and then cuts the link before its answer: the
        // sign-in reaches the server once per send of the client, whose re-send (with the
        // stored account) then signs in, or fails once every send was cut.
        function test_cutAfterTheServerSignedIn_data() {
            return [
                { tag: "first delivery cut", cuts: 1, how: "reset", deliveries: 2,
                  signedIn: true, shown: "" },
                { tag: "every delivery cut", cuts: 4, how: "close", deliveries: 4,
                  signedIn: false,
                  shown: "Sign-in failed: the server cannot be reached. Please check your network and try again." },
            ];
        }

        function test_cutAfterTheServerSignedIn(data) {
            Standin.passDeadlinesWhenHeld(true);
            answerOnce();
            var before = Standin.requestCount("/api/login");
            Standin.cutDeliveries("/api/login", data.cuts, data.how);
            Standin.storeAccount(Standin.accountUser(), Standin.accountUser(), true);
            mainWindow.resendOnTimeout = true;
            var dialog = open();
            mouseClick(part(dialog, "signInButton"));
            tryCompare(loginSpyId, "count", 1, mainWindow.waitMs);
            compare(loginSpyId.signalArguments[0][0], data.signedIn);
            compare(Controller.getIsLogin(), data.signedIn);
            compare(Standin.requestCount("/api/login") - before, data.deliveries);
            if (!data.signedIn)
                compare(part(dialog, "errorText").text, data.shown);
        }

        function test_googlePollThatGivesUp() {
            var dialog = open();
            mouseClick(part(dialog, "googleButton"));
            verify(!part(dialog, "signInButton").enabled);
            verify(part(dialog, "googleBusy").running);
            var opened = Standin.openedUrls();
            verify(String(opened[opened.length - 1]).indexOf("/web/googlelogin") > 0);
            tryVerify(function () { return Standin.requestCount("/api/google_login_status") >= 1; },
                      Tools.ms(10000), "Standin.requestCount(\"/api/google_login_status\") >= 1");
            // Most of the hundred unsuccessful replies at once, the last from the stand-in.
            Standin.googleNotYet(98 - Standin.googleLoginCount());
            tryCompare(loginSpyId, "count", 1, Tools.ms(10000));
            compare(loginSpyId.signalArguments[0][0], false);
            compare(part(dialog, "errorText").text,
                    "Google sign-in was not completed. Please try again.");
            verify(part(dialog, "signInButton").enabled);
            compare(buttonText(dialog), "Sign In");
            verify(!part(dialog, "googleBusy").running);
            verify(!Standin.googlePollRunning());
        }

        // The close button ends a running Google poll; Esc leaves it running.
        function test_closingAndTheGooglePoll_data() {
            return [
                { tag: "close button", byButton: true, running: false },
                { tag: "Esc", byButton: false, running: true },
            ];
        }

        function test_closingAndTheGooglePoll(data) {
            var dialog = open();
            mouseClick(part(dialog, "googleButton"));
            verify(Standin.googlePollRunning());
            if (data.byButton) {
                mouseClick(part(dialog, "closeButton"), 4, 4);
            } else {
                dialog.forceActiveFocus();
                keyClick(Qt.Key_Escape);
            }
            compare(String(mainWindow.loader2Id.source), "");
            compare(Standin.googlePollRunning(), data.running);
        }

        // The stored account: a fixed mask stands for the password, which the dialog never
        // holds; Sign In on it signs in with the stored account.
        function test_storedAccountMask() {
            Standin.storeAccount(Standin.accountUser(), Standin.accountUser(), true);
            var dialog = open();
            var password = part(dialog, "passwordField");
            compare(part(dialog, "emailField").text, Standin.accountUser());
            verify(password.masked);
            verify(password.text !== Standin.accountPassword());
            // The eye shows typed text only.
            mouseClick(part(dialog, "eyeIcon"));
            compare(password.echoMode, TextInput.Password);
            mouseClick(part(dialog, "signInButton"));
            tryCompare(loginSpyId, "count", 1, Tools.ms(10000));
            compare(loginSpyId.signalArguments[0][0], true);
            compare(Standin.lastField("/api/login", "password"), Standin.accountPassword());
            compare(Standin.lastField("/api/login", "username"), Standin.accountUser());
            // A sign-in closes the sign-in dialog.
            compare(String(mainWindow.loader2Id.source), "");
        }

        function test_editsClearTheMask_data() {
            return [
                { tag: "e-mail edited", field: "emailField", typed: "x", password: "" },
                { tag: "password typed after the mask", field: "passwordField", typed: "k",
                  password: "k" },
            ];
        }

        function test_editsClearTheMask(data) {
            Standin.storeAccount(Standin.accountUser(), Standin.accountUser(), true);
            var dialog = open();
            var field = part(dialog, data.field);
            field.input.cursorPosition = field.text.length;
            typeInto(field, data.typed);
            var password = part(dialog, "passwordField");
            verify(!password.masked);
            compare(password.text, data.password);
            // What is typed now may be shown.
            mouseClick(part(dialog, "eyeIcon"));
            compare(password.echoMode, TextInput.Normal);
            compare(String(part(dialog, "eyeIcon").source), mainWindow.passWordHideIcon);
        }

        // Only input that can still grow into an address stays in the e-mail field; the
        // password field takes no white space.
        function test_fieldsRefuseInput_data() {
            return [
                { tag: "complete address", field: "emailField", typed: "amy.lee@kiv.test",
                  kept: "amy.lee@kiv.test", acceptable: true },
                { tag: "signs before the at", field: "emailField", typed: "a_b%c+d-e.f@x.io",
                  kept: "a_b%c+d-e.f@x.io", acceptable: true },
                { tag: "space refused", field: "emailField", typed: "amy lee@kiv.test",
                  kept: "amylee@kiv.test", acceptable: true },
                { tag: "at sign first refused", field: "emailField", typed: "@amy",
                  kept: "amy", acceptable: false },
                { tag: "second at sign refused", field: "emailField", typed: "a@@b.cd",
                  kept: "a@b.cd", acceptable: true },
                { tag: "other signs refused", field: "emailField", typed: "a!#@b.c$d",
                  kept: "a@b.cd", acceptable: true },
                { tag: "incomplete kept", field: "emailField", typed: "amy@kiv",
                  kept: "amy@kiv", acceptable: false },
                { tag: "password without spaces", field: "passwordField", typed: "a b c",
                  kept: "abc", acceptable: true },
            ];
        }

        function test_fieldsRefuseInput(data) {
            var dialog = open();
            var field = part(dialog, data.field);
            typeInto(field, data.typed);
            compare(field.text, data.kept);
            compare(field.input.acceptableInput, data.acceptable);
        }

        // A sign-in closes Login or Register only, never another dialog in their loader.
        function test_signInClosesOnlySignInDialogs_data() {
            return [
                { tag: "Login", source: "qrc:/Login.qml", closed: true },
                { tag: "Register", source: "qrc:/Register.qml", closed: true },
                { tag: "Tips", source: "qrc:/Tips.qml", closed: false },
                { tag: "Feedback", source: "qrc:/Feedback.qml", closed: false },
            ];
        }

        function test_signInClosesOnlySignInDialogs(data) {
            mainWindow.loader2Id.source = data.source;
            Controller.loginStatus(true, "");
            compare(String(mainWindow.loader2Id.source), data.closed ? "" : data.source);
        }

        function test_signUpOpensRegisterInPlace() {
            var dialog = open();
            mouseClick(part(dialog, "signUpLink"));
            compare(String(mainWindow.loader2Id.source), "qrc:/Register.qml");
            mouseClick(findChild(mainWindow.loader2Id.item, "signInLink"));
            compare(String(mainWindow.loader2Id.source), "qrc:/Login.qml");
        }
    }
}

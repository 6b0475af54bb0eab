import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"
import KivTools 1.0

// Feedback, the voucher and identity verification against the stand-in: the toasts, the
// main frame given back on every voucher outcome, the code sent as typed and never logged.
MainWindowHarness {
    id: mainWindow

    // The transport's deadline here, which no answer under way meets, however loaded the
    // machine: a case that wants a time-out has the stand-in pass the deadlines once all
    // that is left is held back or failed (Standin.passDeadlinesWhenHeld).
    readonly property int deadline: 600000
    // How long a case waits for an answer or a time-out.
    readonly property int waitMs: 30000

    SignalSpy {
        id: feedbackSpyId
        target: Controller
        signalName: "feedbackStatus"
    }
    SignalSpy {
        id: cdkSpyId
        target: Controller
        signalName: "exchangeCdkStatus"
    }
    // The main window's answer to the identity dialog's refresh.
    IdentityRefresh {
    }

    SignalSpy {
        id: refreshSpyId
        target: Controller
        signalName: "refreshRealNameAuthStatus"
    }
    SignalSpy {
        id: enableSpyId
        target: Controller
        signalName: "isEnableChanged"
    }

    TestCase {
        name: "Services"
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
            Standin.storeAccount(Standin.accountUser(), "amy.work@kiv.test", false);
            Standin.clearRequests();
            Standin.clearLog();
            mainWindow.loader2Id.source = "";
            mainWindow.loaderAuthId.source = "";
            mainWindow.mainFrameId.enabled = true;
            mainWindow.tipsRectId.text = "";
            feedbackSpyId.clear();
            cdkSpyId.clear();
            enableSpyId.clear();
        }

        function cleanup() {
            mainWindow.loader2Id.source = "";
            mainWindow.loaderAuthId.source = "";
            Standin.signOut();
        }

        function part(dialog, name) {
            var item = findChild(dialog, name);
            verify(item, name);
            return item;
        }

        function typeText(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function test_feedback_data() {
            return [
                { tag: "accepted", code: 0, type: 1, toast: "Feedback Success!" },
                { tag: "refused", code: -1, type: 0, toast: "Feedback Failed!" },
            ];
        }

        function test_feedback(data) {
            Standin.refuseNext("/api/feedback", data.code, "answer");
            mainWindow.loader2Id.source = "qrc:/Feedback.qml";
            var dialog = mainWindow.loader2Id.item;
            compare(part(dialog, "dialogBox").width, 340);
            compare(part(dialog, "dialogBox").height, 479);
            compare(part(dialog, "nameField").text, Standin.accountUser());
            compare(part(dialog, "emailField").text, "amy.work@kiv.test");
            part(dialog, "detailField").forceActiveFocus();
            typeText("Lines drop at night");
            mouseClick(part(dialog, "sendButton"));
            compare(String(mainWindow.loader2Id.source), "");
            tryCompare(feedbackSpyId, "count", 1, Tools.ms(10000));
            compare(Standin.lastField("/api/feedback", "name"), Standin.accountUser());
            compare(Standin.lastField("/api/feedback", "email"), "amy.work@kiv.test");
            compare(Standin.lastField("/api/feedback", "content"), "Lines drop at night");
            compare(mainWindow.tipsRectId.text, data.toast);
            compare(mainWindow.tipsRectId.tipType, data.type);
        }

        // OK closes the dialog and keeps the frame disabled until the answer; every outcome
        // enables it and shows its toast.
        function test_voucher_data() {
            return [
                { tag: "redeemed", typed: "", answer: "", ok: true },
                { tag: "refused", typed: "CDK-0000-BAD", answer: "", ok: false },
                { tag: "sent as typed", typed: " CDK-7Q4M-99XZ ", answer: "", ok: false },
                { tag: "time-out", typed: "", answer: "late", ok: false },
                { tag: "network error", typed: "", answer: "502", ok: false },
            ];
        }

        function test_voucher(data) {
            Standin.passDeadlinesWhenHeld(data.answer !== "");
            var path = "/user/exchange_ent_cdk_to_ip";
            if (data.answer === "late")
                Standin.silenceNext(path);
            else if (data.answer !== "")
                Standin.failNext(path, Number(data.answer));
            var code = data.typed || Standin.voucher();
            mainWindow.mainFrameId.enabled = false; // as the user popup opens it
            mainWindow.loader2Id.source = "qrc:/cdk.qml";
            var dialog = mainWindow.loader2Id.item;
            compare(part(dialog, "dialogBox").width, 274);
            compare(part(dialog, "dialogBox").height, 140);
            typeText(code);
            compare(part(dialog, "codeField").text, code);
            mouseClick(part(dialog, "okButton"));
            compare(String(mainWindow.loader2Id.source), "");
            verify(!mainWindow.mainFrameId.enabled);
            compare(enableSpyId.count, 0);
            tryCompare(cdkSpyId, "count", 1, Tools.ms(mainWindow.waitMs));
            verify(mainWindow.mainFrameId.enabled);
            compare(cdkSpyId.signalArguments[0][0], data.ok);
            compare(mainWindow.tipsRectId.text,
                    data.ok ? "Cdk exchange succeeded!" : "Cdk exchange failed!");
            compare(mainWindow.tipsRectId.tipType, data.ok ? 1 : 0);
            compare(Standin.lastField(path, "cdk"), code);
            verify(!Standin.logContains(code.trim()), "the code is never logged");
            if (data.ok) {
                tryVerify(function () {
                    return Standin.requestCount("/api/get_ip_balance") === 1
                            && Standin.requestCount("/api/get_flow_balance") === 1;
                }, Tools.ms(10000), "both balances are asked for");
            }
        }

        function test_voucherEscapeEnablesTheFrame() {
            mainWindow.mainFrameId.enabled = false;
            mainWindow.loader2Id.source = "qrc:/cdk.qml";
            keyClick(Qt.Key_Escape);
            compare(String(mainWindow.loader2Id.source), "");
            verify(mainWindow.mainFrameId.enabled);
            compare(Standin.requestCount("/user/exchange_ent_cdk_to_ip"), 0);
        }

        function test_verifyIdentityEnablesTheFrame() {
            mainWindow.mainFrameId.enabled = false;
            mainWindow.loaderAuthId.source = "qrc:/RealNameAuth.qml";
            var dialog = mainWindow.loaderAuthId.item;
            compare(part(dialog, "dialogBox").width, 370);
            compare(part(dialog, "dialogBox").height, 196);
            compare(part(dialog, "dialogBox").radius, 16);
            compare(part(dialog, "mosaic").live, false);
            compare(part(dialog, "veil").color, Qt.rgba(0x28 / 255, 0x28 / 255, 0x28 / 255, 0x80 / 255));
            var before = Standin.openedUrls().length;
            mouseClick(part(dialog, "verifyButton"));
            compare(String(mainWindow.loaderAuthId.source), "");
            verify(mainWindow.mainFrameId.enabled);
            compare(Standin.openedUrls().length, before + 1);
            verify(Standin.openedUrls()[before].indexOf("/center/identity-verification.html") > 0);
        }

        // The refresh icon turns until its request ends, whichever way; a verified account
        // closes the dialog and gives the main frame back.
        function test_identityRefreshEnds_data() {
            return [
                { tag: "verified", verified: true, outcome: "status", closed: true },
                { tag: "not verified", verified: false, outcome: "status", closed: false },
                { tag: "verified, refused answer", verified: true, outcome: "refused",
                  closed: true },
                { tag: "time-out", verified: false, outcome: "timeout", closed: false },
            ];
        }

        function test_identityRefreshEnds(data) {
            Standin.setRealNameAuth(false);
            mainWindow.mainFrameId.enabled = false;
            mainWindow.loaderAuthId.source = "qrc:/RealNameAuth.qml";
            var dialog = mainWindow.loaderAuthId.item;
            refreshSpyId.clear();
            mouseClick(part(dialog, "refreshIcon"));
            compare(refreshSpyId.count, 1);
            // The stand-in's answer to the static line request (not verified) ends it.
            tryVerify(function() { return !dialog.refreshing; }, Tools.ms(10000), "!dialog.refreshing");
            compare(String(mainWindow.loaderAuthId.source), "qrc:/RealNameAuth.qml");
            dialog.refreshing = true;
            Standin.setRealNameAuth(data.verified);
            if (data.outcome === "timeout")
                Controller.getStaticProxyListTimeout();
            else
                Controller.getStaticLineListStatus(data.outcome === "status", "");
            if (data.closed) {
                compare(String(mainWindow.loaderAuthId.source), "");
                verify(mainWindow.mainFrameId.enabled);
            } else {
                verify(!dialog.refreshing);
                compare(part(dialog, "refreshIcon").rotation, 0);
                compare(String(mainWindow.loaderAuthId.source), "qrc:/RealNameAuth.qml");
                verify(!mainWindow.mainFrameId.enabled);
            }
            Standin.setRealNameAuth(false);
        }
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"
import KivTools 1.0

// The main window's answer to the identity dialog's refresh, with the real Controller.
MainWindowHarness {
    id: root

    IdentityRefresh {
    }

    SignalSpy {
        id: overSpy
        target: Controller
        signalName: "refreshRealNameAuthStatusOver"
    }

    TestCase {
        name: "IdentityRefresh"
        when: windowShown

        // Stands in for the identity dialog, which disabled the main frame.
        readonly property string dialog: "qrc:/Loading.qml"

        function init() {
            root.loaderAuthId.source = dialog;
            root.mainFrameId.enabled = false;
            overSpy.clear();
        }

        function cleanup() {
            root.loaderAuthId.source = "";
            root.mainFrameId.enabled = true;
            Standin.setRealNameAuth(false);
        }

        // The refresh asks the stand-in for the static lines again; its answer ends the
        // refresh, and closes the dialog only when it says the account is verified.
        function test_refreshAsksForTheStaticLines_data() {
            return [
                { tag: "verified", verified: true, closes: true },
                { tag: "not verified", verified: false, closes: false }
            ];
        }
        function test_refreshAsksForTheStaticLines(row) {
            Standin.setRealNameAuth(row.verified);
            var before = Standin.postedTo("/api/get_static_line");
            Controller.refreshRealNameAuthStatus();
            compare(Standin.postedTo("/api/get_static_line"), before + 1);
            compare(overSpy.count, 0, "ended by the answer, not at once");
            overSpy.wait(Tools.ms(10000));
            compare(overSpy.count, 1);
            compare(Controller.getIsRealNameAuth(), row.verified);
            compare(String(root.loaderAuthId.source), row.closes ? "" : dialog);
            compare(root.mainFrameId.enabled, row.closes);
        }

        function test_outcome_data() {
            return [
                { tag: "verified, answer true", verified: true, signal: "status", status: true,
                  closes: true },
                { tag: "verified, answer false", verified: true, signal: "status", status: false,
                  closes: true },
                { tag: "not verified, answer true", verified: false, signal: "status",
                  status: true, closes: false },
                { tag: "not verified, answer false", verified: false, signal: "status",
                  status: false, closes: false },
                { tag: "verified, time-out", verified: true, signal: "timeout", closes: false },
                { tag: "not verified, time-out", verified: false, signal: "timeout", closes: false }
            ];
        }

        // Every outcome ends the refresh; only an answer for a verified account closes the
        // dialog and gives the main frame back.
        function test_outcome(row) {
            Standin.setRealNameAuth(row.verified);
            if (row.signal === "status")
                Controller.getStaticLineListStatus(row.status, "");
            else
                Controller.getStaticProxyListTimeout();
            compare(overSpy.count, 1);
            compare(String(root.loaderAuthId.source), row.closes ? "" : dialog);
            compare(root.loaderAuthId.item === null, row.closes);
            compare(root.mainFrameId.enabled, row.closes);
        }
    }
}

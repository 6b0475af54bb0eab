import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0

// The Update dialog over (forced, needed, asked by the user) and the ways it ends: the
// buttons and text it shows, the start-up requests that follow it (the stand-in's
// recording), the user's flag it ends, and the progress bar.
MainWindowHarness {
    id: mainWindow

    // The transport's deadline here: the stand-in's answers come well before it, the
    // silenced ones never.
    readonly property int deadline: 5000

    readonly property string notes: "<p>Faster line lists</p><img src=\"https://127.0.0.1:9/n.png\">"
    readonly property string latest: "The KIV S5 Proxy you are currently using is the lastest version"

    TestCase {
        name: "Update"
        when: windowShown

        function initTestCase() {
            Standin.setTimeoutPeriod(mainWindow.deadline);
            Standin.setGooglePollInterval(20);
        }

        function init() {
            Standin.signOut();
            Standin.clearRequests();
            mainWindow.loader3Id.source = "";
            mainWindow.isCheckByUser = false;
        }

        function cleanup() {
            mainWindow.loader3Id.source = "";
            // One download per file: the next row's Update must be able to start its own.
            tryVerify(function () { return !Standin.downloadRunning(); }, 30000,
                      "the update download ended");
            Standin.signOut();
        }

        function part(dialog, name) {
            var item = findChild(dialog, name);
            verify(item, name);
            return item;
        }

        function open(row) {
            Standin.setUpdate(row.needed, row.forced, mainWindow.notes);
            // A stored account: the start-up requests include its sign-in.
            Standin.storeAccount(Standin.accountUser(), Standin.accountUser(), true);
            mainWindow.isCheckByUser = row.byUser;
            mainWindow.loader3Id.source = "qrc:/Update.qml";
            var dialog = mainWindow.loader3Id.item;
            verify(dialog);
            return dialog;
        }

        function test_endings_data() {
            var rows = [];
            var actions = ["cancel", "close", "updater starts", "updater fails"];
            var cases = [
                { forced: false, needed: true }, { forced: true, needed: true },
                { forced: false, needed: false },
            ];
            for (var c = 0; c < cases.length; ++c) {
                for (var u = 0; u < 2; ++u) {
                    for (var a = 0; a < actions.length; ++a) {
                        var row = { forced: cases[c].forced, needed: cases[c].needed,
                                    byUser: u === 1, action: actions[a] };
                        if (row.action === "cancel" && row.forced)
                            continue; // no Cancel to press
                        if (row.action.indexOf("updater") === 0 && !row.needed)
                            continue; // no Update to press
                        row.tag = (row.forced ? "forced" : row.needed ? "needed" : "current")
                                + (row.byUser ? ", asked" : ", automatic") + ", " + row.action;
                        rows.push(row);
                    }
                }
            }
            return rows;
        }

        function test_endings(row) {
            var dialog = open(row);
            compare(part(dialog, "dialogBox").width, 294);
            compare(part(dialog, "dialogBox").height, 220);
            compare(part(dialog, "cancelButton").visible, !row.forced);
            compare(part(dialog, "updateButton").visible, row.needed);
            verify(part(dialog, "closeButton").visible);
            var notes = part(dialog, "notesText");
            if (row.needed) {
                // Plain text without the markup: nothing in it is fetched.
                compare(notes.textFormat, Text.PlainText);
                compare(notes.text, "Faster line lists");
            } else {
                compare(notes.text, mainWindow.latest);
            }

            var stays = false;
            if (row.action === "cancel") {
                mouseClick(part(dialog, "cancelButton"));
            } else if (row.action === "close") {
                mouseClick(part(dialog, "closeButton"), 4, 4);
            } else {
                mouseClick(part(dialog, "updateButton"));
                verify(!part(dialog, "buttonRow").visible);
                verify(part(dialog, "downloadArea").visible);
                verify(part(dialog, "manualLine").text.indexOf("https://www.kiv.test") >= 0);
                tryVerify(function () {
                    return Standin.requestCount("/download/KIV_S5_Proxy.exe") >= 1;
                }, 10000, "the download of the offered address reaches the stand-in");
                Standin.setElevatedStartsSucceed(row.action === "updater starts");
                var starts = Standin.elevatedStarts().length;
                Controller.sendDownloadFileSuccess();
                var started = Standin.elevatedStarts();
                compare(started.length, starts + 1, "the updater is started once");
                verify(started[started.length - 1].endsWith("/kivUpdate.exe"));
                stays = row.action === "updater starts";
            }

            compare(String(mainWindow.loader3Id.source), stays ? "qrc:/Update.qml" : "");
            var startup = !stays && !row.byUser;
            compare(Standin.postedTo("/api/advert"), startup ? 1 : 0);
            compare(Standin.postedTo("/api/get_partner_info"), startup ? 1 : 0);
            if (startup) {
                tryVerify(function () {
                    return Standin.requestCount("/api/advert") === 1;
                }, 10000, "the advert request reaches the stand-in");
                compare(Standin.lastField("/api/advert", "pos"), "1");
            }
            if (startup) {
                tryVerify(function () {
                    return Standin.requestCount("/v2/get_area_list") === 1
                            && Standin.requestCount("/api/login") === 1;
                }, 10000, "the area list and the stored sign-in reach the stand-in");
                compare(Standin.lastField("/api/login", "password"), Standin.accountPassword());
            }
            // The user's question ends with its dialog.
            compare(mainWindow.isCheckByUser, stays && row.byUser);
        }

        // A missing updater counts as one that failed to start.
        function test_missingUpdaterCountsAsFailed() {
            var dialog = open({ forced: false, needed: true, byUser: false });
            mouseClick(part(dialog, "updateButton"));
            Controller.sendDownloadFileSuccess();
            compare(String(mainWindow.loader3Id.source), "");
            compare(Standin.postedTo("/api/advert"), 1);
        }

        function test_progress_data() {
            return [
                { tag: "1 of 3", current: 1, maximum: 3, text: "33 %", indeterminate: false },
                { tag: "done", current: 7, maximum: 7, text: "100 %", indeterminate: false },
                { tag: "no size", current: 5, maximum: 0, text: "", indeterminate: true },
                { tag: "negative size", current: 5, maximum: -1, text: "", indeterminate: true },
            ];
        }

        function test_progress(data) {
            var dialog = open({ forced: false, needed: true, byUser: true });
            mouseClick(part(dialog, "updateButton"));
            Controller.sendDownloadUpdatePraProgress(data.current, data.maximum);
            var bar = part(dialog, "progressBar");
            compare(part(dialog, "progressText").text, data.text);
            compare(bar.indeterminate, data.indeterminate);
            verify(isFinite(bar.width) && bar.width > 0);
            if (!data.indeterminate)
                compare(bar.width, part(dialog, "progressTrack").width * data.current / data.maximum);
        }
    }
}

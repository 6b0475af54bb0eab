import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0

// The Update dialog over (forced, needed, asked by the user) and the ways it ends: the
// buttons and text it shows, the start-up requests that follow it (the stand-in's
// recording), the user's flag it ends, and the progress bar.
MainWindowHarness {
    id: mainWindow

    // The transport's deadline here, which no answer under way meets, however loaded the
    // machine: a case that wants a time-out has the stand-in pass the deadlines once all
    // that is left is held back or failed (Standin.passDeadlinesWhenHeld).
    readonly property int deadline: 600000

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
            // No late answer to a request of the case or the file before reaches this one.
            verify(Standin.endRequestsInFlight(), "a request of an earlier case still on its way");
            Standin.passDeadlinesWhenHeld(false);
            Standin.signOut();
            Standin.clearRequests();
            mainWindow.loader3Id.source = "";
            mainWindow.isCheckByUser = false;
        }

        function cleanup() {
            mainWindow.loader3Id.source = "";
            // One download per file: the next row's Update must be able to start its own.
            tryVerify(function () { return !Standin.downloadRunning(); }, Tools.ms(30000),
                      "the update download ended");
            // The download address of the other cases answers 404.
            Standin.serveUpdate("not found");
            Standin.setUpdateStallTimeout(Tools.ms(30000));
            Standin.setUpdateRateWindow(Tools.ms(60000));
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
                }, Tools.ms(10000), "the download of the offered address reaches the stand-in");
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
                }, Tools.ms(10000), "the advert request reaches the stand-in");
                compare(Standin.lastField("/api/advert", "pos"), "1");
            }
            if (startup) {
                tryVerify(function () {
                    return Standin.requestCount("/v2/get_area_list") === 1
                            && Standin.requestCount("/api/login") === 1;
                }, Tools.ms(10000), "the area list and the stored sign-in reach the stand-in");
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

        // Every end of a download that is not the saved file reaches the dialog: it says
        // why and offers Update again (and Cancel, unless the update is forced), and a
        // second Update starts another download. The whole file starts the updater.
        function test_downloadEnds_data() {
            var ends = [
                { how: "whole", text: "" },
                { how: "redirect", text: "Update failed: the server answered with status 302." },
                { how: "not found", text: "Update failed: the server answered with status 404." },
                { how: "short", text: "Update failed: the download is incomplete." },
                { how: "no size", text: "Update failed: the server did not give the file's size." },
                { how: "stalled", text: "Update failed: no data arrived for 2 seconds." },
                // A byte now and then is no stall, but it would never end.
                { how: "trickle",
                  text: "Update failed: the download is too slow (less than 64 KB in 2 seconds)." },
                { how: "unreachable",
                  text: "Update failed: the download server cannot be reached." },
                { how: "http",
                  text: "Update failed: the download address is not a secure (https) address." },
                { how: "cannot save", text: "Update failed: the update file cannot be saved." },
            ];
            var rows = [];
            for (var i = 0; i < ends.length; ++i) {
                rows.push({ tag: ends[i].how, how: ends[i].how, text: ends[i].text,
                            forced: false });
                if (ends[i].how === "not found" || ends[i].how === "stalled"
                        || ends[i].how === "trickle")
                    rows.push({ tag: ends[i].how + ", forced", how: ends[i].how,
                                text: ends[i].text, forced: true });
            }
            return rows;
        }

        function test_downloadEnds(row) {
            var dialog = open({ forced: row.forced, needed: true, byUser: true });
            Standin.serveUpdate(row.how);
            // A short stall time and rate window, so that the held answer and the trickle end
            // the download soon.
            Standin.setUpdateStallTimeout(row.how === "stalled" ? 2000 : Tools.ms(30000));
            Standin.setUpdateRateWindow(row.how === "trickle" ? 2000 : Tools.ms(60000));
            Standin.setElevatedStartsSucceed(true);
            var starts = Standin.elevatedStarts().length;
            var failure = part(dialog, "failureText");
            for (var attempt = 0; attempt < 2; ++attempt) {
                mouseClick(part(dialog, "updateButton"));
                if (row.how === "whole") {
                    tryVerify(function () { return Standin.elevatedStarts().length === starts + 1; },
                              Tools.ms(10000), "the saved file starts the updater");
                    compare(String(mainWindow.loader3Id.source), "qrc:/Update.qml");
                    verify(!failure.visible);
                    return;
                }
                tryVerify(function () { return part(dialog, "buttonRow").visible; }, Tools.ms(10000),
                          "the download's end reaches the dialog");
                compare(failure.text, row.text);
                verify(failure.visible);
                verify(!part(dialog, "downloadArea").visible);
                verify(part(dialog, "updateButton").visible);
                compare(part(dialog, "cancelButton").visible, !row.forced);
                verify(!Standin.downloadRunning());
            }
            compare(Standin.elevatedStarts().length, starts);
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

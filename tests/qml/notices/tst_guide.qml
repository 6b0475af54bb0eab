import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import "qrc:/"
import KivTools 1.0

// The first-run guide: its steps and buttons, its captions in both languages and its
// place above the dialogs.
MainWindowHarness {
    id: harness

    Guide {
        id: guide
        anchors.fill: parent
        z: 400000
    }

    TestCase {
        name: "Guide"
        when: windowShown

        function button(name) {
            var found = findChild(guide, name);
            verify(found !== null, name);
            return found;
        }

        function labelOf(name) {
            return button(name).children[0].text;
        }

        // A fresh guide, walked to the step by its "Next Step" button.
        function showAt(step) {
            guide.step = 0;
            guide.relabelled = false;
            Controller.setIsNeedGuide(true);
            guide.show();
            for (var i = 0; i < step; ++i)
                mouseClick(button("guideNext"));
            compare(guide.step, step);
        }

        function cleanup() {
            guide.visible = false;
            harness.currentLanguage = 0;
            harness.loader2Id.source = "";
        }

        function test_buttons_data() {
            return [
                { tag: "next at 0", at: 0, click: "guideNext", step: 1, shown: true,
                  next: "Next Step", skip: "Jump Over", need: true },
                { tag: "next at 7", at: 7, click: "guideNext", step: 8, shown: true,
                  next: "Finish", skip: "Learn it again", need: true },
                { tag: "Finish", at: 8, click: "guideNext", step: 8, shown: false,
                  next: "Finish", skip: "Learn it again", need: false },
                { tag: "skip at 0", at: 0, click: "guideSkip", step: 0, shown: false,
                  next: "Next Step", skip: "Jump Over", need: false },
                { tag: "skip at 5", at: 5, click: "guideSkip", step: 5, shown: false,
                  next: "Next Step", skip: "Jump Over", need: false },
                { tag: "Learn it again", at: 8, click: "guideSkip", step: 0, shown: true,
                  next: "Next Step", skip: "Jump Over", need: true }
            ];
        }

        function test_buttons(row) {
            showAt(row.at);
            mouseClick(button(row.click));
            compare(guide.step, row.step);
            compare(guide.visible, row.shown);
            compare(labelOf("guideNext"), row.next);
            compare(labelOf("guideSkip"), row.skip);
            compare(Controller.getIsNeedGuide(), row.need);
        }

        // Each step shows its own picture and puts its texts and buttons at its own place,
        // the table's places scaled by 1270/1200 and 710/720.
        function test_stepPlaces_data() {
            return [
                { tag: "step 0", at: 0, title: [371, 103], text: [371, 144], next: [346, 241],
                  skip: [470, 241] },
                { tag: "step 4", at: 4, title: [591, 77], text: [591, 113], next: [565, 198],
                  skip: [689, 198] },
                { tag: "step 8", at: 8, title: [410, 290], text: [410, 336], next: [384, 452],
                  skip: [508, 452] }
            ];
        }

        function test_stepPlaces(row) {
            showAt(row.at);
            compare(String(guide.source), "qrc:/image/" + (row.at + 1) + ".png");
            tryCompare(guide, "status", Image.Ready, Tools.ms(5000));
            var names = { title: "guideTitle", text: "guideText", next: "guideNext",
                          skip: "guideSkip" };
            for (var key in names) {
                var item = button(names[key]);
                fuzzyCompare(item.x, row[key][0] * 1270 / 1200, 0.001);
                fuzzyCompare(item.y, row[key][1] * 710 / 720, 0.001);
            }
        }

        function test_captions_data() {
            return [
                { tag: "English, step 0", language: 0, at: 0, title: "Select IP type 1/9",
                  text: "Rotating residential IP: can be used for up to 12 hours Static residentia\n"
                        + "IP: can be used for 7 days, 30 days, 60 days, 90 days." },
                { tag: "Chinese, step 0", language: 1, at: 0, title: "選擇IP類型 1/9",
                  text: "旋轉住宅IP ：最多可使用12小時\n靜態住宅IP ：可以使用7天、30天、60天、90天。" },
                { tag: "English, step 7", language: 0, at: 7,
                  title: "Copy the port number for use in third-party programs 8/9",
                  text: "Click Copy to paste the IP information of successful agent\n"
                        + "to the corresponding fingerprint browseror other programs" },
                { tag: "Chinese, step 8", language: 1, at: 8, title: "完成學習  9/9",
                  text: "更多教程信息，查看幫助中心\n文檔和視頻。" },
                // Any language but English shows the Chinese variant.
                { tag: "language 4, step 3", language: 4, at: 3, title: "靜態住宅 IP 4/9",
                  text: "這是靜態住宅的詳細信息\n可以官網購買IP" }
            ];
        }

        function test_captions(row) {
            harness.currentLanguage = row.language;
            showAt(row.at);
            compare(button("guideTitle").text, row.title);
            compare(button("guideText").text, row.text);
        }

        // The guide lies over an open Login dialog and takes the clicks meant for it:
        // "Jump Over" of the first step lies over the dialog's box.
        function test_aboveLogin() {
            harness.loader2Id.source = "qrc:/Login.qml";
            tryVerify(function() { return harness.loader2Id.item !== null; }, Tools.ms(5000), "harness.loader2Id.item !== null");
            showAt(0);
            verify(guide.z > harness.loader2Id.z);
            var skip = button("guideSkip");
            var at = skip.mapToItem(harness, skip.width / 2, skip.height / 2);
            var box = harness.loader2Id.item.box;
            var boxAt = box.mapFromItem(harness, at.x, at.y);
            verify(box.contains(Qt.point(boxAt.x, boxAt.y)));
            mouseClick(harness, at.x, at.y);
            verify(!guide.visible);
            compare(Controller.getIsNeedGuide(), false);
            compare(String(harness.loader2Id.source), "qrc:/Login.qml");
        }
    }
}

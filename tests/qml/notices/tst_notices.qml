import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import KivTools 1.0
import "qrc:/"

// The notice bell, the notice centre and the top-notice popup over the real Controller,
// with the notices served by the stand-in backend.
MainWindowHarness {
    id: harness

    NoticeCentre {
        id: notices
        anchors.fill: parent
        z: 1000
    }
    NoticeBell {
        id: bell
        x: 900
        y: 20
        dotShown: notices.dotShown
        onClicked: notices.openFromBell()
    }

    Component {
        id: sentinelComponent
        Image {
            visible: false
        }
    }

    SignalSpy {
        id: statusSpy
        target: Controller
        signalName: "getNoticeStatus"
    }

    TestCase {
        name: "Notices"
        when: windowShown

        function notice(id, top, describe) {
            return { id: id, top: top, title: "Title " + id, subtitle: "Subtitle " + id,
                     describe: describe === undefined ? "<p>Notice " + id + "</p>" : describe };
        }

        function child(name) {
            var found = findChild(harness, name);
            verify(found !== null, name);
            return found;
        }

        // The stand-in serves these notices, of which none is read yet; the notice answer
        // has reached the window.
        function serve(list) {
            Standin.clearReadNotices();
            Standin.setServiceAnswer("/api/bulletin", 0, list);
            statusSpy.clear();
            Controller.getNoticeInfo();
            tryCompare(statusSpy, "count", 1, Tools.ms(10000));
        }

        function init() {
            mainWindow.changeTheme(1);
            notices.closeCentre();
            child("topNotice").visible = false;
            notices.showCount(0);
            Standin.clearOpenedUrls();
        }

        function clickNamed(name) {
            var item = child(name);
            tryVerify(function() { return item.visible; }, Tools.ms(5000), "item.visible");
            mouseClick(item);
        }

        // Badge and dot after each way of reading, with notices left unread and without.
        function test_unreadState_data() {
            return [
                // The bell reads the first notice of the answer.
                { tag: "bell, one left", path: "bell", ids: [1, 2], count: 1 },
                { tag: "bell, none left", path: "bell", ids: [1], count: 0 },
                // After the bell (which reads notice 1), a click on the second row.
                { tag: "row, one left", path: "row", ids: [1, 2, 3], count: 1 },
                { tag: "row, none left", path: "row", ids: [1, 2], count: 0 },
                // Notice 1 is the top notice.
                { tag: "View Details, one left", path: "view", ids: [1, 2], count: 1 },
                { tag: "View Details, none left", path: "view", ids: [1], count: 0 },
                { tag: "One-Click Read", path: "readAll", ids: [1, 2, 3], count: 0 },
                // The answer itself: all unread, and all read before it came.
                { tag: "getNoticeStatus, unread", path: "status", ids: [1, 2], count: 2 },
                { tag: "getNoticeStatus, all read", path: "statusRead", ids: [1, 2], count: 0 }
            ];
        }

        function test_unreadState(row) {
            var list = [];
            for (var i = 0; i < row.ids.length; ++i)
                list.push(notice(row.ids[i], row.path === "view" && i === 0 ? 1 : 0));
            serve(list);
            if (row.path === "statusRead") {
                // Read before the next answer: the dot and badge an earlier answer showed go.
                notices.dotShown = true;
                notices.badgeShown = true;
                Controller.setNoticeIdIsRead(1);
                Controller.setNoticeIdIsRead(2);
                statusSpy.clear();
                Controller.getNoticeInfo();
                tryCompare(statusSpy, "count", 1, Tools.ms(10000));
            } else if (row.path === "bell") {
                mouseClick(bell);
            } else if (row.path === "row") {
                mouseClick(bell);
                clickNamed("noticeRow1");
                compare(notices.currentRow, 1);
            } else if (row.path === "view") {
                verify(child("topNotice").visible);
                verify(notices.dotShown);
                clickNamed("topNoticeView");
                verify(!child("topNotice").visible);
                verify(notices.centreShown);
                compare(notices.currentRow, 0);
                compare(child("noticeText").text.indexOf("Notice 1") !== -1, true);
            } else if (row.path === "readAll") {
                mouseClick(bell);
                clickNamed("oneClickRead");
            }
            compare(notices.unreadCount, row.count);
            compare(notices.badgeShown, row.count > 0);
            if (notices.centreShown)
                compare(child("noticeBadge").visible, row.count > 0);
            compare(notices.dotShown, row.count > 0);
            compare(findChild(bell, "noticeDot").visible, row.count > 0);
            if (row.count > 0 && notices.centreShown)
                compare(child("noticeBadgeText").text, String(row.count));
        }

        function test_rowShowsItsTextAndLosesItsDot() {
            serve([notice(11, 0, "<p>First body</p>"), notice(12, 0, "<p>Second body</p>")]);
            mouseClick(bell);
            verify(notices.centreShown);
            // The answer's first notice is current and shown.
            compare(notices.currentRow, 0);
            verify(child("noticeText").text.indexOf("First body") !== -1);
            var second = child("noticeRow1");
            verify(findChild(second, "unreadDot").visible);
            mouseClick(second);
            verify(child("noticeText").text.indexOf("Second body") !== -1);
            compare(child("noticeList").currentIndex, 1);
            verify(!findChild(second, "unreadDot").visible);
            clickNamed("noticeClose");
            verify(!notices.centreShown);
        }

        function test_noNotices() {
            serve([]);
            mouseClick(bell);
            verify(notices.centreShown);
            verify(child("noticeEmpty").visible);
            verify(!child("noticeList").visible);
            compare(notices.dotShown, false);
        }

        // Relative luminance of an opaque colour, and the contrast of two of them.
        function luminance(c) {
            function channel(v) {
                return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
            }
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
        }
        function contrast(a, b) {
            var la = luminance(a), lb = luminance(b);
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
        }
        // The colour a text is drawn on: its nearest ancestor that paints a colour.
        function backgroundOf(item) {
            for (var p = item.parent; p; p = p.parent) {
                if (p.color !== undefined && p.color.a > 0.5 && p.objectName !== "noticeCentre")
                    return p.color;
            }
            return null;
        }
        // Every shown text of the box, with the opacity it is drawn at.
        function textsOf(item, opacity, out) {
            if (!item.visible)
                return out;
            var shownAt = opacity * item.opacity;
            if (item.text !== undefined && item.color !== undefined && item.font !== undefined
                    && String(item.text).length > 0)
                out.push({ item: item, opacity: shownAt });
            for (var i = 0; i < item.children.length; ++i)
                textsOf(item.children[i], shownAt, out);
            return out;
        }

        // The centre follows the theme: in the dark one its box is dark, and in both every
        // text stands out from what it is drawn on (secondary texts at their opacity).
        function test_readableInBothThemes_data() {
            return [
                { tag: "light, notices", theme: 1, empty: false },
                { tag: "dark, notices", theme: 2, empty: false },
                { tag: "light, none", theme: 1, empty: true },
                { tag: "dark, none", theme: 2, empty: true }
            ];
        }
        function test_readableInBothThemes(row) {
            serve(row.empty ? [] : [notice(21, 0), notice(22, 0)]);
            mainWindow.changeTheme(row.theme);
            mouseClick(bell);
            verify(notices.centreShown);
            var box = child("noticeBox");
            compare(luminance(box.color) < 0.2, row.theme === 2, "the box's shade");
            var texts = textsOf(box, 1, []);
            verify(texts.length >= (row.empty ? 2 : 5), "the box's texts are found");
            for (var i = 0; i < texts.length; ++i) {
                var text = texts[i].item;
                var back = backgroundOf(text);
                verify(back !== null, "a background under " + text.text);
                var c = text.color, a = texts[i].opacity;
                var drawn = Qt.rgba(back.r + (c.r - back.r) * a, back.g + (c.g - back.g) * a,
                                    back.b + (c.b - back.b) * a, 1);
                verify(contrast(drawn, back) >= 3,
                       "\"" + text.text + "\" stands out: " + contrast(drawn, back).toFixed(2));
            }
            mainWindow.changeTheme(1);
        }

        function test_topNoticeKnownAndClose_data() {
            return [{ tag: "Known", button: "topNoticeKnown" },
                    { tag: "close icon", button: "topNoticeClose" }];
        }

        function test_topNoticeKnownAndClose(row) {
            serve([notice(21, 0), notice(22, 1)]);
            var popup = child("topNotice");
            verify(popup.visible);
            compare(child("topNoticeTitle").text, "Title 22");
            compare(harness.topNoticeId, 22);
            compare(harness.topNoticeFirstId, 21);
            clickNamed(row.button);
            verify(!popup.visible);
            verify(!notices.centreShown);
            // Nothing was read: the dot stays.
            verify(notices.dotShown);
            compare(Controller.getNoticeInfoList()[1].qIsRead, false);
        }

        function test_links_data() {
            return [
                { tag: "pricing", link: "https://www.kiv.test/pricing?from=notice",
                  opened: [Controller.getRechargeUrl()] },
                { tag: "web page", link: "https://www.kiv.test/news/1",
                  opened: ["https://www.kiv.test/news/1"] },
                { tag: "plain http", link: "http://www.kiv.test/a", opened: ["http://www.kiv.test/a"] },
                { tag: "file", link: "file:///etc/passwd", opened: [] },
                { tag: "script", link: "javascript:alert(1)", opened: [] }
            ];
        }

        function test_links(row) {
            verify(Controller.getRechargeUrl() !== "");
            child("noticeText").linkActivated(row.link);
            compare(Standin.openedUrls(), row.opened);
        }

        // A notice body that names a remote picture (or a style sheet that names one) shows
        // without it, and nothing is fetched from the loopback server that records every
        // request (each row asks for an address of its own, so no cache answers).
        function test_remotePicturesNotShown_data() {
            var image = Tools.startRecordingServer() + "/img/plan.png";
            // A "?" would end the text of an inline sheet for the view's parser.
            var sheetImage = Tools.startRecordingServer() + "/img/sheet-";
            return [
                { tag: "image", html: "<p>Sale</p><img src=\"" + image + "?img\">" },
                { tag: "table background", html: "<table background=\"" + image
                  + "?table\"><tr><td>Sale</td></tr></table>" },
                { tag: "cell background", html: "<table><tr><td background=\"" + image
                  + "?cell\">Sale</td></tr></table>" },
                { tag: "body background", html: "<body background=\"" + image
                  + "?body\"><p>Sale</p></body>" },
                // Pictures that the style names, in the spellings the view reads (an
                // address with a query is read only when quoted).
                { tag: "style picture", html: "<p style=\"color:red;background-image:url('"
                  + image + "?style')\">Sale</p>" },
                { tag: "style shorthand, upper-case attribute", html: "<p STYLE='background:url(\""
                  + image + "?shorthand\")'>Sale</p>" },
                { tag: "entity-coded url", html: "<p style=\"background-image:u&#114;l('"
                  + image + "?entity')\">Sale</p>" },
                { tag: "escaped url", html: "<p style=\"background-image:u\\rl('" + image
                  + "?escape')\">Sale</p>" },
                { tag: "comment before url", html: "<p style=\"background-image:/**/url('"
                  + image + "?comment')\">Sale</p>" },
                { tag: "style sheet", html: "<style>p { background-image: url('" + image
                  + "?sheet') }</style><p>Sale</p>" },
                { tag: "style sheet, upper case", html: "<STYLE type=\"text/css\">td{background:url('"
                  + image + "?upper')}</STYLE><table><tr><td>Sale</td></tr></table>" },
                // Tags as the view reads them.
                { tag: "blank after <", html: "<p>Sale</p>< img src=\"" + image + "?blank\">" },
                { tag: "entity-coded tag name", html: "<p>Sale</p><&#105;mg src=\"" + image
                  + "?entity-tag\">" },
                { tag: "remote last source", html: "<p>Sale</p><img src=\"qrc:/image/1.png\" src=\""
                  + image + "?last\">" },
                // A linked style sheet and the pictures it names.
                { tag: "linked inline sheet", html: "<link rel=\"stylesheet\" type=\"text/css\" "
                  + "href=\"data:text/css,p%7Bbackground-image:url(" + sheetImage
                  + "link.png)%7D\"><p>Sale</p>" },
                { tag: "linked sheet, upper case, closed", html: "<LINK type=\"text/css\" href=\""
                  + "data:text/css,p%7Bbackground-image:url(" + sheetImage + "upper.png)%7D\"/>"
                  + "<p>Sale</p>" },
                { tag: "entity-coded link", html: "<l&#105;nk type=\"text/css\" href=\"data:text/css,"
                  + "p%7Bbackground-image:url(" + sheetImage + "entity.png)%7D\"/><p>Sale</p>" }
            ];
        }

        function test_remotePicturesNotShown(row) {
            var server = Tools.startRecordingServer();
            var before = Tools.recordedPaths().length;
            serve([notice(31, 0, row.html)]);
            mouseClick(bell);
            var text = child("noticeText");
            verify(text.text.indexOf("Sale") !== -1, "the notice's text is shown");
            verify(text.text.indexOf(server) === -1, "no address of the server is kept");
            // A picture of the text would be asked for as it is laid out: once a picture
            // asked for after it has come, only that one has reached the server.
            var sentinelPath = "/sentinel/" + row.tag.replace(/[^A-Za-z0-9]/g, "-") + ".png";
            var sentinel = sentinelComponent.createObject(harness, { source: server + sentinelPath });
            tryVerify(function() { return Tools.recordedPaths().indexOf(sentinelPath) !== -1; },
                      Tools.ms(10000), "the picture asked for after the text has reached the server");
            sentinel.destroy();
            compare(Tools.recordedPaths().slice(before), [sentinelPath]);
        }
    }
}

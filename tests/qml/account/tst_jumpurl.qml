import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivStandin 1.0

// Controller.jumpUrl hands only http and https pages with a host to the browser.
TestCase {
    name: "JumpUrl"

    function test_jumpUrl_data() {
        return [
            { tag: "https", url: "https://www.kiv.test/pricing?a=1", opened: true },
            { tag: "http", url: "http://www.kiv.test/docs", opened: true },
            { tag: "upper-case scheme", url: "HTTPS://www.kiv.test/", opened: true },
            { tag: "file", url: "file:///etc/passwd", opened: false },
            { tag: "script", url: "javascript:alert(1)", opened: false },
            { tag: "ftp", url: "ftp://www.kiv.test/x", opened: false },
            { tag: "no host", url: "https:///path", opened: false },
            { tag: "relative", url: "www.kiv.test/pricing", opened: false },
            { tag: "empty", url: "", opened: false },
            { tag: "space in the host", url: "https://www kiv.test/", opened: false }
        ];
    }

    function test_jumpUrl(row) {
        Standin.clearOpenedUrls();
        Controller.jumpUrl(row.url);
        compare(Standin.openedUrls().length, row.opened ? 1 : 0);
    }
}

import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"
import KivTools 1.0

// The partner panel over the real Controller, with the banners served by the stand-in.
MainWindowHarness {
    id: harness

    PartnerPanel {
        id: partners
        anchors.fill: parent
        z: 2000
    }

    SignalSpy {
        id: partnerSpy
        target: Controller
        signalName: "getPartnerInfoStatus"
    }

    TestCase {
        name: "Partners"
        when: windowShown

        function serve(code, list) {
            Standin.setServiceAnswer("/api/get_partner_info", code, list);
            partnerSpy.clear();
            Controller.getPartnerInfo();
            tryCompare(partnerSpy, "count", 1, Tools.ms(10000));
        }

        function openPanel() {
            partners.open();
            verify(partners.visible);
            tryCompare(partners.panel, "x", partners.width - 600 - 5, Tools.ms(5000));
        }

        function init() {
            partners.slideIn.stop();
            partners.slideOut.stop();
            partners.visible = false;
            partners.panel.x = partners.width;
            Standin.clearOpenedUrls();
        }

        function test_listFollowsTheAnswer() {
            serve(0, [{ img: Standin.imageUrl, jump_url: "https://www.kiv.test/p/1" },
                      { img: Standin.imageUrl, jump_url: "https://www.kiv.test/p/2" }]);
            compare(findChild(partners, "partnerList").count, 2);
            // A refused answer leaves the list as it was.
            serve(1, []);
            compare(findChild(partners, "partnerList").count, 2);
        }

        function test_panelGeometry() {
            openPanel();
            compare(partners.panel.width, 600);
            compare(partners.panel.height, harness.height - 4);
            var list = findChild(partners, "partnerList");
            compare(list.width, 560);
            compare(list.spacing, 8);
        }

        // The layer stays over the window while the panel slides out, and goes after.
        function test_closeHidesAfterTheSlide_data() {
            return [
                { tag: "close icon", how: "close" },
                { tag: "click beside the panel", how: "layer" }
            ];
        }

        function test_closeHidesAfterTheSlide(row) {
            openPanel();
            if (row.how === "close")
                mouseClick(findChild(partners, "partnerClose"));
            else
                mouseClick(harness, 100, harness.height / 2);
            verify(partners.slideOut.running);
            verify(partners.visible);
            tryCompare(partners, "visible", false, Tools.ms(5000));
            compare(partners.panel.x, partners.width);
        }

        function test_clickInsideThePanelKeepsIt() {
            openPanel();
            mouseClick(partners.panel, 300, partners.panel.height - 20);
            verify(!partners.slideOut.running);
            verify(partners.visible);
        }

        function test_bannerOpensItsPage() {
            serve(0, [{ img: Standin.imageUrl, jump_url: "https://www.kiv.test/p/1" },
                      { img: Standin.imageUrl, jump_url: "https://www.kiv.test/p/2" }]);
            openPanel();
            var second = null;
            tryVerify(function() {
                second = findChild(partners, "partner1");
                return second !== null;
            }, Tools.ms(5000), "the second partner banner is shown");
            compare(second.width, 560);
            compare(second.height, 111);
            mouseClick(second);
            compare(Standin.openedUrls(), ["https://www.kiv.test/p/2"]);
        }
    }
}

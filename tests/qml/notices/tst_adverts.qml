import QtQuick 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import "qrc:/"
import KivTools 1.0

// The advert answers over the real Controller and the stand-in backend: the centre advert
// in loader4Id, the lower-right banner, and what the window ignores.
MainWindowHarness {
    id: harness

    Adverts {
        id: adverts
    }

    SignalSpy {
        id: advertSpy
        target: Controller
        signalName: "checkActivitiesStatus"
    }

    TestCase {
        name: "Adverts"
        when: windowShown

        // The stand-in's advert for position "1" (code 1: the service has none); the
        // answer has reached the window.
        function serve(code, img, place, link) {
            Standin.setServiceAnswer("/api/advert", code,
                                     { img: img, jump_url: link, jump_type: "1", place: place });
            advertSpy.clear();
            Controller.checkActivities("1");
            tryCompare(advertSpy, "count", 1, Tools.ms(10000));
        }

        function init() {
            harness.loader4Id.source = "";
            adverts.banner.showAnimation.stop();
            adverts.banner.hideAnimation.stop();
            adverts.banner.visible = false;
            harness.centerImageUrl = "";
            harness.centerPopJumpUrl = "";
            Standin.clearOpenedUrls();
        }

        function test_places_data() {
            var offer = "https://www.kiv.test/offer";
            return [
                { tag: "index", code: 0, place: "index", link: offer, centre: true, banner: false },
                { tag: "lower_right", code: 0, place: "lower_right", link: offer, centre: false,
                  banner: true },
                { tag: "another place", code: 0, place: "top", link: offer, centre: false,
                  banner: false },
                { tag: "refused", code: 1, place: "index", link: offer, centre: false,
                  banner: false },
                { tag: "no link", code: 0, place: "index", link: "", centre: false, banner: false },
                { tag: "no image", code: 0, place: "lower_right", link: offer, img: "",
                  centre: false, banner: false },
                // Not a web address: the Controller shows no image for it.
                { tag: "local image", code: 0, place: "index", link: offer,
                  img: "file:///etc/hostname.png", centre: false, banner: false }
            ];
        }

        function test_places(row) {
            serve(row.code, row.img === undefined ? Standin.imageUrl : row.img, row.place, row.link);
            compare(String(harness.loader4Id.source) === "qrc:/Activities.qml", row.centre);
            compare(harness.centerPopJumpUrl, row.centre ? row.link : "");
            compare(harness.centerImageUrl !== "", row.centre);
            compare(adverts.banner.visible, row.banner);
            compare(adverts.banner.showAnimation.running, row.banner);
            if (row.banner)
                compare(adverts.bannerLink, row.link);
        }

        function centreImage() {
            serve(0, Standin.imageUrl, "index", "https://www.kiv.test/offer");
            var image = findChild(harness.loader4Id.item, "advertImage");
            tryCompare(image, "status", Image.Ready, Tools.ms(10000));
            return image;
        }

        function test_centreAdvertClicks_data() {
            return [
                { tag: "picture", item: "advertImage", opened: ["https://www.kiv.test/offer"] },
                { tag: "close icon", item: "advertClose", opened: [] }
            ];
        }

        function test_centreAdvertClicks(row) {
            var image = centreImage();
            // The picture in its natural size in the middle, the close icon beyond its corner.
            compare(image.width, 240);
            compare(image.height, 60);
            var close = findChild(harness.loader4Id.item, "advertClose");
            compare(close.x + close.width, image.x + image.width + 30);
            compare(close.y, image.y - 30);
            mouseClick(findChild(harness.loader4Id.item, row.item));
            compare(String(harness.loader4Id.source), "");
            compare(Standin.openedUrls(), row.opened);
        }

        function test_bannerClicks_data() {
            return [
                { tag: "picture", item: "bannerImage", opened: ["https://www.kiv.test/offer"] },
                { tag: "close icon", item: "bannerClose", opened: [] }
            ];
        }

        function test_bannerClicks(row) {
            serve(0, Standin.imageUrl, "lower_right", "https://www.kiv.test/offer");
            adverts.banner.showAnimation.complete();
            var item = findChild(adverts.banner.contentItem, row.item);
            verify(item !== null);
            mouseClick(item);
            compare(Standin.openedUrls(), row.opened);
            verify(adverts.banner.hideAnimation.running);
            tryCompare(adverts.banner, "visible", false, Tools.ms(5000));
        }

        // The batch overlay keeps loader4Id until its batch ends.
        function test_batchOverlayStays() {
            harness.loader4Id.source = "qrc:/BatchBindTips.qml";
            serve(0, Standin.imageUrl, "index", "https://www.kiv.test/offer");
            compare(String(harness.loader4Id.source), "qrc:/BatchBindTips.qml");
        }
    }
}

import QtQuick 2.12
import Qt.Controller 1.0

// The adverts: an answer for the place "index" opens the centre advert ("Activities.qml"
// in loader4Id), one for "lower_right" slides the banner in at the desktop's lower right
// corner. Other places, and an advert without an image or a link, are ignored.
Item {
    id: advertsId

    // The lower-right banner's image and link.
    property string bannerImage: ""
    property string bannerLink: ""
    readonly property alias banner: bannerId

    function apply(status, imgUrl, pos, jumpType, jumpUrl) {
        if (!status || String(imgUrl) === "" || String(jumpUrl) === "")
            return;
        if (pos === "index") {
            // The batch overlay shares the loader and stays until its batch ends.
            if (String(loader4Id.source).indexOf("BatchBindTips") !== -1)
                return;
            mainWindow.centerImageUrl = imgUrl;
            mainWindow.centerPopJumpUrl = jumpUrl;
            loader4Id.source = "qrc:/Activities.qml";
        } else if (pos === "lower_right") {
            bannerLink = jumpUrl;
            bannerImage = imgUrl;
            bannerId.showTip();
        }
    }

    function openBanner() {
        Controller.jumpUrl(bannerLink);
        bannerId.hideTip();
    }

    Connections {
        target: Controller
        function onCheckActivitiesStatus(status, imgUrl, pos, jumpType, jumpUrl) {
            advertsId.apply(status, imgUrl, pos, jumpType, jumpUrl);
        }
    }

    CustomTipsForm {
        id: bannerId
        objectName: "advertBanner"
        title: "KIVProxy"
        width: bannerImageId.status === Image.Ready ? bannerImageId.implicitWidth : 300
        height: bannerImageId.status === Image.Ready ? bannerImageId.implicitHeight : 200
        content: Component {
            Item {
                Image {
                    id: imageId
                    objectName: "bannerImage"
                    anchors.fill: parent
                    source: advertsId.bannerImage
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: advertsId.openBanner()
                    }
                }
                Image {
                    objectName: "bannerClose"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: 10
                    anchors.rightMargin: 10
                    source: closeMouseId.containsMouse ? "qrc:/image/close4advenable.png"
                                                       : "qrc:/image/close4adv.png"
                    MouseArea {
                        id: closeMouseId
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: bannerId.hideTip()
                    }
                }
            }
        }
    }

    // The banner's size follows its picture once it has loaded.
    Image {
        id: bannerImageId
        visible: false
        source: advertsId.bannerImage
    }
}

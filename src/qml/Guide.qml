import QtQuick 2.12
import Qt.Controller 1.0

// The first-run guide: nine pictures of the main window, stretched over it above every
// dialog, each with a title, a text and two buttons at the step's own fixed place. Only
// the current picture is loaded.
Image {
    id: guideId

    // 0 to 8 while shown.
    property int step: 0
    readonly property bool lastStep: step === 8
    // On the last step the buttons read "Finish" and "Learn it again".
    property bool relabelled: false
    readonly property string nextLabel: (relabelled ? qsTr("Finish") : qsTr("Next Step"))
                                        + Controller.emptyString
    readonly property string skipLabel: (relabelled ? qsTr("Learn it again") : qsTr("Jump Over"))
                                        + Controller.emptyString
    readonly property var current: steps[Math.max(0, Math.min(8, step))]
    readonly property bool english: mainWindow.currentLanguage === 0

    // Per step: the English and Traditional Chinese title and text, and the places of
    // the title, the text, "Next Step" and "Jump Over" on a 1200 by 720 window.
    readonly property var steps: [
        {
            title: "Select IP type 1/9",
            titleCn: "選擇IP類型 1/9",
            text: "Rotating residential IP: can be used for up to 12 hours Static residentia\n"
                  + "IP: can be used for 7 days, 30 days, 60 days, 90 days.",
            textCn: "旋轉住宅IP ：最多可使用12小時\n靜態住宅IP ：可以使用7天、30天、60天、90天。",
            at: [371, 103, 371, 144, 346, 241, 470, 241]
        },
        {
            title: "Four common extraction methods for extracting IP 2/9",
            titleCn: "提取IP的四種常見提取方法 2/9",
            text: "Forward port to proxy in rotating residential IP\n"
                  + "API proxy method to extract IP\n"
                  + "Program proxy add browser program to extract IP\n"
                  + "Mobile agent can bind mobile phone to extract IP",
            textCn: "轉發端口到旋轉住宅IP中的代理\nAPI代理方式提取IP\n程序代理添加瀏覽器程序提取IP\n"
                    + "移動代理可以綁定手機提取IP",
            at: [375, 175, 374, 217, 352, 398, 476, 398]
        },
        {
            title: "Check your balance 3/9",
            titleCn: "檢查你的餘額 3/9",
            text: "This is the package balance of the rotating residential IP purchased on the official website\n"
                  + "If there is no balance after purchase, click the refresh button to refresh\n"
                  + "You can switch the billing mode, billing by IP or traffic",
            textCn: "這是官網購買的輪換住宅IP的套餐餘額\n如果購買後沒有餘額，請點擊刷新按鈕刷新\n"
                    + "可切換計費模式，按IP計費或按流量計費",
            at: [340, 115, 340, 155, 314, 287, 438, 287]
        },
        {
            title: "Static Residential IPs 4/9",
            titleCn: "靜態住宅 IP 4/9",
            text: "This is the detailed information of the static residential\n"
                  + " IP purchased on the official website",
            textCn: "這是靜態住宅的詳細信息\n可以官網購買IP",
            at: [683, 275, 683, 323, 657, 450, 781, 450]
        },
        {
            title: "Double click the left mouse button 5/9",
            titleCn: "雙擊鼠標左鍵 5/9",
            text: "Double-click the left mouse button to quickly use the\n"
                  + "program proxy function to extract IP",
            textCn: "雙擊鼠標左鍵可快速使用\n程序代理功能提取IP",
            at: [591, 77, 591, 113, 565, 198, 689, 198]
        },
        {
            title: "Click the right mouse button 6/9",
            titleCn: "單擊鼠標右鍵 6/9",
            text: "Forward port to proxy, extract IP",
            textCn: "將端口轉發到代理，提取IP",
            at: [273, 165, 273, 216, 247, 285, 371, 285]
        },
        {
            title: "View the proxied IP 7/9",
            titleCn: "查看代理IP 7/9",
            text: "Click on the port forwarding list, the IP we just\nextracted will be displayed",
            textCn: "點擊端口轉發列表，將顯示我們剛\n才提取的IP",
            at: [624, 57, 624, 103, 602, 195, 726, 195]
        },
        {
            title: "Copy the port number for use in third-party programs 8/9",
            titleCn: "複製端口號以供第三方程序使用 8/9",
            text: "Click Copy to paste the IP information of successful agent\n"
                  + "to the corresponding fingerprint browseror other programs",
            textCn: "點擊複製粘貼代理成功的IP信息\n到相應的指紋瀏覽器或其他程序",
            at: [630, 310, 630, 350, 616, 470, 740, 470]
        },
        {
            title: "Finish learning 9/9",
            titleCn: "完成學習  9/9",
            text: "For more tutorial information, view the help center\n    documents and videos.",
            textCn: "更多教程信息，查看幫助中心\n文檔和視頻。",
            at: [410, 290, 410, 336, 384, 452, 508, 452]
        }
    ]

    function px(value) {
        return value * 1270 / 1200;
    }
    function py(value) {
        return value * 710 / 720;
    }

    function show() {
        visible = true;
    }

    function hide() {
        visible = false;
        Controller.setIsNeedGuide(false);
    }

    function nextStep() {
        if (lastStep) {
            hide();
            return;
        }
        step = step + 1;
        if (lastStep)
            relabelled = true;
    }

    function jumpOver() {
        if (!lastStep) {
            hide();
            return;
        }
        step = -1;
        relabelled = false;
        nextStep();
    }

    visible: false
    fillMode: Image.Stretch
    source: visible && step >= 0 ? "qrc:/image/" + (step + 1) + ".png" : ""

    // Nothing under the guide takes a click or a wheel turn while it is shown.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    Text {
        objectName: "guideTitle"
        x: guideId.px(guideId.current.at[0])
        y: guideId.py(guideId.current.at[1])
        text: guideId.english ? guideId.current.title : guideId.current.titleCn
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 18
        font.bold: true
    }
    Text {
        objectName: "guideText"
        x: guideId.px(guideId.current.at[2])
        y: guideId.py(guideId.current.at[3])
        text: guideId.english ? guideId.current.text : guideId.current.textCn
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 13
        lineHeight: 1.3
    }
    Rectangle {
        objectName: "guideNext"
        x: guideId.px(guideId.current.at[4])
        y: guideId.py(guideId.current.at[5])
        width: 104
        height: 32
        radius: 4
        color: "white"
        Text {
            anchors.centerIn: parent
            text: guideId.nextLabel
            color: themeBtnColor
            font.pixelSize: 13
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: guideId.nextStep()
        }
    }
    Rectangle {
        objectName: "guideSkip"
        x: guideId.px(guideId.current.at[6])
        y: guideId.py(guideId.current.at[7])
        width: 104
        height: 32
        radius: 4
        color: "#b4b7c2"
        Text {
            anchors.centerIn: parent
            text: guideId.skipLabel
            color: "white"
            font.pixelSize: 13
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: guideId.jumpOver()
        }
    }
}

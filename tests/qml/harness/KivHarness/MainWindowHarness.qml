import QtQuick 2.12
import QtQuick.Window 2.12
import Qt.Controller 1.0
import "qrc:/"
import "qrc:/Theme.js" as Theme

// The main window's properties as the widgets and dialogs see them, for their tests:
// every main-window property they read or write by name (theme roles, icon properties,
// page and selection state), the named parts they reach (loaders, toast, spinner, tabs),
// and the theme switch. It has none of the main window's own functions (toasts, the
// sign-in rule, the page seams): a page, or anything else that calls one, is tested in the
// real main window (MainWindowHost). Use it as the root of a test file; what the test
// declares inside it sits in the main frame's stacking order below the dialogs' loaders.
Item {
    id: harnessId

    width: 1200
    height: 720

    // ---- main-window state ------------------------------------------------------------
    readonly property Item mainWindow: harnessId
    property int currentLanguage: 0
    property bool isCheckByUser: false
    property bool isIpCheckByUser: false
    property string tips: ""
    property int tipsType: 0
    property int rechargeMode: Controller.getRechargeMode()
    property real zoomWidth: 1
    property real zoomHeight: 1
    property int getLineNum: 100
    property string themeBtnColor: "#4164F6"
    property string centerImageUrl: ""
    property string centerPopJumpUrl: ""
    property int topNoticeId: 0
    property string topNoticeDesc: ""
    property int topNoticeFirstId: 0
    property int enableSize: 10
    // The address of the last IP check, as the IP-check row shows it.
    property string checkIpAddress: "***.***.***.***"
    // The extraction-link example for the chosen LAN address.
    property string apiExampleText: ""
    // Whether the window that shows the harness is maximised.
    readonly property bool isMaximised: Window.visibility === Window.Maximized

    // ---- list pages and selection -------------------------------------------------------
    property bool isAllList: true
    property bool isToday: false
    property bool isFavorite: false
    property bool isStatic: false
    property bool isPortAutoProxy: false
    property bool isRecharge: false
    property bool isShowOfflineIp: true
    property bool checkPortIpStatus: false
    property string selectIp: "0"
    property string selectServer: "0"
    property string selectSn: "0"
    property string selectSessionId: "0"
    property string selectRegion: "0"
    property string selectArea: "0"
    property string selectCountry: "0"
    property string selectCity: "0"
    property string selectPoolType: "0"
    property string selectOperatorType: ""
    property int selectPort: 0
    property bool selectOnline: false
    property int selectIndex: 0
    property string selectListPage: ""
    property string selectIpForReturn: ""
    property string selectSnForReturn: ""
    property bool onLineForReturn: false
    property int selectReplyBindPort: 0
    property int selecltBindTimeForReturn: 0
    property string selectProgramName: ""
    property string selectProgramPath: ""
    property string selectProgramPram: ""

    // ---- theme: colour roles (light values until changeTheme) ----------------------------
    property color themeColor: "#F7F9FB"
    property color themeFuncationColor: "#ffffff"
    property color themeFontColor: "#1C1C1C"
    property color leftBtnFontColor: "#1C1C1C"
    property color leftBtnBgColor: "#FFF"
    property color popBorderColor: "#ffffff"
    property color popupThemeColor: "#ffffff"
    property color popupThemeEnterColor: "#F7F9FB"
    property color popUserBgColor: "#ffffff"
    property color personalBgColor: "#F7F9FB"
    property color languageSelectBgColor: "#F7F9FB"
    property color languageUnSelectBgColor: "#ffffff"
    property color comboxThemeColor: "#F7F9FB"
    property color comboxBorderColor: "#E4E7E9"
    property color comboxShadowThemeColor: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)
    property color apiInputBgColor: "#ffffff"
    property color placeholderThemeColor: "#ffffff"
    property color placeholderAllThemeColor: "#A4A4A4"
    property color listviewHeaderThemeColor: "#ffffff"
    property color listviewRectBgColor1: "#F2F5FB"
    property color listviewRectBgColor2: "#FBFCFD"
    property color listviewRectEnterColor: "#EBEEFD"
    property color offlineListViewThemeColor: "#fef8f8"
    property color tipsBgColor: "#FFF7F7"
    property color refreshBtnBgColor: "#F7F9FB"
    property color btnBgColor: "#F7F9FB"
    property color programBgColor: "#F7F9FB"
    property color billionModelBgColor: "#F2F5FB"
    property color balanceBgColor: "#ffffff"
    property color popBillionBgColor: "#ffffff"
    property color popBillionSelectBgColor: "#F7F9FB"
    property color partnerBgColor: "#ffffff"
    property color noticeBgColor: "#ffffff"
    property color referralRectBgColor: "#FFF3F3"
    property color progressBarBgColor: "#F2F5FB"
    property color tipsCancelBtnBgColor: "#ffffff"
    property color settingPortBgColor: "#F7F9FB"
    property color todayListCheckBtnColor: "#5C5D5F"
    property color todayListCheckTextColor: "#ffffff"
    property color invalidBgColor: "#BBBBBB"
    property color returnIpRectBgColor: "#616161"
    property color googleBtnBgColor: "#F2F5FB"
    property color cdkRectBgColor: "#F1F1F1"
    property color cdkTextColor: "#9C9C9C"
    property color radioBorderColor: "#BFBFBF"
    property color switchBtnBgColor: "#D2D2D2"
    property color switchCircleBgColor: "#ffffff"
    property color loginBtnPressColor: "#F7F9FB"
    property color invalidBtnPressColor: "#F6F6F6"
    property color portForwordBtnColor: "#F7F9FF"
    property color countryCodeBtnPressColor: "#F4F6FE"

    // ---- theme: icon properties ---------------------------------------------------------
    property string clearBtnIcon: "qrc:/image/btn_clear.png"
    property string refreshBtnIcon: "qrc:/image/refresh_n.png"
    property string indicatorImgSourceParent: "qrc:/image/btn_xialajiantou_n.png"
    property string updownImgSourceParent: "qrc:/image/updown_n.png"
    property string btnAutoTime: "qrc:/image/btn_autoTime.png"
    property string billionCheck: "qrc:/image/btn_billionModel_uncheck.png"
    property string closeBtnIcon: "qrc:/image/closeDefault.png"
    property string btnCheckIcon: "qrc:/image/uncheck.png"
    property string favoriteIcon: "qrc:/image/btn_favorite_uncheck.png"
    property string passWordShowIcon: "qrc:/image/passwdShow.png"
    property string passWordHideIcon: "qrc:/image/passwdHide.png"
    property string addProxyBtnIcon: "qrc:/image/btn_add_proxy_n.png"
    property string returnIpIcon: "qrc:/image/tipsReturnIp.png"
    property string lanTipsIcon: "qrc:/image/tipsReturnIp.png"
    property string remarkIcon: "qrc:/image/btn_edit.png"

    // ---- named parts of the main window -------------------------------------------------
    readonly property alias mainFrameId: mainFrameItem
    readonly property alias rightRectId: rightRectItem
    readonly property alias tipsRectId: tipsRectItem
    readonly property alias opacityAnimatorId: tipsRectItem.opacityAnimator
    readonly property alias loadingId: loadingItem
    readonly property alias loader2Id: loader2Item
    readonly property alias loaderTipsId: loaderTipsItem
    readonly property alias loader3Id: loader3Item
    readonly property alias loader4Id: loader4Item
    readonly property alias loaderAuthId: loaderAuthItem
    readonly property alias rotatingTabId: rotatingTabItem
    readonly property alias staticTabId: staticTabItem
    readonly property alias programProxyTabId: programProxyTabItem
    readonly property alias settingTabId: settingTabItem

    property int currentTheme: 1

    function changeTheme(theme) {
        if (Theme.apply(harnessId, theme))
            currentTheme = theme;
    }

    function themed(name) {
        return Theme.iconUrl(name, currentTheme);
    }

    Rectangle {
        id: mainFrameItem
        anchors.fill: parent
        color: themeColor

        ZQExclusiveGroup {
            id: navigationGroupId
        }

        Column {
            x: 12
            y: 80
            spacing: 4
            ZQExclusiveButton {
                id: rotatingTabItem
                text: "Rotating Residential IPs"
                icon: Theme.iconUrl("tab_socks5_n", 1)
                checked: true
                exclusiveGroup: navigationGroupId
            }
            ZQExclusiveButton {
                id: staticTabItem
                text: "Static Residential IPs"
                icon: Theme.iconUrl("btn_static_n", 1)
                exclusiveGroup: navigationGroupId
            }
            ZQExclusiveButton {
                id: programProxyTabItem
                text: "Program Proxy"
                icon: Theme.iconUrl("btn_program_n", 1)
                exclusiveGroup: navigationGroupId
            }
            ZQExclusiveButton {
                id: settingTabItem
                text: "Setting"
                icon: Theme.iconUrl("tab_setting_n", 1)
                exclusiveGroup: navigationGroupId
            }
        }

        Rectangle {
            id: rightRectItem
            x: 230
            y: 10
            width: parent.width - 240
            height: parent.height - 20
            radius: 10
            color: themeFuncationColor

            Loading {
                id: loadingItem
                anchors.centerIn: parent
                visible: false
                z: 1000
            }

            Toast {
                id: tipsRectItem
            }
        }
    }

    Loader {
        id: loader2Item
        anchors.fill: parent
        z: 300001
    }
    Loader {
        id: loaderTipsItem
        anchors.fill: parent
        z: 300002
    }
    Loader {
        id: loader3Item
        anchors.fill: parent
        z: 100001
    }
    Loader {
        id: loader4Item
        anchors.fill: parent
        z: 1001
    }
    Loader {
        id: loaderAuthItem
        anchors.fill: parent
        z: 1001
    }

    // The main window's answers to the account dialogs.
    DialogAnswers {
        id: dialogAnswersItem
    }

    Connections {
        target: Controller
        function onIsEnableChanged() {
            mainFrameItem.enabled = true;
        }
    }
}

import QtQuick 2.12
import QtQuick.Window 2.15
import QtQuick.Layouts 1.12
import Qt.Controller 1.0
import Qt.UserInfo 1.0
import Qt.UpdateInfo 1.0
import Qt.Clipboard 1.0
import ZV.utility 1.0
import PopupMessage 1.0
import "qrc:/Theme.js" as Theme

// The main window: a frameless window with its own title bar, resize handles, the left
// navigation, the header and the pages, the tray icon, the invisible start/stop switch
// and the one Connections block on the Controller. Every QML file of the pages and
// dialogs reads the properties of this root by name. Every Controller operation is
// called directly.
Window {
    id: mainWindow

    // ---- main-window state (read and written by name by the pages and dialogs) ----------
    property int currentLanguage: 0
    // The user asked the update question (the version text, the footer's "Update"): its
    // answer opens the dialog also when there is nothing to offer.
    property bool isCheckByUser: false
    // The user asked for the IP check ("Check"): its answer also shows a success. Apart
    // from the update's flag, so that neither answer spends the other's.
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
    // The list page of the last clicked row: "all", "today", "favorite" or "static".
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
    property int currentTheme: 1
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

    // ---- own state ----------------------------------------------------------------------
    property string versionText: ""
    // The extraction-link example for the chosen LAN address (the extraction page shows it).
    property string apiExampleText: ""
    property bool updateOffered: false
    property alias opacityAnimatorId: tipsRectId.opacityAnimator

    // ---- binding ------------------------------------------------------------------------
    // The Program Proxy page's time-zone text; Connect sets it from the changed zone.
    property string timeZoneText: "default"
    readonly property bool isMaximised: visibility === Window.Maximized
                                        || visibility === Window.FullScreen
    readonly property bool isFullWidth: width >= Screen.width

    width: Controller.getDefaultWidth() + 10
    height: Controller.getDefaultHeight() + 10
    minimumWidth: 1200
    minimumHeight: 720
    maximumWidth: Screen.width
    maximumHeight: Screen.height
    color: "transparent"
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowSystemMenuHint
           | Qt.WindowMinimizeButtonHint | Qt.WindowMaximizeButtonHint
    title: qsTr("KIV Proxy") + Controller.emptyString
    // A top-level window of its own: loaded inside the splash, it must not follow the
    // splash, which stays hidden.
    transientParent: null
    visible: false

    // ---- helpers ------------------------------------------------------------------------

    // Calls a Controller operation by name, skipped with a log line when the Controller
    // lacks it. No page calls through here: an operation the Controller has is called
    // directly (a misspelt direct call fails loudly; one through here is only skipped), so
    // one that arrives here is called and named in a warning. tst_qmlcalls checks the
    // sources.
    function call(name) {
        var f = Controller[name];
        if (typeof f !== "function") {
            console.info("main window: not in this build:", name);
            return undefined;
        }
        console.warn("call: Controller has " + name + "; call it directly");
        return f.apply(Controller, Array.prototype.slice.call(arguments, 1));
    }

    function changeTheme(theme) {
        if (Theme.apply(mainWindow, theme))
            currentTheme = theme;
    }

    function themed(name) {
        return Theme.iconUrl(name, currentTheme);
    }

    function showToast(type, text) {
        tipsRectId.show(type, text);
    }

    // proxyClientMessage carries the engine start's result and the configuration save's
    // failure: the start reports "Start success!" or "Start success  !", its failures
    // begin with "Start failed", a failed save with "save file error:".
    function isFailureMessage(msg) {
        var text = String(msg);
        return text.startsWith("Start failed") || text.startsWith("save file error:");
    }

    function showTips(text) {
        tips = text;
        openTips("qrc:/Tips.qml");
    }

    // A tips dialog ("qrc:/Tips.qml" or "qrc:/Tips2.qml"), which never takes the place of
    // a sign-in dialog the user is filling in.
    function openTips(source) {
        dialogAnswersId.openTips(source);
    }

    // The Login dialog (of the account dialogs) in the topmost loader.
    function openLogin() {
        loader2Id.source = "qrc:/Login.qml";
    }

    function openRegister() {
        loader2Id.source = "qrc:/Register.qml";
    }

    // The voucher dialog keeps the main frame disabled until its answer.
    function openVoucher() {
        loader2Id.source = "qrc:/cdk.qml";
        mainFrameId.enabled = false;
    }

    // The identity-verification dialog over the disabled main frame.
    function openRealNameAuth() {
        mainFrameId.enabled = false;
        loaderAuthId.source = "qrc:/RealNameAuth.qml";
    }

    // The update dialog; it ends the start-up's update question when it closes.
    function openUpdate() {
        loader3Id.source = "qrc:/Update.qml";
    }

    // An action that needs a signed-in user: true when one is; otherwise the Login
    // dialog opens with the error toast.
    function requireLogin() {
        if (Controller.getIsLogin())
            return true;
        openLogin();
        showToast(0, qsTr("Please log in first!"));
        return false;
    }

    function hasStoredCredentials() {
        var stored = Controller.hasStoredPassword();
        return UserInfo.getUserName() !== "" || stored === true;
    }

    function updateZoom() {
        zoomWidth = width / minimumWidth;
        zoomHeight = height / minimumHeight;
    }

    function storeSize() {
        Controller.setDefaultWidth(width);
        Controller.setDefaultHeight(height);
    }

    function toggleMaximised() {
        if (!isMaximised) {
            mainWindow.showMaximized();
            Controller.setIsMaxWindow(true);
        } else {
            mainWindow.visibility = Window.Windowed;
            if (x < 0 || y < 0) {
                x = (Screen.width - width) / 2;
                y = (Screen.height - height) / 2;
            }
            mainWindow.showNormal();
            Controller.setIsMaxWindow(false);
            storeSize();
        }
        updateZoom();
    }

    function showMainWindow() {
        if (visibility === Window.Minimized)
            mainWindow.showNormal();
        mainWindow.raise();
        mainWindow.requestActivate();
        mainWindow.show();
    }

    function minimiseWindow() {
        mainWindow.requestActivate();
        mainWindow.show();
        mainWindow.showMinimized();
        systemTray.showOrHide = false;
        mainWindowStart.activeSelf = false;
    }

    // The title bar's close: the program stays in the tray. Without a tray host the
    // window could not be found again, so it is minimised instead.
    function closeToTray() {
        if (systemTray.isSystemTrayAvailable())
            mainWindow.hide();
        else
            mainWindow.showMinimized();
        systemTray.showOrHide = false;
        mainWindowStart.activeSelf = false;
    }

    // "Quit" and a close request from the system: the shut-down before the event loop ends.
    function quitProgram() {
        Controller.saveConfigToFile();
        Controller.stopProgramProxy(false);
        Controller.stopProxyV2();
        Qt.quit();
    }

    // The Proxy List page's filters (country, state, city, ZIP, ISP, start IP, end IP).
    function proxyListFilters() {
        return rotatingListPagesId.proxyListFilters();
    }

    // The list pages assign their models again here (today, favourite, static, Proxy List
    // and the program grid).
    function reloadListModels() {
        rotatingListPagesId.reloadProxyList();
        staticListPageId.assignAll();
        rotatingListPagesId.assignTodayLines(Controller.getShowNumber());
        rotatingListPagesId.assignFavoriteLines();
        programPageId.reload();
    }

    // The Proxy List page lets its automatic refresh send again.
    function allowProxyListRefresh() {
        rotatingListPagesId.allowProxyListRefresh();
    }

    // ---- binding ------------------------------------------------------------------------
    // "Connect" of the row menu, and the list pages' double click: the selected line on the
    // program port, with per-program proxying on.
    function setPortSessionForProgram() {
        rotatingListPagesId.rowMenu.connectLine();
    }

    // The Proxy List page of "Rotating Residential IPs".
    function showProxyList() {
        rotatingTabId.checked = true;
        rotatingListPagesId.showProxyListTab();
    }

    // The Program Proxy page at its "Program" sub-tab, whose header a connect fills.
    function showProgramTab() {
        programProxyTabId.checked = true;
        programPageId.programTab.checked = true;
    }

    // The Static Residential IPs page.
    function showStaticList() {
        staticTabId.checked = true;
    }

    // The first-run guide.
    function showGuide() {
        guideImage.show();
    }

    // The user popup's "Partner" (the partner panel).
    function openPartner() {
        partnerPanelId.open();
    }

    // A language chosen at start (sendDefaultLanguage) or in the language popup. What the
    // window builds in two variants follows the language the Controller then shows, which
    // is English also for a language without a catalogue: the extraction-link example,
    // the row menu's port range, and every text that reads currentLanguage (the Setting
    // page's region entries among them).
    function switchLanguage(index) {
        Controller.changeLanguage(index);
        currentLanguage = Controller.getCurrentLanguage();
        apiExampleText = currentLanguage === 0 ? Controller.getApiExample()
                                               : Controller.getApiExampleCN();
        rotatingListPagesId.rowMenu.portRange = Controller.getPortRange();
    }

    // A change of the billing mode: the extraction page generates its link again, and the
    // Today page assigns its model from the lines of the new mode.
    function refreshApiLink() {
        rotatingListPagesId.apiProxyPage.generate(false);
    }
    function assignTodayList(lines) {
        rotatingListPagesId.todayPage.setLines(lines);
    }

    // The Proxy List request again: a batch asks for its port count, as it did at first.
    function getLineListWithFilters(isAppend) {
        var batch = Controller.getIsBatchSet();
        rotatingListPagesId.sendLineList(batch ? Controller.getPortNum() : getLineNum, isAppend,
                                         batch);
    }

    function applySignedIn() {
        accountAreaId.userName = UserInfo.getUserName();
        accountAreaId.email = UserInfo.getEmail();
        billingBoxId.ipBalance = String(UserInfo.getIpNums());
        billingBoxId.flowBalance = (UserInfo.getFlowBalance() / 1000).toFixed(2);
        accountAreaId.signedIn = true;
    }

    function applySignedOut() {
        accountAreaId.signedIn = false;
        accountAreaId.userName = "--";
        accountAreaId.email = "";
        accountAreaId.popup.close();
        billingBoxId.ipBalance = "******";
        billingBoxId.flowBalance = "******";
    }

    // ---- completion ---------------------------------------------------------------------
    Component.onCompleted: {
        mainFrameId.visible = true;
        Controller.getConfig();
        Controller.startProgramProxyThread();
        var maximised = Controller.getIsMaxWindow();
        if (!maximised) {
            width = Controller.getDefaultWidth();
            height = Controller.getDefaultHeight();
            minimumWidth = 1200;
            minimumHeight = 720;
        }
        updateZoom();
        versionText = "V" + Controller.getShowVersion();
        if (Controller.getIsNeedGuide())
            showGuide();
        if (!hasStoredCredentials())
            openLogin();
        else
            Controller.autoLogin();
        Controller.getAllLocalIp();
        ipCheckRowId.localIpList = Controller.getAllLocalIpList();
        Controller.checkIp();
        Controller.getCaptcha();
        Controller.checkUpdate();
        Controller.getLocalLanguage();
        changeTheme(Controller.getTheme());
        if (maximised)
            mainWindow.showMaximized();
        else
            mainWindow.show();
        updateZoom();
        Controller.setIsCreateOver(true);
        Controller.saveQuickWindowsFlag();
        Controller.setIsAuthByIp(Controller.getBindByIp());
        Controller.changeResDomain(Controller.getIsIpResDomain());
    }

    // A close request from the system ends the program the way "Quit" does.
    onClosing: quitProgram()
    onWidthChanged: updateZoom()
    onHeightChanged: updateZoom()

    // A second launch raised the splash, which passes the request on.
    Connections {
        target: mainWindowStart
        function onActiveSelfChanged() {
            if (!mainWindowStart.activeSelf)
                return;
            mainWindow.showMainWindow();
            systemTray.showOrHide = true;
            mainWindowStart.activeSelf = false;
        }
    }

    // ---- the start/stop switch: never shown; only the program changes it ----------------
    Item {
        id: startStopBtnId
        objectName: "startStopSwitch"
        property bool checked: false
        // Set while the switch only takes over a stop that the engine reported.
        property bool following: false
        visible: false

        // The engine stopped (localTranStatus false): the switch goes off without running
        // its stop branch, which would stop the engine a second time. A reported start is
        // not taken over: only the switch's own start branch starts what a start needs.
        function followStop() {
            if (!checked)
                return;
            following = true;
            checked = false;
            following = false;
        }

        onCheckedChanged: {
            if (following)
                return;
            if (checked) {
                if (!Controller.getIsLogin()) {
                    mainWindow.openLogin();
                    checked = false;
                    mainWindow.showToast(0, qsTr("Please log in first!"));
                    return;
                }
                // A failed start has shown its message as an error: the switch does not
                // stay on, and its stop branch ends what the start began.
                if (!Controller.startProxyV2()) {
                    checked = false;
                    return;
                }
                Controller.getAsnList();
                Controller.getZipList();
                if (Controller.getProxyServerInfo().length === 0) {
                    loadingId.visible = true;
                    rotatingListPagesId.sendLineList(mainWindow.getLineNum);
                }
                if (Controller.getIsAutoRefresh())
                    timerToGetLineList.start();
                timerToGetTodayList.start();
            } else {
                // Program proxying first: its stop frees the program port on the engine,
                // which must still run for that.
                Controller.stopProgramProxy(true);
                Controller.stopProxyV2();
                mainWindow.reloadListModels();
                timerToGetTodayList.stop();
            }
        }
    }

    // The Proxy List's automatic refresh (its page owns the timer) and the ten-minute
    // check-and-return of dead bound lines (of the binding pages).
    readonly property alias timerToGetLineList: rotatingListPagesId.refreshTimer
    Timer {
        id: timerToGetTodayList
        objectName: "timerToGetTodayList"
        interval: 10 * 60 * 1000
        repeat: true
        onTriggered: Controller.checkPortStatusAndReturnIpV2()
    }

    // ---- tray ---------------------------------------------------------------------------
    SystemTrayIcon {
        id: systemTray
        property bool showOrHide: false
        visible: true
        icon: "qrc:/image/small.ico"
        toolTip: qsTr("KIV Proxy") + Controller.emptyString
        onTriggered: {
            showOrHide = !showOrHide;
            if (showOrHide) {
                mainWindow.raise();
                mainWindow.requestActivate();
                mainWindow.show();
            }
        }
        menu: MyMenu {
            id: trayMenuId
            MyAction {
                text: qsTr("Show") + Controller.emptyString
                icon: "qrc:/image/show.png"
                onTriggered: mainWindow.showMainWindow()
            }
            MyAction {
                text: qsTr("Hide") + Controller.emptyString
                icon: "qrc:/image/hide.png"
                onTriggered: {
                    mainWindow.hide();
                    mainWindowStart.activeSelf = false;
                }
            }
            MyAction {
                text: qsTr("Quit") + Controller.emptyString
                icon: "qrc:/image/quit.png"
                onTriggered: mainWindow.quitProgram()
            }
        }
    }

    // ---- frame --------------------------------------------------------------------------

    // A drag on the window's background moves the window.
    MouseArea {
        property point pressPoint
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (mainWindow.isMaximised)
                return;
            mainWindow.x += mouse.x - pressPoint.x;
            mainWindow.y += mouse.y - pressPoint.y;
        }
    }

    BoxShadow {
        anchors.fill: mainFrameId
        radius: mainFrameId.radius
        spread: 4
        samples: 16
        shadowColor: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.2)
        visible: mainFrameId.visible && !mainWindow.isFullWidth
    }

    Rectangle {
        id: mainFrameId
        objectName: "mainFrame"
        anchors.centerIn: parent
        width: mainWindow.isFullWidth ? parent.width : parent.width - 2
        height: mainWindow.isFullWidth ? parent.height : parent.height - 2
        radius: mainWindow.isFullWidth ? 0 : 10
        color: themeColor
        visible: false

        // The top strip moves the window, and a double click toggles maximised.
        MouseArea {
            property point pressPoint
            x: 0
            y: 0
            width: parent.width
            height: 80
            acceptedButtons: Qt.LeftButton
            onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
            onDoubleClicked: mainWindow.toggleMaximised()
            onPositionChanged: {
                if (mainWindow.isMaximised)
                    return;
                var newY = mainWindow.y + mouse.y - pressPoint.y;
                if (newY + pressPoint.y < 0) {
                    mainWindow.showMaximized();
                    Controller.setIsMaxWindow(true);
                    mainWindow.updateZoom();
                    return;
                }
                mainWindow.x += mouse.x - pressPoint.x;
                mainWindow.y = newY;
            }
        }

        // ---- left column ----------------------------------------------------------------
        Item {
            id: leftColumnId
            width: 230
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left

            Image {
                id: logoId
                x: 30
                y: 22
                source: mainWindow.themed("logo")
            }

            ZQExclusiveGroup {
                id: navigationGroupId
            }

            Column {
                id: navigationId
                x: 12
                y: 92
                spacing: 6
                ZQExclusiveButton {
                    id: rotatingTabId
                    objectName: "rotatingTab"
                    text: qsTr("Rotating Residential IPs") + Controller.emptyString
                    icon: mainWindow.themed("tab_socks5_n")
                    checkColor: leftBtnBgColor
                    checkTextColor: leftBtnFontColor
                    checked: true
                    exclusiveGroup: navigationGroupId
                    onCheckedChanged: if (checked) pagesId.currentIndex = 0
                }
                ZQExclusiveButton {
                    id: staticTabId
                    objectName: "staticTab"
                    text: qsTr("Static Residential IPs") + Controller.emptyString
                    icon: mainWindow.themed("btn_static_n")
                    checkColor: leftBtnBgColor
                    checkTextColor: leftBtnFontColor
                    exclusiveGroup: navigationGroupId
                    onCheckedChanged: {
                        if (!checked)
                            return;
                        pagesId.currentIndex = 1;
                        staticListPageId.assignAll();
                    }
                }
                ZQExclusiveButton {
                    id: programProxyTabId
                    objectName: "programProxyTab"
                    text: qsTr("Program Proxy") + Controller.emptyString
                    icon: mainWindow.themed("btn_program_n")
                    checkColor: leftBtnBgColor
                    checkTextColor: leftBtnFontColor
                    visible: Controller.getIsOpenProgramFun()
                    exclusiveGroup: navigationGroupId
                    onCheckedChanged: {
                        if (!checked)
                            return;
                        pagesId.currentIndex = 2;
                        // The page flags as the list pages set them for this tab: the
                        // automatic proxy's flag stays.
                        isStatic = false;
                        isFavorite = false;
                        programPageId.reload();
                    }
                }
                ZQExclusiveButton {
                    id: settingTabId
                    objectName: "settingTab"
                    text: qsTr("Setting") + Controller.emptyString
                    icon: mainWindow.themed("tab_setting_n")
                    checkColor: leftBtnBgColor
                    checkTextColor: leftBtnFontColor
                    exclusiveGroup: navigationGroupId
                    onCheckedChanged: if (checked) pagesId.currentIndex = 3
                }
            }

            Column {
                id: helpId
                anchors.top: navigationId.bottom
                anchors.topMargin: 28
                x: 32
                spacing: 14
                Text {
                    text: qsTr("HELP") + Controller.emptyString
                    color: themeFontColor
                    opacity: 0.4
                    font.pixelSize: 12
                }
                HelpLink {
                    objectName: "documentationLink"
                    icon: mainWindow.themed("tab_document_n")
                    text: qsTr("Documentation") + Controller.emptyString
                    onClicked: Controller.jumpUrl(Controller.getDocumentationUrl())
                }
                HelpLink {
                    objectName: "videoLink"
                    icon: mainWindow.themed("tab_video_n")
                    text: qsTr("Video tutorial") + Controller.emptyString
                    onClicked: Controller.jumpUrl(Controller.getVideoTutorial())
                }
                HelpLink {
                    objectName: "feedbackLink"
                    icon: mainWindow.themed("tab_feedback_n")
                    text: qsTr("Feedback") + Controller.emptyString
                    onClicked: {
                        if (mainWindow.requireLogin())
                            loader2Id.source = "qrc:/Feedback.qml";
                    }
                }
            }

            Column {
                id: footerId
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 18
                x: 32
                spacing: 8
                Text {
                    objectName: "webAddress"
                    text: "www.kivproxy.com"
                    color: Theme.footerTextColor[mainWindow.currentTheme - 1]
                    font.pixelSize: 12
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Controller.jumpUrl(Controller.getOfficalWebSit())
                    }
                }
                Row {
                    spacing: 8
                    Text {
                        id: versionTextId
                        objectName: "versionText"
                        text: mainWindow.versionText
                        color: Theme.footerTextColor[mainWindow.currentTheme - 1]
                        font.pixelSize: 12
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                mainWindow.isCheckByUser = true;
                                Controller.checkUpdate();
                            }
                        }
                    }
                    Rectangle {
                        objectName: "updateButton"
                        visible: mainWindow.updateOffered
                        width: updateTextId.implicitWidth + 12
                        height: 18
                        radius: 9
                        color: "#ff5764"
                        Text {
                            id: updateTextId
                            anchors.centerIn: parent
                            text: qsTr("Update") + Controller.emptyString
                            color: "white"
                            font.pixelSize: 11
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                mainWindow.isCheckByUser = true;
                                Controller.checkUpdate();
                            }
                        }
                    }
                }
                Row {
                    spacing: 6
                    Rectangle {
                        id: statusDotId
                        objectName: "statusDot"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: "#999999"
                    }
                    Text {
                        id: statusTextId
                        objectName: "statusText"
                        property bool running: false
                        property bool reported: false
                        text: (running ? qsTr("Status: Run") : qsTr("Status: Stop"))
                              + Controller.emptyString
                        color: themeFontColor
                        font.pixelSize: 12
                    }
                }
            }
        }

        // ---- right-hand area ------------------------------------------------------------
        Rectangle {
            id: rightRectId
            objectName: "rightRect"
            x: 230
            y: 10
            width: parent.width - 240
            height: parent.height - 20
            radius: 10
            color: themeFuncationColor

            // Header: the billing box at the left; from the right the title-bar buttons,
            // a divider, the notice bell, the skin toggle and the account area.
            Item {
                id: headerId
                anchors.left: parent.left
                anchors.right: parent.right
                height: 60

                BillingBox {
                    id: billingBoxId
                    objectName: "billingBox"
                    x: 20
                    height: parent.height
                }

                Row {
                    id: titleButtonsId
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 14
                    layoutDirection: Qt.RightToLeft

                    TitleButton {
                        objectName: "closeButton"
                        anchors.verticalCenter: parent.verticalCenter
                        icon: mainWindow.themed("closeDefault")
                        hoverIcon: "qrc:/image/close.png"
                        onClicked: mainWindow.closeToTray()
                    }
                    TitleButton {
                        objectName: "maxButton"
                        anchors.verticalCenter: parent.verticalCenter
                        icon: mainWindow.themed(mainWindow.isMaximised ? "normal" : "max")
                        hoverIcon: mainWindow.isMaximised ? "qrc:/image/normal_s.png"
                                                          : "qrc:/image/max_s.png"
                        onClicked: mainWindow.toggleMaximised()
                    }
                    TitleButton {
                        objectName: "minButton"
                        anchors.verticalCenter: parent.verticalCenter
                        icon: mainWindow.themed("miniDefault")
                        hoverIcon: "qrc:/image/miniDefault_s.png"
                        onClicked: mainWindow.minimiseWindow()
                    }
                    Rectangle {
                        width: 1
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: "black"
                        opacity: 0.2
                    }
                    NoticeBell {
                        id: noticeBellId
                        objectName: "noticeBell"
                        anchors.verticalCenter: parent.verticalCenter
                        dotShown: noticeCentreId.dotShown
                        onClicked: noticeCentreId.openFromBell()
                    }
                    SkinToggle {
                        objectName: "skinToggle"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AccountArea {
                        id: accountAreaId
                        objectName: "accountArea"
                        anchors.verticalCenter: parent.verticalCenter
                        ipBalance: billingBoxId.ipBalance
                        flowBalance: billingBoxId.flowBalance
                        onLoginClicked: mainWindow.openLogin()
                        onRegisterClicked: mainWindow.openRegister()
                    }
                }
            }

            // "Invalid S5" and "Port Forward List", beside the sub-tabs.
            BindingButtons {
                id: bindingButtonsId
                objectName: "bindingButtons"
                anchors.right: parent.right
                anchors.rightMargin: 20
                y: 72
                z: 10
                showInvalid: rotatingTabId.checked && !rotatingListPagesId.apiProxyShown
                showForward: !settingTabId.checked
            }

            // The pages of the four tabs; each page's content comes with its own part.
            StackLayout {
                id: pagesId
                anchors.top: headerId.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                currentIndex: 0

                Item {
                    id: rotatingPageId
                    objectName: "rotatingPage"
                    RotatingListPages {
                        id: rotatingListPagesId
                        objectName: "rotatingListPages"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: ipCheckRowId.visible ? ipCheckRowId.top : parent.bottom
                        anchors.bottomMargin: ipCheckRowId.visible ? 6 : 0
                    }
                    // Under the Proxy List, Today List and Favorite List sub-tabs only.
                    IpCheckRow {
                        id: ipCheckRowId
                        objectName: "ipCheckRow"
                        visible: rotatingListPagesId.ipCheckRowShown
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 20
                        anchors.rightMargin: 20
                        anchors.bottomMargin: 10
                    }
                }
                Item {
                    id: staticPageId
                    objectName: "staticPage"
                    StaticListPage {
                        id: staticListPageId
                        objectName: "staticListPage"
                        anchors.fill: parent
                        onMenuAsked: rotatingListPagesId.openRowMenu(x, y, list)
                    }
                }
                ProgramPage {
                    id: programPageId
                    objectName: "programPage"
                }
                SettingPage {
                    id: settingPageId
                    objectName: "settingPage"
                    onPortRangeApplied: rotatingListPagesId.rowMenu.portRange =
                                        Controller.getPortRange()
                    // The Proxy List and the port automatic proxy list the limited countries.
                    onCountryLimitSaved: {
                        var countries = Controller.getCountryNameList();
                        rotatingListPagesId.proxyListBar.countryCombox.model = countries;
                        rotatingListPagesId.autoProxyPage.countryCombox.model = countries;
                    }
                }
            }

            Loading {
                id: loadingId
                objectName: "loading"
                anchors.centerIn: parent
                visible: false
                z: 1000
            }

            // Shown while the client IP is refused (a mainland address).
            Rectangle {
                id: chineEnvTipsRectId
                objectName: "mainlandBanner"
                width: 300
                height: 30
                radius: 4
                anchors.horizontalCenter: parent.horizontalCenter
                y: 20
                z: 29000
                color: "#FFEAEC"
                visible: false
                Image {
                    id: bannerIconId
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    source: "qrc:/image/icon_xiaotishi.png"
                }
                Text {
                    anchors.left: bannerIconId.right
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Please use in non Chinese Mainland environment")
                          + Controller.emptyString
                    color: "#ff5764"
                    font.pixelSize: 12
                }
            }
        }
    }

    // The toast, over the right-hand area's top but above the dialogs' veils (loader2Id and
    // the others), so that a dialog's answer is not shown dimmed under it.
    Toast {
        id: tipsRectId
        objectName: "toast"
        anchors.horizontalCenter: undefined
        x: mainFrameId.x + rightRectId.x + (rightRectId.width - width) / 2
        y: mainFrameId.y + rightRectId.y + 20
        z: 350000
    }

    // The notice centre over the main frame, and the top-notice popup.
    NoticeCentre {
        id: noticeCentreId
        objectName: "notices"
        anchors.fill: mainFrameId
        z: 1000
    }

    // The partner panel over the whole window.
    PartnerPanel {
        id: partnerPanelId
        objectName: "partners"
        anchors.fill: parent
        z: 2000
    }

    // The centre advert (in loader4Id) and the lower-right banner.
    Adverts {
        id: advertsId
    }

    // The first-run guide, above every dialog.
    Guide {
        id: guideImage
        objectName: "guideImage"
        anchors.fill: parent
        z: 400000
    }

    // ---- resize handles: eight invisible strips on the corners and edges ----------------
    Repeater {
        model: [
            { h: -1, v: -1, shape: Qt.SizeFDiagCursor }, { h: 0, v: -1, shape: Qt.SizeVerCursor },
            { h: 1, v: -1, shape: Qt.SizeBDiagCursor }, { h: -1, v: 0, shape: Qt.SizeHorCursor },
            { h: 1, v: 0, shape: Qt.SizeHorCursor }, { h: -1, v: 1, shape: Qt.SizeBDiagCursor },
            { h: 0, v: 1, shape: Qt.SizeVerCursor }, { h: 1, v: 1, shape: Qt.SizeFDiagCursor }
        ]
        delegate: MouseArea {
            property point pressPoint
            readonly property int h: modelData.h
            readonly property int v: modelData.v
            objectName: "resizeHandle_" + h + "_" + v
            z: 500000
            width: h === 0 ? mainWindow.width - 2 * mainWindow.enableSize : mainWindow.enableSize
            height: v === 0 ? mainWindow.height - 2 * mainWindow.enableSize : mainWindow.enableSize
            x: h < 0 ? 0 : (h === 0 ? mainWindow.enableSize : mainWindow.width - mainWindow.enableSize)
            y: v < 0 ? 0 : (v === 0 ? mainWindow.enableSize : mainWindow.height - mainWindow.enableSize)
            enabled: !mainWindow.isMaximised
            hoverEnabled: true
            cursorShape: modelData.shape
            acceptedButtons: Qt.LeftButton
            onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                if (!pressed)
                    return;
                mainWindow.resizeBy(h, v, mouse.x - pressPoint.x, mouse.y - pressPoint.y);
                // A right or bottom handle travels with the edge; keep measuring from it.
                if (h > 0)
                    pressPoint.x = mouse.x;
                if (v > 0)
                    pressPoint.y = mouse.y;
            }
        }
    }

    // One step of a resize from the handle at (h, v) (-1 left or top, 1 right or bottom,
    // 0 neither) by the travel (dx, dy). A left or top handle keeps the opposite edge in
    // place, also when the size stops at the minimum.
    function resizeBy(h, v, dx, dy) {
        if (isMaximised)
            return;
        if (h !== 0) {
            var wanted = width + (h > 0 ? dx : -dx);
            var newWidth = Math.max(minimumWidth, Math.min(maximumWidth, wanted));
            if (h < 0)
                x += width - newWidth;
            width = newWidth;
        }
        if (v !== 0) {
            var wantedH = height + (v > 0 ? dy : -dy);
            var newHeight = Math.max(minimumHeight, Math.min(maximumHeight, wantedH));
            if (v < 0)
                y += height - newHeight;
            height = newHeight;
        }
        updateZoom();
        storeSize();
        Controller.setIsMaxWindow(false);
    }

    // ---- dialogs ------------------------------------------------------------------------
    Loader {
        id: loader2Id
        objectName: "loader2"
        anchors.fill: parent
        z: 300001
    }
    // A tips dialog over a sign-in dialog of loader2Id (DialogAnswers.openTips).
    Loader {
        id: loaderTipsId
        objectName: "loaderTips"
        anchors.fill: parent
        z: 300002
    }
    Loader {
        id: loader3Id
        objectName: "loader3"
        anchors.fill: parent
        z: 100001
    }
    Loader {
        id: loader4Id
        objectName: "loader4"
        anchors.fill: parent
        z: 1001
    }
    Loader {
        id: loaderAuthId
        objectName: "loaderAuth"
        anchors.fill: parent
        z: 1001
    }

    // ---- the Controller's signals -------------------------------------------------------
    // The binding signals: binds, the batch, frees, port tests and returns.
    BindingHandlers {
        id: bindingHandlersId
        objectName: "bindingHandlers"
        onProxyListStale: mainWindow.reloadListModels()
        onTodayModelStale: rotatingListPagesId.assignTodayLines(mainWindow.getLineNum)
        onFavoriteModelStale: rotatingListPagesId.assignFavoriteLines()
    }

    // The answers to the account dialogs that closed before their answer came.
    DialogAnswers {
        id: dialogAnswersId
    }

    IdentityRefresh {
    }

    Connections {
        target: Controller

        function onGetProxyServerInfoFromLocal(json) {
            Controller.dealMsgFromLocalUDP(json);
        }
        // The update check's answer.
        function onUpdateStatus(status, message) {
            mainWindow.updateOffered = status;
            if (status || mainWindow.isCheckByUser) {
                // The dialog takes the user's question over and ends it as it closes.
                mainWindow.openUpdate();
                return;
            }
            // Nothing to offer, nobody asked: the start-up goes on, without the sign-in.
            mainWindow.isCheckByUser = false;
            Controller.checkActivities("1");
            Controller.getPartnerInfo();
            Controller.readAreaList();
            Controller.getAreaList();
        }
        // The configuration answer.
        function onGetConfigStatus(status, message) {
            if (!status)
                return;
            if (UserInfo.getUserName() !== "" && Controller.hasStoredPassword() === true)
                Controller.autoLogin();
            billingBoxId.updatePriceImage();
        }
        function onCheckIpStatus(status, ip, message) {
            // A check without an answer knows no address: the row shows it as unknown.
            mainWindow.checkIpAddress = ip !== "" ? ip : "***.***.***.***";
            var askedByUser = mainWindow.isIpCheckByUser;
            // The flag belongs to the answer it was set for.
            mainWindow.isIpCheckByUser = false;
            if (status) {
                chineEnvTipsRectId.visible = false;
                ipCheckRowId.addressColor = themeBtnColor;
                if (askedByUser)
                    mainWindow.showTips(message);
            } else {
                ipCheckRowId.addressColor = "#ff5764";
                mainWindow.tips = message;
                mainWindow.openTips("qrc:/Tips2.qml");
                chineEnvTipsRectId.visible = true;
            }
        }
        function onSendDefaultLanguage(index) {
            mainWindow.switchLanguage(index);
        }
        function onLocalTranStatus(status) {
            statusTextId.running = status;
            statusDotId.color = status ? "#65eb17" : "#f5523d";
            if (!status)
                startStopBtnId.followStop();
        }
        function onProxyClientMessage(msg) {
            mainWindow.showToast(mainWindow.isFailureMessage(msg) ? 0 : 1, msg);
        }
        // A cache deletion that left a folder behind (the success text comes as a message).
        function onBrowserCacheCleared(ok) {
            if (!ok)
                mainWindow.showToast(0, qsTr("Failed to clear the browser cache"));
        }
        // (The sign-in dialogs close in DialogAnswers.)
        function onLoginStatus(status, message) {
            if (!status)
                return;
            mainWindow.applySignedIn();
            mainWindow.reloadListModels();
            startStopBtnId.checked = true;
        }
        function onLoginOutStatus(status, message) {
            // A refused sign-out still ends the session in the Controller; the window
            // follows it rather than keep showing an account every action then refuses.
            if (!status && Controller.getIsLogin())
                return;
            loader2Id.source = "";
            mainWindow.applySignedOut();
            startStopBtnId.checked = false;
        }
        // The answer to the line list the switch asked for (the Proxy List page shows the
        // lines). The overlay ends on every answer, or it would stay over the pages.
        function onGetLineListStatus(status, isAppend, message) {
            loadingId.visible = false;
        }
        // Every IP balance the client learns goes on to the engine.
        function onGetUserIpNumsStatus(status, message) {
            if (status)
                Controller.refreshUserIpBalance(String(UserInfo.getIpNums()));
        }
        function onJsonError() {
            loadingId.visible = false;
            mainWindow.showTips(qsTr("The network proxy fails to be used!"));
        }
        function onIsEnableChanged() {
            mainFrameId.enabled = true;
        }

        // Time-outs answered by sending the request again; after three re-sends in a row
        // without an answer the request stops, and its status says false instead.
        function onLoginTimeout() {
            Controller.loginStored();
        }
        function onGetConfigTimeout() {
            Controller.getConfig();
        }
        function onUpdateTimeout() {
            Controller.checkUpdate();
        }
        function onGetAreaListTimeout() {
            Controller.getAreaList();
        }
        function onGetLineListTimeout(isAppend) {
            loadingId.visible = false;
            mainWindow.allowProxyListRefresh();
            mainWindow.getLineListWithFilters(isAppend);
        }
        function onActivitiesTimeout(pos) {
            Controller.checkActivities(pos);
        }
        function onGetPartnerInfoTimeout() {
            Controller.getPartnerInfo();
        }
        function onGetAsnListTimeout() {
            Controller.getAsnList();
        }
        function onGetNoticeInfoTimeOut() {
            Controller.getNoticeInfo();
        }

        // Time-outs that change nothing but the loading overlay.
        function onGetFavoriteListApiTimeout() {
            loadingId.visible = false;
        }
        function onAddFavoriteListTimeout() {
            loadingId.visible = false;
        }
        function onDelFavoriteListTimeout() {
            loadingId.visible = false;
        }
        function onGetTodayListTimeout() {
            loadingId.visible = false;
        }
    }
}

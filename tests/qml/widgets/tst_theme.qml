import QtQuick 2.12
import QtTest 1.2
import KivHarness 1.0
import "qrc:/"
import "qrc:/Theme.js" as Theme

// The light and dark value of every theme role and icon property, and a widget that
// follows a theme switch.
MainWindowHarness {
    id: mainWindow

    // Converts a colour text to a colour, exactly as a colour property would.
    property color probe

    ZQLineEditNormal {
        id: editId
    }
    ZQSwitchButton {
        id: switchId
        y: 40
    }

    Image {
        id: imageProbeId
    }

    TestCase {
        name: "Theme"
        when: windowShown

        function sameColour(actual, expected) {
            mainWindow.probe = expected;
            var e = mainWindow.probe;
            var tolerance = 0.5 / 255;
            return Math.abs(actual.r - e.r) <= tolerance && Math.abs(actual.g - e.g) <= tolerance
                    && Math.abs(actual.b - e.b) <= tolerance && Math.abs(actual.a - e.a) <= tolerance;
        }

        function cleanup() {
            mainWindow.changeTheme(1);
        }

        // The table as the design gives it: role, light (1), dark (2).
        function test_roles_data() {
            return [
            { role: "themeColor", light: "#F7F9FB", dark: "#1C1C1C" },
            { role: "themeFuncationColor", light: "#ffffff", dark: "#282828" },
            { role: "themeFontColor", light: "#1C1C1C", dark: "#ffffff" },
            { role: "leftBtnFontColor", light: "#1C1C1C", dark: "#ffffff" },
            { role: "leftBtnBgColor", light: "#FFF", dark: "#333333" },
            { role: "popBorderColor", light: "#ffffff", dark: "#353535" },
            { role: "popupThemeColor", light: "#ffffff", dark: "#1C1C1C" },
            { role: "popupThemeEnterColor", light: "#F7F9FB", dark: "#494949" },
            { role: "popUserBgColor", light: "#ffffff", dark: "#353535" },
            { role: "personalBgColor", light: "#F7F9FB", dark: "#494949" },
            { role: "languageSelectBgColor", light: "#F7F9FB", dark: "#494949" },
            { role: "languageUnSelectBgColor", light: "#ffffff", dark: "#353535" },
            { role: "comboxThemeColor", light: "#F7F9FB", dark: "#353535" },
            { role: "comboxBorderColor", light: "#E4E7E9", dark: "#414141" },
            { role: "comboxShadowThemeColor", light: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1), dark: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1) },
            { role: "apiInputBgColor", light: "#ffffff", dark: "#353535" },
            { role: "placeholderThemeColor", light: "#ffffff", dark: "#1C1C1C" },
            { role: "placeholderAllThemeColor", light: "#A4A4A4", dark: "#868686" },
            { role: "listviewHeaderThemeColor", light: "#ffffff", dark: "#282828" },
            { role: "listviewRectBgColor1", light: "#F2F5FB", dark: "#353535" },
            { role: "listviewRectBgColor2", light: "#FBFCFD", dark: "#303030" },
            { role: "listviewRectEnterColor", light: "#EBEEFD", dark: "#494949" },
            { role: "offlineListViewThemeColor", light: "#fef8f8", dark: "#312928" },
            { role: "tipsBgColor", light: "#FFF7F7", dark: "#312928" },
            { role: "refreshBtnBgColor", light: "#F7F9FB", dark: "#494949" },
            { role: "btnBgColor", light: "#F7F9FB", dark: "#282828" },
            { role: "programBgColor", light: "#F7F9FB", dark: "#303030" },
            { role: "billionModelBgColor", light: "#F2F5FB", dark: "#1C1C1C" },
            { role: "balanceBgColor", light: "#ffffff", dark: "#000000" },
            { role: "popBillionBgColor", light: "#ffffff", dark: "#000000" },
            { role: "popBillionSelectBgColor", light: "#F7F9FB", dark: "#1C1C1C" },
            { role: "partnerBgColor", light: "#ffffff", dark: "#2C2C2C" },
            { role: "noticeBgColor", light: "#ffffff", dark: "#1C1C1C" },
            { role: "referralRectBgColor", light: "#FFF3F3", dark: "#413535" },
            { role: "progressBarBgColor", light: "#F2F5FB", dark: "#303030" },
            { role: "tipsCancelBtnBgColor", light: "#ffffff", dark: "#494949" },
            { role: "settingPortBgColor", light: "#F7F9FB", dark: "#222222" },
            { role: "todayListCheckBtnColor", light: "#5C5D5F", dark: "#9A9A9A" },
            { role: "todayListCheckTextColor", light: "#ffffff", dark: "#1C1C1C" },
            { role: "invalidBgColor", light: "#BBBBBB", dark: "#686868" },
            { role: "returnIpRectBgColor", light: "#616161", dark: "#1C1C1C" },
            { role: "googleBtnBgColor", light: "#F2F5FB", dark: "#868A8F" },
            { role: "cdkRectBgColor", light: "#F1F1F1", dark: "#353535" },
            { role: "cdkTextColor", light: "#9C9C9C", dark: "#868686" },
            { role: "radioBorderColor", light: "#BFBFBF", dark: "#696969" },
            { role: "switchBtnBgColor", light: "#D2D2D2", dark: "#535353" },
            { role: "switchCircleBgColor", light: "#ffffff", dark: "#1C1C1C" },
            { role: "loginBtnPressColor", light: "#F7F9FB", dark: "#333333" },
            { role: "invalidBtnPressColor", light: "#F6F6F6", dark: "#333333" },
            { role: "portForwordBtnColor", light: "#F7F9FF", dark: "#333333" },
            { role: "countryCodeBtnPressColor", light: "#F4F6FE", dark: "#333333" }
            ].map(function (row) {
                row.tag = row.role;
                return row;
            });
        }

        function test_roles(data) {
            verify(sameColour(mainWindow[data.role], data.light), data.role + " starts light");
            mainWindow.changeTheme(2);
            verify(sameColour(mainWindow[data.role], data.dark), data.role + " dark");
            mainWindow.changeTheme(3);
            verify(sameColour(mainWindow[data.role], data.dark), data.role + " kept by 3");
            mainWindow.changeTheme(0);
            verify(sameColour(mainWindow[data.role], data.dark), data.role + " kept by 0");
            mainWindow.changeTheme(1);
            verify(sameColour(mainWindow[data.role], data.light), data.role + " light again");
        }

        function test_rolesCount() {
            compare(test_roles_data().length, 51);
            compare(Object.keys(Theme.roles).length, 51);
        }

        function test_accent() {
            compare(mainWindow.themeBtnColor, "#4164F6");
            mainWindow.changeTheme(2);
            compare(mainWindow.themeBtnColor, "#4164F6");
        }

        function test_iconProperties_data() {
            return [
                { tag: "clearBtnIcon", file: "btn_clear" },
                { tag: "refreshBtnIcon", file: "refresh_n" },
                { tag: "indicatorImgSourceParent", file: "btn_xialajiantou_n" },
                { tag: "updownImgSourceParent", file: "updown_n" },
                { tag: "btnAutoTime", file: "btn_autoTime" },
                { tag: "billionCheck", file: "btn_billionModel_uncheck" },
                { tag: "closeBtnIcon", file: "closeDefault" },
                { tag: "btnCheckIcon", file: "uncheck" },
                { tag: "favoriteIcon", file: "btn_favorite_uncheck" },
                { tag: "passWordShowIcon", file: "passwdShow" },
                { tag: "passWordHideIcon", file: "passwdHide" },
                { tag: "addProxyBtnIcon", file: "btn_add_proxy_n" },
                { tag: "returnIpIcon", file: "tipsReturnIp" },
                { tag: "lanTipsIcon", file: "tipsReturnIp" },
                { tag: "remarkIcon", file: "btn_edit" }
            ];
        }

        function test_iconProperties(data) {
            compare(mainWindow[data.tag], "qrc:/image/" + data.file + ".png");
            mainWindow.changeTheme(2);
            compare(mainWindow[data.tag], "qrc:/image/" + data.file + "_b.png");
            mainWindow.changeTheme(1);
            compare(mainWindow[data.tag], "qrc:/image/" + data.file + ".png");
        }

        // Every icon the theme switches, in both variants, and every image without a
        // dark variant, exists as a resource.
        function test_iconFiles_data() {
            var themed = ["tab_socks5_n", "btn_static_n", "btn_program_n", "tab_setting_n",
                          "tab_document_n", "tab_video_n", "tab_feedback_n", "btn_notice_n",
                          "miniDefault", "max", "normal", "closeDefault", "logo", "btn_copy_n",
                          "cdk_uncheck", "referral_uncheck", "btn_partner_n", "language_uncheck",
                          "btn_refresh_n", "notice_bg", "returnTipsIcon", "btn_clear", "refresh_n",
                          "btn_xialajiantou_n", "updown_n", "btn_autoTime",
                          "btn_billionModel_uncheck", "uncheck", "btn_favorite_uncheck",
                          "passwdShow", "passwdHide", "btn_add_proxy_n", "tipsReturnIp", "btn_edit"];
            var rows = [];
            themed.forEach(function (name) {
                rows.push({ tag: name, url: Theme.iconUrl(name, 1) });
                rows.push({ tag: name + " dark", url: Theme.iconUrl(name, 2) });
            });
            ["check", "updown_s", "close", "success2", "icon_xiaotishi", "btn_skin_n",
             "btn_skin_w", "btn_skin_n_s", "btn_skin_w_s"].forEach(function (name) {
                rows.push({ tag: name, url: "qrc:/image/" + name + ".png" });
            });
            return rows;
        }

        function test_iconFiles(data) {
            imageProbeId.source = "";
            imageProbeId.source = data.url;
            compare(imageProbeId.status, Image.Ready, data.url);
            verify(imageProbeId.sourceSize.width > 0);
        }

        function test_iconNameRule() {
            compare(Theme.iconUrl("closeDefault", 1), "qrc:/image/closeDefault.png");
            compare(Theme.iconUrl("closeDefault", 2), "qrc:/image/closeDefault_b.png");
            compare(Theme.iconUrl("tab_socks5_n", 1), "qrc:/image/tab_socks5_n.png");
            compare(Theme.iconUrl("tab_socks5_n", 2), "qrc:/image/tab_socks_n_b.png");
        }

        function test_boundWidgetFollowsTheTheme() {
            verify(sameColour(editId.bgcolor, "#F7F9FB"));
            verify(sameColour(switchId.indicator.color, "#D2D2D2"));
            mainWindow.changeTheme(2);
            verify(sameColour(editId.bgcolor, "#353535"));
            verify(sameColour(switchId.indicator.color, "#535353"));
            mainWindow.changeTheme(1);
            verify(sameColour(editId.bgcolor, "#F7F9FB"));
        }
    }
}

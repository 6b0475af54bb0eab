.pragma library

// The two themes of the main window: light (1) and dark (2). Every colour role and icon
// property here is a property of the same name on the main window (and on the test
// harness root), which every QML file reads by name.

// Colour roles: [light, dark].
var roles = {
    themeColor: ["#F7F9FB", "#1C1C1C"],
    themeFuncationColor: ["#ffffff", "#282828"],
    themeFontColor: ["#1C1C1C", "#ffffff"],
    leftBtnFontColor: ["#1C1C1C", "#ffffff"],
    leftBtnBgColor: ["#FFF", "#333333"],
    popBorderColor: ["#ffffff", "#353535"],
    popupThemeColor: ["#ffffff", "#1C1C1C"],
    popupThemeEnterColor: ["#F7F9FB", "#494949"],
    popUserBgColor: ["#ffffff", "#353535"],
    personalBgColor: ["#F7F9FB", "#494949"],
    languageSelectBgColor: ["#F7F9FB", "#494949"],
    languageUnSelectBgColor: ["#ffffff", "#353535"],
    comboxThemeColor: ["#F7F9FB", "#353535"],
    comboxBorderColor: ["#E4E7E9", "#414141"],
    comboxShadowThemeColor: [Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1), Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)],
    apiInputBgColor: ["#ffffff", "#353535"],
    placeholderThemeColor: ["#ffffff", "#1C1C1C"],
    placeholderAllThemeColor: ["#A4A4A4", "#868686"],
    listviewHeaderThemeColor: ["#ffffff", "#282828"],
    listviewRectBgColor1: ["#F2F5FB", "#353535"],
    listviewRectBgColor2: ["#FBFCFD", "#303030"],
    listviewRectEnterColor: ["#EBEEFD", "#494949"],
    offlineListViewThemeColor: ["#fef8f8", "#312928"],
    tipsBgColor: ["#FFF7F7", "#312928"],
    refreshBtnBgColor: ["#F7F9FB", "#494949"],
    btnBgColor: ["#F7F9FB", "#282828"],
    programBgColor: ["#F7F9FB", "#303030"],
    billionModelBgColor: ["#F2F5FB", "#1C1C1C"],
    balanceBgColor: ["#ffffff", "#000000"],
    popBillionBgColor: ["#ffffff", "#000000"],
    popBillionSelectBgColor: ["#F7F9FB", "#1C1C1C"],
    partnerBgColor: ["#ffffff", "#2C2C2C"],
    noticeBgColor: ["#ffffff", "#1C1C1C"],
    referralRectBgColor: ["#FFF3F3", "#413535"],
    progressBarBgColor: ["#F2F5FB", "#303030"],
    tipsCancelBtnBgColor: ["#ffffff", "#494949"],
    settingPortBgColor: ["#F7F9FB", "#222222"],
    todayListCheckBtnColor: ["#5C5D5F", "#9A9A9A"],
    todayListCheckTextColor: ["#ffffff", "#1C1C1C"],
    invalidBgColor: ["#BBBBBB", "#686868"],
    returnIpRectBgColor: ["#616161", "#1C1C1C"],
    googleBtnBgColor: ["#F2F5FB", "#868A8F"],
    cdkRectBgColor: ["#F1F1F1", "#353535"],
    cdkTextColor: ["#9C9C9C", "#868686"],
    radioBorderColor: ["#BFBFBF", "#696969"],
    switchBtnBgColor: ["#D2D2D2", "#535353"],
    switchCircleBgColor: ["#ffffff", "#1C1C1C"],
    loginBtnPressColor: ["#F7F9FB", "#333333"],
    invalidBtnPressColor: ["#F6F6F6", "#333333"],
    portForwordBtnColor: ["#F7F9FF", "#333333"],
    countryCodeBtnPressColor: ["#F4F6FE", "#333333"]
};

// Icon properties: the light file name of each; the dark one follows iconUrl().
var iconRoles = {
    clearBtnIcon: "btn_clear",
    refreshBtnIcon: "refresh_n",
    indicatorImgSourceParent: "btn_xialajiantou_n",
    updownImgSourceParent: "updown_n",
    btnAutoTime: "btn_autoTime",
    billionCheck: "btn_billionModel_uncheck",
    closeBtnIcon: "closeDefault",
    btnCheckIcon: "uncheck",
    favoriteIcon: "btn_favorite_uncheck",
    passWordShowIcon: "passwdShow",
    passWordHideIcon: "passwdHide",
    addProxyBtnIcon: "btn_add_proxy_n",
    returnIpIcon: "tipsReturnIp",
    lanTipsIcon: "tipsReturnIp",
    remarkIcon: "btn_edit"
};
// The accent colour, the same in both themes.
var accent = "#4164F6";

// Texts that switch between near-black and white (the footer's address and version).
var footerTextColor = ["#1C1C1C", "#ffffff"];

// The notice centre's own light shades (the current or hovered notice, the notice's text
// area) and their dark counterparts, the dark values of listviewRectEnterColor and
// themeColor, so that the centre matches the rest of the dark window.
var noticeRowColor = ["#EAF0F8", "#494949"];
var noticeTextAreaColor = ["#FAFAFA", "#1C1C1C"];

// The resource URL of a themed icon: the light file, or the dark one with "_b" before
// ".png". The rotating-tab icon is the one name that does not follow the rule.
function iconUrl(name, theme) {
    if (theme !== 2)
        return "qrc:/image/" + name + ".png";
    if (name === "tab_socks5_n")
        return "qrc:/image/tab_socks_n_b.png";
    return "qrc:/image/" + name + "_b.png";
}

// Assigns every colour role and icon property of one theme to target (the main window).
// Any theme number other than 1 and 2 changes nothing; returns whether it applied.
function apply(target, theme) {
    if (theme !== 1 && theme !== 2)
        return false;
    var name;
    for (name in roles)
        target[name] = roles[name][theme - 1];
    for (name in iconRoles)
        target[name] = iconUrl(iconRoles[name], theme);
    return true;
}

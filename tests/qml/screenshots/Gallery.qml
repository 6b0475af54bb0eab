import QtQuick 2.12
import KivHarness 1.0
import "qrc:/"
import "qrc:/Theme.js" as Theme

// Every widget of the program in one window, for the screenshot tool.
MainWindowHarness {
    id: mainWindow

    width: 1600
    height: 1000

    readonly property var themedIcons: ["tab_socks5_n", "btn_static_n", "btn_program_n",
        "tab_setting_n", "tab_document_n", "tab_video_n", "tab_feedback_n", "btn_notice_n",
        "miniDefault", "max", "normal", "closeDefault", "btn_copy_n", "cdk_uncheck",
        "referral_uncheck", "btn_partner_n", "language_uncheck", "btn_refresh_n",
        "returnTipsIcon", "btn_clear", "refresh_n", "btn_xialajiantou_n", "updown_n",
        "btn_autoTime", "btn_billionModel_uncheck", "uncheck", "btn_favorite_uncheck",
        "passwdShow", "passwdHide", "tipsReturnIp", "btn_edit"]
    property int theme: 1

    function changeTheme(value) {
        Theme.apply(mainWindow, value);
        if (value === 1 || value === 2) {
            theme = value;
            currentTheme = value;
        }
    }

    readonly property alias bindingHandlersId: galleryHandlersId
    property string timeZoneText: "default"

    BindingHandlers {
        id: galleryHandlersId
    }
    RowMenu {
        objectName: "galleryRowMenu"
    }

    Flow {
        x: 240
        y: 20
        width: parent.width - 260
        spacing: 12

        // The header parts first: their popups open downwards over the cells below.
        Cell {
            name: "BillingBox"
            width: 440
            height: 90
            BillingBox {
                objectName: "galleryBilling"
                ipBalance: "37"
                flowBalance: "12.34"
            }
        }
        Cell {
            name: "AccountArea"
            width: 300
            height: 80
            AccountArea {
                objectName: "galleryAccount"
                anchors.right: parent.right
                signedIn: true
                userName: "amy.lee@kiv.test"
                email: "amy.lee@kiv.test"
                ipBalance: "37"
                flowBalance: "12.34"
            }
        }
        Cell {
            name: "ZQNorButton"
            Row {
                spacing: 10
                ZQNorButton {
                    width: 110
                    height: 36
                    radius: 6
                    btText: "Connect"
                    textColor: "white"
                    buttonColor: themeBtnColor
                    releaseColor: themeBtnColor
                    pressedColor: "#2E54F3"
                }
                ZQNorButton {
                    width: 110
                    height: 36
                    radius: 6
                    btText: "Disabled"
                    enabled: false
                    disableColor: "#BBBBBB"
                    textColor: "white"
                }
            }
        }
        Cell {
            name: "ZQSpecialButton"
            ZQSpecialButton {
                width: 120
                height: 36
                radius: 6
                btText: "Country Code"
                textColor: themeFontColor
                releaseTextColor: themeFontColor
                pressedTextColor: themeBtnColor
                buttonColor: comboxThemeColor
                releaseColor: comboxThemeColor
                pressedColor: countryCodeBtnPressColor
                border.width: 1
                borderColor: comboxBorderColor
            }
        }
        Cell {
            name: "ZQGoogleButton"
            ZQGoogleButton {
                width: 260
                height: 40
                radius: 6
                btText: "Google Login"
                textRightMargin: 80
                textColor: themeFontColor
                releaseTextColor: themeFontColor
                buttonColor: googleBtnBgColor
                releaseColor: googleBtnBgColor
                pixelSize: 13
                border.width: 1
                borderColor: comboxBorderColor
            }
        }
        Cell {
            name: "ZQNorButton_icon"
            Row {
                spacing: 10
                ZQNorButton {
                    width: 90
                    height: 36
                    radius: 6
                    btText: "Refresh"
                    textLeftMargin: 40
                    pixelSize: 12
                    btIcon: refreshBtnIcon
                    textColor: themeFontColor
                    buttonColor: refreshBtnBgColor
                    releaseColor: refreshBtnBgColor
                }
                ZQNorButton {
                    width: 36
                    height: 36
                    btIcon: favoriteIcon
                }
                ZQNorButton {
                    width: 160
                    height: 36
                    btText: "A long label that does not fit"
                    elide: Text.ElideRight
                    pixelSize: 12
                    textColor: themeFontColor
                }
            }
        }
        Cell {
            name: "ZQCombox"
            ZQCombox {
                model: ["192.168.1.10", "10.0.0.5"]
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                hoverColor: themeFontColor
                shadowColor: comboxShadowThemeColor
            }
        }
        Cell {
            name: "ZQCombox3"
            ZQCombox3 {
                model: ["Texas", "Ohio"]
                currentText: "Texas"
                fillColor: comboxThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
            }
        }
        Cell {
            name: "ZQComboxCountry"
            ZQComboxCountry {
                objectName: "openCombo"
                model: ["United States", "United Kingdom", "Germany", "Japan", "Brazil"]
                placeholderText: "Country/Region"
                fillColor: comboxThemeColor
                bgColor: popupThemeColor
                boderColor: comboxBorderColor
                textColor: themeFontColor
                selectFillColor: popupThemeEnterColor
                hoverColor: themeFontColor
                shadowColor: comboxShadowThemeColor
            }
        }
        Cell {
            name: "ZQLineEdit"
            Column {
                spacing: 8
                ZQLineEditNormal {
                    placeholderText: "Email"
                }
                ZQLineEditSpecial {
                    text: "10001"
                }
            }
        }
        Cell {
            name: "ZQCheckButton"
            Row {
                spacing: 16
                ZQCheckButton {
                    textShow: "Select all"
                    colorText: themeFontColor
                }
                ZQCheckButton {
                    textShow: "Checked"
                    checked: true
                    colorText: themeFontColor
                }
            }
        }
        Cell {
            name: "ZQRadioButton"
            ZQExclusiveGroup {
                id: galleryRadioGroupId
            }
            Row {
                spacing: 16
                ZQRadioButton {
                    radioText: "By IP"
                    checked: true
                    exclusiveGroup: galleryRadioGroupId
                    radioTextColor: themeFontColor
                    pixelSize: 12
                }
                ZQRadioButton {
                    radioText: "By <b>traffic</b>"
                    exclusiveGroup: galleryRadioGroupId
                    radioTextColor: themeFontColor
                    pixelSize: 12
                }
            }
        }
        Cell {
            name: "ZQSwitchButton"
            Row {
                spacing: 16
                ZQSwitchButton {}
                ZQSwitchButton {
                    checked: true
                }
            }
        }
        Cell {
            name: "ZQRefresh_ClearButton"
            Row {
                spacing: 10
                ZQRefreshButton {
                    width: 80
                    btText: "Refresh"
                    textColor: themeFontColor
                }
                ZQClearButton {
                    width: 80
                    btText: "Clear"
                    textColor: themeFontColor
                }
            }
        }
        Cell {
            name: "ZQExclusiveButton2"
            ZQExclusiveGroup {
                id: gallerySubTabsId
            }
            Row {
                ZQExclusiveButton2 {
                    height: 50
                    text: "Proxy List"
                    checked: true
                    checkColor: themeFontColor
                    exclusiveGroup: gallerySubTabsId
                }
                ZQExclusiveButton2 {
                    height: 50
                    text: "Today List"
                    exclusiveGroup: gallerySubTabsId
                }
            }
        }
        Cell {
            name: "ZQButtonHeader"
            ZQExclusiveGroup {
                id: galleryHeadersId
            }
            Row {
                spacing: 24
                ZQButtonHeader {
                    showText: "IP"
                    checked: true
                    exclusiveGroup: galleryHeadersId
                }
                ZQButtonHeader {
                    showText: "Country"
                    exclusiveGroup: galleryHeadersId
                }
            }
        }
        Cell {
            name: "ZQExclusiveButton"
            width: 460
            ZQExclusiveGroup {
                id: galleryTabsId
            }
            Row {
                ZQExclusiveButton {
                    width: 210
                    text: "Rotating Residential IPs"
                    icon: Theme.iconUrl("tab_socks5_n", mainWindow.theme)
                    checkColor: leftBtnBgColor
                    checkTextColor: themeFontColor
                    checked: true
                    exclusiveGroup: galleryTabsId
                }
                ZQExclusiveButton {
                    width: 210
                    text: "Static Residential IPs"
                    icon: Theme.iconUrl("btn_static_n", mainWindow.theme)
                    exclusiveGroup: galleryTabsId
                }
            }
        }
        Cell {
            name: "Loading"
            Loading {
                visible: true
            }
        }
        Cell {
            name: "Toast"
            Column {
                spacing: 8
                width: parent.width
                Item {
                    width: parent.width
                    height: 30
                    Toast {
                        y: 0
                        opacity: 1
                        tipType: 1
                        text: "Copied successfully"
                    }
                }
                Item {
                    width: parent.width
                    height: 30
                    Toast {
                        y: 0
                        opacity: 1
                        tipType: 0
                        text: "Please log in first!"
                    }
                }
            }
        }
        Cell {
            name: "SkinToggle"
            SkinToggle {}
        }
        Cell {
            name: "icons"
            width: 460
            height: 150
            Flow {
                anchors.fill: parent
                spacing: 8
                Repeater {
                    model: mainWindow.themedIcons
                    Image {
                        source: Theme.iconUrl(modelData, mainWindow.theme)
                    }
                }
            }
        }
        Cell {
            name: "images"
            width: 460
            height: 150
            Flow {
                anchors.fill: parent
                spacing: 10
                Image {
                    source: Theme.iconUrl("logo", mainWindow.theme)
                }
                Image {
                    source: Theme.iconUrl("btn_add_proxy_n", mainWindow.theme)
                }
                Repeater {
                    model: ["check", "updown_s", "close", "success2", "icon_xiaotishi",
                            "btn_skin_n", "btn_skin_n_s", "btn_skin_w", "btn_skin_w_s"]
                    Image {
                        source: "qrc:/image/" + modelData + ".png"
                    }
                }
            }
        }
        Cell {
            name: "notice_bg"
            width: 340
            height: 160
            Image {
                source: Theme.iconUrl("notice_bg", mainWindow.theme)
            }
        }
    }
}

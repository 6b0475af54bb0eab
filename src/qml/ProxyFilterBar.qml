import QtQuick 2.12
import Qt.Controller 1.0

// The filter bar of the list pages: country (with flags), state, city and ISP on the first
// row, ZIP and the IP range on the second ("Expand" / "Hide"), and the buttons "Search",
// "Clear filters" and "Refresh". The boxes fill each other's lists as the user types or
// chooses; what the buttons do is the page's. Children declared inside the bar go to the
// right end of the first row.
Item {
    id: barId

    // The country list: the limited one (Proxy List) or the one without a limit.
    property bool countryNoLimit: false
    property bool expanded: false
    // "Search" and "Refresh" (a bar that only stores its filters has neither).
    property bool searchButtons: true

    readonly property alias countryCombox: countryComboxId
    readonly property alias stateCombox: stateComboxId
    readonly property alias cityCombox: cityComboxId
    readonly property alias ispCombox: ispComboxId
    readonly property alias zipCombox: zipComboxId
    readonly property alias startIpInput: startIpInputId
    readonly property alias endIpInput: endIpInputId
    default property alias trailing: trailingId.data

    // A complete dotted address whose four numbers are 0 to 255.
    readonly property var addressPattern:
        /^(([01]{0,1}\d{0,1}\d|2[0-4]\d|25[0-5])\.){3}([01]{0,1}\d{0,1}\d|2[0-4]\d|25[0-5])$/
    readonly property color wrongAddressColor: "#ff5764"

    signal searchClicked
    signal clearClicked
    signal refreshClicked
    // For bars that store what the user picks (the automatic proxy). A box that a choice
    // above it empties counts as chosen empty, so that what is stored is what is shown.
    signal countryTyped(string text)
    signal stateChosen(string text)
    signal cityChosen(string text)

    // Text changes that are not the user's (a choice from a list, emptying a box) start no
    // search of their own while this is above 0.
    property int quiet: 0

    width: 1100
    height: expanded ? 80 : 30

    // The boxes give up width on narrow windows so that everything else on the first row
    // (the buttons, the link and what the page put at its right end, such as the automatic
    // refresh) stays inside the bar: 630 is the four boxes at full width.
    readonly property real besideBoxes: {
        var items = [clearButtonId, expandLinkId];
        if (searchButtons)
            items.push(searchButtonId, refreshButtonId);
        if (trailingId.width > 0)
            items.push(trailingId);
        var used = 0;
        for (var i = 0; i < items.length; ++i)
            used += items[i].width;
        // The four boxes and these, with the spacing between them.
        return used + (items.length + 3) * firstRowId.spacing;
    }
    readonly property real boxScale: Math.max(0.45, Math.min(1, (width - besideBoxes) / 630))

    function isWrongAddress(text) {
        return text !== "" && !addressPattern.test(text);
    }

    // country, state, city, ZIP, ISP, start address, end address: as typed or chosen.
    function filters() {
        return [countryComboxId.currentText, stateComboxId.currentText, cityComboxId.currentText,
                zipComboxId.currentText, ispComboxId.currentText, startIpInputId.text,
                endIpInputId.text];
    }

    function setQuietly(box, text) {
        quiet += 1;
        box.currentText = text;
        quiet -= 1;
        box.popup.close();
    }

    // Empties every box and both addresses, closing the lists.
    function clear() {
        setQuietly(countryComboxId, "");
        setQuietly(stateComboxId, "");
        setQuietly(cityComboxId, "");
        setQuietly(ispComboxId, "");
        setQuietly(zipComboxId, "");
        startIpInputId.text = "";
        endIpInputId.text = "";
    }

    // The lists that follow the country text (typed or chosen).
    function fillFromCountry(country) {
        stateComboxId.model = Controller.getStateNameList(country);
        cityComboxId.model = Controller.getCityNameList(country, "");
        ispComboxId.model = Controller.searchIspListV2(country, "");
        zipComboxId.model = Controller.searchZipList(country, "");
    }

    function countryTextChanged(text) {
        if (!isUsersChange(countryComboxId))
            return;
        countryComboxId.model = countryNoLimit ? Controller.searchCountryNameListNoLimit(text)
                                               : Controller.searchCountryNameList(text);
        fillFromCountry(text);
        countryComboxId.popup.open();
        countryTyped(text);
    }

    function countryChosen(label) {
        fillFromCountry(label);
        setQuietly(stateComboxId, "");
        setQuietly(cityComboxId, "");
        setQuietly(ispComboxId, "");
        setQuietly(zipComboxId, "");
        stateChosen("");
        cityChosen("");
    }

    function stateTextChanged(text) {
        if (!isUsersChange(stateComboxId))
            return;
        var country = countryComboxId.currentText;
        stateComboxId.model = Controller.searchStateNameList(country, text);
        cityComboxId.model = Controller.getCityNameList(country, text);
    }

    function stateChosenFromList(state) {
        cityComboxId.model = Controller.getCityNameList(countryComboxId.currentText, state);
        setQuietly(cityComboxId, "");
        cityChosen("");
        stateChosen(state);
    }

    function cityTextChanged(text) {
        if (!isUsersChange(cityComboxId))
            return;
        cityComboxId.model = Controller.searchCityNameList(countryComboxId.currentText,
                                                           stateComboxId.currentText, text);
    }

    function ispTextChanged(text) {
        if (!isUsersChange(ispComboxId))
            return;
        ispComboxId.model = Controller.searchIspListV2(countryComboxId.currentText, text);
    }

    function zipTextChanged(text) {
        if (!isUsersChange(zipComboxId))
            return;
        zipComboxId.model = Controller.searchZipList(countryComboxId.currentText, text);
    }

    // A choice from a list then sets the box's text: that change starts no search of its
    // own. (An unchanged text raises no change to wait for.)
    property Item choosingBox: null
    function beginChoice(box, text) {
        choosingBox = box.currentText === text ? null : box;
    }
    function isUsersChange(box) {
        if (choosingBox === box) {
            choosingBox = null;
            return false;
        }
        return quiet === 0;
    }

    Keys.onReturnPressed: searchClicked()
    Keys.onEnterPressed: searchClicked()

    Row {
        id: firstRowId
        spacing: 10

        ZQComboxCountry {
            id: countryComboxId
            objectName: "countryCombox"
            width: Math.round(180 * barId.boxScale)
            placeholderText: qsTr("Country/Region") + Controller.emptyString
            fillColor: comboxThemeColor
            bgColor: popupThemeColor
            boderColor: comboxBorderColor
            textColor: themeFontColor
            hoverColor: themeFontColor
            selectFillColor: popupThemeEnterColor
            shadowColor: comboxShadowThemeColor
            placeholderColor: placeholderAllThemeColor
            indicatorImgSource: indicatorImgSourceParent
            onSelected: {
                barId.beginChoice(countryComboxId, text);
                barId.countryChosen(text);
            }
            onComboxTextChanged: barId.countryTextChanged(text)
        }
        ZQCombox3 {
            id: stateComboxId
            objectName: "stateCombox"
            placeholderText: qsTr("State") + Controller.emptyString
            onSelected: {
                barId.beginChoice(stateComboxId, text);
                barId.stateChosenFromList(text);
            }
            onComboxTextChanged: barId.stateTextChanged(text)
            width: Math.round(150 * barId.boxScale)
            fillColor: comboxThemeColor
            bgColor: popupThemeColor
            boderColor: comboxBorderColor
            textColor: themeFontColor
            hoverColor: themeFontColor
            selectFillColor: popupThemeEnterColor
            shadowColor: comboxShadowThemeColor
            placeholderColor: placeholderAllThemeColor
            indicatorImgSource: indicatorImgSourceParent
        }
        ZQCombox3 {
            id: cityComboxId
            objectName: "cityCombox"
            placeholderText: qsTr("City") + Controller.emptyString
            onSelected: {
                barId.beginChoice(cityComboxId, text);
                barId.cityChosen(text);
            }
            onComboxTextChanged: barId.cityTextChanged(text)
            width: Math.round(150 * barId.boxScale)
            fillColor: comboxThemeColor
            bgColor: popupThemeColor
            boderColor: comboxBorderColor
            textColor: themeFontColor
            hoverColor: themeFontColor
            selectFillColor: popupThemeEnterColor
            shadowColor: comboxShadowThemeColor
            placeholderColor: placeholderAllThemeColor
            indicatorImgSource: indicatorImgSourceParent
        }
        ZQCombox3 {
            id: ispComboxId
            objectName: "ispCombox"
            placeholderText: qsTr("ISP") + Controller.emptyString
            onComboxTextChanged: barId.ispTextChanged(text)
            onSelected: barId.beginChoice(ispComboxId, text)
            width: Math.round(150 * barId.boxScale)
            fillColor: comboxThemeColor
            bgColor: popupThemeColor
            boderColor: comboxBorderColor
            textColor: themeFontColor
            hoverColor: themeFontColor
            selectFillColor: popupThemeEnterColor
            shadowColor: comboxShadowThemeColor
            placeholderColor: placeholderAllThemeColor
            indicatorImgSource: indicatorImgSourceParent
        }
        ZQNorButton {
            id: searchButtonId
            objectName: "searchButton"
            visible: barId.searchButtons
            width: 80
            height: 30
            radius: 6
            btText: qsTr("Search") + Controller.emptyString
            pixelSize: 12
            textColor: "white"
            hoverTextColor: "white"
            buttonColor: themeBtnColor
            onClicked: barId.searchClicked()
        }
        ZQClearButton {
            id: clearButtonId
            objectName: "clearButton"
            width: 110
            btText: qsTr("Clear filters") + Controller.emptyString
            textColor: themeFontColor
            pixelSize: 12
            onClicked: barId.clearClicked()
        }
        ZQRefreshButton {
            id: refreshButtonId
            objectName: "refreshButton"
            visible: barId.searchButtons
            width: 90
            btText: qsTr("Refresh") + Controller.emptyString
            textColor: themeFontColor
            pixelSize: 12
            onClicked: barId.refreshClicked()
        }
        Text {
            id: expandLinkId
            objectName: "expandLink"
            height: 30
            verticalAlignment: Text.AlignVCenter
            text: (barId.expanded ? qsTr("Hide") : qsTr("Expand")) + Controller.emptyString
            color: themeBtnColor
            font.pixelSize: 12
            font.underline: true
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: barId.expanded = !barId.expanded
            }
        }
        Row {
            id: trailingId
            height: 30
            spacing: 8
        }
    }

    Row {
        id: secondRowId
        objectName: "secondRow"
        anchors.top: firstRowId.bottom
        anchors.topMargin: 20
        spacing: 10
        visible: barId.expanded

        ZQCombox3 {
            id: zipComboxId
            objectName: "zipCombox"
            width: Math.round(180 * barId.boxScale)
            placeholderText: qsTr("ZIP") + Controller.emptyString
            onComboxTextChanged: barId.zipTextChanged(text)
            onSelected: barId.beginChoice(zipComboxId, text)
            fillColor: comboxThemeColor
            bgColor: popupThemeColor
            boderColor: comboxBorderColor
            textColor: themeFontColor
            hoverColor: themeFontColor
            selectFillColor: popupThemeEnterColor
            shadowColor: comboxShadowThemeColor
            placeholderColor: placeholderAllThemeColor
            indicatorImgSource: indicatorImgSourceParent
        }
        ZQLineEditNormal {
            id: startIpInputId
            objectName: "startIpInput"
            width: 150
            placeHolderColor: placeholderAllThemeColor
            color: barId.isWrongAddress(text) ? barId.wrongAddressColor : themeFontColor
            placeholderText: "88.88.0.0"
            Keys.onTabPressed: endIpInputId.input.forceActiveFocus()
        }
        Text {
            height: 30
            verticalAlignment: Text.AlignVCenter
            text: "-"
            color: themeFontColor
        }
        ZQLineEditNormal {
            id: endIpInputId
            objectName: "endIpInput"
            width: 150
            placeHolderColor: placeholderAllThemeColor
            color: barId.isWrongAddress(text) ? barId.wrongAddressColor : themeFontColor
            placeholderText: "88.88.255.255"
        }
    }
}

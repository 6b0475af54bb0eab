import QtQuick 2.12
import Qt.Controller 1.0

// The filter rules of the extraction-link and port automatic-proxy pages over their five
// combos (country, state, city, ISP, ZIP), laid out by the page: typing in a box filters
// its list and reloads the lists that follow it; choosing a row reloads them and empties
// the boxes after it. Emptying a box and the text a choice sets do not count as typing.
QtObject {
    id: cascadeId

    property Item country
    property Item state
    property Item city
    property Item isp
    property Item zip
    // Country lists without the country limit of the Setting page.
    property bool noLimit: false

    // Raised for typing in the country box and for a state or city chosen from its list;
    // a box that a choice above it empties counts as chosen empty.
    signal countryTyped(string text)
    signal stateChosen(string text)
    signal cityChosen(string text)

    // Above 0 while the cascade itself changes a box's text.
    property int quiet: 0
    property Item choosingBox: null

    function texts() {
        return [country.currentText, state.currentText, city.currentText, zip.currentText,
                isp.currentText];
    }

    function setQuietly(box, text) {
        quiet += 1;
        box.currentText = text;
        quiet -= 1;
        box.popup.close();
    }

    function clear() {
        setQuietly(country, "");
        setQuietly(state, "");
        setQuietly(city, "");
        setQuietly(isp, "");
        setQuietly(zip, "");
    }

    // The lists every box starts from (after an area, ISP or ZIP answer too).
    function fillCountries() {
        country.model = noLimit ? Controller.getCountryNameListNoLimit()
                                : Controller.getCountryNameList();
        state.model = Controller.searchStateNameList("", "");
        city.model = Controller.searchCityNameList("", "", "");
    }
    function fillIsp() {
        isp.model = Controller.searchIspListV2(country.currentText, "");
    }
    function fillZip() {
        zip.model = Controller.searchZipList(country.currentText, "");
    }

    function fillFromCountry(text) {
        state.model = Controller.getStateNameList(text);
        city.model = Controller.getCityNameList(text, "");
        isp.model = Controller.searchIspListV2(text, "");
        zip.model = Controller.searchZipList(text, "");
    }

    // A choice from a list sets the box's text next; that change is not typing. (An
    // unchanged text raises no change to wait for.)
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

    function countryTextChanged(text) {
        if (!isUsersChange(country))
            return;
        country.model = noLimit ? Controller.searchCountryNameListNoLimit(text)
                                : Controller.searchCountryNameList(text);
        fillFromCountry(text);
        country.popup.open();
        countryTyped(text);
    }
    function countryChosen(text) {
        beginChoice(country, text);
        fillFromCountry(text);
        setQuietly(state, "");
        setQuietly(city, "");
        setQuietly(isp, "");
        setQuietly(zip, "");
        stateChosen("");
        cityChosen("");
    }

    function stateTextChanged(text) {
        if (!isUsersChange(state))
            return;
        state.model = Controller.searchStateNameList(country.currentText, text);
        city.model = Controller.getCityNameList(country.currentText, text);
    }
    function stateChosenFromList(text) {
        beginChoice(state, text);
        city.model = Controller.getCityNameList(country.currentText, text);
        setQuietly(city, "");
        cityChosen("");
        stateChosen(text);
    }

    function cityTextChanged(text) {
        if (!isUsersChange(city))
            return;
        city.model = Controller.searchCityNameList(country.currentText, state.currentText, text);
    }
    function cityChosenFromList(text) {
        beginChoice(city, text);
        cityChosen(text);
    }

    function ispTextChanged(text) {
        if (!isUsersChange(isp))
            return;
        isp.model = Controller.searchIspListV2(country.currentText, text);
    }
    function zipTextChanged(text) {
        if (!isUsersChange(zip))
            return;
        zip.model = Controller.searchZipList(country.currentText, text);
    }

    // Hooks the five boxes up to the rules above.
    property list<QtObject> hooks: [
        Connections {
            target: cascadeId.country
            function onSelected(text) { cascadeId.countryChosen(text); }
            function onComboxTextChanged(text) { cascadeId.countryTextChanged(text); }
        },
        Connections {
            target: cascadeId.state
            function onSelected(text) { cascadeId.stateChosenFromList(text); }
            function onComboxTextChanged(text) { cascadeId.stateTextChanged(text); }
        },
        Connections {
            target: cascadeId.city
            function onSelected(text) { cascadeId.cityChosenFromList(text); }
            function onComboxTextChanged(text) { cascadeId.cityTextChanged(text); }
        },
        Connections {
            target: cascadeId.isp
            function onSelected(text) { cascadeId.beginChoice(cascadeId.isp, text); }
            function onComboxTextChanged(text) { cascadeId.ispTextChanged(text); }
        },
        Connections {
            target: cascadeId.zip
            function onSelected(text) { cascadeId.beginChoice(cascadeId.zip, text); }
            function onComboxTextChanged(text) { cascadeId.zipTextChanged(text); }
        }
    ]

    // New area, ISP and ZIP lists fill the boxes.
    property Connections listAnswers: Connections {
        target: Controller
        function onGetAreaListStatus(status, message) {
            if (status)
                cascadeId.fillCountries();
        }
        function onGetAsnListStatus(status) {
            if (status)
                cascadeId.fillIsp();
        }
        function onGetZipListStatus(status) {
            if (status)
                cascadeId.fillZip();
        }
    }
}

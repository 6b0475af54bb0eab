import QtQuick 2.12
import QtTest 1.2
import KivHarness 1.0
import KivTools 1.0
import Qt.Controller 1.0
import "qrc:/"
import KivTools 1.0

// The combos: signal order when a row is chosen, list height, arrow, placeholder, focus.
MainWindowHarness {
    id: mainWindow

    property var log: []

    function rows(count) {
        var list = [];
        for (var i = 0; i < count; ++i)
            list.push("row " + i);
        return list;
    }

    ZQCombox {
        id: comboId
        x: 300
        y: 60
        model: ["US", "GB", "DE"]
        onSelected: mainWindow.log.push("selected:" + text + ":" + currentText)
        onComboxIndexChanged: mainWindow.log.push("index:" + index + ":" + currentText)
        onComboxTextChanged: mainWindow.log.push("text:" + text)
    }

    ZQCombox {
        id: upwardsId
        x: 600
        y: 500
        popupDown: false
        model: ["a", "b"]
    }

    ZQCombox3 {
        id: combo3Id
        x: 300
        y: 400
        model: ["Texas", "Ohio"]
    }

    ZQComboxCountry {
        id: countryId
        x: 600
        y: 60
        model: ["US"]
    }

    ZQComboxCountry {
        id: narrowCountryId
        x: 900
        y: 60
        width: 120
        model: ["[US] United States of America"]
    }

    TestCase {
        name: "Combox"
        when: windowShown

        function init() {
            mainWindow.log = [];
            comboId.popup.close();
            comboId.currentText = "";
            mainWindow.log = [];
            mainWindow.forceActiveFocus();
        }

        // A label wider than its box shows its start, however it came into the box.
        function test_longLabelShowsItsStart_data() {
            return [
                { tag: "chosen from the list", how: "choose" },
                { tag: "chosen after typing", how: "typeThenChoose" },
                { tag: "set by the page", how: "set" }
            ];
        }
        function test_longLabelShowsItsStart(data) {
            var combo = narrowCountryId;
            var input = findChild(combo, "input");
            var label = "[US] United States of America";
            combo.currentText = "";
            if (data.how === "set") {
                combo.currentText = label;
            } else {
                if (data.how === "typeThenChoose") {
                    mouseClick(input);
                    keyClick(Qt.Key_U);
                    keyClick(Qt.Key_N);
                }
                openList(combo);
                var list = combo.popup.contentItem;
                tryVerify(function () { return list.itemAtIndex(0) !== null; }, Tools.ms(5000), "list.itemAtIndex(0) !== null");
                mouseClick(list.itemAtIndex(0));
            }
            compare(combo.currentText, label);
            verify(input.contentWidth > input.width, "the label is wider than its box");
            compare(input.positionAt(1, input.height / 2), 0);
            mainWindow.forceActiveFocus();
        }

        function arrowOf(combo) {
            return combo.contentItem.children[2].children[0];
        }

        function openList(combo) {
            var arrowArea = combo.contentItem.children[2];
            mouseClick(arrowArea);
            tryCompare(combo.popup, "opened", true, Tools.ms(5000));
        }

        function test_chooseOrder() {
            openList(comboId);
            var list = comboId.popup.contentItem;
            compare(list.count, 3);
            tryVerify(function () {
                return list.itemAtIndex(1) !== null;
            }, Tools.ms(5000), "list.itemAtIndex(1) !== null");
            var row = list.itemAtIndex(1);
            mouseClick(row);
            compare(mainWindow.log, ["selected:GB:", "index:1:", "text:GB"]);
            compare(comboId.currentText, "GB");
            tryCompare(comboId.popup, "visible", false, Tools.ms(5000));
        }

        function test_typedTextIsReported() {
            comboId.contentItem.children[0].forceActiveFocus();
            keyClick("F");
            keyClick("R");
            compare(mainWindow.log, ["text:F", "text:FR"]);
            comboId.currentText = "DE";
            compare(mainWindow.log[2], "text:DE");
        }

        function test_listHeight_data() {
            return [
                { tag: "three rows of 30", combo: "combo", rows: 3, height: 90 },
                { tag: "twenty rows of 30", combo: "combo", rows: 20, height: 400 },
                { tag: "ten country rows", combo: "country", rows: 10, height: 360 },
                { tag: "twenty country rows", combo: "country", rows: 20, height: 400 }
            ];
        }

        function test_listHeight(data) {
            var combo = data.combo === "combo" ? comboId : countryId;
            var saved = combo.model;
            combo.model = mainWindow.rows(data.rows);
            compare(combo.popupHeight, data.height);
            if (combo === comboId) {
                openList(combo);
                compare(combo.popup.height, data.height);
                combo.popup.close();
            }
            combo.model = saved;
        }

        function test_countryRows() {
            compare(countryId.placeholderText, "random");
            countryId.model = ["United States"];
            openList(countryId);
            var list = countryId.popup.contentItem;
            tryVerify(function () {
                return list.itemAtIndex(0) !== null;
            }, Tools.ms(5000), "list.itemAtIndex(0) !== null");
            var row = list.itemAtIndex(0);
            compare(row.height, 32);
            var flag = row.children[0].children[0];
            verify(flag.visible);
            compare(flag.width, 15);
            compare(String(flag.source), String(Controller.getCountryImageUrl("United States")));
            countryId.popup.close();
        }

        // A box made narrow keeps its rows readable: the list is wider than the box, and
        // what the box cuts (its placeholder or its text) shows in a tooltip on hover.
        function test_narrowBoxTellsItsRowsApart() {
            var combo = narrowCountryId;
            combo.currentText = "";
            combo.model = ["[GB] United Kingdom", "[US] United States of America"];
            openList(combo);
            verify(combo.popup.width > combo.width, "the list is wider than its box");
            var list = combo.popup.contentItem;
            tryVerify(function () { return list.itemAtIndex(1) !== null; }, Tools.ms(5000),
                      "the list shows its second row");
            var texts = [0, 1].map(function (i) {
                return findChild(list.itemAtIndex(i), "comboRowText");
            });
            texts.forEach(function (text) { verify(!text.truncated, text.text + " is whole"); });
            combo.popup.close();

            var tip = findChild(combo, "cutTextTip");
            combo.placeholderText = "Country/Region, a placeholder too long for the box";
            mouseMove(combo, combo.width / 2, combo.height / 2);
            tryVerify(function () { return tip.visible; }, Tools.ms(5000),
                      "the cut placeholder's tooltip");
            compare(tip.text, combo.placeholderText);
            combo.currentText = "[US] United States of America";
            compare(tip.text, "[US] United States of America");
            combo.currentText = "US";
            verify(!tip.visible, "nothing cut, no tooltip");
            mouseMove(mainWindow, 5, 5);
            combo.placeholderText = "random";
            combo.currentText = "";
            combo.model = ["[US] United States of America"];
        }

        function test_arrowDirection() {
            compare(arrowOf(comboId).rotation, 0);
            openList(comboId);
            compare(arrowOf(comboId).rotation, 180);
            compare(comboId.popup.y, comboId.height);
            comboId.popup.close();
            tryCompare(arrowOf(comboId), "rotation", 0, Tools.ms(5000));

            compare(arrowOf(upwardsId).rotation, 180);
            openList(upwardsId);
            compare(arrowOf(upwardsId).rotation, 0);
            compare(upwardsId.popup.y, -upwardsId.popup.height);
            upwardsId.popup.close();
        }

        function test_placeholderAndFocusBorder() {
            var input = comboId.contentItem.children[0];
            var placeholder = comboId.contentItem.children[1];
            verify(placeholder.visible);
            compare(placeholder.text, "IP");
            compare(comboId.background.border.color, "#eaeaea");
            input.forceActiveFocus();
            verify(!placeholder.visible);
            compare(comboId.background.border.color, "#5077ff");
            mainWindow.forceActiveFocus();
            verify(placeholder.visible);
            comboId.currentText = "US";
            verify(!placeholder.visible);
        }

        function test_combo3() {
            compare(combo3Id.placeholderText, "random");
            compare(String(arrowOf(combo3Id).source), "qrc:/image/btn_xialajiantou_n.png");
            combo3Id.contentItem.children[0].forceActiveFocus();
            compare(combo3Id.background.border.color, "#bfbfbf");
            verify(combo3Id.comboxIndexChanged === undefined);
        }

        function test_indicatorFollowsTheTheme() {
            compare(String(arrowOf(comboId).source), "qrc:/image/btn_xialajiantou_n.png");
            mainWindow.changeTheme(2);
            compare(String(arrowOf(comboId).source), "qrc:/image/btn_xialajiantou_n_b.png");
            mainWindow.changeTheme(1);
        }
    }
}

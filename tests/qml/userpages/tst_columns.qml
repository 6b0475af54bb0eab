import QtQuick 2.12
import QtQuick.Window 2.12
import QtTest 1.2
import Qt.Controller 1.0
import KivHarness 1.0
import KivStandin 1.0
import "UserLines.js" as UserLines
import KivTools 1.0

// The Today table's columns of the real main window that follow the window: "State" by
// its width, "ZIP" by its maximised state (also run on an Xvfb display, where a real window
// is maximised).
Item {
    id: root

    MainWindowHost {
        id: host
        windowWidth: 1400
        windowHeight: 900
    }
    readonly property var win: host.window
    readonly property var pages: host.rotatingPages

    TestCase {
        name: "TodayColumns"
        when: windowShown && host.ready

        readonly property var table: pages.todayPage.table

        function init() {
            host.loader2Id.source = "";
            host.rotatingTabId.checked = true;
            Standin.setTodayLines([UserLines.line({})]);
            findChild(pages, "todayListTab").checked = true;
            Controller.todayListChanged();
            tryVerify(function() { return table.rowItem(0) !== null; }, Tools.ms(5000), "table.rowItem(0) !== null");
        }

        function cellOf(name) {
            return findChild(table.rowItem(0), "cell_" + name);
        }

        // "State" shows while the window is wider than 1270 + 90 × the zoom width (the
        // zoom width being width / 1200): from 1373 pixels on.
        function test_stateColumn_data() {
            return [
                { tag: "1372", width: 1372, shown: false },
                { tag: "1373", width: 1373, shown: true }
            ];
        }
        function test_stateColumn(data) {
            win.width = data.width;
            tryCompare(win, "zoomWidth", data.width / 1200, Tools.ms(5000));
            compare(findChild(table.view.headerItem, "header_state").visible, data.shown);
            compare(cellOf("state").visible, data.shown);
            if (data.shown)
                compare(cellOf("state").item.text, "Texas");
        }

        // "ZIP" shows only while the window is maximised.
        function test_zipColumnMaximised() {
            var window = win;
            var header = findChild(table.view.headerItem, "header_zip");
            compare(header.visible, false);
            compare(cellOf("zip").visible, false);
            window.showMaximized();
            tryVerify(function() { return win.isMaximised; }, Tools.ms(5000), "win.isMaximised");
            verify(header.visible);
            compare(cellOf("zip").item.text, "75001");
            window.showNormal();
            tryVerify(function() { return !win.isMaximised; }, Tools.ms(5000), "!win.isMaximised");
            verify(!header.visible);
        }
    }
}

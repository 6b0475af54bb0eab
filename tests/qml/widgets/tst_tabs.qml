import QtQuick 2.12
import QtTest 1.2
import KivHarness 1.0
import "qrc:/"

// Navigation tabs, sub-tabs and sortable column headers in their exclusive groups.
MainWindowHarness {
    id: mainWindow

    ZQExclusiveGroup {
        id: subTabsId
    }
    Row {
        x: 300
        y: 20
        ZQExclusiveButton2 {
            id: proxyListId
            text: "Proxy List"
            checked: true
            exclusiveGroup: subTabsId
        }
        ZQExclusiveButton2 {
            id: todayListId
            text: "Today List"
            exclusiveGroup: subTabsId
        }
    }

    ZQExclusiveGroup {
        id: headersId
    }
    Row {
        x: 300
        y: 200
        spacing: 20
        ZQButtonHeader {
            id: ipHeaderId
            showText: "IP"
            exclusiveGroup: headersId
            // A sort handler flips the direction after each click.
            onClicked: isDesc = !isDesc
        }
        ZQButtonHeader {
            id: countryHeaderId
            showText: "Country"
            exclusiveGroup: headersId
        }
    }

    TestCase {
        name: "Tabs"
        when: windowShown

        function test_navigationTabs() {
            verify(mainWindow.rotatingTabId.checked);
            compare(mainWindow.rotatingTabId.color, "#f3f8fe");
            mousePress(mainWindow.settingTabId);
            mouseRelease(mainWindow.settingTabId);
            verify(mainWindow.settingTabId.checked);
            verify(!mainWindow.rotatingTabId.checked);
            compare(mainWindow.rotatingTabId.color, "#00000000");
            mainWindow.programProxyTabId.checked = true;
            verify(!mainWindow.settingTabId.checked);
            mainWindow.rotatingTabId.checked = true;
        }

        function test_subTabs() {
            var bar = findChild(proxyListId, "bar");
            verify(bar.visible);
            compare(bar.width, 30);
            compare(bar.height, 3);
            mouseClick(todayListId);
            verify(todayListId.checked);
            verify(!proxyListId.checked);
            verify(!bar.visible);
            verify(findChild(todayListId, "bar").visible);
        }

        function test_headerArrows() {
            var ipArrow = findChild(ipHeaderId, "arrow");
            var countryArrow = findChild(countryHeaderId, "arrow");
            compare(String(ipArrow.source), "qrc:/image/updown_n.png");
            mouseClick(ipHeaderId);
            verify(ipHeaderId.checked);
            // The handler flipped isDesc to false: the up arrow is highlighted.
            verify(!ipHeaderId.isDesc);
            compare(String(ipArrow.source), "qrc:/image/updown_s.png");
            compare(ipArrow.rotation, 180);
            mouseClick(ipHeaderId);
            compare(ipArrow.rotation, 0);
            mouseClick(countryHeaderId);
            verify(!ipHeaderId.checked);
            compare(String(ipArrow.source), "qrc:/image/updown_n.png");
            compare(ipArrow.rotation, 0);
            compare(String(countryArrow.source), "qrc:/image/updown_s.png");
            compare(countryArrow.rotation, 0);
            mainWindow.changeTheme(2);
            compare(String(ipArrow.source), "qrc:/image/updown_n_b.png");
            mainWindow.changeTheme(1);
        }
    }
}

import QtQuick 2.12
import Qt.Controller 1.0
import KivTools 1.0

// The real main window (qrc:/main.qml) in a test, loaded as the splash loads it. This item
// stands in for the splash, `mainWindowStart`, whose activation flag the window reads and
// resets. The window is a window of its own beside the test's view; `window` is it once it
// is made, and `ready` turns true when it is shown. Its named parts (ids in main.qml) are
// offered under the same names, found by their object names.
Item {
    id: mainWindowStart

    // The splash's relay of a second launch's activation.
    property bool activeSelf: false
    // The window's size once it is shown (main.qml takes the stored size first).
    property int windowWidth: 1200
    property int windowHeight: 720
    // Whether the window starts with the first-run guide (a returning user's has none).
    property bool firstRun: false

    readonly property var window: loaderId.item
    readonly property bool ready: window !== null && window.visible && mainFrameId !== null
                                  && mainFrameId.visible

    // Every toast the window showed since the last clearToasts(), as { type, text }.
    property var toasts: []
    // Engine starts that failed and whose automatic feedback report is not answered yet.
    property int feedbackPending: 0

    readonly property var mainFrameId: part("mainFrame")
    readonly property var rightRectId: part("rightRect")
    readonly property var tipsRectId: part("toast")
    readonly property var loadingId: part("loading")
    readonly property var loader2Id: part("loader2")
    readonly property var loader3Id: part("loader3")
    readonly property var loader4Id: part("loader4")
    readonly property var loaderAuthId: part("loaderAuth")
    readonly property var rotatingTabId: part("rotatingTab")
    readonly property var staticTabId: part("staticTab")
    readonly property var programProxyTabId: part("programProxyTab")
    readonly property var settingTabId: part("settingTab")
    readonly property var rotatingPages: part("rotatingListPages")
    readonly property var staticPage: part("staticListPage")
    readonly property var programPage: part("programPage")
    readonly property var settingPage: part("settingPage")

    // The object of that name in the window (dialogs in its loaders included).
    function part(name) {
        return window ? Tools.findChild(window, name) : null;
    }

    // A user is signed in and what the sign-in set off in the window has ended: the
    // switch's engine start, and the report of a failed one.
    function signedInAndSettled() {
        return Controller.getIsLogin() && feedbackPending <= 0;
    }

    function clearToasts() {
        toasts = [];
    }

    // The text of the last toast, empty when none was shown.
    function lastToast() {
        return toasts.length === 0 ? "" : toasts[toasts.length - 1].text;
    }

    // Esc and other keys go to the main window, not to the test's view.
    function key(k) {
        return Tools.keyClick(window, k);
    }

    // The dialog in loader2Id, as its URL ("" when none).
    function dialog() {
        return loader2Id ? String(loader2Id.source) : "";
    }

    Component.onCompleted: {
        Controller.setIsNeedGuide(firstRun);
        loaderId.source = "qrc:/main.qml";
    }

    Loader {
        id: loaderId
        onLoaded: {
            item.width = mainWindowStart.windowWidth;
            item.height = mainWindowStart.windowHeight;
        }
    }

    Connections {
        target: Controller
        // A start whose launch failed ("Start failed:" and the launch's result) sends the
        // automatic feedback report; its answer comes as a toast later.
        function onProxyClientMessage(msg) {
            if (/^Start failed:\d/.test(String(msg)))
                mainWindowStart.feedbackPending += 1;
        }
        function onFeedbackStatus(status, message) {
            mainWindowStart.feedbackPending -= 1;
        }
    }

    Connections {
        target: mainWindowStart.tipsRectId
        function onShown(type, text) {
            var list = mainWindowStart.toasts;
            list.push({ type: type, text: text });
            mainWindowStart.toasts = list;
        }
    }
}

import QtQuick 2.12
import Qt.Controller 1.0

// The main window's answers to the binding signals: binds, the batch bind and its
// overlay, frees, port tests and IP returns. The lists to read again are asked for by
// signal, so that the window (or a test) decides which page models that touches.
Item {
    id: handlersId

    // Frees sent by a list dialog, oldest first, each { one: bool, text: string }: "one"
    // for the answer freeOnePortStatus (one port, listed ports), else freePortStatus.
    property var dialogFrees: []

    signal proxyListStale()
    signal todayModelStale()
    signal favoriteModelStale()

    readonly property string signInText:
        qsTr("User password error, authentication failed, please log in again")

    // A list dialog sent a free: its answer shows the dialog's own text.
    function noteDialogFree(one, text) {
        var list = dialogFrees.slice();
        list.push({ one: one, text: text });
        dialogFrees = list;
    }

    // The oldest free of a dialog answered by this signal, removed; null when none.
    function takeDialogFree(one) {
        for (var i = 0; i < dialogFrees.length; ++i) {
            if (dialogFrees[i].one === one) {
                var list = dialogFrees.slice();
                var taken = list.splice(i, 1)[0];
                dialogFrees = list;
                return taken;
            }
        }
        return null;
    }

    function showTips(text) {
        mainWindow.tips = text;
        loader2Id.source = "qrc:/Tips.qml";
    }

    function batchOverlayShown() {
        return String(loader4Id.source) === "qrc:/BatchBindTips.qml";
    }

    function sendLineList(num, batch) {
        var f = mainWindow.proxyListFilters();
        Controller.getLineList(f[0], f[1], f[2], f[3], f[4], f[5], f[6], num, false, batch);
    }

    // A bind refusal: the engine's or service's text, or the sign-in text for any refusal
    // that reports a failed authentication.
    function refusalText(message) {
        var text = String(message);
        return text.indexOf("authentication failed") >= 0 ? signInText : text;
    }

    function freeAnswered(one, status, message) {
        var own = takeDialogFree(one);
        if (status) {
            mainWindow.showToast(1, own !== null ? own.text : qsTr("Free Success!"));
            todayModelStale();
            return;
        }
        if (!one)
            mainWindow.showToast(0, qsTr("Free Failed!"));
        showTips(message);
    }

    Connections {
        target: Controller

        function onSureBatchGetIp() {
            loader4Id.source = "qrc:/BatchBindTips.qml";
            handlersId.sendLineList(Controller.getPortNum(), true);
        }
        function onBatchSetPortSessionOver(flag, message) {
            loader4Id.source = "";
            var chinese = mainWindow.currentLanguage !== 0;
            if (flag)
                mainWindow.showToast(1, chinese ? "批量選取成功!" : "Batch extraction successful!");
            else if (message === "Insufficient IP balance" || message === "IP餘額不足")
                mainWindow.showToast(0, chinese ? "IP餘額不足" : "Insufficient IP balance!");
            else if (message !== "")
                mainWindow.showToast(0, message);
            else
                mainWindow.showToast(0, chinese ? "批量選取失敗!" : "Batch extraction failed!");
            handlersId.sendLineList(mainWindow.getLineNum, false);
        }
        // A batch whose line list gave up after repeated failures ends here: it never
        // reaches its bind, so no balance text belongs to it. A refused list while the batch
        // still waits ends through batchSetPortSessionOver, which follows at once.
        function onGetLineListStatus(status, isAppend, message) {
            if (status || !handlersId.batchOverlayShown() || Controller.getIsBatchSet())
                return;
            loader4Id.source = "";
            handlersId.showTips(message);
        }
        // A batch list answer that is no JSON; the main window shows its tips.
        function onJsonError() {
            if (handlersId.batchOverlayShown())
                loader4Id.source = "";
        }
        function onSetPortSessionStatus(status, message) {
            // A bind whose today list could not be saved says so (the owner's text).
            if (status && (message === "" || message === "Bind Success!"))
                mainWindow.showToast(1, qsTr("Extract Success!"));
            else if (status)
                mainWindow.showToast(0, message);
            else
                handlersId.showTips(handlersId.refusalText(message));
            handlersId.proxyListStale();
        }
        // A bind that got no answer in time is sent again, without a charge.
        function onSetPortSessionTimeout(port) {
            Controller.setPortSessionToday(port);
        }
        function onUserNoIpNums() {
            loader2Id.source = "qrc:/TipsBuy.qml";
        }
        function onFreePortStatus(status, message) {
            handlersId.freeAnswered(false, status, message);
        }
        function onFreeOnePortStatus(status, message) {
            handlersId.freeAnswered(true, status, message);
        }
        function onFreePortTimeout() {
        }
        function onFreeOnePortTimeout() {
        }
        function onSendCheckPortStatus(status, message) {
            mainWindow.checkPortIpStatus = status;
            loadingId.visible = false;
            handlersId.showTips(status ? qsTr("The network proxy is successfully used.")
                                       : qsTr("The network proxy fails to be used."));
        }
        function onGetCheckPortStatusApiTimeout() {
            loadingId.visible = false;
            // The return review shows its own failure for the check it waits for.
            var review = loader2Id.item;
            if (review && review.waitingForCheck === true)
                return;
            handlersId.showTips(qsTr("The network proxy connection timed out!"));
        }
        // The Today page's answer to a return: its lists and the favourites again.
        function onReturnIpStatus(status, currentIp) {
            if (!status)
                return;
            handlersId.todayModelStale();
            handlersId.favoriteModelStale();
        }
    }
}

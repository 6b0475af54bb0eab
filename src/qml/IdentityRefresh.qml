import QtQuick 2.12
import Qt.Controller 1.0

// The main window's part of the identity dialog's refresh: the refresh fetches the static
// lines again, whose answer tells whether the account is verified now. Every outcome of
// that request (either answer, the time-out) ends the refresh.
Connections {
    target: Controller

    function onRefreshRealNameAuthStatus() {
        Controller.getUserStaticIpInfo();
    }
    function onGetStaticLineListStatus(status, message) {
        if (Controller.getIsRealNameAuth()) {
            loaderAuthId.source = "";
            mainFrameId.enabled = true;
        }
        Controller.refreshRealNameAuthStatusOver();
    }
    function onGetStaticProxyListTimeout() {
        Controller.refreshRealNameAuthStatusOver();
    }
}

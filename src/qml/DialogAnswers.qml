import QtQuick 2.12
import Qt.Controller 1.0

// The main window's handlers of the answers to the account dialogs that have closed by
// the time the answer comes (feedback, voucher), and the rule that a sign-in closes the
// sign-in dialogs only. Used by the main window; reads its named parts by name.
Item {
    id: answersId

    visible: false

    function toast(type, text) {
        tipsRectId.show(type, text);
    }

    // Login or Register in loader2Id.
    function holdsSignInDialog() {
        var source = String(loader2Id.source);
        return source === "qrc:/Login.qml" || source === "qrc:/Register.qml";
    }

    // A tips dialog: in loader2Id, unless a sign-in dialog waits there for the user, who
    // would lose what they typed; the tips then go above it, in loaderTipsId.
    function openTips(source) {
        if (holdsSignInDialog())
            loaderTipsId.source = source;
        else
            loader2Id.source = source;
    }

    Connections {
        target: Controller
        function onLoginStatus(status, message) {
            // A late sign-in (a Google poll left running) leaves another dialog open.
            if (status && answersId.holdsSignInDialog())
                loader2Id.source = "";
        }
        function onFeedbackStatus(status, message) {
            if (status)
                answersId.toast(1, qsTr("Feedback Success!") + Controller.emptyString);
            else
                answersId.toast(0, qsTr("Feedback Failed!") + Controller.emptyString);
        }
        // Every outcome of a voucher (its time-out and network errors arrive as false)
        // gives the main frame back.
        function onExchangeCdkStatus(status, ipNums) {
            mainFrameId.enabled = true;
            if (status) {
                answersId.toast(1, qsTr("Cdk exchange succeeded!") + Controller.emptyString);
                Controller.getUesrIpNumber();
                Controller.getUesrFlow();
            } else {
                answersId.toast(0, qsTr("Cdk exchange failed!") + Controller.emptyString);
            }
        }
        // The voucher went out and its link was cut: the balances, asked for again, tell
        // whether it was redeemed.
        function onExchangeCdkResultUnknown(message) {
            mainFrameId.enabled = true;
            answersId.toast(0, message);
        }
    }
}

import QtQuick 2.12
import Qt.Controller 1.0

// The filter combo of the list pages ("random" until a value is chosen, in the interface's
// language).
ComboBase {
    placeholderText: qsTr("random") + Controller.emptyString
    focusBorderColor: "#BFBFBF"
    indicatorImgSource: "qrc:/image/btn_xialajiantou_n.png"
}

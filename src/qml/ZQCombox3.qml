import QtQuick 2.12

// The filter combo of the list pages ("random" until a value is chosen).
ComboBase {
    placeholderText: "random"
    focusBorderColor: "#BFBFBF"
    indicatorImgSource: "qrc:/image/btn_xialajiantou_n.png"
}

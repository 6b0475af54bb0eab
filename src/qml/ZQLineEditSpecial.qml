import QtQuick 2.12

// ZQLineEditNormal with the accent border while focused.
ZQLineEditNormal {
    focusBoderColor: "#4164F6"
}

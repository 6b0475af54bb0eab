import QtQuick 2.12

// ZQRefreshButton with the clear icon and the text 6 pixels after the icon.
ZQRefreshButton {
    btIcon: clearBtnIcon
    textAfterIcon: true
}

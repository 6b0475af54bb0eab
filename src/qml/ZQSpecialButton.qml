import QtQuick 2.12

// ZQNorButton whose text also takes pressedTextColor while hovered.
ZQNorButton {
    hoverChangesText: true
}

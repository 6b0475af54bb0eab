import QtQuick 2.12

// ZQNorButton whose text colour, opacity and border follow the hover, with the text
// right-aligned at textRightMargin.
ZQNorButton {
    hoverChangesText: true
    hoverChangesFrame: true
    textHAlign: Text.AlignRight
}

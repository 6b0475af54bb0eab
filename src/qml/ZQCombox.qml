import QtQuick 2.12

// The combo with an index signal: choosing a row emits `selected`, then
// `comboxIndexChanged`, then sets the text (which emits `comboxTextChanged`).
ComboBase {
    signal comboxIndexChanged(int index)
    onRowChosen: comboxIndexChanged(index)
}

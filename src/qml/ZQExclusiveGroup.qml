import QtQuick 2.12
import QtQuick.Controls 1.4

// Groups ZQExclusiveButton, ZQExclusiveButton2, ZQButtonHeader and ZQRadioButton items:
// checking one unchecks the others.
ExclusiveGroup {
}

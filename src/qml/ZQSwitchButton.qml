import QtQuick 2.12
import QtQuick.Controls 2.12 as C2

// An on/off switch: a 40 by 20 track and a knob that slides in 200 ms.
C2.Switch {
    id: switchId

    property color checkedColor: "#4164F6"

    padding: 0
    implicitWidth: 40
    implicitHeight: 20

    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 20
        radius: 10
        color: switchId.checked ? switchId.checkedColor : switchBtnBgColor

        Rectangle {
            id: knobId
            objectName: "knob"
            width: 16
            height: 16
            radius: 8
            y: 2
            x: switchId.checked ? parent.width - width - 2 : 2
            color: switchCircleBgColor
            Behavior on x {
                NumberAnimation {
                    duration: 200
                }
            }
        }
    }
    contentItem: Item {}
}

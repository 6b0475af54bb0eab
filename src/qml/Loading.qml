import QtQuick 2.12

// The busy spinner: five dots in the accent colour running round while it is visible.
Rectangle {
    id: loadingId

    width: 60
    height: 60
    radius: 5
    color: themeFuncationColor

    Repeater {
        id: dotsId
        model: 5

        Item {
            id: orbitId
            objectName: "dot" + index
            readonly property real startAngle: -20 * index
            readonly property alias cycle: cycleId
            anchors.fill: parent
            rotation: startAngle
            opacity: 0

            Rectangle {
                width: 5
                height: 5
                radius: 2.5
                color: "#4164F6"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 12
            }

            // Dot i waits i·100 ms, turns once in 2 s while fading in over the first 250 ms,
            // then waits (5 − i)·100 ms, so the five dots keep their spacing on every turn.
            SequentialAnimation {
                id: cycleId
                running: loadingId.visible
                loops: Animation.Infinite
                alwaysRunToEnd: false
                onStopped: {
                    orbitId.rotation = orbitId.startAngle;
                    orbitId.opacity = 0;
                }

                PauseAnimation {
                    duration: index * 100
                }
                ParallelAnimation {
                    RotationAnimation {
                        target: orbitId
                        from: orbitId.startAngle
                        to: orbitId.startAngle + 360
                        duration: 2000
                        direction: RotationAnimation.Clockwise
                        easing.type: Easing.OutCubic
                    }
                    NumberAnimation {
                        target: orbitId
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: 250
                    }
                }
                PauseAnimation {
                    duration: (5 - index) * 100
                }
            }
        }
    }
}

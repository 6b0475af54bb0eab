import QtQuick 2.12
import QtGraphicalEffects 1.0
import Qt.Controller 1.0

// A soft shadow around a rounded box: fill the box with it and put it below the box.
// The blur of QtGraphicalEffects needs OpenGL and draws nothing on the software scene
// graph, so there the shadow is drawn as fading rings instead.
Item {
    id: shadowId

    property real radius: 6
    property color shadowColor: Qt.rgba(5 / 255, 34 / 255, 83 / 255, 0.1)
    // How far the shadow reaches beyond the box, in pixels.
    property int spread: 8
    property int samples: 16

    readonly property bool useCpu: Controller.getIsUseCPU()
    readonly property bool drawn: useCpu || GraphicsInfo.api !== GraphicsInfo.OpenGL

    Loader {
        anchors.fill: parent
        sourceComponent: shadowId.drawn ? drawnComponentId : blurComponentId
    }

    Component {
        id: drawnComponentId
        Item {
            Repeater {
                model: shadowId.spread
                Rectangle {
                    readonly property real fade: 1 - (index + 0.5) / shadowId.spread
                    anchors.fill: parent
                    anchors.margins: -(index + 1)
                    radius: shadowId.radius + index + 1
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(shadowId.shadowColor.r, shadowId.shadowColor.g,
                                          shadowId.shadowColor.b,
                                          Math.min(1, shadowId.shadowColor.a * 1.6 * fade * fade))
                }
            }
        }
    }

    Component {
        id: blurComponentId
        Item {
            Rectangle {
                id: shapeId
                anchors.fill: parent
                radius: shadowId.radius
                color: "white"
                visible: false
            }
            DropShadow {
                anchors.fill: shapeId
                source: shapeId
                radius: shadowId.spread * 2
                samples: shadowId.samples
                color: shadowId.shadowColor
                transparentBorder: true
            }
        }
    }
}

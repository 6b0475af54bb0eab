import QtQuick 2.12
import Qt.Controller 1.0

// The header button that switches between the light and the dark theme and stores the
// choice.
Image {
    id: skinId

    // Its own state, taken from the stored theme when it is created.
    property bool isLight: Controller.getTheme() === 1

    source: skinMouseId.containsMouse
            ? (isLight ? "qrc:/image/btn_skin_n_s.png" : "qrc:/image/btn_skin_w_s.png")
            : (isLight ? "qrc:/image/btn_skin_n.png" : "qrc:/image/btn_skin_w.png")

    MouseArea {
        id: skinMouseId
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            skinId.isLight = !skinId.isLight;
            var theme = skinId.isLight ? 1 : 2;
            changeTheme(theme);
            Controller.setTheme(theme);
        }
    }
}

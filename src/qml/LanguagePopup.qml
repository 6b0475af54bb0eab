import QtQuick 2.12
import QtQuick.Controls 2.12 as C2

// The language popup beside the user popup's "Language": a row for each catalogue, named
// in its own language. The row of the main window's current language has the background
// languageSelectBgColor and its text at full opacity, the other languageUnSelectBgColor
// and 0.6. Choosing a row emits chosen with its language index; the user popup closes
// both popups and switches.
C2.Popup {
    id: languageId

    signal chosen(int index)

    width: 120
    height: 2 * 34 + 2 * padding
    padding: 4
    closePolicy: C2.Popup.CloseOnEscape | C2.Popup.CloseOnPressOutside

    background: Item {
        BoxShadow {
            anchors.fill: parent
            radius: 6
            shadowColor: comboxShadowThemeColor
        }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: popUserBgColor
            border.width: 1
            border.color: popBorderColor
        }
    }

    contentItem: Column {
        Repeater {
            model: [
                { name: "englishRow", text: "English", language: 0 },
                { name: "chineseRow", text: "中文簡體", language: 1 }
            ]
            delegate: Rectangle {
                // Any index but 0 shows the Chinese variants, as the texts of the window do.
                readonly property bool current: (mainWindow.currentLanguage === 0)
                                                === (modelData.language === 0)
                objectName: modelData.name
                width: languageId.availableWidth
                height: 34
                radius: 4
                color: current ? languageSelectBgColor : languageUnSelectBgColor
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    text: modelData.text
                    color: themeFontColor
                    opacity: parent.current ? 1 : 0.6
                    font.pixelSize: 13
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: languageId.chosen(modelData.language)
                }
            }
        }
    }
}

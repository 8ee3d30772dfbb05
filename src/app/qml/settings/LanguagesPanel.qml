import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The language list: each language in its own name, a tick on the current one.
SettingsDialog {
    id: panel
    objectName: "languagesPanel"
    required property QtObject languages
    required property QtObject settings
    visible: settings.languagesPanel
    title: Lang.t("LANGUAGE", "Language")
    panelHeight: 1120
    onDismissed: settings.CloseLanguages()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 18
        Repeater {
            model: panel.languages.languageObjects
            delegate: Rectangle {
                required property var modelData
                objectName: "Language_" + modelData.name
                width: 700; height: 120; radius: 60
                color: modelData.ticked ? "#3FA34D" : "#23305E"
                Text {
                    objectName: "tick"
                    visible: modelData.ticked
                    x: 40
                    anchors.verticalCenter: parent.verticalCenter
                    text: "✓"
                    font.family: "DejaVu Sans"
                    font.pixelSize: 60
                    font.bold: true
                    color: "#FFF4E0"
                }
                TavuText {
                    anchors.centerIn: parent
                    text: modelData.local
                    font.pixelSize: 52
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { App.playClick(); panel.languages.Select(modelData.name) }
                }
            }
        }
    }
    TavuButton {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: 420; height: 130
        tone: "green"
        text: Lang.t("OK", "OK")
        onClicked: panel.settings.CloseLanguages()
    }
}

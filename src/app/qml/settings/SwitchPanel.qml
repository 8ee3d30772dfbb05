import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The music or vibration panel: two toggles (on, off) and OK.
SettingsDialog {
    id: panel
    property string note
    property bool isOn
    property string onName
    property string offName
    property string okName
    signal turnedOn()
    signal turnedOff()
    signal ok()
    panelHeight: 760
    onDismissed: panel.ok()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 40
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40
            Repeater {
                model: [
                    { name: panel.onName, label: Lang.t("ON", "ON"), on: true },
                    { name: panel.offName, label: Lang.t("OFF", "OFF"), on: false }
                ]
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool selected: panel.isOn === modelData.on
                    objectName: modelData.name
                    width: 300; height: 150; radius: 75
                    color: selected ? (modelData.on ? "#3FA34D" : "#C9503C") : "#FFFFFF"
                    border.color: selected ? "#23305E" : "#F6D9A8"; border.width: 6
                    TavuText {
                        anchors.centerIn: parent
                        text: modelData.label
                        color: parent.selected ? "#FFF4E0" : "#23305E"
                        font.pixelSize: 60
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { App.playClick(); modelData.on ? panel.turnedOn() : panel.turnedOff() }
                    }
                }
            }
        }
        TavuText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 720
            wrapMode: Text.WordWrap
            visible: panel.note !== ""
            text: panel.note
            color: "#6B3FA0"
            font.pixelSize: 38
        }
    }
    TavuButton {
        objectName: panel.okName
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: 420; height: 140
        tone: "green"
        text: Lang.t("OK", "OK")
        onClicked: panel.ok()
    }
}

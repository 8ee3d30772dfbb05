import QtQuick
import Tavu
import "../common"

// One entry of the settings tab: a round icon, its name and, for a switch,
// its state.
Rectangle {
    id: entry
    property string glyph
    property string label
    property string state_
    property color tint: "#F5B83D"
    signal clicked()
    width: 490
    height: 140
    radius: 36
    color: area.pressed ? "#34447F" : "#23305E"
    border.color: "#4A5A9A"; border.width: 4
    scale: area.pressed ? 0.97 : 1

    Rectangle {
        id: badge
        x: 22
        width: 96; height: 96; radius: 48
        anchors.verticalCenter: parent.verticalCenter
        color: entry.tint
        Text {
            anchors.centerIn: parent
            text: entry.glyph
            font.family: "DejaVu Sans"
            font.pixelSize: 54
            font.bold: true
            color: "#23305E"
        }
    }
    TavuText {
        anchors.left: badge.right
        anchors.leftMargin: 20
        anchors.right: stateLabel.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 26
        text: entry.label
        font.pixelSize: 42
    }
    TavuText {
        id: stateLabel
        objectName: entry.objectName.replace("Button", "StateText")
        anchors.right: parent.right
        anchors.rightMargin: entry.state_ ? 26 : 0
        anchors.verticalCenter: parent.verticalCenter
        text: entry.state_
        color: "#F5B83D"
        font.pixelSize: 40
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: { App.playClick(); entry.clicked() }
    }
}

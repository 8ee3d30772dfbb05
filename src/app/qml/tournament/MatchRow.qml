import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "TournamentColours.js" as Colours

// One match of a stage (T_InnerLevelScript): its name, both beads and the
// play button, on the background of its state.
Rectangle {
    id: row
    required property QtObject match
    objectName: "Match_" + match.lvlId + "_" + match.matchId
    readonly property string playText: match.playText
    readonly property bool interactive: match.interactive
    height: 150
    radius: 34
    color: Colours.of(match.colour)
    border.color: Colours.dark(match.colour); border.width: 5

    TavuText {
        objectName: "stageTitleText"
        x: 30
        width: 210
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        text: row.match.stageTitleText
        font.pixelSize: 40
        outlined: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 24
    }
    Row {
        x: 250
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Image { objectName: "bead1"; source: row.match.bead1; width: 96; height: 96; mipmap: true }
        TavuText { text: "vs"; font.pixelSize: 34; anchors.verticalCenter: parent.verticalCenter; outlined: true }
        Image { objectName: "bead2"; visible: row.match.bead2 !== ""; source: row.match.bead2; width: 96; height: 96; mipmap: true }
        Rectangle {
            visible: row.match.bead2 === ""
            width: 96; height: 96; radius: 48
            color: "#23305E"
            border.color: "#FFF4E0"; border.width: 4
            TavuText { anchors.centerIn: parent; text: "?"; font.pixelSize: 56 }
        }
    }
    TavuButton {
        objectName: "playButton"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 200; height: 110
        enabled: row.interactive
        clickSound: true
        tone: "orange"
        text: row.match.playText
        opacity: 1
        label.color: row.interactive ? "#FFF4E0" : "#F6D9A8"
        onClicked: row.match.PlayGame()
    }
    MouseArea {
        anchors.fill: parent
        z: -1
        enabled: row.interactive
        onClicked: { App.playClick(); row.match.PlayGame() }
    }
}

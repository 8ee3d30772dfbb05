import QtQuick
import Tavu
import "../common"

// The round back button at the top left of the tournament panels.
Item {
    id: back
    signal clicked()
    width: 130; height: 130
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#23305E"
        border.color: "#F5B83D"; border.width: 6
        scale: area.pressed ? 0.92 : 1
        TavuText {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -4
            text: "‹"
            font.pixelSize: 110
            color: "#FFF4E0"
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: { App.playClick(); back.clicked() }
    }
}

import QtQuick
import Tavu
import Tavu.Services
import "../common"

// One of the three best players on the podium: picture, place, name, coins.
Item {
    id: top
    required property QtObject player
    required property int place
    readonly property var ringColors: ["#F5B83D", "#C9D3E0", "#D08A4E"]
    width: 300
    height: 470
    opacity: player.filled ? 1 : 0.45

    PlayerFace {
        id: face
        width: top.place === 0 ? 250 : 200
        height: width
        anchors.horizontalCenter: parent.horizontalCenter
        y: top.place === 0 ? 0 : 40
        address: top.player.profileImage
        avatar: top.player.filled ? top.player.profileAvatar : ""
        ring: top.ringColors[top.place]
    }
    Rectangle {
        width: 84; height: 84; radius: 42
        anchors.horizontalCenter: face.horizontalCenter
        anchors.verticalCenter: face.bottom
        color: top.ringColors[top.place]
        border.color: "#23305E"; border.width: 5
        TavuText {
            anchors.centerIn: parent
            text: top.place + 1
            color: "#23305E"
            font.pixelSize: 50
        }
    }
    TavuText {
        objectName: "usernameText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: face.y + face.height + 56
        width: parent.width
        elide: Text.ElideRight
        text: top.player.filled ? top.player.usernameText : "—"
        color: top.player.own ? "#F5B83D" : "#FFF4E0"
        outlined: true
        font.pixelSize: 46
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: face.y + face.height + 120
        width: Math.max(200, coins.implicitWidth + 110); height: 74; radius: 37
        color: "#23305E"
        visible: top.player.filled
        Image { x: -8; y: -8; width: 90; height: 90; source: "qrc:/UI/coin.png" }
        TavuText {
            id: coins
            objectName: "scoreText"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            text: top.player.scoreText
            font.pixelSize: 40
        }
    }
}

import QtQuick
import Tavu
import "../common"

// The toss: a spinning coin, then the card that names the first mover.
Item {
    id: toss
    objectName: "TossArea"
    required property QtObject game
    visible: game.tossParentObj
    anchors.fill: parent
    z: 20

    Rectangle {
        anchors.fill: parent
        color: "#23305E"
        opacity: 0.55
    }

    Image {
        id: coin
        objectName: "TossCoin"
        visible: toss.game.tossCoin.visible
        source: toss.game.tossCoin.picture
        width: 420; height: 420
        anchors.centerIn: parent
        mipmap: true
        transform: Rotation {
            origin.x: coin.width / 2
            origin.y: coin.height / 2
            axis { x: 1; y: 0; z: 0 }
            angle: toss.game.tossCoin.rotation
        }
    }

    Item {
        id: card
        objectName: toss.game.tossCard.picture
        visible: toss.game.tossCard.visible
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: toss.game.tossCard.color
        }
        Panel {
            width: 900; height: 460
            anchors.centerIn: parent
            scale: toss.game.tossCard.scale
            Image {
                id: cardFace
                width: 200; height: 200
                anchors.horizontalCenter: parent.horizontalCenter
                y: 40
                mipmap: true
                source: {
                    const kind = toss.game.tossCard.picture
                    if (kind === "ComputerCard") return "qrc:/Faces/computer.png"
                    if (kind === "Player2Card" || kind === "OpponentCard") return toss.game.player2Image
                    return toss.game.player1Image
                }
            }
            TavuText {
                objectName: "TossCardText"
                anchors.top: cardFace.bottom
                anchors.topMargin: 24
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 80
                text: toss.game.tossCard.text
                color: "#2B1D14"
                font.pixelSize: 66
                wrapMode: Text.WordWrap
            }
        }
    }
}

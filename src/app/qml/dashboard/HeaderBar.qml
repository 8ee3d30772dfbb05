import QtQuick
import Tavu
import "../common"

// The header: the player's picture and name, coins and cash.
Item {
    id: bar
    required property QtObject header
    // Where the coins of a reward fly to.
    readonly property Item coinsPill: pills.count > 0 ? pills.itemAt(0) : null
    width: parent.width
    height: 190

    Rectangle {
        anchors.fill: parent
        color: "#6B3FA0"
        opacity: 0.85
    }

    Rectangle {
        id: face
        x: 30; width: 150; height: 150
        anchors.verticalCenter: parent.verticalCenter
        radius: 75
        color: "#FFF4E0"
        border.color: "#F5B83D"; border.width: 6
        CachedImage {
            anchors.fill: parent
            anchors.margins: 10
            address: bar.header.profileImage.startsWith("http") ? bar.header.profileImage : ""
            source: bar.header.profileImage.startsWith("http") ? "" : bar.header.profileImage
        }
    }
    TavuText {
        objectName: "userNameText"
        anchors.left: face.right
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 210
        elide: Text.ElideRight
        text: bar.header.userName
        font.pixelSize: 40
        outlined: true
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        spacing: 24
        Repeater {
            id: pills
            model: [
                { name: "coinsText", icon: "qrc:/UI/coin.png", value: bar.header.coinsText },
                { name: "cashText", icon: "qrc:/UI/cash.png", value: bar.header.cashText }
            ]
            delegate: Rectangle {
                required property var modelData
                width: 290; height: 100; radius: 50
                color: "#23305E"
                Image { x: -10; y: -10; width: 120; height: 120; source: modelData.icon }
                TavuText {
                    objectName: modelData.name
                    anchors.right: parent.right
                    anchors.rightMargin: 26
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.value
                    font.pixelSize: 46
                }
            }
        }
    }
}

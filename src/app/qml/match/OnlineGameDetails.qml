import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The header of an online match: both balances and the city with its prize.
Item {
    id: header
    objectName: "OnlineGameDetails"
    required property QtObject details
    width: 820
    height: 150

    component Balance: Rectangle {
        id: balance
        property string caption
        property string coins
        property string coinsName
        width: 270; height: 110; radius: 55
        anchors.verticalCenter: parent.verticalCenter
        color: "#23305E"
        border.color: "#F5B83D"; border.width: 5
        Image {
            id: coin
            source: "qrc:/UI/coin.png"
            width: 84; height: 84
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            mipmap: true
        }
        Column {
            anchors.left: coin.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            TavuText {
                width: parent.width
                text: balance.caption
                color: "#F5B83D"
                font.pixelSize: 26
                horizontalAlignment: Text.AlignLeft
            }
            TavuText {
                objectName: balance.coinsName
                width: parent.width
                text: balance.coins
                font.pixelSize: 46
                horizontalAlignment: Text.AlignLeft
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 24
            }
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 16
        Balance {
            caption: Lang.t("YOU", "You")
            coins: header.details.player1TotalCoinsTxt
            coinsName: "player1TotalCoinsTxt"
        }
        // The city and what the winner takes.
        Rectangle {
            width: 240; height: 150; radius: 30
            color: "#23305E"
            border.color: "#F5B83D"; border.width: 6
            clip: true
            Image {
                objectName: "casinoImage"
                anchors.fill: parent
                anchors.margins: 8
                source: header.details.casinoImage
                fillMode: Image.PreserveAspectCrop
                mipmap: true
            }
            Rectangle {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottomMargin: 10
                width: prize.implicitWidth + 80; height: 56; radius: 28
                color: "#DD23305E"
                Row {
                    id: prize
                    anchors.centerIn: parent
                    spacing: 8
                    Image { source: "qrc:/UI/coin.png"; width: 44; height: 44; anchors.verticalCenter: parent.verticalCenter }
                    TavuText {
                        objectName: "winAmtText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: header.details.winAmtText
                        color: "#F5B83D"
                        font.pixelSize: 38
                    }
                }
            }
        }
        Balance {
            caption: Lang.t("OPPONENT", "Opponent")
            coins: header.details.player2TotalCoinsTxt
            coinsName: "player2TotalCoinsTxt"
        }
    }
}

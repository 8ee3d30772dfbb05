import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The matchmaking panel: the stake, both players (the avatar reel while the
// search runs), the number of players online, the waiting clock, the pot and
// the cancel button with its loading bar.
Item {
    id: panel
    objectName: "matchingPage"
    required property QtObject matching
    readonly property QtObject waiting: matching.waitingTimer
    anchors.fill: parent

    MouseArea { anchors.fill: parent }
    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.95 }

    TavuText {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 230
        text: panel.matching.opponentShown
              ? panel.matching.player1Name + "  " + Lang.t("VS", "VS") + "  " + panel.matching.player2Name
              : Lang.t("FINDING_OPPONENT", "Finding Opponent...")
        width: parent.width - 80
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 40
        font.pixelSize: 84
        outlined: true
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 345
        spacing: 16
        Rectangle {
            width: 26; height: 26; radius: 13
            anchors.verticalCenter: parent.verticalCenter
            color: "#7CC24E"
            SequentialAnimation on opacity {
                loops: Animation.Infinite
                NumberAnimation { to: 0.3; duration: 600 }
                NumberAnimation { to: 1; duration: 600 }
            }
        }
        TavuText {
            objectName: "totalPlayers"
            text: panel.matching.totalPlayers
            color: "#F5B83D"
            font.pixelSize: 46
        }
        TavuText {
            text: Lang.t("PLAYERS_ONLINE", "Players Online")
            font.pixelSize: 46
        }
    }

    Panel {
        id: card
        width: 980; height: 1000
        anchors.horizontalCenter: parent.horizontalCenter
        y: 440

        // The two players.
        component Side: Column {
            id: side
            property string picture
            property string name
            property string nameObject
            property string imageObject
            property bool reel: false
            spacing: 18
            width: 340
            Rectangle {
                width: 300; height: 300; radius: 150
                anchors.horizontalCenter: parent.horizontalCenter
                color: "#23305E"
                border.color: "#F5B83D"; border.width: 10
                clip: true
                Image {
                    objectName: side.imageObject
                    visible: !side.reel && side.picture !== ""
                    anchors.fill: parent
                    anchors.margins: 22
                    source: side.picture
                    mipmap: true
                }
                // The avatar reel: pictures 60 units apart scrolling past.
                Item {
                    objectName: "scrollView"
                    visible: side.reel
                    anchors.fill: parent
                    anchors.margins: 22
                    clip: true
                    readonly property int count: panel.matching.itemImages.length
                    readonly property real step: height
                    Column {
                        objectName: "content"
                        y: -(1 - panel.matching.reelPosition) * (parent.count - 1) * parent.step
                        Repeater {
                            model: panel.matching.itemImages
                            delegate: Image {
                                required property string modelData
                                width: 256; height: 256
                                source: modelData
                                mipmap: true
                            }
                        }
                    }
                }
                TavuText {
                    visible: !side.reel && side.picture === ""
                    anchors.centerIn: parent
                    text: "?"
                    font.pixelSize: 160
                }
            }
            Rectangle {
                width: 340; height: 96; radius: 48
                color: "#23305E"
                TavuText {
                    objectName: side.nameObject
                    anchors.fill: parent
                    anchors.leftMargin: 20; anchors.rightMargin: 20
                    text: side.name
                    font.pixelSize: 46
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 24
                    elide: Text.ElideRight
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 70
            spacing: 60
            Side {
                picture: panel.matching.player1Img
                name: panel.matching.player1Name
                nameObject: "player1Name"
                imageObject: "player1Img"
            }
            Item {
                width: 120; height: 300
                Image {
                    anchors.centerIn: parent
                    source: "qrc:/UI/star_filled.png"
                    width: 150; height: 150
                    mipmap: true
                }
                TavuText {
                    anchors.centerIn: parent
                    text: "VS"
                    font.pixelSize: 64
                    outlined: true
                }
            }
            Side {
                picture: panel.matching.player2Img
                name: panel.matching.player2Name
                nameObject: "player2Name"
                imageObject: "player2Img"
                reel: panel.matching.scrollView && !panel.matching.opponentShown
            }
        }

        // The pot between the two stakes.
        Item {
            id: pot
            objectName: "CoinBox"
            width: 260; height: 200
            anchors.horizontalCenter: parent.horizontalCenter
            y: 560
            readonly property bool full: panel.matching.coinBox.potFull
            Rectangle {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: 240; height: 130; radius: 30
                color: "#8A5A2B"
                border.color: "#F5B83D"; border.width: 8
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 40
                    width: 200; height: 12; radius: 6
                    color: "#5C3A1A"
                }
            }
            Repeater {
                model: pot.full ? 5 : 0
                Image {
                    required property int index
                    source: "qrc:/UI/coin.png"
                    width: 90; height: 90
                    x: 30 + index * 36
                    y: 30 - (index % 2) * 26
                    mipmap: true
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 790
            spacing: 40
            component Amount: Rectangle {
                id: amount
                property string label
                property string value
                property string valueName
                property color tint
                width: 400; height: 150; radius: 40
                color: "#E6FFFFFF"
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    TavuText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: amount.label
                        color: "#5A4636"
                        font.pixelSize: 38
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 12
                        Image { source: "qrc:/UI/coin.png"; width: 60; height: 60; anchors.verticalCenter: parent.verticalCenter }
                        TavuText {
                            objectName: amount.valueName
                            text: amount.value
                            color: amount.tint
                            font.pixelSize: 56
                        }
                    }
                }
            }
            Amount {
                label: Lang.t("ENTRY_FEE", "Entry fee")
                value: panel.matching.entryFee
                valueName: "entryFee"
                tint: "#23305E"
            }
            Amount {
                label: Lang.t("WIN_PRIZE", "Win prize")
                value: panel.matching.winPrize
                valueName: "winPrize"
                tint: "#2E8B3E"
            }
        }
    }

    // The waiting clock.
    TavuText {
        objectName: "timerText"
        visible: !panel.matching.opponentShown && panel.waiting.timerText !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: card.y + card.height + 30
        text: panel.waiting.timerText
        font.pixelSize: 72
        outlined: true
    }
    TavuText {
        objectName: "noOpponentText"
        visible: !panel.matching.opponentShown && panel.waiting.cancelButton
        anchors.horizontalCenter: parent.horizontalCenter
        y: card.y + card.height + 130
        width: parent.width - 120
        text: Lang.t("NO_OPPONENT_FOUND", "No opponent found. Please try again.")
        wrapMode: Text.WordWrap
        color: "#F5B83D"
        font.pixelSize: 44
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 90
        spacing: 24
        TavuButton {
            objectName: "cancelBtn"
            visible: panel.matching.cancelBtn
            anchors.horizontalCenter: parent.horizontalCenter
            width: 480; height: 140
            tone: "orange"
            text: Lang.t("CANCEL", "Cancel")
            onClicked: panel.matching.BackButtonClicked()
        }
        TavuButton {
            objectName: "cancelButton"
            visible: panel.waiting.cancelButton && !panel.matching.cancelBtn
            anchors.horizontalCenter: parent.horizontalCenter
            width: 480; height: 140
            tone: "orange"
            text: Lang.t("CANCEL", "Cancel")
            onClicked: panel.matching.BackButtonClicked()
        }
        // The loading bar under the cancel button.
        Rectangle {
            objectName: "loadingBarFrame"
            visible: !panel.matching.opponentShown
            width: 640; height: 34; radius: 17
            color: "#33FFFFFF"
            border.color: "#FFF4E0"; border.width: 3
            Rectangle {
                objectName: "loadingBar"
                x: 4; y: 4
                height: parent.height - 8
                width: Math.max(height, (parent.width - 8) * panel.matching.loadingBar)
                radius: height / 2
                color: "#F5B83D"
            }
        }
    }

    CoinFlightLayer {
        anchors.fill: parent
        flights: panel.matching.coinBox
        coinSize: 90
        z: 5
    }
}

import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The winner panel: the P1-won or P1-lost layout, names, pictures, banner,
// the reward line and the winner's stars.
Item {
    id: result
    objectName: "WinnerPanel"
    required property QtObject winner
    required property QtObject game
    // The rematch offer of an online match; null elsewhere.
    property QtObject online: null
    property QtObject recorder
    anchors.fill: parent
    z: 30

    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.6 }

    component Layout: Panel {
        id: layout
        property string banner
        property string name1
        property string image1
        property string name2
        property string image2
        property QtObject stars
        property bool p1Won
        property string suffix
        readonly property QtObject rematchSet: result.online ? (suffix === "_1" ? result.online.set1 : result.online.set2) : null
        width: 960; height: 1100
        anchors.centerIn: parent

        // The looping star effect over the winner.
        Item {
            id: starBox
            visible: layout.stars && (layout.stars.bursts > 0 || layout.stars.stars.scale > 0)
            width: 600; height: 220
            anchors.horizontalCenter: parent.horizontalCenter
            y: -110
            Row {
                anchors.centerIn: parent
                spacing: -30
                Repeater {
                    model: 3
                    Image {
                        required property int index
                        source: "qrc:/UI/star_filled.png"
                        width: index === 1 ? 220 : 170
                        height: width
                        anchors.verticalCenter: parent.verticalCenter
                        mipmap: true
                    }
                }
            }
            Image {
                source: "qrc:/UI/star_filled.png"
                width: 300; height: 300
                anchors.centerIn: parent
                scale: layout.stars ? layout.stars.stars.scale * 1.25 : 0
                opacity: 0.55
                mipmap: true
            }
            Repeater {
                id: burst
                model: 10
                Image {
                    required property int index
                    property real angle: index * 36
                    property real dist: 0
                    source: "qrc:/UI/star_filled.png"
                    width: 56; height: 56
                    x: starBox.width / 2 - 28 + Math.cos(angle * Math.PI / 180) * dist
                    y: starBox.height / 2 - 28 + Math.sin(angle * Math.PI / 180) * dist
                    opacity: 1 - dist / 420
                    visible: dist > 0
                    NumberAnimation on dist {
                        id: fly
                        running: false
                        from: 1; to: 420; duration: 1400; easing.type: Easing.OutCubic
                    }
                    Connections {
                        target: layout.stars
                        function onBurst() { fly.restart() }
                    }
                }
            }
        }

        TavuText {
            objectName: layout.objectName + "_banner"
            y: 150
            width: parent.width - 80
            anchors.horizontalCenter: parent.horizontalCenter
            text: layout.banner
            color: layout.p1Won ? "#D98E04" : "#6B3FA0"
            font.pixelSize: 84
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 40
        }

        Row {
            y: 300
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 80
            Repeater {
                model: [{ image: layout.image1, name: layout.name1, won: layout.p1Won, label: "p1Challenged",
                          text: layout.rematchSet ? layout.rematchSet.p1Challenged : "",
                          shown: layout.rematchSet ? layout.rematchSet.p1ChallengedVisible : false },
                        { image: layout.image2, name: layout.name2, won: !layout.p1Won, label: "p2Challenged",
                          text: layout.rematchSet ? layout.rematchSet.p2Challenged : "",
                          shown: layout.rematchSet ? layout.rematchSet.p2ChallengedVisible : false }]
                delegate: Column {
                    required property var modelData
                    spacing: 16
                    Rectangle {
                        width: 280; height: 280; radius: 140
                        color: modelData.won ? "#F5B83D" : "#4A5568"
                        anchors.horizontalCenter: parent.horizontalCenter
                        Image {
                            anchors.fill: parent
                            anchors.margins: 16
                            source: modelData.image
                            mipmap: true
                        }
                        // The rematch label of an online result ("Challenged", "Can't Play", ...),
                        // a ribbon over the picture's lower edge.
                        Rectangle {
                            objectName: modelData.label + layout.suffix + "Panel"
                            visible: modelData.shown
                            z: 2
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 4
                            width: Math.max(260, challengeText.implicitWidth + 50); height: 70; radius: 35
                            color: modelData.text === Lang.t("CHALLENGED", "Challenged") ? "#2BB3A3" : "#E84A6F"
                            border.color: "#FFF4E0"; border.width: 4
                            TavuText {
                                id: challengeText
                                objectName: modelData.label + layout.suffix
                                anchors.centerIn: parent
                                text: modelData.text
                                font.pixelSize: 38
                            }
                        }
                        Image {
                            visible: modelData.won
                            source: "qrc:/UI/star_filled.png"
                            width: 110; height: 110
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: -20
                        }
                    }
                    TavuText {
                        text: modelData.name
                        color: "#2B1D14"
                        font.pixelSize: 56
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                    TavuText {
                        text: modelData.won ? "★ " + Lang.t("WINNER", "Winner") : ""
                        color: "#D98E04"
                        font.pixelSize: 40
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                }
            }
        }

        Row {
            objectName: "RewardLine"
            y: result.game.hintUsed ? 730 : 760
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            visible: result.winner.rewardText !== ""
            Image {
                objectName: "coinsImage"
                visible: result.winner.coinsImage
                source: "qrc:/UI/coin.png"
                width: 110; height: 110
            }
            TavuText {
                objectName: "rewardText"
                text: result.winner.rewardText
                color: result.winner.coinsImage ? "#D98E04" : "#23305E"
                font.pixelSize: 80
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Loader {
            anchors.fill: parent
            active: result.online !== null
            sourceComponent: OnlineRematch {
                online: result.online
                game: result.game
                suffix: layout.suffix
            }
        }
        TavuText {
            objectName: "hintNoPrizeText"
            visible: result.game.hintUsed
            y: 846
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.t("HINT_NO_PRIZE", "A hint was used: no coin prize")
            color: "#E84A6F"
            font.pixelSize: 34
        }

        Row {
            visible: result.online === null
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 70
            spacing: 24
            TavuButton {
                objectName: "PlayAgainButton"
                // A tournament match is played once; its stages are the way on.
                visible: result.game.gameMode !== "tournamentcpu"
                width: 290; height: 140
                tone: "green"
                text: Lang.t("PLAY_AGAIN", "Play Again")
                onClicked: result.game.RestartGame()
            }
            TavuButton {
                objectName: "ReviewButton"
                width: 290; height: 140
                tone: "orange"
                visible: result.recorder !== null
                text: Lang.t("REVIEW", "Review")
                onClicked: result.recorder.OpenReview()
            }
            TavuButton {
                objectName: "MainMenuButton"
                width: 290; height: 140
                tone: "blue"
                text: Lang.t("MAIN_MENU", "Main Menu")
                onClicked: result.game.StopGame()
            }
        }
    }

    Layout {
        objectName: "player1WinnerPanel"
        visible: result.winner.player1WinnerPanel
        p1Won: true
        suffix: "_1"
        banner: result.winner.bannerText_1
        name1: result.winner.player1Name_1
        image1: result.winner.player1Image_1
        name2: result.winner.player2Name_1
        image2: result.winner.player2Image_1
        stars: result.winner.starEffect1
    }
    Layout {
        objectName: "player2WinnerPanel"
        visible: result.winner.player2WinnerPanel
        p1Won: false
        suffix: "_2"
        banner: result.winner.bannerText_2
        name1: result.winner.player1Name_2
        image1: result.winner.player1Image_2
        name2: result.winner.player2Name_2
        image2: result.winner.player2Image_2
        stars: result.winner.starEffect2
    }
}

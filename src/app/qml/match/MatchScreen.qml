import QtQuick
import Tavu
import Tavu.Ads
import Tavu.Services
import "../common"
import "../ads"

// The one match screen of "OfflineScene", "ComputerScene", "OnlineScene",
// "OnlineCPUScene" and "TComputerScene"; the controller's mode configures it.
Item {
    id: screen
    property QtObject controller
    readonly property QtObject game: controller ? controller.game : null
    readonly property bool twoPlayer: game && game.gameMode === "2player"
    // Moves committed on this screen (automation scripts check it).
    property int movesMade: 0

    Connections {
        target: screen.game
        function onBeadMoved() { screen.movesMade += 1 }
    }

    Image {
        anchors.fill: parent
        source: "qrc:/UI/match_bg.png"
        fillMode: Image.PreserveAspectCrop
    }

    Item {
        id: playing
        objectName: "playingScreen"
        anchors.fill: parent
        visible: screen.game !== null

        // The top banner covers the screen's top edge: the buttons there move down.
        BannerAdHeight {
            id: bannerOffset
            screenWidth: screen.Window.width
        }
        readonly property int topShift: bannerOffset.height * Ads.unitPixels

        TavuButton {
            objectName: "PauseButton"
            x: 40; y: 40 + playing.topShift
            width: 150; height: 120
            tone: "blue"
            text: "II"
            enabled: screen.game && !screen.game.isGameOver
            onClicked: screen.game.PauseGame()
        }

        // The hint: the best move of the solved game, on the local player's turn.
        TavuButton {
            objectName: "hintButton"
            readonly property QtObject hint: screen.controller ? screen.controller.hint : null
            visible: hint !== null && hint.offered
            x: 210; y: 40
            width: 230; height: 120
            tone: "orange"
            enabled: hint !== null && hint.available
            text: Lang.t("HINT", "Hint")
            onClicked: hint.ShowHint()
        }

        TavuText {
            visible: screen.twoPlayer && screen.controller.offlineTimer && screen.controller.offlineTimer.timerCounterVisible
            objectName: "timerCounter"
            anchors.right: parent.right
            anchors.rightMargin: 60
            y: 60 + playing.topShift
            text: screen.controller.offlineTimer ? screen.controller.offlineTimer.timerCounter : ""
            font.pixelSize: 60
            outlined: true
        }

        // Online: both balances and the city.
        Loader {
            active: screen.controller !== null && screen.controller.online !== null
            x: 210; y: 25
            sourceComponent: OnlineGameDetails { details: screen.controller.online.details }
        }

        PlayerPanel {
            id: p2Panel
            objectName: "Player2Panel"
            upper: true
            anchors.horizontalCenter: parent.horizontalCenter
            y: 190
            avatar: screen.game ? screen.game.player2Image : ""
            name: screen.game ? screen.game.player2Name : ""
            turnText: screen.game ? screen.game.player2TurnText : ""
            turnVisible: screen.game ? screen.game.player2TurnPanelVisible : false
            errorText: screen.game ? screen.game.p2ErrorText : ""
            errorVisible: screen.game ? screen.game.p2ErrorVisible : false
            clockVisible: screen.game ? screen.game.cooldown2Visible : false
            clockFill: screen.game ? screen.game.imageCooldowm2 : 0
            clockText: screen.game ? screen.game.textCooldown2 : ""
            lifeGroup: screen.game ? screen.game.player2LifeGroup : []
            showSkips: !screen.twoPlayer
            lastTurnTime: screen.controller && screen.controller.offlineTimer ? screen.controller.offlineTimer.player2Time : ""
            lastTurnTimeVisible: screen.controller && screen.controller.offlineTimer ? screen.controller.offlineTimer.player2TimeVisible : false
        }

        Item {
            id: board
            objectName: "Board"
            width: 980
            height: 980
            anchors.horizontalCenter: parent.horizontalCenter
            y: 480

            Rectangle {
                anchors.fill: parent
                anchors.margins: -14
                radius: 60
                color: "#33000000"
            }
            Image {
                objectName: "boardImage"
                anchors.fill: parent
                source: screen.game ? screen.game.boardImage : ""
                mipmap: true
            }

            function pointAt(x, y) {
                const points = screen.game.allSpawnsPos
                let best = -1
                let bestDistance = width * 0.11
                for (let i = 0; i < points.length; ++i) {
                    const dx = points[i].position.x * width - x
                    const dy = points[i].position.y * height - y
                    const d = Math.sqrt(dx * dx + dy * dy)
                    if (d < bestDistance) {
                        best = i
                        bestDistance = d
                    }
                }
                return best
            }

            Repeater {
                model: screen.game ? screen.game.allSpawnsPos : []
                delegate: BoardPoint { boardSize: board.width }
            }
            Repeater {
                model: screen.game ? screen.game.beads : []
                delegate: BeadItem {
                    boardSize: board.width
                    controller: screen.controller
                    pointAt: board.pointAt
                }
            }
            HintMarker {
                hint: screen.controller ? screen.controller.hint : null
                points: screen.game ? screen.game.allSpawnsPos : []
                boardSize: board.width
            }
            // The floating copy of the bead under the finger.
            Image {
                objectName: "Icon"
                readonly property QtObject icon: screen.controller ? screen.controller.dragIcon : null
                visible: icon && icon.visible
                source: icon ? icon.picture : ""
                width: board.width * 0.15
                height: width
                x: icon ? icon.position.x * board.width - width / 2 : 0
                y: icon ? icon.position.y * board.height - height / 2 : 0
                z: 10
                mipmap: true
            }
        }

        // What best play gives the side on turn, while its hint shows.
        Rectangle {
            objectName: "hintTextPanel"
            readonly property QtObject hint: screen.controller ? screen.controller.hint : null
            visible: hint !== null && hint.shown
            anchors.horizontalCenter: parent.horizontalCenter
            y: 1462
            z: 5
            width: hintLabel.implicitWidth + 80
            height: 68
            radius: 34
            color: "#23305E"
            border.color: "#F5B83D"
            border.width: 5
            TavuText {
                id: hintLabel
                objectName: "hintText"
                anchors.centerIn: parent
                text: parent.hint ? parent.hint.hintText : ""
                font.pixelSize: 36
                color: "#F5B83D"
            }
        }

        PlayerPanel {
            id: p1Panel
            objectName: "Player1Panel"
            upper: false
            anchors.horizontalCenter: parent.horizontalCenter
            y: 1530
            avatar: screen.game ? screen.game.player1Image : ""
            name: screen.game ? screen.game.player1Name : ""
            turnText: screen.game ? screen.game.player1TurnText : ""
            turnVisible: screen.game ? screen.game.player1TurnPanelVisible : false
            errorText: screen.game ? screen.game.p1ErrorText : ""
            errorVisible: screen.game ? screen.game.p1ErrorVisible : false
            clockVisible: screen.game ? screen.game.cooldown1Visible : false
            clockFill: screen.game ? screen.game.imageCooldowm1 : 0
            clockText: screen.game ? screen.game.textCooldown1 : ""
            lifeGroup: screen.game ? screen.game.player1LifeGroup : []
            showSkips: !screen.twoPlayer
            lastTurnTime: screen.controller && screen.controller.offlineTimer ? screen.controller.offlineTimer.player1Time : ""
            lastTurnTimeVisible: screen.controller && screen.controller.offlineTimer ? screen.controller.offlineTimer.player1TimeVisible : false
        }
    }

    // The skip coins of an online match.
    CoinFlightLayer {
        anchors.fill: parent
        z: 15
        flights: screen.controller ? screen.controller.coinSkip : null
    }

    Loader {
        anchors.fill: parent
        z: 20
        active: screen.game !== null
        sourceComponent: TossPanel { game: screen.game }
    }

    // The win splash.
    Item {
        objectName: "winSplashScreen"
        anchors.fill: parent
        visible: screen.game !== null && screen.game.winSplashScreen
        z: 25
        Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.7 }
        Column {
            anchors.centerIn: parent
            spacing: 20
            Image {
                source: "qrc:/UI/star_filled.png"
                width: 300; height: 300
                anchors.horizontalCenter: parent.horizontalCenter
                NumberAnimation on rotation { from: -8; to: 8; duration: 900; loops: Animation.Infinite; easing.type: Easing.InOutSine }
            }
            TavuText {
                objectName: "winSplashText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.game ? screen.game.winSplashText : ""
                font.pixelSize: 150
                color: "#F5B83D"
                outlined: true
            }
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("WON", "Won").toUpperCase() + "!"
                font.pixelSize: 110
                outlined: true
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: screen.game !== null && screen.game.winnerScreen
        z: 30
        sourceComponent: ResultPanel {
            winner: screen.controller.winner
            game: screen.game
            online: screen.controller.online ? screen.controller.online.winner : null
            recorder: screen.controller.recorder
        }
    }

    // The in-match menu.
    Item {
        objectName: "PauseMenu"
        anchors.fill: parent
        visible: screen.game !== null && screen.game.paused
        z: 40
        MouseArea { anchors.fill: parent }
        Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.75 }
        Panel {
            id: pausePanel
            width: 800; height: 920
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -250
            Column {
                anchors.centerIn: parent
                spacing: 40
                TavuText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Lang.t("PAUSED", "Paused")
                    color: "#2B1D14"
                    font.pixelSize: 90
                }
                TavuButton {
                    objectName: "ContinueButton"
                    width: 560; height: 140; tone: "green"
                    text: Lang.t("RESUME", "Resume")
                    onClicked: screen.game.ContinueGame()
                }
                TavuButton {
                    objectName: "RestartButton"
                    width: 560; height: 140; tone: "orange"
                    text: Lang.t("RESTART", "Restart")
                    onClicked: screen.game.RestartGame()
                }
                TavuButton {
                    objectName: "QuitButton"
                    width: 560; height: 140; tone: "blue"
                    text: Lang.t("MAIN_MENU", "Main Menu")
                    onClicked: screen.game.StopGame()
                }
                // The music and vibration switches.
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 60
                    Repeater {
                        model: [
                            { name: "MusicControl", glyph: "♫", on: screen.controller.musicControl.musicOn, control: screen.controller.musicControl },
                            { name: "VibrationControl", glyph: "≋", on: screen.controller.vibrationControl.sfxOn, control: screen.controller.vibrationControl }
                        ]
                        delegate: Rectangle {
                            required property var modelData
                            objectName: modelData.name
                            width: 120; height: 120; radius: 60
                            color: modelData.on ? "#F5B83D" : "#8A93B0"
                            border.color: "#23305E"; border.width: 6
                            Text {
                                anchors.centerIn: parent
                                text: modelData.glyph
                                font.family: "DejaVu Sans"
                                font.pixelSize: 64
                                font.bold: true
                                color: "#23305E"
                            }
                            // The switch is off: a stroke across the icon.
                            Rectangle {
                                visible: !modelData.on
                                anchors.centerIn: parent
                                width: 96; height: 10; radius: 5
                                rotation: -45
                                color: "#C9503C"
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: { App.playClick(); modelData.control.Click() }
                            }
                        }
                    }
                }
            }
        }
        MRecAdView {
            objectName: "PauseMenuMRec"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: pausePanel.bottom
            anchors.topMargin: 40
            shown: parent.visible
        }
    }

    Connections {
        target: App
        function onBackRequested() {
            if (screen.game && !screen.game.isGameOver)
                screen.game.paused ? screen.game.ContinueGame() : screen.game.PauseGame()
        }
    }
}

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
            width: 800; height: 760
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -290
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

import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The lower part of an online result layout: the prize, the play-again
// button with its countdown, and the way out. `suffix` "_1" on the layout of
// a local win, "_2" on the other.
Item {
    id: rematch
    required property QtObject online
    required property QtObject game
    required property string suffix
    readonly property QtObject set: suffix === "_1" ? online.set1 : online.set2
    readonly property bool p1Won: suffix === "_1"
    anchors.fill: parent

    // The winner's prize.
    Row {
        y: 740
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 20
        visible: prizeText.text !== "" && prizeText.text !== "0"
        Image {
            source: "qrc:/UI/coin.png"
            width: 100; height: 100
            mipmap: true
        }
        TavuText {
            id: prizeText
            objectName: rematch.p1Won ? "player1WinPrizeText" : "player2WinPrizeText"
            anchors.verticalCenter: parent.verticalCenter
            text: rematch.p1Won ? rematch.online.player1WinPrizeText : rematch.online.player2WinPrizeText
            color: rematch.p1Won ? "#D98E04" : "#6B3FA0"
            font.pixelSize: 80
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 70
        spacing: 40
        Item {
            width: 440; height: 140
            visible: rematch.set.playAgain
            TavuButton {
                objectName: "playAgain" + rematch.suffix
                anchors.fill: parent
                tone: "green"
                enabled: rematch.set.playAgainInteractable
                text: Lang.t("PLAY_AGAIN", "Play Again")
                onClicked: rematch.online.PlayAgainClick()
            }
            // The countdown, a badge on the button's corner.
            Rectangle {
                objectName: "timerPanel" + rematch.suffix
                visible: rematch.set.timerVisible
                width: 150; height: 84; radius: 42
                anchors.right: parent.right
                anchors.rightMargin: -30
                anchors.top: parent.top
                anchors.topMargin: -50
                color: "#23305E"
                border.color: "#F5B83D"; border.width: 5
                TavuText {
                    objectName: "timerText" + rematch.suffix
                    anchors.centerIn: parent
                    text: rematch.set.timerText
                    font.pixelSize: 44
                }
            }
        }
        TavuButton {
            objectName: "cancelBtn"
            visible: rematch.online.cancelBtn
            width: 400; height: 140
            tone: "blue"
            text: Lang.t("LEAVE", "Leave")
            onClicked: {
                rematch.online.BackBtnClicked()
                rematch.game.StopGame()
            }
        }
    }
}

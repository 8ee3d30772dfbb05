import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The leaderboard tab: the title, the podium of the three richest players,
// the ranked list below them with the player's own row highlighted, and the
// loading panel while the list is read.
Item {
    id: board
    objectName: "LeaderboardPanel"
    required property QtObject leaderboard
    anchors.fill: parent

    TavuText {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: 70
        text: Lang.t("LEADERBOARD", "Leaderboard")
        outlined: true
        font.pixelSize: 96
    }

    Row {
        id: podium
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: title.bottom
        anchors.topMargin: 40
        spacing: 20
        // Second, first, third: the best in the middle, raised.
        Repeater {
            model: [1, 0, 2]
            delegate: TopPlayerWidget {
                required property int modelData
                objectName: "TopPlayer_" + modelData
                place: modelData
                player: board.leaderboard.topPlayers[modelData]
                y: modelData === 0 ? 0 : 50
            }
        }
    }

    Panel {
        id: listPanel
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: podium.bottom
        anchors.topMargin: 40
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 320
        width: 1000

        Row {
            id: heading
            x: 70; y: 44
            TavuText { width: 130; text: Lang.t("RANK", "Rank"); color: "#6B3FA0"; font.pixelSize: 38 }
            TavuText { width: 130 }
            TavuText { width: 430; horizontalAlignment: Text.AlignLeft; text: Lang.t("PLAYER", "Player"); color: "#6B3FA0"; font.pixelSize: 38 }
            TavuText { width: 170; text: Lang.t("COINS", "Coins"); color: "#6B3FA0"; font.pixelSize: 38 }
        }

        ListView {
            id: rows
            objectName: "content"
            anchors.top: heading.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 44
            x: 44
            width: parent.width - 88
            clip: true
            spacing: 12
            model: board.leaderboard.rows
            delegate: Rectangle {
                required property QtObject modelData
                objectName: "HighScore_" + modelData.rankText
                width: rows.width
                height: 120
                radius: 30
                color: modelData.color
                border.color: modelData.highlighted ? "#C7811E" : "#F6D9A8"
                border.width: 4
                TavuText {
                    objectName: "rankText"
                    x: 10; width: 120
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.rankText
                    color: "#23305E"
                    font.pixelSize: 44
                }
                PlayerFace {
                    x: 140; width: 96; height: 96
                    anchors.verticalCenter: parent.verticalCenter
                    address: modelData.profileImage
                    avatar: modelData.profileAvatar
                    ring: modelData.highlighted ? "#23305E" : "#F5B83D"
                }
                TavuText {
                    objectName: "usernameText"
                    x: 260; width: 400
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    text: modelData.usernameText
                    color: "#23305E"
                    font.pixelSize: 44
                }
                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: 26
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Image { width: 64; height: 64; source: "qrc:/UI/coin.png"; anchors.verticalCenter: parent.verticalCenter }
                    TavuText {
                        objectName: "highscoreText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.highscoreText
                        color: "#23305E"
                        font.pixelSize: 44
                    }
                }
            }
        }
    }

    // Shown while the list is read, and kept when the read fails.
    Item {
        objectName: "ui_LoadingPanel"
        anchors.fill: listPanel
        visible: board.leaderboard.loadingPanel
        Rectangle { anchors.fill: parent; anchors.margins: 30; radius: 40; color: "#FFF4E0"; opacity: 0.9 }
        Column {
            anchors.centerIn: parent
            spacing: 30
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140; height: 140
                source: "qrc:/UI/coin.png"
                RotationAnimator on rotation {
                    from: 0; to: 360; duration: 1400
                    loops: Animation.Infinite
                    running: board.visible && board.leaderboard.loadingPanel
                }
            }
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("LOADING", "Loading...")
                color: "#23305E"
                font.pixelSize: 54
            }
        }
    }
}

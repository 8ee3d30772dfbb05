import QtQuick
import Tavu
import Tavu.Services
import "../common"

// Asks whether to leave the game.
Item {
    id: quit
    objectName: "quitGamePanel"
    required property QtObject dashboard
    anchors.fill: parent
    visible: dashboard.quitAlert.quitPanel
    z: 60

    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.75 }
    MouseArea { anchors.fill: parent; onClicked: quit.dashboard.CancelQuit() }

    Panel {
        width: 880; height: 620
        anchors.centerIn: parent
        MouseArea { anchors.fill: parent }
        TavuText {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 110
            width: 720
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Lang.t("QUIT_GAME_MSG", "Do you really want to quit the game?")
            color: "#23305E"
            font.pixelSize: 60
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 80
            spacing: 40
            TavuButton {
                objectName: "quitCancelBtn"
                width: 340; height: 140
                tone: "blue"
                text: Lang.t("NO", "No")
                onClicked: quit.dashboard.CancelQuit()
            }
            TavuButton {
                objectName: "quitConfirmBtn"
                width: 340; height: 140
                tone: "orange"
                text: Lang.t("YES", "Yes")
                onClicked: quit.dashboard.QuitGame()
            }
        }
    }
}

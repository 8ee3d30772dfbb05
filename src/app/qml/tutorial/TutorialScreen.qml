import QtQuick
import Tavu
import Tavu.Services
import "../common"

// "TutorialScene1" until the guided lessons come: a welcome and the way on
// to the dashboard.
Item {
    id: screen
    objectName: "TutorialScene1"
    property QtObject controller

    Image {
        anchors.fill: parent
        source: "qrc:/UI/menu_bg.png"
        fillMode: Image.PreserveAspectCrop
    }
    Panel {
        width: 900; height: 900
        anchors.centerIn: parent
        Column {
            anchors.centerIn: parent
            spacing: 50
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("TUTORIAL", "Tutorial")
                color: "#23305E"
                font.pixelSize: 90
            }
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 720
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Lang.t("TUTORIAL_MSG", "Slide your beads along the lines and line up all three on a diagonal to win.")
                color: "#6B3FA0"
                font.pixelSize: 48
            }
            TavuButton {
                objectName: "tutorialDoneBtn"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 600; height: 150
                tone: "green"
                text: Lang.t("CONTINUE", "Continue")
                onClicked: App.screens.open("DashboardScene")
            }
        }
    }
}

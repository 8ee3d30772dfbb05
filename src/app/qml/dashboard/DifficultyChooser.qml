import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The difficulty chooser of a match against the computer.
Item {
    id: chooser
    objectName: "DifficultyChooser"
    required property QtObject entry
    anchors.fill: parent
    visible: entry && entry.difficultyPanel
    z: 50

    MouseArea { anchors.fill: parent; onClicked: chooser.entry.HideDifficultyChooser() }
    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.75 }

    Panel {
        width: 860; height: 900
        anchors.centerIn: parent
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            spacing: 36
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("SELECT_DIFFICULTY", "Select Difficulty")
                color: "#2B1D14"
                font.pixelSize: 72
            }
            Repeater {
                model: [{ key: "EASY", name: "easy", tone: "green", text: "Easy", reward: "" },
                        { key: "MEDIUM", name: "medium", tone: "blue", text: "Medium", reward: "" },
                        { key: "HARD", name: "hard", tone: "orange", text: "Hard", reward: "+250" }]
                delegate: Item {
                    required property var modelData
                    width: 640; height: 150
                    TavuButton {
                        objectName: "Difficulty_" + modelData.name
                        anchors.fill: parent
                        tone: modelData.tone
                        text: Lang.t(modelData.key, modelData.text)
                        onClicked: chooser.entry.PlayWithComputer(modelData.name)
                    }
                    Row {
                        visible: modelData.reward !== ""
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: -24
                        Image { source: "qrc:/UI/coin.png"; width: 64; height: 64 }
                        TavuText { text: modelData.reward; font.pixelSize: 44; outlined: true }
                    }
                }
            }
            TavuButton {
                objectName: "DifficultyCancelButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 420; height: 120
                tone: "grey"
                text: Lang.t("CANCEL", "Cancel")
                onClicked: chooser.entry.HideDifficultyChooser()
            }
        }
    }
}

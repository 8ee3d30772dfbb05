import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The name quiz: the player suggests a name for the game.
SettingsDialog {
    id: panel
    objectName: "quizPanel"
    required property QtObject quiz
    visible: quiz.quizPanel
    title: Lang.t("NAME_QUIZ", "Name Quiz")
    panelHeight: 820
    onDismissed: quiz.CancelButtonClick()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 40
        TavuText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 740
            wrapMode: Text.WordWrap
            text: Lang.t("QUIZ_QUESTION", "Suggest a name for this game!")
            color: "#6B3FA0"
            font.pixelSize: 50
        }
        TextField {
            inputName: "quizNameInputField"
            anchors.horizontalCenter: parent.horizontalCenter
            maximumLength: 30
            value: panel.quiz.quizNameInputField
            onEdited: (text) => panel.quiz.SetUsername(text)
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 30
        TavuButton {
            objectName: "cancelButton"
            width: 340; height: 140
            tone: "blue"
            text: Lang.t("CANCEL", "Cancel")
            onClicked: panel.quiz.CancelButtonClick()
        }
        TavuButton {
            objectName: "submitButton"
            width: 340; height: 140
            tone: "green"
            enabled: panel.quiz.submitButton
            text: Lang.t("SUBMIT", "Submit")
            onClicked: panel.quiz.SubmitButtonClick()
        }
    }
}

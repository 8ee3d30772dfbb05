import QtQuick
import Tavu
import Tavu.Services
import "../common"

// "DashboardScene": the home screen. For now the title, the language in use
// and the language picker.
Item {
    id: screen
    property QtObject controller

    Image {
        anchors.fill: parent
        source: "qrc:/UI/menu_bg.png"
        fillMode: Image.PreserveAspectCrop
    }

    Image {
        id: logo
        objectName: "Logo"
        source: "qrc:/UI/logo.png"
        width: 760
        height: 380
        fillMode: Image.PreserveAspectFit
        anchors.horizontalCenter: parent.horizontalCenter
        y: 160
    }

    TavuText {
        id: title
        objectName: "TitleText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: logo.bottom
        text: Lang.t("WELCOME", "Welcome!")
        font.pixelSize: 84
        outlined: true
    }

    MatchModes {
        id: modes
        entry: screen.controller
        visible: screen.controller !== null && screen.controller.hasOwnProperty("difficultyPanel")
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: title.bottom
        anchors.topMargin: 40
    }

    Row {
        objectName: "CoinsHeader"
        visible: modes.visible
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 40
        spacing: 12
        Image { source: "qrc:/UI/coin.png"; width: 90; height: 90 }
        TavuText {
            objectName: "CoinsText"
            anchors.verticalCenter: parent.verticalCenter
            text: modes.visible ? String(screen.controller.coins) : ""
            font.pixelSize: 60
            outlined: true
        }
    }

    Panel {
        id: languageCard
        objectName: "LanguagePanel"
        width: 860
        height: 760
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: modes.bottom
        anchors.topMargin: 40

        TavuText {
            id: languageLabel
            objectName: "LanguageText"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 70
            text: Lang.t("LANGUAGE", "Language") + ": " + Lang.availableLanguagesLocal[Math.max(0, Lang.availableLanguages.indexOf(Lang.currentLanguage))]
            color: "#2B1D14"
            font.pixelSize: 54
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: languageLabel.bottom
            anchors.topMargin: 30
            spacing: 18
            Repeater {
                model: Lang.availableLanguages
                delegate: TavuButton {
                    required property string modelData
                    required property int index
                    objectName: "Language_" + modelData
                    width: 600
                    height: 100
                    tone: Lang.currentLanguage === modelData ? "green" : "blue"
                    text: Lang.availableLanguagesLocal[index]
                    onClicked: Lang.selectLanguage(modelData)
                }
            }
        }
    }

    TavuText {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        text: "v" + App.version
        font.pixelSize: 34
        opacity: 0.7
    }

    Loader {
        anchors.fill: parent
        z: 50
        active: modes.visible
        sourceComponent: Item {
            DifficultyChooser { entry: screen.controller }
            TwoPlayerSetupPanel { panel: screen.controller.offlinePlayerName }
        }
    }
}

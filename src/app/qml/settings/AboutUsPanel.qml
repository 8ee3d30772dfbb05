import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The about panel: the logo, the website and the game's version.
SettingsDialog {
    id: panel
    objectName: "aboutUsPanel"
    required property QtObject aboutUs
    required property QtObject settings
    visible: settings.aboutUsPanel
    title: Lang.t("ABOUT_US", "About Us")
    panelHeight: 980
    onDismissed: settings.CloseAboutUs()

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 30
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/UI/logo.png"
            width: 560; height: 280
            fillMode: Image.PreserveAspectFit
        }
        TavuText {
            objectName: "versionNameText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: panel.aboutUs.versionNameText
            color: "#23305E"
            font.pixelSize: 48
        }
        TavuText {
            objectName: "websiteUrlText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 760
            elide: Text.ElideMiddle
            visible: panel.aboutUs.websiteUrlButton
            text: panel.aboutUs.websiteUrlText
            color: "#6B3FA0"
            font.pixelSize: 38
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 30
        TavuButton {
            objectName: "websiteUrlButton"
            visible: panel.aboutUs.websiteUrlButton
            width: 360; height: 130
            tone: "orange"
            text: Lang.t("WEBSITE", "Website")
            onClicked: panel.aboutUs.WebsiteClick()
        }
        TavuButton {
            width: 360; height: 130
            tone: "green"
            text: Lang.t("CLOSE", "Close")
            onClicked: panel.settings.CloseAboutUs()
        }
    }
}

import QtQuick
import Tavu
import Tavu.Services
import "../common"

// "SplashScene": the logo and a loading bar while the game starts.
Item {
    id: screen
    // The Splash component: its `progress` drives the loading bar.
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
        width: 900
        height: 450
        fillMode: Image.PreserveAspectFit
        anchors.horizontalCenter: parent.horizontalCenter
        y: 520
        SequentialAnimation on scale {
            loops: Animation.Infinite
            NumberAnimation { from: 1.0; to: 1.04; duration: 900; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.04; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
        }
    }

    TavuText {
        id: tagline
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: logo.bottom
        anchors.topMargin: 20
        text: Lang.t("SPLASH_TAGLINE", "Line up your beads!")
        font.pixelSize: 56
        color: "#FFF4E0"
        outlined: true
    }

    Item {
        id: bar
        objectName: "LoadingBar"
        width: 720
        height: 56
        anchors.horizontalCenter: parent.horizontalCenter
        y: 1540
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "#66000000"
            border.color: "#F6D9A8"
            border.width: 5
        }
        Rectangle {
            x: 8
            y: 8
            height: parent.height - 16
            width: Math.max(height, (parent.width - 16) * (screen.controller ? screen.controller.progress : 0))
            radius: height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: "#FFD36E" }
                GradientStop { position: 1; color: "#F5B83D" }
            }
        }
    }

    TavuText {
        objectName: "LoadingText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: bar.bottom
        anchors.topMargin: 24
        text: Lang.t("LOADING", "Loading...")
        font.pixelSize: 44
    }
}

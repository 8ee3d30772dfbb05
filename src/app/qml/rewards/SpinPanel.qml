import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The free-spin panel over the dashboard: the wheel, the prize or the
// countdown to the next free spin, the spin button, the spin-for-an-ad
// button and the back button.
Item {
    id: root
    objectName: "spinPanel"
    required property QtObject wheel
    anchors.fill: parent
    visible: wheel.spinPanel
    z: 55

    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.88 }
    MouseArea { anchors.fill: parent }

    TavuText {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 150
        text: Lang.t("SPIN_THE_WHEEL", "Spin the Wheel")
        font.pixelSize: 84
        outlined: true
    }

    SpinWheel {
        id: wheelView
        anchors.horizontalCenter: parent.horizontalCenter
        y: 420
        width: 900; height: 900
        prizes: root.wheel.prizes
        angle: root.wheel.wheelAngle
        covered: root.wheel.wheelDisableImage
    }

    // The prize won, or the countdown while no spin is due.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: wheelView.bottom
        anchors.topMargin: 40
        visible: root.wheel.rewardTextShown
        width: Math.max(420, rewardLabel.implicitWidth + 100); height: 120
        radius: 60
        color: "#23305E"
        border.color: "#F5B83D"; border.width: 6
        Row {
            anchors.centerIn: parent
            spacing: 14
            Image {
                visible: !root.wheel.spinAgainButton
                width: 84; height: 84
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/UI/coin.png"
            }
            TavuText {
                id: rewardLabel
                objectName: "rewardText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.wheel.rewardText
                font.pixelSize: 54
            }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 110
        spacing: 28

        TavuButton {
            objectName: "spinBtn"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !root.wheel.spinAgainButton || root.wheel.isSpinAvailable
            width: 560; height: 150
            tone: "orange"
            enabled: root.wheel.spinBtn && !root.wheel.spinning
            text: Lang.t("SPIN", "Spin")
            onClicked: root.wheel.StartSpin()
        }
        TavuButton {
            objectName: "spinAgainButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.wheel.spinAgainButton && !root.wheel.isSpinAvailable
            width: 860; height: 150
            tone: "green"
            text: ""
            onClicked: root.wheel.SpinAgainClick()
            Row {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -6
                spacing: 14
                Image { width: 80; height: 80; source: "qrc:/UI/ad_mark.png"; anchors.verticalCenter: parent.verticalCenter }
                TavuText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 680)
                    text: Lang.t("SPIN_AGAIN", "Watch an ad to spin again")
                    font.pixelSize: 44
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 24
                    outlined: true
                }
            }
        }
    }

    // Back: a round close button in the corner.
    Rectangle {
        objectName: "cancelBtn"
        visible: root.wheel.cancelBtn
        x: parent.width - width - 50; y: 140
        width: 120; height: 120; radius: 60
        color: "#FF7A59"
        border.color: "#FFF4E0"; border.width: 6
        TavuText { anchors.centerIn: parent; text: "\u2715"; font.pixelSize: 60 }
        MouseArea {
            anchors.fill: parent
            onClicked: { App.playClick(); root.wheel.GoBackClick() }
        }
    }
}

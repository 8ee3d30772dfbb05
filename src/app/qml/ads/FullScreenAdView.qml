import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The interstitial and the rewarded ad: the creative over the whole stage, a
// countdown, and the close button once it may be used. A rewarded ad closed
// before its countdown ends earns nothing; the bar says so.
Item {
    id: view
    required property QtObject network
    readonly property bool rewarded: network !== null && network.fullScreen === "rewarded"
    visible: network !== null && network.fullScreen !== ""
    z: 60

    MouseArea { anchors.fill: parent }  // nothing under the ad takes input
    Rectangle { anchors.fill: parent; color: "#101830" }

    Image {
        objectName: "FullScreenAdImage"
        anchors.fill: parent
        anchors.topMargin: 170
        anchors.bottomMargin: view.rewarded ? 60 : 0
        source: view.network ? view.network.fullScreenImage : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
        MouseArea {
            anchors.fill: parent
            onClicked: view.network.click(view.network.fullScreen)
        }
    }

    // The top bar: the "Ad" mark, what the countdown means, the close button.
    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 170
        color: "#23305E"

        AdMark {
            anchors.left: parent.left
            anchors.leftMargin: 40
            anchors.verticalCenter: parent.verticalCenter
            height: 64
        }

        TavuText {
            objectName: "AdCountdownText"
            anchors.centerIn: parent
            width: parent.width - 440
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 28
            font.pixelSize: 50
            text: !view.network ? ""
                  : view.rewarded
                    ? (view.network.rewardEarned ? Lang.t("AD_REWARD_EARNED", "Reward earned!")
                                                 : Lang.t("AD_REWARD_IN", "Reward in") + " " + view.network.secondsLeft + " s")
                    : (view.network.canClose ? "" : Lang.t("AD_CLOSE_IN", "You can close this ad in") + " " + view.network.secondsLeft + " s")
        }

        Rectangle {
            objectName: "AdCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 40
            anchors.verticalCenter: parent.verticalCenter
            width: 110; height: 110; radius: 55
            color: view.network && view.network.canClose ? "#FFF4E0" : "#4A5788"
            border.color: "#FFC83D"
            border.width: 6
            TavuText {
                anchors.centerIn: parent
                text: view.network && !view.network.canClose ? view.network.secondsLeft : "\u2715"
                color: view.network && view.network.canClose ? "#23305E" : "#FFF4E0"
                font.pixelSize: 56
            }
            MouseArea {
                anchors.fill: parent
                enabled: view.network !== null && view.network.canClose
                onClicked: {
                    App.playClick()
                    view.network.closeFullScreen()
                }
            }
        }
    }

    // The rewarded ad's progress along the bottom edge.
    Rectangle {
        visible: view.rewarded
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60
        color: "#23305E"
        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: 14
            radius: height / 2
            color: "#FFC83D"
            width: (parent.width - 28) * (view.network ? (15 - view.network.secondsLeft) / 15 : 0)
            Behavior on width { NumberAnimation { duration: 900 } }
        }
    }
}

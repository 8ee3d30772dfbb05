import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The daily reward over the dashboard: the gift, the coins it brings, claim
// and close.
AlertDialog {
    id: root
    objectName: "dailyRewardPanel"
    required property QtObject reward
    visible: reward.dailyRewardPanel
    z: 58

    icon: "qrc:/UI/gift.png"
    title: Lang.t("DAILY_REWARD", "Daily Reward")
    message: Lang.t("DAILY_REWARD_MSG", "Come back every day to collect free coins!")

    Column {
        spacing: 44
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 420; height: 140; radius: 70
            color: "#23305E"
            border.color: "#F5B83D"; border.width: 6
            Row {
                anchors.centerIn: parent
                spacing: 14
                Image { width: 100; height: 100; source: "qrc:/UI/coin.png"; anchors.verticalCenter: parent.verticalCenter }
                TavuText {
                    objectName: "dailyRewardText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.reward.dailyRewardText
                    font.pixelSize: 72
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40
            TavuButton {
                objectName: "closeBtn"
                width: 320; height: 140
                tone: "blue"
                text: Lang.t("CLOSE", "Close")
                onClicked: root.reward.CloseButtonClick()
            }
            TavuButton {
                objectName: "claimBtn"
                width: 320; height: 140
                tone: "orange"
                text: Lang.t("CLAIM", "Claim")
                onClicked: root.reward.ClaimButtonClick()
            }
        }
    }
}

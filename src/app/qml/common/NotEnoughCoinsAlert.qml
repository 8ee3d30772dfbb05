import QtQuick
import Tavu.Services

// "UI_No_Enough_Coins": shown instead of charging when the balance is short.
AlertDialog {
    objectName: "UI_No_Enough_Coins"
    required property QtObject controller

    icon: "qrc:/UI/coin.png"
    title: Lang.t("NOT_ENOUGH_COINS_TITLE", "Not Enough Coins")
    message: Lang.t("NOT_ENOUGH_COINS_MSG", "You don't have enough coins.\nSpin the wheel or watch an ad to earn more!")

    TavuButton {
        objectName: "closeBtn"
        width: 420
        height: 140
        tone: "green"
        text: Lang.t("OK", "OK")
        onClicked: controller.close()
    }
}

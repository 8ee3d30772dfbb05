import QtQuick
import Tavu.Services

// "UI_No_Enough_Cash": a store item's cash price is more than the player holds.
AlertDialog {
    objectName: "UI_No_Enough_Cash"
    required property QtObject controller

    icon: "qrc:/UI/cash.png"
    title: Lang.t("NOT_ENOUGH_CASH_TITLE", "Not Enough Cash")
    message: Lang.t("NOT_ENOUGH_CASH_MSG", "You don't have enough cash for this item.\nPick one with a coin price or unlock one with ads!")

    TavuButton {
        objectName: "closeBtn"
        width: 420
        height: 140
        tone: "green"
        text: Lang.t("OK", "OK")
        onClicked: controller.close()
    }
}

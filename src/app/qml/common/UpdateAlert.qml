import QtQuick
import Tavu.Services

// "UI_Update_Alert": the update prompt. Its texts and whether it can be
// closed come from the UI_UpdateController behind it.
AlertDialog {
    objectName: "UI_Update_Alert"
    required property QtObject controller

    icon: "qrc:/UI/alert_update.png"
    title: controller.titleText
    message: controller.messageText

    TavuButton {
        objectName: "updateButton"
        width: 380
        height: 140
        tone: "green"
        text: Lang.t("UPDATE", "Update")
        onClicked: controller.openStorePage()
    }
    TavuButton {
        objectName: "closeButton"
        width: 380
        height: 140
        tone: "blue"
        visible: controller.closeButtonVisible
        text: Lang.t("CLOSE", "Close")
        onClicked: controller.close()
    }
}

import QtQuick
import Tavu.Services

// "UI_No_Internet_Alert": the close button or any touch removes it.
AlertDialog {
    objectName: "UI_No_Internet_Alert"
    // The NoConnectionAlert behind it.
    required property QtObject controller

    icon: "qrc:/UI/alert_no_connection.png"
    title: Lang.t("NO_INTERNET_TITLE", "No Internet")
    message: Lang.t("NO_INTERNET_MSG", "Please check your internet connection and try again.")
    onOutsideTouched: controller.touched()
    onPanelTouched: controller.touched()

    TavuButton {
        objectName: "closeBtn"
        width: 420
        height: 140
        tone: "orange"
        text: Lang.t("CLOSE", "Close")
        onClicked: controller.close()
    }
}

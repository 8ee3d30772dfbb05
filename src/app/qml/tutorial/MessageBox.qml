import QtQuick
import "../common"

// A lesson's message box beside one side of the board: shown while the
// controller's `box` is visible, with its text.
Item {
    id: message
    property QtObject box
    width: 1000
    height: 110
    anchors.horizontalCenter: parent.horizontalCenter
    visible: box !== null && box.visible
    z: 40

    Rectangle {
        anchors.fill: parent
        radius: 36
        color: "#E84A6F"
        border.color: "#FFF4E0"
        border.width: 6
    }
    TavuText {
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        text: message.box ? message.box.text : ""
        wrapMode: Text.WordWrap
        font.pixelSize: 38
        fontSizeMode: Text.Fit
        minimumPixelSize: 24
        outlined: true
    }
}

import QtQuick
import Tavu

// A rounded picture button with a label. `tone` picks the colour:
// "orange" (main action), "green" (confirm), "blue" (secondary), "grey".
Item {
    id: button
    property string text
    property string tone: "orange"
    property alias label: caption
    property bool enabled: true
    property bool clickSound: true
    signal clicked()

    width: 560
    height: 150
    opacity: enabled ? 1 : 0.55

    BorderImage {
        id: face
        anchors.fill: parent
        source: "qrc:/UI/button_" + (button.enabled ? button.tone : "grey") + ".png"
        border { left: 48; right: 48; top: 48; bottom: 48 }
        scale: area.pressed ? 0.95 : 1
        Behavior on scale { NumberAnimation { duration: 80 } }

        TavuText {
            id: caption
            anchors.fill: parent
            anchors.bottomMargin: 12
            text: button.text
            font.pixelSize: Math.min(64, button.height * 0.38)
            outlined: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 24
            leftPadding: 36
            rightPadding: 36
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        onClicked: {
            if (button.clickSound)
                App.playClick()
            button.clicked()
        }
    }
}

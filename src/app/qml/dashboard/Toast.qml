import QtQuick
import Tavu
import "../common"

// The short message at the top, centre or bottom of the screen.
Rectangle {
    id: toast
    objectName: "Toast"
    required property QtObject tools
    readonly property string message: tools.message
    visible: tools.shown
    z: 90
    width: Math.min(parent.width - 80, label.implicitWidth + 100)
    height: label.implicitHeight + 60
    radius: 40
    color: "#23305E"
    opacity: 0.92
    anchors.horizontalCenter: parent.horizontalCenter
    y: tools.position === "top" ? 220 : tools.position === "center" ? (parent.height - height) / 2 : parent.height - height - 340

    TavuText {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, toast.parent.width - 180)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: toast.tools.message
        font.pixelSize: 46
    }
}

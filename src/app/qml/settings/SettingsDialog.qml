import QtQuick
import Tavu
import "../common"

// A panel of the settings tab over a dimmed page: a title and its content;
// a tap on the dimmed page closes it.
Item {
    id: dialog
    property string title
    property alias panelWidth: card.width
    property alias panelHeight: card.height
    default property alias content: body.data
    signal dismissed()
    anchors.fill: parent
    z: 50

    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.75 }
    MouseArea { anchors.fill: parent; onClicked: dialog.dismissed() }

    Panel {
        id: card
        width: 900; height: 900
        anchors.centerIn: parent
        MouseArea { anchors.fill: parent }
        TavuText {
            id: heading
            anchors.horizontalCenter: parent.horizontalCenter
            y: 64
            width: parent.width - 120
            fontSizeMode: Text.HorizontalFit
            text: dialog.title
            color: "#23305E"
            font.pixelSize: 72
        }
        Item {
            id: body
            anchors.top: heading.bottom
            anchors.topMargin: 30
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 60
        }
    }
}

import QtQuick

// The frame of the game's alerts: the screen dimmed behind a cream panel
// with a title, a message and a row of buttons. Touches on the dimmed part
// are reported as `outsideTouched` (and never reach the screen below).
Item {
    id: alert
    property alias title: titleLabel.text
    property alias message: messageLabel.text
    default property alias buttons: buttonRow.data
    signal outsideTouched()
    signal panelTouched()

    anchors.fill: parent
    z: 1000

    Rectangle {
        anchors.fill: parent
        color: "#A6000000"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: alert.outsideTouched()
    }

    Panel {
        id: panel
        objectName: "AlertPanel"
        width: 900
        height: Math.max(620, content.implicitHeight + 150)
        anchors.centerIn: parent

        MouseArea {
            anchors.fill: parent
            onClicked: alert.panelTouched()
        }

        Column {
            id: content
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 80
            width: parent.width - 140
            spacing: 44

            TavuText {
                id: titleLabel
                objectName: "titleText"
                width: parent.width
                color: "#2B1D14"
                font.pixelSize: 72
                wrapMode: Text.WordWrap
            }
            TavuText {
                id: messageLabel
                objectName: "messageText"
                width: parent.width
                color: "#5A3E2B"
                font.pixelSize: 46
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
                lineHeight: 1.1
            }
            Row {
                id: buttonRow
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 40
            }
        }
    }
}

import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The share counter: five shares with the messaging app give 500 coins; the
// bar fills a fifth with each.
Rectangle {
    id: pill
    objectName: "WhatsAppShare"
    required property QtObject counter
    width: Math.min(760, Math.max(560, row.implicitWidth + 80)); height: 110; radius: 55
    color: "#23305E"
    border.color: "#3FA34D"; border.width: 6

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 18
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "↗"
            font.family: "DejaVu Sans"
            font.pixelSize: 54
            font.bold: true
            color: "#9BDB8A"
        }
        TavuText {
            anchors.verticalCenter: parent.verticalCenter
            text: "+500"
            font.pixelSize: 40
        }
        Rectangle {
            objectName: "fillCountImage"
            anchors.verticalCenter: parent.verticalCenter
            width: 220; height: 44; radius: 22
            color: "#101733"
            Rectangle {
                width: Math.max(height, parent.width * pill.counter.fillCountImage)
                height: parent.height; radius: 22
                visible: pill.counter.fillCountImage > 0
                color: "#3FA34D"
            }
            TavuText {
                objectName: "countText"
                anchors.centerIn: parent
                text: pill.counter.countText
                font.pixelSize: 32
                outlined: true
            }
        }
        TavuText {
            anchors.verticalCenter: parent.verticalCenter
            text: Lang.t("SHARE", "Share")
            font.pixelSize: 40
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: { App.playClick(); pill.counter.Click() }
    }
}

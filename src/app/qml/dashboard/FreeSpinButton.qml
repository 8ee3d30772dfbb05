import QtQuick
import Tavu
import "../common"

// The dashboard's free-spin button: a small wheel, dimmed while the next
// free spin counts down under it, bright and turning when one is due.
Item {
    id: root
    required property QtObject button
    signal clicked()
    width: 190; height: 250

    Item {
        objectName: "freeSpinBtn"
        width: 190; height: 190
        opacity: root.button.opacity
        Image {
            anchors.fill: parent
            source: "qrc:/UI/wheel.png"
            sourceSize: Qt.size(256, 256)
            rotation: -root.button.angle
            smooth: true
            mipmap: true
        }
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            y: -18
            width: 40; height: 50
            source: "qrc:/UI/wheel_pointer.png"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: { App.playClick(); root.clicked() }
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        visible: label.text !== ""
        width: Math.max(190, label.implicitWidth + 36); height: 60
        radius: 30
        color: "#23305E"
        border.color: "#F5B83D"; border.width: 4
        TavuText {
            id: label
            objectName: "spinTimerText"
            anchors.centerIn: parent
            text: root.button.spinTimerText
            font.pixelSize: 34
        }
    }
}

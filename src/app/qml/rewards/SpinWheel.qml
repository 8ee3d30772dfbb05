import QtQuick
import Tavu
import "../common"

// The wheel: eight sectors with their prizes written on them, turned by
// `angle` (degrees, counter-clockwise positive), under a fixed pointer.
Item {
    id: wheel
    required property var prizes
    required property real angle
    // A cover over the wheel while it cannot be spun.
    property bool covered: false

    Item {
        id: disc
        anchors.fill: parent
        rotation: -wheel.angle

        Image {
            anchors.fill: parent
            source: "qrc:/UI/wheel.png"
            sourceSize: Qt.size(1024, 1024)
            smooth: true
            mipmap: true
        }
        // Sector i is centred i * 360 / n degrees clockwise from the top; its
        // prize stands across the sector, upright when the sector is under
        // the pointer.
        Repeater {
            model: wheel.prizes
            delegate: Item {
                required property int index
                required property var modelData
                anchors.fill: parent
                rotation: index * 360 / wheel.prizes.length
                TavuText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: parent.height * 0.2
                    width: parent.width * 0.2
                    height: parent.height * 0.11
                    text: modelData
                    font.pixelSize: wheel.width * 0.085
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 18
                    outlined: true
                    styleColor: "#23305E"
                }
            }
        }
    }

    Rectangle {
        objectName: "wheelDisableImage"
        visible: wheel.covered
        anchors.centerIn: parent
        width: parent.width * 0.94
        height: width
        radius: width / 2
        color: "#23305E"
        opacity: 0.55
    }

    Image {
        id: pointer
        anchors.horizontalCenter: parent.horizontalCenter
        y: -height * 0.42
        width: parent.width * 0.16
        height: width * 200 / 160
        source: "qrc:/UI/wheel_pointer.png"
        smooth: true
        mipmap: true
    }
}

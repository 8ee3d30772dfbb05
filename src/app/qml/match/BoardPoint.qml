import QtQuick

// One point of the board: its socket glow when the side on turn can reach it.
Item {
    id: point
    required property QtObject modelData
    required property real boardSize
    objectName: modelData.objectName
    width: boardSize * 0.17
    height: width
    x: modelData.position.x * boardSize - width / 2
    y: modelData.position.y * boardSize - height / 2

    Rectangle {
        objectName: point.objectName + "_highlight"
        anchors.centerIn: parent
        width: parent.width * 0.92
        height: width
        radius: width / 2
        color: "#66F5B83D"
        border.color: "#F5B83D"
        border.width: 8
        visible: point.modelData.highlighted
        SequentialAnimation on opacity {
            running: point.modelData.highlighted
            loops: Animation.Infinite
            NumberAnimation { from: 0.55; to: 1; duration: 600; easing.type: Easing.InOutSine }
            NumberAnimation { from: 1; to: 0.55; duration: 600; easing.type: Easing.InOutSine }
        }
    }
}

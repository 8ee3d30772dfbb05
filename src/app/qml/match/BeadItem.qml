import QtQuick

// One bead. It draws what the controller says (position, pulse, faded
// colour) and forwards the pointer: press lifts, moves drag the icon,
// release drops on the point under the finger.
Item {
    id: bead
    required property QtObject modelData
    required property real boardSize
    required property QtObject controller
    required property var pointAt   // function(x, y) -> point id or -1
    objectName: modelData.objectName
    width: boardSize * 0.13
    height: width
    x: modelData.position.x * boardSize - width / 2
    y: modelData.position.y * boardSize - height / 2
    z: 2

    Image {
        anchors.fill: parent
        source: bead.modelData.picture
        scale: bead.modelData.scale
        opacity: bead.modelData.visible ? 1 : 0
        smooth: true
        mipmap: true
        Rectangle {
            // the faded look of the side not on turn
            anchors.fill: parent
            radius: width / 2
            color: "#5523305E"
            visible: bead.modelData.color.r < 0.99
        }
    }

    MouseArea {
        anchors.fill: parent
        anchors.margins: -bead.width * 0.15
        preventStealing: true
        property bool dragging: false
        onPressed: (mouse) => {
            dragging = bead.controller.beginDrag(bead.objectName)
            mouse.accepted = true
        }
        onPositionChanged: (mouse) => {
            if (!dragging)
                return
            const p = mapToItem(bead.parent, mouse.x, mouse.y)
            bead.controller.moveDrag(Qt.point(p.x / bead.boardSize, p.y / bead.boardSize))
        }
        onReleased: (mouse) => {
            if (!dragging)
                return
            dragging = false
            const p = mapToItem(bead.parent, mouse.x, mouse.y)
            bead.controller.dropOn(bead.pointAt(p.x, p.y))
            bead.controller.endDrag()
        }
        onCanceled: {
            dragging = false
            bead.controller.endDrag()
        }
    }
}

import QtQuick

// The hint's own marker: a ring around the bead to move, an arrow along its
// line and a target on the point it should go to.
Item {
    id: marker
    property QtObject hint
    property var points: []
    required property real boardSize
    objectName: "hintMarker"
    anchors.fill: parent
    visible: hint !== null && hint.shown && hint.fromPoint >= 0 && points.length === 9
    z: 6

    readonly property point from: visible ? Qt.point(points[hint.fromPoint].position.x * boardSize, points[hint.fromPoint].position.y * boardSize) : Qt.point(0, 0)
    readonly property point to: visible ? Qt.point(points[hint.toPoint].position.x * boardSize, points[hint.toPoint].position.y * boardSize) : Qt.point(0, 0)

    Canvas {
        id: arrow
        anchors.fill: parent
        property point a: marker.from
        property point b: marker.to
        onAChanged: requestPaint()
        onBChanged: requestPaint()
        onVisibleChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const dx = b.x - a.x, dy = b.y - a.y
            const len = Math.sqrt(dx * dx + dy * dy)
            if (len < 1)
                return
            const ux = dx / len, uy = dy / len
            const r = marker.boardSize * 0.08
            const sx = a.x + ux * r, sy = a.y + uy * r
            const ex = b.x - ux * r, ey = b.y - uy * r
            ctx.lineCap = "round"
            ctx.strokeStyle = "#F5B83D"
            ctx.lineWidth = 16
            ctx.beginPath(); ctx.moveTo(sx, sy); ctx.lineTo(ex, ey); ctx.stroke()
            ctx.fillStyle = "#F5B83D"
            ctx.beginPath()
            ctx.moveTo(ex + ux * 26, ey + uy * 26)
            ctx.lineTo(ex - uy * 26 - ux * 12, ey + ux * 26 - uy * 12)
            ctx.lineTo(ex + uy * 26 - ux * 12, ey - ux * 26 - uy * 12)
            ctx.closePath(); ctx.fill()
        }
    }
    Rectangle {
        objectName: "hintFromRing"
        width: marker.boardSize * 0.16; height: width; radius: width / 2
        x: marker.from.x - width / 2; y: marker.from.y - height / 2
        color: "transparent"
        border.color: "#F5B83D"; border.width: 10
    }
    Rectangle {
        objectName: "hintTarget"
        width: marker.boardSize * 0.15; height: width; radius: width / 2
        x: marker.to.x - width / 2; y: marker.to.y - height / 2
        color: "#66F5B83D"
        border.color: "#FFF4E0"; border.width: 8
        SequentialAnimation on scale {
            running: marker.visible
            loops: Animation.Infinite
            NumberAnimation { from: 0.85; to: 1.1; duration: 500; easing.type: Easing.InOutSine }
            NumberAnimation { from: 1.1; to: 0.85; duration: 500; easing.type: Easing.InOutSine }
        }
    }
}

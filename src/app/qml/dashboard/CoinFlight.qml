import QtQuick

// Decoration: a handful of coins flying from `origin` to `target` each time
// `flights` counts up (a reward was granted).
Item {
    id: flight
    required property int flights
    property Item origin
    property Item target
    anchors.fill: parent
    z: 95

    onFlightsChanged: {
        if (!origin || !target)
            return
        const from = origin.mapToItem(flight, origin.width / 2, origin.height / 2)
        const to = target.mapToItem(flight, target.width / 2, target.height / 2)
        for (let i = 0; i < coins.count; ++i)
            coins.itemAt(i).fly(from, to)
    }

    Repeater {
        id: coins
        model: 7
        delegate: Image {
            id: coin
            required property int index
            width: 90; height: 90
            source: "qrc:/UI/coin.png"
            visible: false
            property point start
            property point end
            function fly(from, to) {
                start = Qt.point(from.x - width / 2 + (index - 3) * 26, from.y - height / 2 + (index % 2) * 30)
                end = Qt.point(to.x - width / 2, to.y - height / 2)
                x = start.x; y = start.y
                visible = true
                anim.restart()
                landed.restart()
            }
            // The coin is gone once its flight time is over, however the
            // animation frames came.
            Timer {
                id: landed
                interval: coin.index * 70 + 1000
                onTriggered: coin.visible = false
            }
            SequentialAnimation {
                id: anim
                PauseAnimation { duration: coin.index * 70 }
                ParallelAnimation {
                    NumberAnimation { target: coin; property: "x"; to: coin.end.x; duration: 900; easing.type: Easing.InOutQuad }
                    NumberAnimation { target: coin; property: "y"; to: coin.end.y; duration: 900; easing.type: Easing.InBack }
                    NumberAnimation { target: coin; property: "scale"; from: 1.2; to: 0.6; duration: 900 }
                }
                ScriptAction { script: coin.visible = false }
            }
        }
    }
}

import QtQuick

// A horizontal carousel over the items of a C++ ScrollSnap: the snap owns the
// scroll value and the snapping; the view hands it the finger's drags. The
// delegates are CarouselSlot items.
Flickable {
    id: flick
    required property QtObject snap
    property alias model: repeater.model
    property alias delegate: repeater.delegate
    readonly property real span: Math.max(0, (snap.count - 1) * snap.itemSpacing)

    contentWidth: width + span
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    maximumFlickVelocity: 1500
    flickDeceleration: 6000
    clip: true

    onMovementStarted: snap.TouchBegin()
    onMovementEnded: snap.TouchEnd()
    onContentXChanged: {
        if (moving && span > 0)
            snap.DragTo(contentX / span)
    }
    Binding on contentX {
        when: !flick.moving
        value: flick.snap.value * flick.span
        restoreMode: Binding.RestoreNone
    }

    Repeater { id: repeater }
}

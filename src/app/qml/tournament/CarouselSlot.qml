import QtQuick

// One item of a Carousel: placed at its index, the farther from the middle
// the smaller and fainter (by the snap's displacement).
Item {
    id: slot
    required property QtObject snap
    required property real viewWidth
    required property int index
    readonly property real displacement: snap.displacements[index] || 0
    readonly property bool selected: index === snap.selectedIndex

    x: viewWidth / 2 - width / 2 + index * snap.itemSpacing
    scale: 1 - 0.12 * Math.abs(displacement)
    opacity: 1 - 0.45 * Math.abs(displacement)
}

import QtQuick
import Tavu
import "../common"

// One store page (boards or beads): the cards in three columns, the preview
// of a tapped picture and the busy overlay while a purchase is on its way.
Item {
    id: root
    required property QtObject page
    clip: true

    GridView {
        id: grid
        objectName: "content"
        readonly property real column: Math.floor(root.width / 3)
        // Up to two cards stand at the left, more fill the rows from the centre.
        width: root.page.count > 2 ? column * 3 : root.width
        anchors.horizontalCenter: root.page.count > 2 ? parent.horizontalCenter : undefined
        height: parent.height
        cellWidth: column
        cellHeight: column + 100 + 20
        topMargin: 10
        bottomMargin: 30
        model: root.page.items
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: cell
            required property int index
            required property string cardName
            required property int itemId
            required property int itemState
            required property int amount
            required property url picture
            width: grid.cellWidth
            height: grid.cellHeight
            StoreItemDelegate {
                x: 10
                width: grid.column - 20
                height: grid.column + 100
                page: root.page
                index: cell.index
                cardName: cell.cardName
                itemId: cell.itemId
                itemState: cell.itemState
                amount: cell.amount
                picture: cell.picture
            }
        }
    }

    // A purchase is on its way to the server.
    Item {
        objectName: "ui_LoadingPanel"
        anchors.fill: parent
        visible: root.page.ui_LoadingPanel
        z: 10
        Rectangle { anchors.fill: parent; radius: 30; color: "#23305E"; opacity: 0.55 }
        MouseArea { anchors.fill: parent }
        Image {
            anchors.centerIn: parent
            width: 180; height: 180
            source: root.page.loaderIcon
            RotationAnimator on rotation { from: 0; to: 360; duration: 1400; loops: Animation.Infinite; running: root.page.ui_LoadingPanel }
        }
    }
}

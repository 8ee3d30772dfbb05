import QtQuick
import Tavu
import Tavu.Services
import "../common"

// One card of a store page: the item's picture (a board, or a bead in three
// slots) and its action area in the item's state: the selected mark, the
// select button, a coin or cash price, or the ads still to watch.
Item {
    id: card
    required property QtObject page
    required property int index
    required property string cardName
    required property int itemId
    required property int itemState
    required property int amount
    required property url picture
    readonly property bool isBoard: page.currentEquipMode === 0
    readonly property bool selected: itemState === 1

    objectName: cardName

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 34
        color: card.selected ? "#FFF4E0" : "#FFFFFF"
        border.color: card.selected ? "#F5B83D" : "#E3C9A0"
        border.width: card.selected ? 8 : 4

        // The picture: taps open the preview.
        Rectangle {
            id: frame
            anchors.horizontalCenter: parent.horizontalCenter
            y: 20
            width: parent.width - 40
            height: width
            radius: 24
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#3A4A8C" }
                GradientStop { position: 1.0; color: "#23305E" }
            }

            CachedImage {
                objectName: card.cardName + "_picture"
                visible: card.isBoard
                anchors.centerIn: parent
                width: parent.width - 24
                height: width
                source: card.picture
                placeholder: card.page.loaderIcon
                spinPlaceholder: true
                scale: ready ? 1 : 0.5
            }
            Repeater {
                model: card.isBoard ? 0 : 3
                delegate: CachedImage {
                    required property int index
                    objectName: index === 0 ? card.cardName + "_picture" : ""
                    width: frame.width * 0.4
                    height: width
                    // Three beads in a triangle, as on the board's diagonal.
                    x: [frame.width * 0.3, frame.width * 0.08, frame.width * 0.52][index]
                    y: [frame.height * 0.07, frame.height * 0.5, frame.height * 0.5][index]
                    source: card.picture
                    placeholder: card.page.loaderIcon
                    spinPlaceholder: true
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    App.playClick()
                    if (card.isBoard)
                        card.page.BoardPreviewClicked(card.index)
                    else
                        card.page.BeadPreviewClicked(card.index)
                }
            }
        }

        // The action area.
        Item {
            id: action
            objectName: card.cardName + "_action"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 22
            width: parent.width - 36
            height: 96

            // Selected: the mark, no button.
            Rectangle {
                anchors.fill: parent
                visible: card.itemState === 1
                radius: height / 2
                color: "#E8F6DC"
                border.color: "#7CC24E"; border.width: 4
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    Image { width: 64; height: 64; source: "qrc:/UI/selected_mark.png"; anchors.verticalCenter: parent.verticalCenter }
                    TavuText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, action.width - 100)
                        text: Lang.t("SELECTED", "Selected")
                        color: "#3F7A22"
                        font.pixelSize: 36
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 20
                    }
                }
            }
            TavuButton {
                anchors.fill: parent
                visible: card.itemState === 2
                tone: "blue"
                text: Lang.t("SELECT", "Select")
                onClicked: card.page.BuyItemClicked(card.index)
            }
            // For sale: the price (or ads left) on a button of the currency's colour.
            TavuButton {
                id: buy
                anchors.fill: parent
                visible: card.itemState >= 3
                tone: card.itemState === 3 ? "orange" : card.itemState === 4 ? "green" : "blue"
                onClicked: card.page.BuyItemClicked(card.index)
                Row {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -6
                    spacing: 10
                    Image {
                        width: 62; height: 62
                        anchors.verticalCenter: parent.verticalCenter
                        source: card.itemState === 3 ? "qrc:/UI/coin.png" : card.itemState === 4 ? "qrc:/UI/cash.png" : "qrc:/UI/ad_mark.png"
                    }
                    TavuText {
                        objectName: card.cardName + "_amount"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.amount
                        font.pixelSize: 44
                        outlined: true
                    }
                }
            }
        }
    }
}

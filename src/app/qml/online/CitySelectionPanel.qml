import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The city selection panel: the carousel of cities (drag or the arrows; a
// tap on the middle card or its play button chooses it), the page dots and
// the close button.
Item {
    id: panel
    objectName: "citySelectionPage"
    required property QtObject carousel
    required property QtObject dashboard
    readonly property int count: carousel.cards.length
    readonly property real pitch: 760
    anchors.fill: parent

    MouseArea { anchors.fill: parent }  // the dashboard below takes no touches
    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.94 }

    TavuText {
        objectName: "CitySelectionTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 140
        text: Lang.t("SELECT_CITY", "Select City")
        font.pixelSize: 88
        outlined: true
    }
    Item {
        id: strip
        y: 290
        width: parent.width
        height: 1150

        // Dragging the strip scrolls the carousel.
        MouseArea {
            id: dragArea
            anchors.fill: parent
            property real pressX: 0
            property real pressValue: 0
            property bool dragged: false
            onPressed: (mouse) => {
                pressX = mouse.x
                pressValue = panel.carousel.scrollValue
                dragged = false
                panel.carousel.pointerDown()
            }
            onPositionChanged: (mouse) => {
                const dx = mouse.x - pressX
                if (Math.abs(dx) > 12)
                    dragged = true
                if (dragged && panel.count > 1)
                    panel.carousel.dragTo(pressValue - dx / (panel.pitch * (panel.count - 1)))
            }
            onReleased: (mouse) => {
                panel.carousel.pointerUp()
                if (dragged)
                    return
                const card = cards.childAt(mouse.x - cards.x, mouse.y - cards.y)
                if (card && card.city)
                    card.city.click()
            }
            onCanceled: panel.carousel.pointerUp()
        }

        Item {
            id: cards
            anchors.fill: parent
            Repeater {
                model: panel.carousel.cards
                delegate: CityCard {
                    required property QtObject modelData
                    required property int index
                    city: modelData
                    y: 20
                    x: strip.width / 2 - width / 2
                       + (index - panel.carousel.scrollValue * Math.max(0, panel.count - 1)) * panel.pitch
                }
            }
        }
    }

    TavuButton {
        objectName: "prevButton"
        visible: panel.carousel.prevButton
        x: 20
        y: strip.y + strip.height / 2 - height / 2
        width: 130; height: 150
        tone: "orange"
        text: "<"
        onClicked: panel.carousel.PrevClick()
    }
    TavuButton {
        objectName: "nextButton"
        visible: panel.carousel.nextButton
        x: parent.width - width - 20
        y: strip.y + strip.height / 2 - height / 2
        width: 130; height: 150
        tone: "orange"
        text: ">"
        onClicked: panel.carousel.NextClick()
    }

    // The page dots.
    Row {
        objectName: "indicatorPanel"
        anchors.horizontalCenter: parent.horizontalCenter
        y: strip.y + strip.height + 20
        height: 50
        spacing: 22
        Repeater {
            model: panel.carousel.indicators
            delegate: Rectangle {
                required property var modelData
                anchors.verticalCenter: parent.verticalCenter
                width: modelData.size
                height: modelData.size
                radius: width / 2
                color: modelData.selected ? "#F5B83D" : "#FFF4E0"
                opacity: modelData.selected ? 1 : 0.55
                border.color: "#23305E"; border.width: 3
            }
        }
    }

    TavuButton {
        objectName: "CitySelectionClose"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 60
        width: 420; height: 130
        tone: "blue"
        text: Lang.t("CANCEL", "Cancel")
        onClicked: panel.dashboard.CloseCitySelection()
    }
}

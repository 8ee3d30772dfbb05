import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The store tab: a tab bar for boards and beads over the page of the
// selected tab. The selected tab stands taller in gold with a larger label.
Item {
    id: root
    objectName: "StorePanel"
    required property QtObject store

    Panel {
        id: panel
        anchors.fill: parent

        Row {
            id: tabs
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: -150
            spacing: 24
            Repeater {
                model: [
                    { name: "StoreBoardsTab", key: "BOARDS", text: "Boards" },
                    { name: "StoreBeadsTab", key: "BEADS", text: "Beads" }
                ]
                delegate: Item {
                    id: tab
                    required property var modelData
                    required property int index
                    readonly property bool selected: root.store.selectedTab === index
                    objectName: modelData.name
                    width: 400
                    height: root.store.tabHeights[index]
                    anchors.bottom: parent.bottom
                    Behavior on height { NumberAnimation { duration: 120 } }

                    Rectangle {
                        anchors.fill: parent
                        radius: 34
                        color: tab.selected ? root.store.tabSelectedColor : root.store.tabDefaultColor
                        border.color: tab.selected ? "#FFF4E0" : "#4A5A9A"
                        border.width: 5
                        // A lighter top edge.
                        Rectangle {
                            x: 16; y: 8
                            width: parent.width - 32; height: parent.height * 0.32
                            radius: height / 2
                            color: "#FFFFFF"
                            opacity: tab.selected ? 0.25 : 0.08
                        }
                    }
                    TavuText {
                        anchors.fill: parent
                        anchors.margins: 16
                        text: Lang.t(tab.modelData.key, tab.modelData.text)
                        color: tab.selected ? root.store.tabSelectedTextColor : root.store.tabDefaultTextColor
                        font.pixelSize: root.store.tabFontSizes[tab.index]
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 24
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { App.playClick(); root.store.TabItemClick(tab.index) }
                    }
                }
            }
        }

        Repeater {
            model: root.store.tabPages
            delegate: StorePage {
                required property QtObject modelData
                required property int index
                objectName: index === 0 ? "StoreBoardsPage" : "StoreBeadsPage"
                visible: root.store.selectedTab === index
                page: modelData
                anchors.fill: parent
                anchors.topMargin: 190
                anchors.leftMargin: 40
                anchors.rightMargin: 40
                anchors.bottomMargin: 50
            }
        }
    }

    // The previews cover the whole screen.
    StorePreview { parent: root.parent; page: root.store.tabPages[0] }
    StorePreview { parent: root.parent; page: root.store.tabPages[1] }
}

import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The bottom bar of four tabs: home, store, leaderboard, settings. The
// selected tab's button is larger and shows its highlight.
Rectangle {
    id: tabs
    required property QtObject dashboard
    width: parent.width
    height: 280
    color: "#23305E"
    z: 30

    Row {
        anchors.centerIn: parent
        spacing: 40
        Repeater {
            model: [
                { name: "HomeTab", label: Lang.t("HOME", "Home"), tone: "orange" },
                { name: "StoreTab", label: Lang.t("STORE", "Store"), tone: "green" },
                { name: "LeaderboardTab", label: Lang.t("LEADERBOARD", "Ranks"), tone: "blue" },
                { name: "SettingsTab", label: Lang.t("SETTINGS", "Settings"), tone: "grey" }
            ]
            delegate: Item {
                id: tab
                required property var modelData
                required property int index
                readonly property int size: tabs.dashboard.navButtonSizes[index]
                readonly property bool selected: tabs.dashboard.selectedTab === index
                objectName: modelData.name
                width: size; height: size
                anchors.verticalCenter: parent.verticalCenter
                Behavior on width { NumberAnimation { duration: 120 } }
                Behavior on height { NumberAnimation { duration: 120 } }

                Rectangle {
                    anchors.fill: parent
                    radius: width / 4
                    color: tab.selected ? "#F5B83D" : "#6B3FA0"
                    border.color: "#FFF4E0"
                    border.width: tab.selected ? 8 : 0
                }
                TavuText {
                    anchors.centerIn: parent
                    text: tab.modelData.label
                    font.pixelSize: tab.selected ? 46 : 32
                    outlined: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { App.playClick(); tabs.dashboard.ButtonItemClick(tab.index) }
                }
            }
        }
    }
}

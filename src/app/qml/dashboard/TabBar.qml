import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The bottom bar of four tabs: home, store, leaderboard, settings. Each tab is
// a raised plum tile with its icon; the selected tab's tile is larger, gold,
// rimmed in cream, and names the tab under its icon.
Rectangle {
    id: tabs
    required property QtObject dashboard
    width: parent.width
    height: 280
    z: 30
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#2E3D75" }
        GradientStop { position: 1.0; color: "#1A2248" }
    }

    // A soft shade cast on the page above the bar, and a thin light rim.
    Rectangle {
        anchors.bottom: parent.top
        width: parent.width
        height: 28
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#00000000" }
            GradientStop { position: 1.0; color: "#55100A28" }
        }
    }
    Rectangle {
        width: parent.width
        height: 4
        color: "#4A5A9A"
    }

    Row {
        anchors.centerIn: parent
        spacing: 40
        Repeater {
            model: [
                { name: "HomeTab", label: Lang.t("HOME", "Home"), icon: "qrc:/UI/tab_home.png" },
                { name: "StoreTab", label: Lang.t("STORE", "Store"), icon: "qrc:/UI/tab_store.png" },
                { name: "LeaderboardTab", label: Lang.t("LEADERBOARD", "Leaderboard"), icon: "qrc:/UI/tab_leaderboard.png" },
                { name: "SettingsTab", label: Lang.t("SETTINGS", "Settings"), icon: "qrc:/UI/tab_settings.png" }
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

                // The tile; its picture's lower 4 % is the edge below the face.
                Image {
                    anchors.fill: parent
                    source: tab.selected ? "qrc:/UI/tab_tile_selected.png" : "qrc:/UI/tab_tile.png"
                    sourceSize: Qt.size(256, 256)
                    smooth: true
                    mipmap: true
                }
                Item {
                    id: face
                    width: parent.width
                    height: parent.height * 0.96

                    Image {
                        source: tab.modelData.icon
                        width: tab.selected ? face.width * 0.58 : face.width * 0.76
                        height: width
                        sourceSize: Qt.size(192, 192)
                        smooth: true
                        mipmap: true
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: tab.selected ? face.height * 0.06 : (face.height - height) / 2
                    }

                    TavuText {
                        visible: tab.selected
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 22
                        anchors.rightMargin: 22
                        anchors.bottomMargin: 14
                        height: face.height * 0.26
                        text: tab.modelData.label
                        font.pixelSize: 42
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 22
                        outlined: true
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { App.playClick(); tabs.dashboard.ButtonItemClick(tab.index) }
                }
            }
        }
    }
}

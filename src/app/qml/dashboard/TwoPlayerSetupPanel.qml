import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The two-person set-up panel (OfflinePlayerName): both names, and for each
// player a bead and an avatar from snapping pickers.
Item {
    id: setup
    objectName: "namingSelPanel"
    required property QtObject panel
    anchors.fill: parent
    visible: panel.namingSelPanel
    z: 50

    MouseArea { anchors.fill: parent }
    Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.78 }

    component Picker: Item {
        id: picker
        required property QtObject sel
        width: 900; height: 200
        clip: true
        Rectangle { anchors.fill: parent; radius: 30; color: "#33000000" }
        Rectangle {
            width: 176; height: 176; radius: 30
            anchors.centerIn: parent
            color: "transparent"
            border.color: "#F5B83D"; border.width: 8
        }
        Item {
            id: strip
            x: picker.width / 2 - 80 + picker.sel.stripX
            y: 20
            Repeater {
                model: picker.sel.items
                Image {
                    required property var modelData
                    required property int index
                    x: index * picker.sel.btnDistance
                    width: 160; height: 160
                    source: modelData.image
                    mipmap: true
                    scale: index === picker.sel.currentPage ? 1.0 : 0.75
                    opacity: index === picker.sel.currentPage ? 1.0 : 0.6
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            property real lastX
            onPressed: (m) => { lastX = m.x; picker.sel.dragging = true }
            onPositionChanged: (m) => { picker.sel.dragBy(m.x - lastX); lastX = m.x }
            onReleased: picker.sel.dragging = false
            onCanceled: picker.sel.dragging = false
        }
    }

    component PlayerRow: Column {
        id: row
        required property int player
        readonly property QtObject p: setup.panel
        spacing: 18
        TavuText {
            text: Lang.t(row.player === 1 ? "PLAYER_1" : "PLAYER_2", row.player === 1 ? "Player 1" : "Player 2")
            color: "#2B1D14"
            font.pixelSize: 54
        }
        Row {
            spacing: 24
            Rectangle {
                width: 480; height: 120; radius: 24
                color: "#FFFFFF"
                border.color: "#B9773E"; border.width: 4
                TextInput {
                    objectName: "player" + row.player + "InputField"
                    anchors.fill: parent
                    anchors.margins: 24
                    verticalAlignment: TextInput.AlignVCenter
                    font.family: App.fontFamily
                    font.pixelSize: 52
                    color: "#2B1D14"
                    maximumLength: 20
                    text: row.player === 1 ? row.p.player1InputField : row.p.player2InputField
                    onTextEdited: row.player === 1 ? row.p.player1InputField = text : row.p.player2InputField = text
                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: parent.text === ""
                        text: Lang.t("ENTER_NAME", "Enter name")
                        font: parent.font
                        color: "#998877"
                    }
                }
            }
            Rectangle {
                objectName: "player" + row.player + "Beed"
                width: 120; height: 120; radius: 24; color: "#F6D9A8"
                Image {
                    anchors.fill: parent; anchors.margins: 8
                    source: row.player === 1 ? row.p.player1BeedImage : row.p.player2BeedImage
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: row.player === 1 ? row.p.SetPlayer1BeedSelectionActive() : row.p.SetPlayer2BeedSelectionActive()
                }
            }
            Rectangle {
                objectName: "player" + row.player + "Avatar"
                width: 120; height: 120; radius: 60; color: "#23305E"
                Image {
                    anchors.fill: parent; anchors.margins: 6
                    source: row.player === 1 ? row.p.player1AvatarImage : row.p.player2AvatarImage
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: row.player === 1 ? row.p.SetPlayer1AvatarSelectionActive() : row.p.SetPlayer2AvatarSelectionActive()
                }
            }
        }
        Picker {
            objectName: "player" + row.player + "BeedSelectionPanel"
            visible: row.player === 1 ? row.p.player1BeedSelectionPanel : row.p.player2BeedSelectionPanel
            sel: row.player === 1 ? row.p.player1BeedPicker : row.p.player2BeedPicker
        }
        Picker {
            objectName: "player" + row.player + "AvatarSelectionPanel"
            visible: row.player === 1 ? row.p.player1AvatarSelectionPanel : row.p.player2AvatarSelectionPanel
            sel: row.player === 1 ? row.p.player1AvatarPicker : row.p.player2AvatarPicker
        }
    }

    Panel {
        width: 1000; height: 1500
        anchors.centerIn: parent
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 60
            spacing: 30
            TavuText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("ENTER_PLAYER_NAMES", "Enter player names")
                color: "#2B1D14"
                font.pixelSize: 66
            }
            PlayerRow { player: 1 }
            PlayerRow { player: 2 }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 60
            spacing: 40
            TavuButton {
                objectName: "playBtn"
                width: 400; height: 140; tone: "green"
                text: Lang.t("PLAY", "Play")
                onClicked: setup.panel.PlayBtnClick()
            }
            TavuButton {
                objectName: "cancelBtn"
                width: 400; height: 140; tone: "grey"
                text: Lang.t("CANCEL", "Cancel")
                onClicked: setup.panel.CancelBtnClick()
            }
        }
    }
}

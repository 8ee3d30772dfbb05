import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The tournament list (CustomTournamentScrollSnap): a carousel of tournament
// cards with arrows and indicators, the confirm panel of the entry fee, and
// over it the stages of the chosen tournament.
Item {
    id: panel
    objectName: "tournamentPanel"
    required property QtObject list
    readonly property QtObject snap: list.snap
    anchors.fill: parent
    visible: list.shown
    z: 15

    MouseArea { anchors.fill: parent }  // the home screen below takes no touches
    Image {
        anchors.fill: parent
        source: "qrc:/UI/menu_bg.png"
        fillMode: Image.PreserveAspectCrop
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: 200
        anchors.bottomMargin: 290

        RoundBackButton {
            objectName: "TournamentBackButton"
            x: 40; y: 10
            onClicked: panel.list.Close()
        }
        TavuText {
            objectName: "TournamentsTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 20
            height: 110
            text: Lang.t("TOURNAMENTS", "Tournaments")
            font.pixelSize: 80
            outlined: true
        }

        Carousel {
            id: cards
            objectName: "CustomTournamentScrollSnap"
            snap: panel.snap
            y: 160
            width: parent.width
            height: 1030
            model: panel.list.cards
            delegate: TournamentCard {
                snap: panel.snap
                viewWidth: cards.width
                y: 15
            }
        }

        // Previous and next: hidden on the first and last card.
        Repeater {
            model: [{ name: "previousButton", glyph: "‹", left: true },
                    { name: "nextButton", glyph: "›", left: false }]
            delegate: Rectangle {
                required property var modelData
                objectName: modelData.name
                visible: modelData.left ? panel.list.previousButton : panel.list.nextButton
                x: modelData.left ? 10 : parent.width - width - 10
                y: cards.y + cards.height / 2 - height / 2
                width: 110; height: 160; radius: 40
                color: "#CC23305E"
                TavuText { anchors.centerIn: parent; text: modelData.glyph; font.pixelSize: 110 }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { App.playClick(); modelData.left ? panel.snap.Previous() : panel.snap.Next() }
                }
            }
        }

        Row {
            objectName: "indicatorPanel"
            anchors.horizontalCenter: parent.horizontalCenter
            y: cards.y + cards.height + 20
            spacing: 22
            Repeater {
                model: panel.list.cards.length
                delegate: Rectangle {
                    required property int index
                    objectName: "indicator"
                    width: 34; height: 34; radius: 17
                    color: index === panel.snap.selectedIndex ? "#F5B83D" : "#66FFF4E0"
                    border.color: "#23305E"; border.width: 3
                }
            }
        }

        LoadingPanel { visible: panel.list.ui_LoadingPanel }
    }

    // The entry fee, asked once.
    Item {
        id: confirm
        objectName: "ui_ConfirmAlertPanel"
        anchors.fill: parent
        visible: panel.list.ui_ConfirmAlertPanel
        z: 40
        readonly property QtObject card: panel.list.selectedCard

        Rectangle { anchors.fill: parent; color: "#A6000000" }
        MouseArea { anchors.fill: parent; onClicked: panel.list.CancelConfirm() }
        Panel {
            width: 900; height: 760
            anchors.centerIn: parent
            MouseArea { anchors.fill: parent }
            Column {
                anchors.centerIn: parent
                width: parent.width - 140
                spacing: 34
                TavuText {
                    width: parent.width
                    text: Lang.t("ENTER_TOURNAMENT", "Enter the tournament?")
                    color: "#23305E"
                    font.pixelSize: 64
                    wrapMode: Text.WordWrap
                }
                TavuText {
                    objectName: "confirmTitle"
                    width: parent.width
                    text: confirm.card ? confirm.card.title : ""
                    color: "#6B3FA0"
                    font.pixelSize: 54
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 14
                    Image { source: "qrc:/UI/coin.png"; width: 90; height: 90; anchors.verticalCenter: parent.verticalCenter }
                    TavuText {
                        objectName: "confirmFee"
                        text: confirm.card ? confirm.card.entryFee : ""
                        color: "#D98E04"
                        font.pixelSize: 76
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                TavuText {
                    width: parent.width
                    text: Lang.t("ENTRY_FEE_ONCE", "You pay once and play every stage.")
                    color: "#2B1D14"
                    font.pixelSize: 38
                    font.weight: Font.Medium
                    wrapMode: Text.WordWrap
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 40
                    TavuButton {
                        objectName: "confirmCancelButton"
                        width: 320; height: 130
                        tone: "grey"
                        text: Lang.t("CANCEL", "Cancel")
                        onClicked: panel.list.CancelConfirm()
                    }
                    TavuButton {
                        objectName: "confirmAcceptButton"
                        width: 320; height: 130
                        tone: "green"
                        text: Lang.t("ENTER", "Enter")
                        onClicked: panel.list.IsPlayerInTournament()
                    }
                }
            }
        }
    }

    StagesPanel {
        stages: panel.list.ui_TournamentLevelsPanel
        z: 50
    }
}

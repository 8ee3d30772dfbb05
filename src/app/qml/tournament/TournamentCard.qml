import QtQuick
import Tavu
import Tavu.Services
import "../common"

// One tournament card (TournamentDetailsScript): picture, title, description,
// entry fee and prize, and the "entered" ribbon.
CarouselSlot {
    id: card
    required property QtObject modelData
    objectName: "Tournament_" + modelData.tournamentId
    width: 700
    height: 1000

    Panel {
        anchors.fill: parent

        Rectangle {
            id: pictureFrame
            x: 50; y: 50
            width: parent.width - 100; height: 340
            radius: 36
            color: "#6B3FA0"
            clip: true
            CachedImage {
                objectName: "image"
                anchors.fill: parent
                anchors.margins: 16
                address: card.modelData.image
                placeholder: "qrc:/UI/star_filled.png"
            }
        }

        TavuText {
            id: titleText
            objectName: "title"
            anchors.top: pictureFrame.bottom
            anchors.topMargin: 24
            width: parent.width - 80
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.modelData.title
            color: "#23305E"
            font.pixelSize: 66
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 36
        }
        TavuText {
            id: descText
            objectName: "desc"
            anchors.top: titleText.bottom
            anchors.topMargin: 12
            width: parent.width - 110
            height: 110
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.modelData.desc
            color: "#2B1D14"
            font.pixelSize: 38
            font.weight: Font.Medium
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
        }

        Row {
            id: amounts
            anchors.top: descText.bottom
            anchors.topMargin: 24
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            Repeater {
                model: [{ name: "entryFee", label: Lang.t("ENTRY_FEE", "Entry fee"), value: card.modelData.entryFee, tone: "#23305E" },
                        { name: "winPrize", label: Lang.t("WIN_PRIZE", "Prize"), value: card.modelData.winPrize, tone: "#6B3FA0" }]
                delegate: Rectangle {
                    required property var modelData
                    width: 270; height: 160; radius: 30
                    color: modelData.tone
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        TavuText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.label
                            font.pixelSize: 32
                            color: "#F6D9A8"
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 10
                            Image { source: "qrc:/UI/coin.png"; width: 64; height: 64; anchors.verticalCenter: parent.verticalCenter }
                            TavuText {
                                objectName: modelData.name
                                text: modelData.value
                                font.pixelSize: 54
                                color: "#F5B83D"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }

        TavuButton {
            objectName: "enterButton"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 60
            width: 480; height: 130
            tone: card.modelData.bottom_tournament_state ? "green" : "orange"
            text: card.modelData.bottom_tournament_state ? Lang.t("CONTINUE", "Continue") : Lang.t("ENTER", "Enter")
            onClicked: card.snap.ClickItem(card.index)
        }
    }

    // Entered: a ribbon across the picture's corner.
    Rectangle {
        objectName: "bottom_tournament_state"
        visible: card.modelData.bottom_tournament_state
        x: parent.width - width + 10; y: 20
        width: 260; height: 80; radius: 20
        color: "#7CC24E"
        border.color: "#FFF4E0"; border.width: 5
        rotation: 8
        TavuText {
            anchors.centerIn: parent
            text: "✓ " + Lang.t("ENTERED", "Entered")
            font.pixelSize: 40
            outlined: true
        }
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: card.snap.ClickItem(card.index)
    }
}

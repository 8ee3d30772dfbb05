import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "TournamentColours.js" as Colours

// One stage (T_LevelsScript): the header with its title and state text,
// which opens and closes the list of the stage's matches.
CarouselSlot {
    id: card
    required property QtObject modelData
    readonly property QtObject stage: modelData
    readonly property bool expanded: stage.isExpanded
    objectName: "Stage_" + stage.lvlId
    width: 780
    height: 1180

    Panel {
        id: frame
        width: parent.width
        height: Math.min(parent.height, header.height + (card.stage.isExpanded ? matchArea.height + 30 : 110) + 100)
        Behavior on height { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }

        Rectangle {
            id: header
            objectName: "headerButton"
            x: 40; y: 40
            width: parent.width - 80; height: 230
            radius: 40
            color: Colours.of(card.stage.colour)
            border.color: Colours.dark(card.stage.colour); border.width: 6

            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: 40
                width: parent.width - 150
                spacing: 10
                TavuText {
                    objectName: "title"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.stage.title
                    font.pixelSize: 62
                    outlined: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 32
                }
                TavuText {
                    objectName: "desc"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.stage.desc
                    font.pixelSize: 38
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            TavuText {
                objectName: "expandIcon"
                visible: !card.stage.isExpanded
                anchors.right: parent.right
                anchors.rightMargin: 36
                anchors.verticalCenter: parent.verticalCenter
                text: "▼"
                font.pixelSize: 56
                outlined: true
            }
            TavuText {
                visible: card.stage.isExpanded
                anchors.right: parent.right
                anchors.rightMargin: 36
                anchors.verticalCenter: parent.verticalCenter
                text: "▲"
                font.pixelSize: 56
                opacity: 0.6
            }
            MouseArea {
                anchors.fill: parent
                onClicked: { App.playClick(); card.stage.ExpandUI() }
            }
        }

        // Closed: one chip per match in the colour of its state.
        Flow {
            objectName: "matchChips"
            visible: !card.stage.isExpanded
            x: 40
            anchors.top: header.bottom
            anchors.topMargin: 30
            width: parent.width - 80
            spacing: 16
            Repeater {
                model: card.stage.matches
                delegate: Rectangle {
                    required property QtObject modelData
                    width: chipText.implicitWidth + 50; height: 70; radius: 35
                    color: Colours.of(modelData.colour)
                    border.color: Colours.dark(modelData.colour); border.width: 4
                    TavuText {
                        id: chipText
                        anchors.centerIn: parent
                        text: modelData.stageTitleText + (modelData.colour === "green" ? "  ✓" : modelData.colour === "red" ? "  ✗" : "")
                        font.pixelSize: 32
                        outlined: true
                    }
                }
            }
        }

        Flickable {
            id: matchArea
            objectName: "innerLevelsObj"
            visible: card.stage.isExpanded
            x: 40
            anchors.top: header.bottom
            anchors.topMargin: 40
            width: parent.width - 80
            // The stage's preferred height, no taller than its rows or the card.
            height: Math.min(card.stage.height, stageParent.height + 10, card.height - header.height - 170)
            contentHeight: stageParent.height
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: stageParent
                objectName: "stageParent"
                width: parent.width
                spacing: 40
                Repeater {
                    model: card.stage.matches
                    delegate: MatchRow {
                        required property QtObject modelData
                        match: modelData
                        width: stageParent.width
                    }
                }
                TavuText {
                    visible: card.stage.matches.length === 0
                    width: parent.width
                    text: Lang.t("NO_MATCHES", "No matches in this stage")
                    color: "#4A5568"
                    font.pixelSize: 40
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: card.snap.ClickItem(card.index)
    }
}

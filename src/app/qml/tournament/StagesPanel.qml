import QtQuick
import Tavu
import Tavu.Services
import "../common"

// The stages of the chosen tournament (CustomTStagesScrollSnap): the
// tournament's picture and title, and a carousel of its stage cards.
Item {
    id: panel
    objectName: "ui_TournamentLevelsPanel"
    required property QtObject stages
    anchors.fill: parent
    visible: stages.shown

    MouseArea { anchors.fill: parent }
    Image {
        anchors.fill: parent
        source: "qrc:/UI/menu_bg.png"
        fillMode: Image.PreserveAspectCrop
    }

    Item {
        anchors.fill: parent
        anchors.topMargin: 200
        anchors.bottomMargin: 290

        RoundBackButton {
            objectName: "ResetTournamentBackButton"
            x: 40; y: 10
            onClicked: panel.stages.backButton.ResetTournamentVal()
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.horizontalCenterOffset: 50
            y: 10
            spacing: 24
            Rectangle {
                width: 130; height: 130; radius: 30
                color: "#6B3FA0"
                border.color: "#F5B83D"; border.width: 5
                CachedImage {
                    objectName: "tournamentImage"
                    anchors.fill: parent
                    anchors.margins: 12
                    address: panel.stages.tournamentImage
                    fillMode: Image.PreserveAspectCrop
                    placeholder: "qrc:/UI/star_filled.png"
                }
            }
            TavuText {
                objectName: "tournamentTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 700)
                text: panel.stages.tournamentTitle
                font.pixelSize: 72
                outlined: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 36
            }
        }

        Carousel {
            id: cards
            objectName: "CustomTStagesScrollSnap"
            snap: panel.stages.snap
            y: 170
            width: parent.width
            height: 1200
            model: panel.stages.stages
            delegate: StageCard {
                snap: panel.stages.snap
                viewWidth: cards.width
                y: 10
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            spacing: 22
            Repeater {
                model: panel.stages.stages.length
                delegate: Rectangle {
                    required property int index
                    width: 30; height: 30; radius: 15
                    color: index === panel.stages.snap.selectedIndex ? "#F5B83D" : "#66FFF4E0"
                    border.color: "#23305E"; border.width: 3
                }
            }
        }

        LoadingPanel { visible: panel.stages.ui_LoadingPanel }
    }
}

import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "../match"

// "ReviewScene": the recent matches, and the replay of one with each move
// rated against perfect play. It draws what the controller exposes and
// forwards the buttons.
Item {
    id: screen
    property QtObject controller
    readonly property QtObject review: controller

    function ratingColor(rating) {
        return rating === "best" ? "#7CC24E" : rating === "good" ? "#4FC3F7" : rating === "mistake" ? "#E84A6F" : "#9AA4B4"
    }

    Image {
        anchors.fill: parent
        source: "qrc:/UI/match_bg.png"
        fillMode: Image.PreserveAspectCrop
    }

    TavuText {
        objectName: "reviewTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 70
        text: screen.review && !screen.review.listing ? screen.review.title : Lang.t("RECENT_MATCHES", "Recent Matches")
        font.pixelSize: 76
        outlined: true
    }

    // ---- The replay.
    Item {
        objectName: "reviewReplay"
        anchors.fill: parent
        visible: screen.review !== null && !screen.review.listing

        TavuText {
            objectName: "reviewResult"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 170
            text: screen.review ? screen.review.resultText : ""
            font.pixelSize: 42
            color: "#F5B83D"
        }

        Item {
            id: board
            objectName: "Board"
            width: 900; height: 900
            anchors.horizontalCenter: parent.horizontalCenter
            y: 270
            Rectangle { anchors.fill: parent; anchors.margins: -14; radius: 60; color: "#33000000" }
            Image {
                anchors.fill: parent
                source: screen.review ? screen.review.boardImage : ""
                mipmap: true
            }
            // The last move's trace: where it came from, where it went.
            Repeater {
                model: screen.review ? screen.review.allSpawnsPos : []
                delegate: Rectangle {
                    required property QtObject modelData
                    required property int index
                    readonly property bool traced: screen.review && (index === screen.review.lastFrom || index === screen.review.lastTo)
                    visible: traced
                    width: board.width * 0.17; height: width; radius: width / 2
                    x: modelData.position.x * board.width - width / 2
                    y: modelData.position.y * board.height - height / 2
                    color: index === screen.review.lastTo ? "#44FFFFFF" : "transparent"
                    border.color: screen.ratingColor(screen.review.rating)
                    border.width: 10
                }
            }
            Repeater {
                model: screen.review ? screen.review.beads : []
                delegate: Image {
                    required property QtObject modelData
                    objectName: modelData.objectName
                    source: modelData.picture
                    width: board.width * 0.13; height: width
                    x: modelData.position.x * board.width - width / 2
                    y: modelData.position.y * board.height - height / 2
                    z: 2
                    mipmap: true
                }
            }
        }

        // The move and its rating.
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 1210
            spacing: 22
            TavuText {
                objectName: "reviewMoveText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.review ? screen.review.moveText : ""
                font.pixelSize: 46
            }
            Rectangle {
                objectName: "reviewRating"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: screen.review && screen.review.ratingText !== ""
                width: ratingLabel.implicitWidth + 90; height: 92; radius: 46
                color: screen.ratingColor(screen.review ? screen.review.rating : "")
                border.color: "#FFF4E0"; border.width: 6
                TavuText {
                    id: ratingLabel
                    objectName: "reviewRatingText"
                    anchors.centerIn: parent
                    text: screen.review ? screen.review.ratingText : ""
                    font.pixelSize: 50
                    outlined: true
                }
            }
            // Every turn's rating, the current one raised.
            Row {
                objectName: "reviewRatingStrip"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Repeater {
                    model: screen.review ? screen.review.ratings : []
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        width: Math.min(40, 900 / Math.max(1, screen.review.stepCount) - 8)
                        height: index === screen.review.step - 1 ? 52 : 32
                        anchors.bottom: parent.bottom
                        radius: 8
                        color: screen.ratingColor(modelData)
                        border.color: "#23305E"; border.width: 3
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 1560
            spacing: 30
            TavuButton {
                objectName: "reviewBackBtn"
                width: 220; height: 140; tone: "blue"
                text: "◀"
                enabled: screen.review && screen.review.step > 0
                onClicked: screen.review.back()
            }
            TavuButton {
                objectName: "reviewPlayBtn"
                width: 300; height: 140; tone: "green"
                text: screen.review && screen.review.playing ? "II" : "▶ ▶"
                onClicked: screen.review.play()
            }
            TavuButton {
                objectName: "reviewForwardBtn"
                width: 220; height: 140; tone: "blue"
                text: "▶"
                enabled: screen.review && screen.review.step < screen.review.stepCount
                onClicked: screen.review.forward()
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 1730
            spacing: 30
            TavuButton {
                objectName: "reviewListBtn"
                width: 420; height: 120; tone: "orange"
                text: Lang.t("RECENT_MATCHES", "Recent Matches")
                onClicked: screen.review.showList()
            }
            TavuButton {
                objectName: "reviewCloseBtn"
                width: 420; height: 120; tone: "blue"
                text: Lang.t("MAIN_MENU", "Main Menu")
                onClicked: screen.review.close()
            }
        }
    }

    // ---- The list of recent matches.
    Item {
        objectName: "RecentMatchesPanel"
        anchors.fill: parent
        visible: screen.review !== null && screen.review.listing

        Panel {
            width: 980; height: 1450
            anchors.horizontalCenter: parent.horizontalCenter
            y: 200

            TavuText {
                objectName: "recordsError"
                visible: text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                y: 50
                width: parent.width - 120
                wrapMode: Text.WordWrap
                text: screen.review ? screen.review.recordsError : ""
                color: "#E84A6F"
                font.pixelSize: 36
            }
            TavuText {
                objectName: "noMatchesText"
                visible: screen.review && screen.review.matches.length === 0
                anchors.centerIn: parent
                text: Lang.t("NO_MATCHES_YET", "No finished matches yet.")
                color: "#6B3FA0"
                font.pixelSize: 50
            }
            ListView {
                anchors.fill: parent
                anchors.margins: 60
                anchors.topMargin: 130
                clip: true
                spacing: 20
                model: screen.review ? screen.review.matches : []
                delegate: Item {
                    required property var modelData
                    required property int index
                    objectName: "RecentMatch_" + index
                    width: ListView.view.width
                    height: 170
                    Rectangle {
                        anchors.fill: parent
                        radius: 36
                        color: area.pressed ? "#F6D9A8" : "#FFF4E0"
                        border.color: "#B9773E"; border.width: 4
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 40
                        width: parent.width - 140
                        spacing: 8
                        Row {
                            spacing: 20
                            TavuText {
                                width: Math.min(implicitWidth, 560)
                                elide: Text.ElideRight
                                text: modelData.title
                                color: "#23305E"
                                font.pixelSize: 48
                                horizontalAlignment: Text.AlignLeft
                            }
                            // A hint was used in this match.
                            Rectangle {
                                visible: modelData.hintUsed
                                anchors.verticalCenter: parent.verticalCenter
                                width: hintTag.implicitWidth + 36; height: 50; radius: 25
                                color: "#FF7A59"
                                TavuText {
                                    id: hintTag
                                    anchors.centerIn: parent
                                    text: Lang.t("HINT", "Hint")
                                    font.pixelSize: 30
                                }
                            }
                        }
                        TavuText {
                            width: parent.width
                            elide: Text.ElideRight
                            text: modelData.subtitle
                            color: "#6B3FA0"
                            font.pixelSize: 32
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    TavuText {
                        anchors.right: parent.right
                        anchors.rightMargin: 40
                        anchors.verticalCenter: parent.verticalCenter
                        text: "▶"
                        color: "#FF7A59"
                        font.pixelSize: 60
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        onClicked: { App.playClick(); screen.review.select(modelData.id) }
                    }
                }
            }
        }
        TavuButton {
            objectName: "reviewListCloseBtn"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 1720
            width: 560; height: 130; tone: "blue"
            text: Lang.t("MAIN_MENU", "Main Menu")
            onClicked: screen.review.close()
        }
    }

    Connections {
        target: App
        function onBackRequested() { if (screen.review) screen.review.close() }
    }
}

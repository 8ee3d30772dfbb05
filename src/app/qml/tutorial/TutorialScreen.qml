import QtQuick
import Tavu
import Tavu.Services
import "../common"
import "../match"

// The one lesson screen of "TutorialScene1" .. "TutorialScene4"; the
// controller's lesson number configures it. It draws the staged board, the
// hint bead and hand, the message boxes, the lesson card and the end panel,
// and forwards the pointer and the buttons.
Item {
    id: screen
    property QtObject controller
    readonly property QtObject script: controller ? controller.tutorialScript : null
    readonly property int lesson: controller ? controller.lesson : 1

    Image {
        anchors.fill: parent
        source: "qrc:/UI/match_bg.png"
        fillMode: Image.PreserveAspectCrop
    }

    // The lesson card (page 0 of the screen's GUIManager).
    Panel {
        objectName: "lessonPanel"
        visible: screen.controller && screen.controller.lessonPanel.visible
        width: 1000; height: 330
        anchors.horizontalCenter: parent.horizontalCenter
        y: 200
        Column {
            anchors.centerIn: parent
            width: parent.width - 120
            spacing: 18
            TavuText {
                objectName: "lessonTitle"
                width: parent.width
                text: Lang.t("LESSON_" + screen.lesson + "_TITLE", "Lesson " + screen.lesson)
                color: "#23305E"
                font.pixelSize: 64
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 36
            }
            TavuText {
                objectName: "lessonText"
                width: parent.width
                wrapMode: Text.WordWrap
                text: Lang.t("LESSON_" + screen.lesson + "_TEXT", "")
                color: "#6B3FA0"
                font.pixelSize: 44
            }
        }
    }

    // Where the player is: one dot per lesson.
    Row {
        objectName: "lessonDots"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 90
        spacing: 26
        Repeater {
            model: 4
            delegate: Rectangle {
                required property int index
                width: 40; height: 40; radius: 20
                color: index + 1 <= screen.lesson ? "#F5B83D" : "#55FFF4E0"
                border.color: "#23305E"; border.width: 5
            }
        }
    }

    TavuButton {
        objectName: "tutorialSkipBtn"
        anchors.right: parent.right
        anchors.rightMargin: 40
        y: 50
        width: 240; height: 110
        tone: "blue"
        text: Lang.t("SKIP", "Skip")
        onClicked: screen.controller.skip()
    }

    MessageBox {
        objectName: "p2ErrorObj"
        box: screen.script ? screen.script.p2ErrorObj : null
        y: 560
    }

    Item {
        id: board
        objectName: "Board"
        width: 940
        height: 940
        anchors.horizontalCenter: parent.horizontalCenter
        y: 660

        Rectangle {
            anchors.fill: parent
            anchors.margins: -14
            radius: 60
            color: "#33000000"
        }
        Image {
            objectName: "boardImage"
            anchors.fill: parent
            source: screen.controller ? screen.controller.boardImage : ""
            mipmap: true
        }

        function pointAt(x, y) {
            const points = screen.script.allSpawnsPos
            let best = -1
            let bestDistance = width * 0.11
            for (let i = 0; i < points.length; ++i) {
                const dx = points[i].position.x * width - x
                const dy = points[i].position.y * height - y
                const d = Math.sqrt(dx * dx + dy * dy)
                if (d < bestDistance) {
                    best = i
                    bestDistance = d
                }
            }
            return best
        }

        Repeater {
            model: screen.script ? screen.script.allSpawnsPos : []
            delegate: BoardPoint { boardSize: board.width }
        }
        Repeater {
            model: screen.script ? screen.script.beads : []
            delegate: BeadItem {
                boardSize: board.width
                controller: screen.controller
                pointAt: board.pointAt
            }
        }
        // The hint beads slide along the move to try.
        Repeater {
            model: screen.script ? screen.script.hintBeads : []
            delegate: Image {
                required property QtObject modelData
                objectName: modelData.objectName
                visible: modelData.visible
                source: modelData.picture
                opacity: modelData.opacity
                width: board.width * 0.13
                height: width
                x: modelData.position.x * board.width - width / 2
                y: modelData.position.y * board.height - height / 2
                z: 3
                mipmap: true
            }
        }
        // The pointing hand rests its fingertip just below the hinted bead.
        Image {
            objectName: "handIconObj"
            readonly property QtObject hand: screen.script ? screen.script.handIconObj : null
            visible: hand !== null && hand.visible
            source: "qrc:/UI/hand.png"
            width: 160; height: 200
            x: hand ? hand.position.x * board.width - 62 + 10 : 0
            y: hand ? hand.position.y * board.height - 8 + 30 : 0
            z: 4
            mipmap: true
        }
    }

    // The overlay of the dragged bead, above everything on the board.
    Item {
        objectName: "DragAndDropCanvas"
        x: board.x; y: board.y
        width: board.width; height: board.height
        z: 100
        Image {
            objectName: "Icon"
            readonly property QtObject icon: screen.controller ? screen.controller.dragIcon : null
            visible: icon && icon.visible
            source: icon ? icon.picture : ""
            width: board.width * 0.15
            height: width
            x: icon ? icon.position.x * board.width - width / 2 : 0
            y: icon ? icon.position.y * board.height - height / 2 : 0
            mipmap: true
        }
    }

    MessageBox {
        objectName: "p1ErrorObj"
        box: screen.script ? screen.script.p1ErrorObj : null
        y: 1630
    }

    TavuButton {
        objectName: "tutorialNextBtn"
        visible: screen.script && screen.script.stepDone && screen.controller.hasNextLesson
        anchors.horizontalCenter: parent.horizontalCenter
        y: 1740
        width: 560; height: 140
        tone: "green"
        text: Lang.t("NEXT", "Next")
        onClicked: screen.controller.next()
    }

    // The end of the last lesson.
    Item {
        objectName: "tutorialEndPanel"
        anchors.fill: parent
        visible: screen.script && screen.script.tutorialEndPanel.visible
        z: 50
        MouseArea { anchors.fill: parent }
        Rectangle { anchors.fill: parent; color: "#23305E"; opacity: 0.7 }
        Panel {
            width: 900; height: 900
            anchors.centerIn: parent
            Column {
                anchors.centerIn: parent
                spacing: 40
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "qrc:/UI/star_filled.png"
                    width: 220; height: 220
                    NumberAnimation on rotation { from: -8; to: 8; duration: 900; loops: Animation.Infinite; easing.type: Easing.InOutSine }
                }
                TavuText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 740
                    wrapMode: Text.WordWrap
                    text: Lang.t("TUTORIAL_COMPLETED", "Well done!\nYou are ready to play.")
                    color: "#23305E"
                    font.pixelSize: 62
                }
                TavuButton {
                    objectName: "tutorialDoneBtn"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 600; height: 150
                    tone: "green"
                    text: Lang.t("LETS_PLAY", "Let's Play")
                    onClicked: screen.controller.done()
                }
            }
        }
    }

    // The device's back button leaves the lessons, as the skip button does.
    Connections {
        target: App
        function onBackRequested() { if (screen.controller) screen.controller.skip() }
    }
}

import QtQuick
import Tavu
import "../common"

// One side beside the board: avatar with its turn clock, name, turn label or
// message, skip icons, and (two-person matches) the stopwatch.
Item {
    id: panel
    required property bool upper
    property string avatar
    property string name
    property string turnText
    property bool turnVisible
    property string errorText
    property bool errorVisible
    property bool clockVisible
    property real clockFill
    property string clockText
    property var lifeGroup: []
    property bool showSkips: true
    property string lastTurnTime
    property bool lastTurnTimeVisible
    property string prefix: upper ? "P2" : "P1"
    width: 1000
    height: 260

    Panel {
        anchors.fill: parent
        opacity: 0.96
    }

    // Avatar with the clock ring.
    Item {
        id: face
        width: 200
        height: 200
        anchors.verticalCenter: parent.verticalCenter
        x: 34
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "#23305E"
        }
        Image {
            anchors.fill: parent
            anchors.margins: 12
            source: panel.avatar
            fillMode: Image.PreserveAspectFit
            mipmap: true
        }
        Canvas {
            id: ring
            objectName: panel.prefix + "_clockFill"
            anchors.fill: parent
            visible: panel.clockVisible
            property real fill: panel.clockFill
            onFillChanged: requestPaint()
            onVisibleChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 16
                ctx.strokeStyle = fill > 0.3 ? "#7CC24E" : "#E84A6F"
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, width / 2 - 8, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fill)
                ctx.stroke()
            }
        }
        Rectangle {
            visible: panel.clockVisible
            width: 92; height: 92; radius: 46
            color: "#23305E"
            border.color: "#FFF4E0"; border.width: 5
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: -14
            TavuText {
                objectName: panel.prefix + "_clockText"
                anchors.centerIn: parent
                text: panel.clockText
                font.pixelSize: 50
            }
        }
    }

    Column {
        anchors.left: face.right
        anchors.leftMargin: 36
        anchors.right: skips.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        TavuText {
            objectName: panel.prefix + "_name"
            text: panel.name
            color: "#2B1D14"
            font.pixelSize: 64
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            elide: Text.ElideRight
        }
        Item {
            width: parent.width
            height: 84
            Rectangle {
                objectName: panel.prefix + "_turnPanel"
                visible: panel.turnVisible && !panel.errorVisible && panel.turnText !== ""
                height: 76
                width: turnLabel.implicitWidth + 60
                radius: 38
                color: "#2BB3A3"
                TavuText {
                    id: turnLabel
                    objectName: panel.prefix + "_turnText"
                    anchors.centerIn: parent
                    text: panel.turnText
                    font.pixelSize: 44
                }
            }
            Rectangle {
                objectName: panel.prefix + "_errorPanel"
                visible: panel.errorVisible
                width: parent.width
                height: errorLabel.implicitHeight + 24
                radius: 24
                color: "#E84A6F"
                TavuText {
                    id: errorLabel
                    objectName: panel.prefix + "_errorText"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: panel.errorText
                    wrapMode: Text.WordWrap
                    font.pixelSize: 34
                }
            }
        }
        TavuText {
            objectName: panel.prefix + "_lastTurnTime"
            visible: panel.lastTurnTimeVisible
            text: panel.lastTurnTime
            color: "#23305E"
            font.pixelSize: 38
            horizontalAlignment: Text.AlignLeft
        }
    }

    Row {
        id: skips
        objectName: panel.prefix + "_lifeGroup"
        visible: panel.showSkips
        anchors.right: parent.right
        anchors.rightMargin: 36
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Repeater {
            model: panel.lifeGroup
            delegate: Item {
                required property QtObject modelData
                required property int index
                visible: modelData.visible
                width: 76; height: 110
                Image {
                    width: 76; height: 76
                    source: index === 3 ? "qrc:/UI/skip_off.png" : (modelData.used ? "qrc:/UI/skip_off.png" : "qrc:/UI/skip_on.png")
                    opacity: index === 3 ? 0.6 : 1
                }
                // The penalty of an online skip ("-50").
                Rectangle {
                    visible: modelData.text !== ""
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.max(70, penaltyText.implicitWidth + 16); height: 38; radius: 19
                    color: "#E84A6F"
                    TavuText {
                        id: penaltyText
                        objectName: panel.prefix + "_penaltyText_" + index
                        anchors.centerIn: parent
                        text: modelData.text
                        font.pixelSize: 30
                    }
                }
            }
        }
    }
}

import QtQuick

// The frame of the game's alerts: the screen dimmed behind a cream panel
// with a title, a message and a row of buttons. With an `icon`, a round
// badge showing it sits on the panel's top edge, half over the panel.
// Touches on the dimmed part are reported as `outsideTouched` (and never
// reach the screen below); touches on the panel or its badge as
// `panelTouched`.
Item {
    id: alert
    property alias title: titleLabel.text
    property alias message: messageLabel.text
    property url icon
    default property alias buttons: buttonRow.data
    signal outsideTouched()
    signal panelTouched()

    anchors.fill: parent
    z: 1000

    Rectangle {
        anchors.fill: parent
        color: "#A6000000"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: alert.outsideTouched()
    }

    Panel {
        id: panel
        objectName: "AlertPanel"
        width: 900
        height: Math.max(620, content.implicitHeight + content.anchors.topMargin + 70)
        anchors.centerIn: parent
        // The alert zooms in as it appears.
        scale: 1
        NumberAnimation on scale { from: 0.6; to: 1; duration: 220; easing.type: Easing.OutBack }

        MouseArea {
            anchors.fill: parent
            onClicked: alert.panelTouched()
        }

        Column {
            id: content
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            // Below the badge's lower half when there is one.
            anchors.topMargin: badge.visible ? badge.height / 2 + 64 : 80
            width: parent.width - 140
            spacing: 44

            TavuText {
                id: titleLabel
                objectName: "titleText"
                width: parent.width
                color: "#2B1D14"
                font.pixelSize: 72
                wrapMode: Text.WordWrap
            }
            TavuText {
                id: messageLabel
                objectName: "messageText"
                width: parent.width
                color: "#5A3E2B"
                font.pixelSize: 46
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
                lineHeight: 1.1
            }
            Row {
                id: buttonRow
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 40
            }
        }
    }

    Item {
        id: badge
        objectName: "AlertBadge"
        width: 220
        height: 220
        anchors.horizontalCenter: panel.horizontalCenter
        anchors.verticalCenter: panel.top
        visible: alert.icon.toString() !== ""

        MouseArea {
            anchors.fill: parent
            onClicked: alert.panelTouched()
        }
        // A soft shadow under the badge.
        Repeater {
            model: 3
            Rectangle {
                required property int index
                width: badge.width + index * 8
                height: width
                radius: width / 2
                x: (badge.width - width) / 2
                y: (badge.height - height) / 2 + 10
                color: "#23305E"
                opacity: 0.16
            }
        }
        // The cream rim with a thin warm outline.
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "#FFF4E0"
            border.color: "#C2772E"
            border.width: 4
        }
        Rectangle {
            id: disc
            anchors.centerIn: parent
            width: parent.width - 32
            height: width
            radius: width / 2
            border.color: "#D2552F"
            border.width: 3
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#FFB36B" }
                GradientStop { position: 0.55; color: "#FF7A59" }
                GradientStop { position: 1.0; color: "#E2553A" }
            }
        }
        // Gloss over the disc's upper part.
        Rectangle {
            width: disc.width * 0.72
            height: disc.height * 0.4
            radius: height / 2
            anchors.horizontalCenter: disc.horizontalCenter
            y: disc.y + 10
            color: "#FFFFFF"
            opacity: 0.18
        }
        Image {
            anchors.centerIn: disc
            width: 150
            height: 150
            source: alert.icon
            sourceSize: Qt.size(192, 192)
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }
    }
}

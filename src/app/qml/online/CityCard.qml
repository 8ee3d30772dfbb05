import QtQuick
import Tavu
import Tavu.Services
import "../common"

// One city of the carousel (objectName "City_<id>"): its picture, name, the
// entry fee, the prize and the price of a skip, and the play button on the
// selected card.
Item {
    id: card
    required property QtObject city
    objectName: city.objectName
    width: 700
    height: 1100
    readonly property real distance: Math.abs(city.displacement)
    scale: 1 - 0.16 * distance
    opacity: 1 - 0.45 * distance
    z: 10 - distance

    Panel {
        anchors.fill: parent
    }

    // The picture, framed.
    Rectangle {
        id: frame
        x: 40; y: 40
        width: parent.width - 80
        height: 420
        radius: 34
        color: "#23305E"
        clip: true
        Image {
            anchors.fill: parent
            anchors.margins: 10
            visible: card.city.pictureAddress === ""
            source: card.city.casinoImage
            fillMode: Image.PreserveAspectCrop
            mipmap: true
        }
        CachedImage {
            anchors.fill: parent
            anchors.margins: 10
            visible: card.city.pictureAddress !== ""
            address: card.city.pictureAddress
            placeholder: card.city.casinoImage
            fillMode: Image.PreserveAspectCrop
        }
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 22
            height: 84
            width: cityLabel.implicitWidth + 70
            radius: 42
            color: "#CC23305E"
            border.color: "#F5B83D"; border.width: 4
            TavuText {
                id: cityLabel
                anchors.centerIn: parent
                text: card.city.cityName.charAt(0).toUpperCase() + card.city.cityName.slice(1)
                font.pixelSize: 50
            }
        }
    }

    component Stake: Item {
        id: stake
        property string label
        property string amount
        property string amountName
        property color tint: "#23305E"
        width: card.width - 120
        height: 104
        anchors.horizontalCenter: parent.horizontalCenter
        Rectangle {
            anchors.fill: parent
            radius: 52
            color: "#FFFFFF"
            opacity: 0.55
        }
        TavuText {
            anchors.left: parent.left
            anchors.leftMargin: 40
            anchors.verticalCenter: parent.verticalCenter
            text: stake.label
            color: "#5A4636"
            font.pixelSize: 42
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 30
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            TavuText {
                objectName: stake.amountName
                anchors.verticalCenter: parent.verticalCenter
                text: stake.amount
                color: stake.tint
                font.pixelSize: 56
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/UI/coin.png"
                width: 70; height: 70
                mipmap: true
            }
        }
    }

    Column {
        y: frame.y + frame.height + 30
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 20
        Stake {
            label: Lang.t("WIN_PRIZE", "Win prize")
            amount: card.city.winAmtText
            amountName: "winAmtText"
            tint: "#2E8B3E"
        }
        Stake {
            label: Lang.t("ENTRY_FEE", "Entry fee")
            amount: card.city.entryAmtText
            amountName: "entryAmtText"
        }
        Stake {
            label: Lang.t("PENALTY", "Penalty")
            amount: card.city.penaltyAmtText
            amountName: "penaltyAmtText"
            tint: "#C8324F"
        }
    }

    TavuButton {
        objectName: "PlayCityButton"
        visible: card.city.selected
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 44
        width: 480; height: 136
        tone: "green"
        text: Lang.t("PLAY", "Play")
        onClicked: card.city.click()
    }
}

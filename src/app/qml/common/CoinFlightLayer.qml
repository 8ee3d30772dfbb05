import QtQuick

// Draws the coins of a coin-flight component (positions are fractions of the
// layer): the skip coins of an online match, the pot of the matchmaking panel.
Item {
    id: layer
    property QtObject flights
    property real coinSize: 84

    Repeater {
        model: layer.flights ? layer.flights.coins : []
        delegate: Image {
            required property QtObject modelData
            visible: modelData.visible
            source: "qrc:/UI/coin.png"
            width: layer.coinSize
            height: layer.coinSize
            x: modelData.position.x * layer.width - width / 2
            y: modelData.position.y * layer.height - height / 2
            mipmap: true
        }
    }
}

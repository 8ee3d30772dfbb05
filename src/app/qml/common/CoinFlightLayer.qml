import QtQuick

// Draws the coins of a coin-flight component (positions are fractions of the
// layer): the skip coins of an online match, the pot of the matchmaking panel.
Item {
    id: flightLayer
    property QtObject flights
    property real coinSize: 84

    Repeater {
        model: flightLayer.flights ? flightLayer.flights.coins : []
        delegate: Image {
            required property QtObject modelData
            visible: modelData.visible
            source: "qrc:/UI/coin.png"
            width: flightLayer.coinSize
            height: flightLayer.coinSize
            x: modelData.position.x * flightLayer.width - width / 2
            y: modelData.position.y * flightLayer.height - height / 2
            mipmap: true
        }
    }
}

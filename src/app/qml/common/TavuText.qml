import QtQuick
import Tavu

// Text in the game's font and colours.
Text {
    property bool outlined: false
    font.family: App.fontFamily
    font.pixelSize: 48
    font.weight: Font.Bold
    color: "#FFF4E0"
    style: outlined ? Text.Outline : Text.Normal
    styleColor: "#23305E"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}

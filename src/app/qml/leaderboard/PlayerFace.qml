import QtQuick
import "../common"

// A player's round picture: the social picture when there is one (through
// the picture cache), otherwise the built-in avatar; `ring` colours the rim.
Rectangle {
    id: face
    property string address
    property string avatar
    property color ring: "#F5B83D"
    radius: width / 2
    color: "#FFF4E0"
    border.color: ring
    border.width: Math.max(4, width / 22)

    CachedImage {
        objectName: "profileImage"
        anchors.fill: parent
        anchors.margins: face.border.width + 4
        address: face.address
        source: face.address ? "" : face.avatar
        placeholder: face.avatar
    }
}

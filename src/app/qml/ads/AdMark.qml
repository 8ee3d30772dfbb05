import QtQuick
import Tavu.Services
import "../common"

// The small yellow "Ad" tag on every ad.
Rectangle {
    width: mark.implicitWidth + height * 0.6
    radius: height * 0.2
    color: "#FFC83D"
    border.color: "#23305E"
    border.width: 3
    TavuText {
        id: mark
        anchors.centerIn: parent
        text: Lang.t("AD_MARK", "Ad")
        color: "#23305E"
        font.pixelSize: parent.height * 0.62
    }
}

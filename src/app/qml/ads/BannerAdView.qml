import QtQuick
import "../common"

// The top banner: the creative on a black strip, with a small "Ad" mark.
Rectangle {
    id: banner
    required property QtObject network
    color: "black"
    visible: network !== null && network.bannerShown
    z: 50

    Image {
        id: creative
        objectName: "BannerAdImage"
        anchors.fill: parent
        source: banner.network ? banner.network.bannerImage : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: false
    }
    AdMark {
        x: (banner.width - creative.paintedWidth) / 2 + 6
        y: 6
        height: Math.max(28, banner.height * 0.36)
    }
    MouseArea {
        anchors.fill: parent
        onClicked: banner.network.click("banner")
    }
}

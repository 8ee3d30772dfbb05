import QtQuick
import Tavu.Ads
import "../common"

// The medium-rectangle ad inside a panel: shown while `shown` holds. The
// frame stays away when there is no ad service.
Item {
    id: mrec
    property bool shown: false
    property QtObject network: Ads.network
    width: 600
    height: 500

    LoadBannerAd {
        shown: mrec.shown
        bannerAdArea: frame
    }

    Rectangle {
        id: frame
        objectName: "MRecAdArea"
        anchors.fill: parent
        color: "black"
        radius: 16
        border.color: "#FFC83D"
        border.width: 4
        visible: false
        opacity: mrec.network && mrec.network.mrecShown ? 1 : 0

        Image {
            anchors.fill: parent
            anchors.margins: 8
            source: mrec.network ? mrec.network.mrecImage : ""
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        AdMark {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 12
            height: 40
        }
        MouseArea {
            anchors.fill: parent
            onClicked: mrec.network.click("mrec")
        }
    }
}

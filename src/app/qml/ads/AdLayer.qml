import QtQuick
import Tavu
import Tavu.Ads
import Tavu.Services
import "../common"

// The ads drawn over every screen: the banner along the top edge and the
// full-screen interstitial or rewarded ad. The ad network decides what shows.
Item {
    id: layer
    // The window's width in pixels, which sets the banner's height.
    property int screenWidth
    readonly property QtObject network: Ads.network

    BannerAdHeight {
        id: bannerHeight
        screenWidth: layer.screenWidth
    }

    BannerAdView {
        objectName: "BannerAd"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: bannerHeight.height * Ads.unitPixels
        network: layer.network
    }

    FullScreenAdView {
        objectName: layer.network && layer.network.fullScreen === "rewarded" ? "RewardedAd" : "InterstitialAd"
        anchors.fill: parent
        network: layer.network
    }
}

/*
 * Connects QML to the ad state. The network object lives in one file-level pointer that AdViews
 * objects read, and setNetwork tells the living ones when it changes. The two helper types are
 * independent of that pointer: one turns a screen width into a banner height, the other turns a
 * panel's visibility into show and hide calls on AdManager.
 */
#include "services/ads/AdViews.h"

#include "services/ads/AdManager.h"
#include "services/ads/AdsLog.h"

#include <QQmlEngine>

#include <vector>

namespace tavu {

namespace {
QPointer<QObject> g_network;
std::vector<AdViews*> g_views;
}  // namespace

AdViews::AdViews() {
    g_views.push_back(this);
}

AdViews::~AdViews() {
    std::erase(g_views, this);
}

AdViews* AdViews::create(QQmlEngine*, QJSEngine*) {
    auto* views = new AdViews;
    QQmlEngine::setObjectOwnership(views, QQmlEngine::JavaScriptOwnership);
    return views;
}

QObject* AdViews::network() const {
    return g_network;
}

void AdViews::setNetwork(QObject* network) {
    g_network = network;
    for (AdViews* views : g_views)
        emit views->networkChanged();
}

int BannerAdHeight::HeightFor(int screenWidthPixels) {
    // The limit itself counts as narrow: 720 gives 25 and 721 gives 45. A width never set is 0 and
    // so gives 25.
    return screenWidthPixels <= kNarrowScreenPixels ? kNarrowHeight : kWideHeight;
}

void BannerAdHeight::setScreenWidth(int width) {
    if (width == screenWidth_)
        return;
    screenWidth_ = width;
    emit heightChanged();
}

void BannerAdHeight::componentComplete() {
    qCInfo(lcAds).noquote() << "TAVU_Banner Ad GetBannerHeight : " + QString::number(height());
}

// A panel destroyed while shown never receives setShown(false), so the ad is hidden here.
LoadBannerAd::~LoadBannerAd() {
    if (shown_)
        OnDisable();
}

void LoadBannerAd::setShown(bool shown) {
    if (shown == shown_)
        return;
    shown_ = shown;
    if (shown)
        OnEnable();
    else
        OnDisable();
    emit shownChanged();
}

void LoadBannerAd::OnEnable() {
    qCInfo(lcAds) << "LoadBannerAd OnEnable";
    // The frame is hidden first and comes back only when there is an AdManager, so no empty frame
    // stays visible without one.
    if (bannerAdArea_)
        bannerAdArea_->setProperty("visible", false);
    if (auto* ads = AdManager::instance()) {
        if (bannerAdArea_)
            bannerAdArea_->setProperty("visible", true);
        ads->ShowBannerMRec();
    }
}

void LoadBannerAd::OnDisable() {
    qCInfo(lcAds) << "LoadBannerAd OnDisable";
    if (auto* ads = AdManager::instance())
        ads->HideBannerMRec();
}

}  // namespace tavu

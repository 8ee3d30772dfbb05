/*
 * Passes ad requests on to the current AdManager, looked up anew on each call, and answers as "no
 * ad" when there is none.
 */
#include "AdServices.h"

#include "services/ads/AdManager.h"

namespace tavu::app {

bool AdServices::HasRewardedAd() const {
    auto* ads = AdManager::instance();
    return ads && ads->IsRewardedAvailable();
}

void AdServices::ShowRewarded(std::function<void()> onSuccess, std::function<void()> onFailure) {
    if (auto* ads = AdManager::instance())
        ads->ShowRewarded(std::move(onSuccess), std::move(onFailure));
    else if (onFailure)
        onFailure();
}

void AdServices::ShowBanner() {
    if (auto* ads = AdManager::instance())
        ads->ShowBanner();
}

void AdServices::HideBanner() {
    if (auto* ads = AdManager::instance())
        ads->HideBanner();
}

bool AdServices::ShowInterstitial(std::function<void()> closed) {
    auto* ads = AdManager::instance();
    // On false from the first two checks, closed is never called, so the caller has to carry on by
    // itself.
    return ads && ads->IsInterstitialAvailable() && ads->ShowInterstitial(std::move(closed));
}

}  // namespace tavu::app

#pragma once

#include "accounts/AdService.h"
#include "shell/startup/SceneManagerScript.h"

namespace tavu::app {

// Hands the screens' ad requests to the ad service of the run, when there is
// one: the dashboard's and the wallet's rewarded ads and banner, and the
// interstitials of the scene navigation.
class AdServices final : public accounts::IAdService, public IInterstitialAds {
public:
    bool HasRewardedAd() const override;
    void ShowRewarded(std::function<void()> onSuccess, std::function<void()> onFailure) override;
    void ShowBanner() override;
    void HideBanner() override;
    // Only an interstitial that is ready is asked for; the service then
    // decides whether it is time for one.
    bool ShowInterstitial(std::function<void()> closed) override;
};

}  // namespace tavu::app

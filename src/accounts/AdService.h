#pragma once

#include <functional>

namespace tavu::accounts {

// What the dashboard and the wallet need of the ad service: rewarded ads and
// the banner. The game has no ad network yet; until one is plugged in,
// NoAdService stands in and never has an ad.
class IAdService {
public:
    virtual ~IAdService() = default;
    virtual bool HasRewardedAd() const = 0;
    // Shows a rewarded ad; `onSuccess` runs when the player earned the reward,
    // `onFailure` (when given) when no ad could be shown or it was cut short.
    virtual void ShowRewarded(std::function<void()> onSuccess, std::function<void()> onFailure) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    // The service of the run: the one installed (tests install their own),
    // else the stand-in without ads. Null restores the stand-in.
    static IAdService* Instance();
    static void setInstance(IAdService* service) { instance_ = service; }

private:
    inline static IAdService* instance_ = nullptr;
};

// No ad network: every rewarded ad fails, the banner stays away.
class NoAdService final : public IAdService {
public:
    bool HasRewardedAd() const override { return false; }
    void ShowRewarded(std::function<void()>, std::function<void()> onFailure) override {
        if (onFailure)
            onFailure();
    }
    void ShowBanner() override {}
    void HideBanner() override {}
};

inline IAdService* IAdService::Instance() {
    static NoAdService none;
    return instance_ ? instance_ : &none;
}

}  // namespace tavu::accounts

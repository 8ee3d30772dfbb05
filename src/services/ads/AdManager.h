#pragma once

// The game's one ad service: it initialises the ad network, keeps one
// interstitial and one rewarded ad loaded (retrying failed loads with a
// growing wait), decides when another interstitial may be shown and calls the
// requester back when an ad ends. Kept for the whole run.
//
//   if (auto* ads = AdManager::instance()) ads->ShowBanner();
//   AdManager::instance()->ShowRewarded([] { pay(); }, [] { tellNoAd(); });

#include "engine/AppService.h"
#include "platform/ads/AdNetwork.h"

#include <cstdint>
#include <functional>

namespace tavu {

class AdManager final : public engine::AppService<AdManager>, private ads::IAdNetworkListener {
    Q_OBJECT
public:
    // The longest wait between two load attempts is 2^kMaxRetryExponent s.
    static constexpr int kMaxRetryExponent = 6;

    // `network` must outlive the service. `config` carries the key and the
    // ad units of this build (and profile); the user id is filled in here.
    AdManager(ads::IAdNetwork& network, ads::AdNetworkConfig config, QObject* parent = nullptr);
    ~AdManager() override;

    void start() override { Init(); }

    void Init();
    void InitializeBannerAds();
    void InitializeMRecAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();

    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowBannerMRec();
    void HideBannerMRec();
    void DestroyBannerMRec();

    void LoadInterstitial();
    bool IsInterstitialAvailable() const;
    // True when an interstitial is being shown; `onSuccess` runs when it is
    // closed or fails to display. False: the caller goes on by itself.
    bool ShowInterstitial(std::function<void()> onSuccess);

    void LoadRewardedAd();
    bool IsRewardedAvailable() const;
    // `onSuccess` when the reward is earned; `onFailure` when no ad is ready
    // or it fails to display. Closing it early calls neither.
    void ShowRewarded(std::function<void()> onSuccess, std::function<void()> onFailure);

    // Whether enough device time has passed since the last interstitial
    // (settings' adsInterval); a yes restarts the interval.
    static bool IsTimeForAd();
    static void SaveLastAdShownLog();

    // The wait before the next load after `attempt` failures in a row.
    static int RetryDelaySeconds(int attempt);

    // Seconds since 1970 by the device clock; tests install their own.
    static void setDeviceClock(std::function<std::int64_t()> clock);
    static std::int64_t DeviceNowSeconds();

    // The actions of the current request, shared by both full-screen formats.
    std::function<void()> onAdSuccessCallback;
    std::function<void()> onAdFailureCallback;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;

signals:
    // A full-screen ad is on screen ("interstitial" or "rewarded").
    void adShown(const QString& format);

private:
    void onInitialised() override;
    void onAdLoaded(ads::AdFormat format) override;
    void onAdLoadFailed(ads::AdFormat format, const QString& errorCode) override;
    void onAdDisplayed(ads::AdFormat format) override;
    void onAdDisplayFailed(ads::AdFormat format, const QString& errorCode) override;
    void onAdClicked(ads::AdFormat format) override;
    void onAdRevenuePaid(ads::AdFormat format) override;
    void onAdHidden(ads::AdFormat format) override;
    void onRewardReceived(int amount, const QString& label) override;

    void retryLoad(ads::AdFormat format, int& attempt);
    void FullScreenEnded(ads::AdFormat format);
    // Passes the call on once the network is up.
    void toNetwork(void (ads::IAdNetwork::*operation)(ads::AdFormat), ads::AdFormat format);
    static void call(const std::function<void()>& action);

    ads::IAdNetwork* network_ = nullptr;
    ads::AdNetworkConfig config_;
    bool initialised_ = false;
    bool initStarted_ = false;
    // The rewarded ad on screen has been displayed and not paid yet: a
    // second reward report for the same showing pays nothing.
    bool rewardedOnScreen_ = false;
    bool rewardPaid_ = false;
};

}  // namespace tavu

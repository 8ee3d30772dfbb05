#pragma once

// What the game's ad service needs of an ad network: initialise once, keep
// one ad of each full-screen format loaded, show and hide the banner and the
// medium rectangle, and report what happens through the listener. Every
// listener call arrives on the main thread, after the call that caused it.

#include <QString>

#include <cstdint>

namespace tavu::ads {

enum class AdFormat { Banner, MRec, Interstitial, Rewarded };

// Name of a format as the network's data stores it ("banner", "mrec", ...).
const char* formatName(AdFormat format);

// The app's key at the network and its four ad units.
struct AdNetworkConfig {
    QString sdkKey;
    QString bannerAdUnitId;
    QString mrecAdUnitId;
    QString interstitialAdUnitId;
    QString rewardedAdUnitId;
    QString userId;             // the device identifier
    bool ageRestricted = true;  // the player is treated as a minor
};

class IAdNetworkListener {
public:
    virtual ~IAdNetworkListener() = default;
    virtual void onInitialised() = 0;
    virtual void onAdLoaded(AdFormat format) = 0;
    // `errorCode` names the failure, e.g. "NO_FILL" or "NETWORK_ERROR".
    virtual void onAdLoadFailed(AdFormat format, const QString& errorCode) = 0;
    virtual void onAdDisplayed(AdFormat format) = 0;
    virtual void onAdDisplayFailed(AdFormat format, const QString& errorCode) = 0;
    virtual void onAdClicked(AdFormat format) = 0;
    virtual void onAdRevenuePaid(AdFormat format) = 0;
    // A full-screen ad was closed.
    virtual void onAdHidden(AdFormat format) = 0;
    virtual void onRewardReceived(int amount, const QString& label) = 0;
};

class IAdNetwork {
public:
    virtual ~IAdNetwork() = default;
    // `listener` must outlive the network or be replaced by nullptr first.
    virtual void setListener(IAdNetworkListener* listener) = 0;
    // Reports onInitialised once it is ready.
    virtual void initialise(const AdNetworkConfig& config) = 0;

    // The banner (top centre) and the medium rectangle (centred): created
    // hidden, loaded by the network, shown while `show` holds.
    virtual void createBanner(AdFormat format) = 0;
    virtual void showBanner(AdFormat format) = 0;
    virtual void hideBanner(AdFormat format) = 0;
    virtual void destroyBanner(AdFormat format) = 0;

    // The full-screen formats: one load at a time; ready until shown.
    virtual void load(AdFormat format) = 0;
    virtual bool isReady(AdFormat format) const = 0;
    virtual void show(AdFormat format) = 0;
};

}  // namespace tavu::ads

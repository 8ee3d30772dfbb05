#pragma once

// The ad network key and the four ad units of this build, which a profile may
// override in "ads.ini" (group [ads]: sdkKey, bannerAdUnitId, mrecAdUnitId,
// interstitialAdUnitId, rewardedAdUnitId). A profile value of the wrong shape
// is logged and the build's value kept.

#include "platform/ads/AdNetwork.h"

#include <QString>

namespace tavu {

struct AdUnitSettings {
    static constexpr const char* kProfileFile = "ads.ini";

    // The build's values (set when the game is configured).
    static ads::AdNetworkConfig BuildDefaults();
    // The build's values with the profile's overrides from `profileFolder`.
    static ads::AdNetworkConfig Load(const QString& profileFolder);
};

}  // namespace tavu

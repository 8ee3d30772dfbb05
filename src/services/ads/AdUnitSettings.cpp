/*
 * Builds the ad network configuration in two layers: the values compiled into the build, then the
 * overrides of a profile's ini file. Load starts from BuildDefaults and replaces one field at a
 * time, so a missing file, a blank entry or a malformed one leaves the build's value in place for
 * that field alone.
 */
#include "services/ads/AdUnitSettings.h"

#include "services/ads/AdsLog.h"
#include "platform/ads/HouseAdNetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tavu {

ads::AdNetworkConfig AdUnitSettings::BuildDefaults() {
    ads::AdNetworkConfig config;
    config.sdkKey = QStringLiteral(TAVU_AD_SDK_KEY);
    config.bannerAdUnitId = QStringLiteral(TAVU_AD_BANNER_UNIT);
    config.mrecAdUnitId = QStringLiteral(TAVU_AD_MREC_UNIT);
    config.interstitialAdUnitId = QStringLiteral(TAVU_AD_INTERSTITIAL_UNIT);
    config.rewardedAdUnitId = QStringLiteral(TAVU_AD_REWARDED_UNIT);
    return config;
}

ads::AdNetworkConfig AdUnitSettings::Load(const QString& profileFolder) {
    ads::AdNetworkConfig config = BuildDefaults();
    const QString file = QDir(profileFolder).filePath(QLatin1String(kProfileFile));
    if (!QFileInfo::exists(file))
        return config;
    QSettings profile(file, QSettings::IniFormat);
    profile.beginGroup(QStringLiteral("ads"));
    // The shape test is a parameter because the SDK key and the ad units are judged by different
    // functions. Trimming comes first, so an entry of blanks counts as absent and is skipped
    // without a warning.
    const auto take = [&profile](const char* name, QString& field, bool (*shapeOk)(const QString&)) {
        const QString value = profile.value(QLatin1String(name)).toString().trimmed();
        if (value.isEmpty())
            return;
        if (!shapeOk(value)) {
            qCWarning(lcAds) << "ads.ini:" << name << "has the wrong shape; the build's value is used";
            return;
        }
        field = value;
    };
    take("sdkKey", config.sdkKey, &ads::isSdkKeyShape);
    take("bannerAdUnitId", config.bannerAdUnitId, &ads::isAdUnitShape);
    take("mrecAdUnitId", config.mrecAdUnitId, &ads::isAdUnitShape);
    take("interstitialAdUnitId", config.interstitialAdUnitId, &ads::isAdUnitShape);
    take("rewardedAdUnitId", config.rewardedAdUnitId, &ads::isAdUnitShape);
    return config;
}

}  // namespace tavu

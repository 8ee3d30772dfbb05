/*
 * Drives the ad network through IAdNetwork and reacts to its listener calls. Init must run first:
 * requests reach the network only after onInitialised has set initialised_, and that call also
 * creates the banners and loads the first full-screen ads. A failed full-screen load leads to a
 * delayed new try, and the end of a showing to the next load. Interstitial and rewarded requests
 * share one success action, so a new request replaces the one before. The time of the last ad is
 * kept in SaveLoadData, where IsTimeForAd compares it with the interval from the settings.
 */
#include "services/ads/AdManager.h"

#include "services/ads/AdsLog.h"
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QDateTime>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAds, "tavu.ads")

namespace tavu {

using ads::AdFormat;

namespace {

// An empty function means the system clock. The clock is a shared static because the time methods
// are static and have no instance to hold it.
std::function<std::int64_t()>& deviceClock() {
    static std::function<std::int64_t()> clock;
    return clock;
}

// The format as the log lines name it.
QString adName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return QStringLiteral("Banner");
        case AdFormat::MRec:
            return QStringLiteral("MRec");
        case AdFormat::Interstitial:
            return QStringLiteral("Interstitial");
        case AdFormat::Rewarded:
            return QStringLiteral("Rewarded");
    }
    return {};
}

}  // namespace

AdManager::AdManager(ads::IAdNetwork& network, ads::AdNetworkConfig config, QObject* parent)
    : AppService(parent) {
    // A duplicate keeps network_ null, which makes Init and the destructor return at once and
    // leaves initialised_ false.
    if (isDuplicate())
        return;
    network_ = &network;
    config_ = std::move(config);
}

AdManager::~AdManager() {
    if (!network_)
        return;
    // The destroy calls reach the network only if it was initialised. Clearing the listener
    // afterwards keeps the network, which outlives this object, from calling into it.
    DestroyBanner();
    DestroyBannerMRec();
    network_->setListener(nullptr);
}

void AdManager::Init() {
    if (!network_ || initStarted_)
        return;
    initStarted_ = true;
    // The listener is set before initialise so that a report made during that call is not lost.
    network_->setListener(this);
    config_.userId = QString::fromStdString(SaveLoadData::UNIQUE_ID);
    config_.ageRestricted = true;
    network_->initialise(config_);
}

void AdManager::onInitialised() {
    qCInfo(lcAds) << "Ad network initialised";
    // Set before the four calls below, because toNetwork drops whatever arrives while this is
    // false.
    initialised_ = true;
    InitializeBannerAds();
    InitializeMRecAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void AdManager::InitializeBannerAds() {
    network_->createBanner(AdFormat::Banner);
}
void AdManager::InitializeMRecAds() {
    network_->createBanner(AdFormat::MRec);
}
void AdManager::InitializeInterstitialAds() {
    LoadInterstitial();
}
void AdManager::InitializeRewardedAds() {
    LoadRewardedAd();
}

// A call made before initialisation is dropped, not queued: a banner asked for too early has to be
// asked for again.
void AdManager::toNetwork(void (ads::IAdNetwork::*operation)(AdFormat), AdFormat format) {
    if (initialised_)
        (network_->*operation)(format);
}

void AdManager::ShowBanner() {
    toNetwork(&ads::IAdNetwork::showBanner, AdFormat::Banner);
}
void AdManager::HideBanner() {
    toNetwork(&ads::IAdNetwork::hideBanner, AdFormat::Banner);
}
void AdManager::DestroyBanner() {
    toNetwork(&ads::IAdNetwork::destroyBanner, AdFormat::Banner);
}
void AdManager::ShowBannerMRec() {
    qCInfo(lcAds) << "ShowBannerMRec";
    toNetwork(&ads::IAdNetwork::showBanner, AdFormat::MRec);
}
void AdManager::HideBannerMRec() {
    qCInfo(lcAds) << "HideBannerMRec";
    toNetwork(&ads::IAdNetwork::hideBanner, AdFormat::MRec);
}
void AdManager::DestroyBannerMRec() {
    toNetwork(&ads::IAdNetwork::destroyBanner, AdFormat::MRec);
}

void AdManager::LoadInterstitial() {
    toNetwork(&ads::IAdNetwork::load, AdFormat::Interstitial);
}
bool AdManager::IsInterstitialAvailable() const {
    return initialised_ && network_->isReady(AdFormat::Interstitial);
}

bool AdManager::ShowInterstitial(std::function<void()> onSuccess) {
    onAdSuccessCallback = std::move(onSuccess);
    if (!IsTimeForAd())
        return false;
    qCInfo(lcAds) << "ShowInterstitial";
    if (!IsInterstitialAvailable()) {
        qCInfo(lcAds) << "Interstitial ad not ready";
        return false;
    }
    network_->show(AdFormat::Interstitial);
    return true;
}

void AdManager::LoadRewardedAd() {
    toNetwork(&ads::IAdNetwork::load, AdFormat::Rewarded);
}
bool AdManager::IsRewardedAvailable() const {
    return initialised_ && network_->isReady(AdFormat::Rewarded);
}

void AdManager::ShowRewarded(std::function<void()> onSuccess, std::function<void()> onFailure) {
    onAdSuccessCallback = std::move(onSuccess);
    onAdFailureCallback = std::move(onFailure);
    qCInfo(lcAds) << "ShowRewarded";
    if (IsRewardedAvailable()) {
        // Opens the new showing for payment; the flag may still be true from the last one.
        rewardPaid_ = false;
        network_->show(AdFormat::Rewarded);
        return;
    }
    call(onAdFailureCallback);
    qCInfo(lcAds) << "Rewarded ad not available";
}

bool AdManager::IsTimeForAd() {
    qCInfo(lcAds) << "IsTimeForAd";
    const auto settings = GetCachedSettings();
    if (!settings) {
        // Without the operators' interval there is no rule to apply.
        qCInfo(lcAds) << "No settings cached: no Ads";
        return false;
    }
    const std::int64_t interval = settings->adsData.adsInterval;
    if (interval < 0) {
        qCInfo(lcAds) << "Show no Ads";
        return false;
    }
    const std::int64_t now = DeviceNowSeconds();
    qCInfo(lcAds).noquote() << "Date Time Now: " + QString::number(now);
    const std::int64_t last = SaveLoadData::GetLong(SHA_PREF::LAST_AD_SHOWN_LOG);
    // With an interval of 60 and a last showing at 1000, a request at 1040 is refused because 40 <
    // 60, while one at 1060 passes and its time is stored. A stored time of 10 or less skips the
    // wait.
    if (last > 10 && now - last < interval) {
        qCInfo(lcAds).noquote() << "No Ads, interval not passed => " + QString::number(now - last);
        return false;
    }
    SaveLastAdShownLog();
    return true;
}

void AdManager::SaveLastAdShownLog() {
    SaveLoadData::SetLong(SHA_PREF::LAST_AD_SHOWN_LOG, DeviceNowSeconds());
}

// Doubles per failure up to the cap: attempt 1 waits 2 s, attempt 3 waits 8 s, attempt 6 and later
// wait 64 s. The clamp also keeps the shift count from going negative or too large.
int AdManager::RetryDelaySeconds(int attempt) {
    return 1 << std::clamp(attempt, 0, kMaxRetryExponent);
}

void AdManager::setDeviceClock(std::function<std::int64_t()> clock) {
    deviceClock() = std::move(clock);
}

std::int64_t AdManager::DeviceNowSeconds() {
    if (deviceClock())
        return deviceClock()();
    return QDateTime::currentSecsSinceEpoch();
}

void AdManager::onAdLoaded(AdFormat format) {
    // A load that works ends the run of failures, so the next failure waits 2 s again.
    if (format == AdFormat::Interstitial)
        interstitialRetryAttempt = 0;
    else if (format == AdFormat::Rewarded)
        rewardedRetryAttempt = 0;
    else
        qCInfo(lcAds).noquote() << adName(format) + QStringLiteral(" ad loaded");
}

void AdManager::onAdLoadFailed(AdFormat format, const QString& errorCode) {
    if (format == AdFormat::Interstitial)
        retryLoad(format, interstitialRetryAttempt);
    else if (format == AdFormat::Rewarded)
        retryLoad(format, rewardedRetryAttempt);
    else
        qCInfo(lcAds).noquote() << adName(format) + QStringLiteral(" ad failed to load with error code: ") + errorCode;
}

void AdManager::retryLoad(AdFormat format, int& attempt) {
    ++attempt;
    const int delay = RetryDelaySeconds(attempt);
    qCInfo(lcAds).noquote() << QStringLiteral("%1 ad failed to load; next try in %2 s").arg(adName(format)).arg(delay);
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine frame. Captures would live in the local reload object, which is gone once this
    // function returns while the task is still waiting.
    auto reload = [](AdManager* self, AdFormat format, int delay) -> engine::Task {
        co_await engine::WaitRealSeconds{double(delay)};
        if (format == AdFormat::Interstitial)
            self->LoadInterstitial();
        else
            self->LoadRewardedAd();
    };
    startTask(reload(this, format, delay));
}

void AdManager::onAdDisplayed(AdFormat format) {
    emit adShown(QLatin1String(ads::formatName(format)));
    if (format == AdFormat::Rewarded) {
        qCInfo(lcAds) << "Rewarded ad displayed";
        rewardedOnScreen_ = true;
    }
}

void AdManager::onAdDisplayFailed(AdFormat format, const QString& errorCode) {
    qCInfo(lcAds).noquote() << QStringLiteral("%1 ad failed to display: %2").arg(adName(format), errorCode);
    // For an interstitial this runs the success action, so its requester goes on even though
    // nothing was shown.
    FullScreenEnded(format);
    if (format == AdFormat::Rewarded) {
        SaveLastAdShownLog();
        call(onAdFailureCallback);
    }
}

// Interstitials log neither their clicks nor their revenue.
void AdManager::onAdClicked(AdFormat format) {
    if (format != AdFormat::Interstitial)
        qCInfo(lcAds).noquote() << adName(format) + QStringLiteral(" ad clicked");
}

void AdManager::onAdRevenuePaid(AdFormat format) {
    if (format != AdFormat::Interstitial)
        qCInfo(lcAds).noquote() << adName(format) + QStringLiteral(" ad revenue paid");
}

void AdManager::onAdHidden(AdFormat format) {
    FullScreenEnded(format);
}

// A full-screen ad is gone (closed or not displayed): the next one loads, and
// an interstitial's requester goes on.
void AdManager::FullScreenEnded(AdFormat format) {
    if (format == AdFormat::Interstitial) {
        LoadInterstitial();
        call(onAdSuccessCallback);
    } else if (format == AdFormat::Rewarded) {
        // A reward reported after this point is ignored by onRewardReceived.
        rewardedOnScreen_ = false;
        LoadRewardedAd();
    }
}

void AdManager::onRewardReceived(int amount, const QString& label) {
    // Paid once per showing, and only for an ad that is on screen.
    if (!rewardedOnScreen_ || rewardPaid_) {
        qCWarning(lcAds) << "A reward without a rewarded ad on screen is ignored";
        return;
    }
    // Set before the action runs, because the action may call ShowRewarded, which clears the flag
    // for the next showing; setting it afterwards would mark that showing as paid.
    rewardPaid_ = true;
    SaveLastAdShownLog();
    call(onAdSuccessCallback);
    qCInfo(lcAds).noquote() << "Rewarded user: " + QString::number(amount) + QLatin1Char(' ') + label;
}

void AdManager::call(const std::function<void()>& action) {
    if (action) {
        // A new request assigns to the stored callback that action refers to, which would destroy
        // the function while it runs.
        const auto copy = action;  // the action may start a new request
        copy();
    }
}

}  // namespace tavu

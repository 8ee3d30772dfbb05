// The ad service's rules on the engine's test clock, with the network played
// by the test: the interstitial interval, the shared pair of callbacks, the
// rewarded ad's outcomes, the load back-off and the banner offset.

#include "FakeAdNetwork.h"

#include "services/ads/AdManager.h"
#include "services/ads/AdUnitSettings.h"
#include "platform/ads/HouseAdNetwork.h"
#include "services/ads/AdViews.h"

#include "shell/LogCapture.h"
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "engine/Engine.h"
#include "platform/prefs/MemoryPreferenceStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace tavu;
using ads::AdFormat;
using tavu::testing::FakeAdNetwork;
using tavu::testing::LogCapture;

namespace {

constexpr std::int64_t kTenOClock = 1'800'000'000;  // some device time, in seconds

// Runs AdManager with two separate times. now_ is the device time in seconds and decides the
// interval between ads, while engine_ advances its own clock for start-up and delayed loads.
// Running the engine leaves now_ unchanged, so a test moves each of them by hand.
class AdManagerTest : public ::testing::Test {
protected:
    // store_ is set up in the initialiser list, so the preferences are available when the body
    // writes the interval into them.
    AdManagerTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "device-7") {
        AdManager::setDeviceClock([this] { return now_; });
        setInterval(120);
    }
    ~AdManagerTest() override {
        // The service still calls the network while it is destroyed, to remove the banner and the
        // rectangle, so it has to go before the members of this fixture.
        delete ads_;
        // The clock is shared by the class and its lambda reads now_ of this fixture. Left in
        // place, it would refer to a destroyed object once the test is over.
        AdManager::setDeviceClock({});
    }

    // An empty optional removes the cached settings, which is not the same as 0: without settings
    // no ad is allowed, while with 0 one may follow another at once.
    static void setInterval(std::optional<int> seconds) {
        if (!seconds) {
            SaveLoadData::Clear(SHA_PREF::SETTINGS_MODEL);
            return;
        }
        Settings settings;
        settings.adsData.adsInterval = *seconds;
        SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, settings);
    }

    // The service started and the network initialised, with both
    // full-screen formats ready.
    AdManager& started() {
        ads_ = new AdManager(network_, {});
        // This step of zero length lets the service finish starting; afterwards the network has a
        // listener that can be told it is initialised.
        engine_.advance(0.0);
        network_.listener->onInitialised();
        network_.ready[AdFormat::Interstitial] = true;
        network_.ready[AdFormat::Rewarded] = true;
        // Drops what start-up recorded, so that a test counts only the calls and loads it causes
        // itself.
        network_.calls.clear();
        network_.loads.clear();
        return *ads_;
    }

    // The service's own listener, as handed to the network. A test calls it to report what the
    // network would report.
    ads::IAdNetworkListener& events() { return *network_.listener; }
    std::int64_t lastAdShown() const { return SaveLoadData::GetLong(SHA_PREF::LAST_AD_SHOWN_LOG); }

    ScopedPreferenceStore store_;
    engine::Engine engine_;
    FakeAdNetwork network_;
    AdManager* ads_ = nullptr;
    std::int64_t now_ = kTenOClock;
};

TEST_F(AdManagerTest, StartingInitialisesTheNetworkForThisDeviceThenCreatesAndLoadsEveryFormat) {
    ads_ = new AdManager(network_, {});
    engine_.advance(0.0);
    // Only the initialise call may appear so far; creating and loading the formats has to wait for
    // the network's answer.
    EXPECT_EQ(network_.calls, std::vector<std::string>{"initialise"});
    EXPECT_EQ(network_.config.userId, QStringLiteral("device-7"));
    EXPECT_TRUE(network_.config.ageRestricted);
    EXPECT_FALSE(ads_->ShowInterstitial({})) << "nothing before the network is up";

    network_.listener->onInitialised();
    EXPECT_EQ(network_.calls, (std::vector<std::string>{"initialise", "create banner", "create mrec",
                                                        "load interstitial", "load rewarded"}));
    delete ads_;
    // Cleared so that the fixture's destructor does not delete the service a second time.
    ads_ = nullptr;
    EXPECT_EQ(network_.calls.back(), "destroy mrec") << "the banner and the rectangle go with the service";
}

TEST_F(AdManagerTest, TheIntervalRule) {
    // Elapsed time is now minus the stored time, and an ad is allowed once it reaches the
    // interval: 119 of 120 is refused, 120 passes. A stored time 500 seconds ahead gives -500, and
    // ads resume only 620 seconds after kTenOClock, when that time plus the interval is reached.
    struct Case {
        const char* name;
        std::optional<int> interval;
        std::optional<std::int64_t> storedLast;  // none: never shown
        std::int64_t now;
        bool allowed;
        const char* logLine;  // "" when none is expected
    } cases[] = {
        {"no settings cached", std::nullopt, std::nullopt, kTenOClock, false, ""},
        {"negative interval", -1, std::nullopt, kTenOClock, false, "Show no Ads"},
        {"the first ad", 120, std::nullopt, kTenOClock, true, ""},
        {"a stored 10 is ignored", 120, 10, kTenOClock, true, ""},
        {"one second short", 120, kTenOClock, kTenOClock + 119, false, "No Ads, interval not passed => 119"},
        {"exactly the interval", 120, kTenOClock, kTenOClock + 120, true, ""},
        {"interval 0 right after one", 0, kTenOClock, kTenOClock, true, ""},
        {"a stored time in the future", 120, kTenOClock + 500, kTenOClock, false,
         "No Ads, interval not passed => -500"},
        {"the future time plus the interval", 120, kTenOClock + 500, kTenOClock + 620, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The interval and the stored time are set or cleared anew for each row, because an
        // allowed row writes a time that would otherwise affect the next one.
        setInterval(c.interval);
        SaveLoadData::Clear(SHA_PREF::LAST_AD_SHOWN_LOG);
        if (c.storedLast)
            SaveLoadData::SetLong(SHA_PREF::LAST_AD_SHOWN_LOG, *c.storedLast);
        now_ = c.now;
        LogCapture log;
        // The check writes as well as reads: a yes stores the current time. Asking again straight
        // away would therefore be refused under an interval above 0.
        EXPECT_EQ(AdManager::IsTimeForAd(), c.allowed);
        EXPECT_TRUE(log.contains(QtInfoMsg, "IsTimeForAd"));
        if (*c.logLine)
            EXPECT_TRUE(log.contains(QtInfoMsg, c.logLine));
        const std::int64_t expectedLast = c.allowed ? c.now : c.storedLast.value_or(0);
        EXPECT_EQ(lastAdShown(), expectedLast) << "a yes restarts the interval, a no leaves it";
        // Only rows that get past the settings are expected to log the time; missing settings and
        // a negative interval are refused earlier.
        if (c.interval && *c.interval >= 0)
            EXPECT_TRUE(log.contains(QtInfoMsg, "Date Time Now: " + std::to_string(c.now)));
    }
}

TEST_F(AdManagerTest, TheIntervalRestartsEvenWhenNoInterstitialIsReady) {
    AdManager& ads = started();
    network_.ready[AdFormat::Interstitial] = false;
    int continued = 0;
    EXPECT_FALSE(ads.ShowInterstitial([&] { ++continued; }));
    // The interval is tested before readiness, so the time is stored although nothing was shown.
    // Under the 120-second interval, a request soon after this one is refused as well.
    EXPECT_EQ(lastAdShown(), kTenOClock);
    EXPECT_EQ(continued, 0) << "a declined request is continued by its caller";
    EXPECT_TRUE(ads.onAdSuccessCallback) << "the action is stored even when no ad follows";
}

TEST_F(AdManagerTest, AnInterstitialClosedOrFailingToDisplayLoadsTheNextAndCallsTheAction) {
    const std::function<void(ads::IAdNetworkListener&)> endings[] = {
        [](ads::IAdNetworkListener& l) { l.onAdHidden(AdFormat::Interstitial); },
        [](ads::IAdNetworkListener& l) { l.onAdDisplayFailed(AdFormat::Interstitial, QStringLiteral("X")); },
    };
    AdManager& ads = started();
    // The clock stands still in this test, so only an interval of 0 lets the second pass of the
    // loop show an ad.
    setInterval(0);
    for (const auto& end : endings) {
        network_.ready[AdFormat::Interstitial] = true;
        network_.loads.clear();
        int continued = 0;
        ASSERT_TRUE(ads.ShowInterstitial([&] { ++continued; }));
        EXPECT_EQ(network_.calls.back(), "show interstitial");
        // The action has to wait for the ad to end; it must not run when the ad is merely put on
        // screen.
        EXPECT_EQ(continued, 0);
        end(events());
        EXPECT_EQ(continued, 1);
        EXPECT_EQ(network_.loads[AdFormat::Interstitial], 1);
    }
}

TEST_F(AdManagerTest, RewardedOutcomes) {
    AdManager& ads = started();
    struct Tally {
        int paid = 0, failed = 0;
    };
    // The callbacks refer to the tally of the calling block, so the events that may run them have
    // to be sent before that block ends.
    const auto request = [&ads](Tally& t) {
        ads.ShowRewarded([&t] { ++t.paid; }, [&t] { ++t.failed; });
    };

    {
        SCOPED_TRACE("closed early: neither action, the next ad loads");
        Tally t;
        request(t);
        events().onAdDisplayed(AdFormat::Rewarded);
        events().onAdHidden(AdFormat::Rewarded);
        EXPECT_EQ(t.paid + t.failed, 0);
        EXPECT_EQ(network_.loads[AdFormat::Rewarded], 1);
        // Showing and closing a rewarded ad without a reward leaves the interstitial interval
        // alone; a failed display and a paid reward, tested in later blocks, restart it.
        EXPECT_EQ(lastAdShown(), 0);
    }
    {
        SCOPED_TRACE("fails to display: the failure action, the interval restarts");
        network_.ready[AdFormat::Rewarded] = true;
        now_ = kTenOClock + 5;
        Tally t;
        request(t);
        events().onAdDisplayFailed(AdFormat::Rewarded, QStringLiteral("AD_NOT_READY"));
        EXPECT_EQ(t.failed, 1);
        EXPECT_EQ(t.paid, 0);
        EXPECT_EQ(lastAdShown(), kTenOClock + 5);
        // The count runs on through the blocks: one load after the early close and one after this
        // failure.
        EXPECT_EQ(network_.loads[AdFormat::Rewarded], 2);
    }
    {
        SCOPED_TRACE("none ready: the failure action at once");
        network_.ready[AdFormat::Rewarded] = false;
        LogCapture log;
        Tally t;
        request(t);
        EXPECT_EQ(t.failed, 1);
        // The last call is a load and not a show, so the request was turned down without putting
        // an ad on screen.
        EXPECT_EQ(network_.calls.back(), "load rewarded") << "nothing shown";
        EXPECT_TRUE(log.contains(QtInfoMsg, "Rewarded ad not available"));
    }
    {
        SCOPED_TRACE("completed: paid once although reported twice; the interstitial interval restarts");
        network_.ready[AdFormat::Rewarded] = true;
        now_ = kTenOClock + 30;
        Tally t;
        request(t);
        events().onAdDisplayed(AdFormat::Rewarded);
        LogCapture log;
        events().onRewardReceived(1, QStringLiteral("coins"));
        events().onRewardReceived(1, QStringLiteral("coins"));
        // Closing the ad after the reward must not run either action again; compare the first
        // block, where closing without a reward runs none.
        events().onAdHidden(AdFormat::Rewarded);
        EXPECT_EQ(t.paid, 1);
        EXPECT_EQ(t.failed, 0);
        EXPECT_TRUE(log.contains(QtInfoMsg, "Rewarded user: 1 coins"));
        EXPECT_EQ(lastAdShown(), kTenOClock + 30);
        // Measured from the reward, 119 seconds is too soon and 120 is enough. The refused check
        // stores nothing, so both are counted from the same moment.
        now_ = kTenOClock + 30 + 119;
        EXPECT_FALSE(AdManager::IsTimeForAd());
        now_ = kTenOClock + 30 + 120;
        EXPECT_TRUE(AdManager::IsTimeForAd());
    }
    {
        SCOPED_TRACE("a reward for an ad that is not on screen pays nothing");
        Tally t;
        network_.ready[AdFormat::Rewarded] = true;
        request(t);
        // No onAdDisplayed() came before this, so the reward is ignored although the ad was ready
        // and had been requested.
        events().onRewardReceived(1, QStringLiteral("coins"));
        EXPECT_EQ(t.paid, 0);
    }
}

TEST_F(AdManagerTest, TheLaterRequestReceivesTheResultOfTheAdOnScreen) {
    AdManager& ads = started();
    setInterval(0);
    int interstitialDone = 0, rewardedPaid = 0, rewardedFailed = 0;
    ASSERT_TRUE(ads.ShowInterstitial([&] { ++interstitialDone; }));
    // A rewarded request while the interstitial is still up replaces the pair.
    network_.ready[AdFormat::Rewarded] = false;
    // Both formats share one pair of callbacks. With no rewarded ad ready, the failure action runs
    // at once, but the success action stays stored and runs when the interstitial closes. The
    // second request thus ends with both counters at 1.
    ads.ShowRewarded([&] { ++rewardedPaid; }, [&] { ++rewardedFailed; });
    EXPECT_EQ(rewardedFailed, 1);
    events().onAdHidden(AdFormat::Interstitial);
    EXPECT_EQ(interstitialDone, 0) << "the first request's action was replaced";
    EXPECT_EQ(rewardedPaid, 1) << "the interstitial's close runs the second request's success";
}

TEST_F(AdManagerTest, LoadFailuresBackOffUpTo64SecondsAndASuccessResetsTheWait) {
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        SCOPED_TRACE(ads::formatName(format));
        // started() overwrites ads_ without deleting the old service, so it is deleted here first.
        // The new one also begins with fresh retry counters.
        if (ads_) {
            delete ads_;
            ads_ = nullptr;
        }
        AdManager& ads = started();
        // Refers to the counter inside the service, so it may be used only until that service is
        // deleted at the next format.
        int& attempts = format == AdFormat::Interstitial ? ads.interstitialRetryAttempt : ads.rewardedRetryAttempt;
        // Reports one failed load, then runs the engine second by second until a new load is
        // recorded, and returns the seconds waited. The limit of 200 is above the longest expected
        // wait of 64, so a retry that never comes gives a wrong number instead of an endless loop.
        const auto failOnceAndMeasure = [&]() {
            const int before = network_.loads[format];
            events().onAdLoadFailed(format, QStringLiteral("NO_FILL"));
            int waited = 0;
            while (network_.loads[format] == before && waited < 200) {
                engine_.runFor(1.0, 0.25);
                ++waited;
            }
            return waited;
        };
        std::vector<int> waits;
        for (int i = 0; i < 8; ++i)
            waits.push_back(failOnceAndMeasure());
        // The wait is 2 to the power of the attempt, with the exponent held at 6: the third
        // failure waits 8 seconds, the sixth to eighth 64 each.
        EXPECT_EQ(waits, (std::vector<int>{2, 4, 8, 16, 32, 64, 64, 64}));
        // The counter itself goes on past the cap; only the wait stops growing.
        EXPECT_EQ(attempts, 8);
        events().onAdLoaded(format);
        EXPECT_EQ(attempts, 0);
        // After a successful load, the next failure counts as the first again and waits 2 seconds,
        // not 64.
        EXPECT_EQ(failOnceAndMeasure(), 2);
    }
}

TEST(AdUnitSettings, AProfileMayOverrideTheBuildsValuesWithWellFormedOnes) {
    QTemporaryDir profile;
    const auto build = AdUnitSettings::BuildDefaults();
    // The built-in values must have the right shape themselves, since they are what remains when a
    // profile's value is rejected.
    EXPECT_TRUE(ads::isSdkKeyShape(build.sdkKey));
    for (const QString& unit : {build.bannerAdUnitId, build.mrecAdUnitId, build.interstitialAdUnitId,
                                build.rewardedAdUnitId})
        EXPECT_TRUE(ads::isAdUnitShape(unit)) << unit.toStdString();

    QFile ini(profile.filePath(QLatin1String(AdUnitSettings::kProfileFile)));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Of the three overrides only the banner's is accepted, being 16 lower-case hex digits. The
    // interstitial id is left out of the file and must keep its built-in value.
    ini.write("[ads]\nbannerAdUnitId=0123456789abcdef\nrewardedAdUnitId=0123456789ABCDEF\nsdkKey=short\n");
    // Closed before loading so that the buffered text has been written when Load() reads the file.
    ini.close();
    const auto loaded = AdUnitSettings::Load(profile.path());
    EXPECT_EQ(loaded.bannerAdUnitId, QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(loaded.rewardedAdUnitId, build.rewardedAdUnitId) << "upper-case hex is not a unit id";
    EXPECT_EQ(loaded.sdkKey, build.sdkKey) << "a key of the wrong shape is ignored";
    EXPECT_EQ(loaded.interstitialAdUnitId, build.interstitialAdUnitId);
}

TEST(BannerAdHeight, TheBannerIsLowerOnScreensUpTo720PixelsWide) {
    // The limit belongs to the lower banner: 720 still gives 25, and one pixel more gives 45.
    EXPECT_EQ(BannerAdHeight::HeightFor(720), 25);
    EXPECT_EQ(BannerAdHeight::HeightFor(721), 45);
    EXPECT_EQ(BannerAdHeight::HeightFor(360), 25);
}

}  // namespace

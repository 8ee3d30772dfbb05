// The ad service with the house-ad network against a real tavu-db on
// loopback, seeded with the game's creatives and guarded by the game's rules:
// what the player sees and earns, what the server counts, and the game going
// on without ads when the server is away.

#include "services/ads/AdManager.h"

#include "platform/ads/HouseAdNetwork.h"

#include "shell/LogCapture.h"
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/rtdb/Database.h"

#include "services/support/GameServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavu;
using ads::AdFormat;
using ads::HouseAdNetwork;
using tavu::testing::LogCapture;

namespace {

constexpr const char* kDevice = "ads-device-0001";

// Each test gets its own server, store and network, but no AdManager: a test makes that itself or
// through started(), so it can first change the creatives or stop the server.
class HouseAdsTest : public ::testing::Test {
protected:
    HouseAdsTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), kDevice) {
        // Saved before any AdManager exists, with a zero interval, since the tests show ads right
        // after start and one after another.
        Settings settings;
        settings.adsData.adsInterval = 0;
        SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, settings);
    }
    // Runs before the members are destroyed, so the manager goes while the network it refers to
    // still exists; null is fine when a test never made one.
    ~HouseAdsTest() override { delete ads_; }

    void SetUp() override {
        ASSERT_TRUE(server_.running()) << server_.output();
        db_ = server_.client(kDevice);
        // The root is handed over as a callback, so the network can ask for it when needed;
        // `pictures_` is a fresh directory, so no picture is left from an earlier test.
        network_ = std::make_unique<HouseAdNetwork>([this] { return db_->root(); }, http_, pictures_.path());
        network_->setLinkOpener([this](const QUrl& url) { opened_.push_back(url); });
        // A fixed seed makes the draw between creatives repeatable.
        network_->seedRandom(1);
    }

    std::string url() const { return server_.url(); }

    // The service started, with the network up and both full-screen ads loaded.
    AdManager& started() {
        ads_ = new AdManager(*network_, AdUnitSettingsForTest());
        run(0);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method must
        // return a reference.
        EXPECT_TRUE(runUntil([&] {
            return ads_->IsInterstitialAvailable() && ads_->IsRewardedAvailable();
        })) << server_.output();
        return *ads_;
    }

    static ads::AdNetworkConfig AdUnitSettingsForTest() {
        ads::AdNetworkConfig c;
        c.sdkKey = QString(86, QLatin1Char('k'));
        c.bannerAdUnitId = QStringLiteral("00000000000000b1");
        c.mrecAdUnitId = QStringLiteral("00000000000000b2");
        c.interstitialAdUnitId = QStringLiteral("00000000000000a1");
        c.rewardedAdUnitId = QStringLiteral("00000000000000a2");
        return c;
    }

    void run(double seconds) { tavu::testing::runGame(engine_, seconds); }
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
        return tavu::testing::waitFor(engine_, done, timeoutMs);
    }
    // A counter nobody has raised yet has no number on the server and reads as 0.
    std::int64_t counter(const std::string& creativeId, const char* name) {
        const auto v = server_.value("adStats/" + creativeId + "/" + name);
        return v.is_number() ? v.get<std::int64_t>() : 0;
    }

    // Order matters: members go in reverse, so `network_` is destroyed before the picture
    // directory, HTTP client and database it was given, and the store last of all.
    ScopedPreferenceStore store_;
    engine::Engine engine_;
    tavu::testing::GameServer server_;
    std::unique_ptr<rtdb::Database> db_;
    net::QtHttpClient http_;
    QTemporaryDir pictures_;
    std::unique_ptr<HouseAdNetwork> network_;
    std::vector<QUrl> opened_;
    AdManager* ads_ = nullptr;
};

TEST_F(HouseAdsTest, AnInterstitialCanBeClosedAfterThreeSecondsAndItsCloseContinuesTheRequester) {
    AdManager& ads = started();
    int continued = 0;
    ASSERT_TRUE(ads.ShowInterstitial([&] { ++continued; }));
    EXPECT_EQ(network_->fullScreen(), QStringLiteral("interstitial"));
    EXPECT_TRUE(QFile::exists(network_->fullScreenImage().toLocalFile()));
    EXPECT_FALSE(network_->canClose());
    // At 2.9 s the close is ignored, and the remaining 0.1 s is rounded up to 1.
    run(2.9);
    network_->closeFullScreen();
    EXPECT_EQ(network_->fullScreen(), QStringLiteral("interstitial")) << "not closable before 3 s";
    EXPECT_EQ(network_->secondsLeft(), 1);
    run(0.2);
    EXPECT_TRUE(network_->canClose());
    network_->click(QStringLiteral("interstitial"));
    network_->closeFullScreen();
    run(0);
    EXPECT_EQ(network_->fullScreen(), QString());
    EXPECT_EQ(continued, 1);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_.front().toString().toStdString(), url() + "/static/tavu.txt");
    EXPECT_TRUE(runUntil([&] { return ads.IsInterstitialAvailable(); })) << "the next one loads";

    // Which creative showed depends on the draw; exactly one was counted once.
    EXPECT_TRUE(runUntil([&] {
        return counter("interstitial_online", "impressions") + counter("interstitial_tournament", "impressions") ==
               1;
    }));
    EXPECT_TRUE(runUntil([&] {
        return counter("interstitial_online", "clicks") + counter("interstitial_tournament", "clicks") == 1;
    }));
}

TEST_F(HouseAdsTest, ARewardedAdPaysOnceAtTheEndOfItsCountdownAndNothingWhenClosedEarly) {
    AdManager& ads = started();
    int paid = 0, failed = 0;
    LogCapture log;
    ads.ShowRewarded([&] { ++paid; }, [&] { ++failed; });
    EXPECT_EQ(network_->fullScreen(), QStringLiteral("rewarded"));
    // At 14.5 s the countdown still shows 1 and nothing is paid; one more second takes it past its
    // end, and the reward comes without waiting for the close.
    run(14.5);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(network_->secondsLeft(), 1);
    run(1.0);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(network_->rewardEarned());
    EXPECT_TRUE(log.contains(QtInfoMsg, "Rewarded user: 100 coins"));
    EXPECT_EQ(SaveLoadData::GetLong(SHA_PREF::LAST_AD_SHOWN_LOG), AdManager::DeviceNowSeconds());
    network_->closeFullScreen();
    run(0);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(runUntil([&] { return counter("rewarded_wheel", "impressions") == 1; }));
    EXPECT_TRUE(runUntil([&] { return log.contains(QtInfoMsg, "Rewarded ad revenue paid"); }));

    ASSERT_TRUE(runUntil([&] { return ads.IsRewardedAvailable(); }));
    ads.ShowRewarded([&] { ++paid; }, [&] { ++failed; });
    run(5);
    network_->closeFullScreen();
    // 5 + 20 = 25 s is well past the countdown, so a reward still pending from the closed ad would
    // show up here. An early close is not a failure either: neither callback runs.
    run(20);
    EXPECT_EQ(paid, 1) << "given up after 5 s: no reward";
    EXPECT_EQ(failed, 0);
}

TEST_F(HouseAdsTest, BannerAndRectangleShowTheirCreativeWhileAsked) {
    AdManager& ads = started();
    LogCapture log;
    ads.ShowBanner();
    ASSERT_TRUE(runUntil([&] { return network_->bannerShown(); }));
    EXPECT_TRUE(QFile::exists(network_->bannerImage().toLocalFile()));
    ads.ShowBannerMRec();
    ASSERT_TRUE(runUntil([&] { return network_->mrecShown(); }));
    EXPECT_TRUE(runUntil([&] { return counter("banner_wheel", "impressions") == 1; }));
    network_->click(QStringLiteral("banner"));
    run(0);
    EXPECT_TRUE(log.contains(QtInfoMsg, "Banner ad clicked"));
    ads.HideBanner();
    ads.HideBannerMRec();
    EXPECT_FALSE(network_->bannerShown());
    EXPECT_FALSE(network_->mrecShown());
    network_->click(QStringLiteral("banner"));
    run(0);
    EXPECT_EQ(opened_.size(), 1u) << "a hidden banner takes no clicks";
}

TEST_F(HouseAdsTest, AMissingPictureIsALoadFailureThatBacksOff) {
    // The operators' only interstitial names a picture the server lacks.
    for (const char* id : {"interstitial_online", "interstitial_tournament"})
        server_.admin("DELETE", std::string("adCreatives/") + id);
    // With both seeded interstitials deleted above, this is the only one left to draw; its entry
    // can be read and only the picture fails to load.
    server_.admin("PUT", "adCreatives/broken",
                  R"({"id":"broken","format":"interstitial","weight":1,"image":")" + url() +
                      R"(/static/ads/none.png"})");
    // Not started(), which would wait for an interstitial that never loads.
    ads_ = new AdManager(*network_, AdUnitSettingsForTest());
    run(0);
    ASSERT_TRUE(runUntil([&] { return ads_->interstitialRetryAttempt == 1; }));
    EXPECT_FALSE(ads_->IsInterstitialAvailable());
    // Just over the 2 s pause after the first failure, so the second attempt falls due.
    run(2.1);
    EXPECT_TRUE(runUntil([&] { return ads_->interstitialRetryAttempt == 2; })) << "tried again after 2 s";
    int continued = 0;
    // Returns false and leaves the callback unrun, so a caller has to go on by itself when no ad
    // is shown.
    EXPECT_FALSE(ads_->ShowInterstitial([&] { ++continued; }));
    EXPECT_EQ(continued, 0);
}

TEST_F(HouseAdsTest, WithTheServerAwayLoadsFailAndTheGameGoesOnWithoutAds) {
    // Killed before the manager exists, so its very first loads already fail.
    server_.kill();
    ads_ = new AdManager(*network_, AdUnitSettingsForTest());
    run(0);
    ASSERT_TRUE(runUntil([&] { return ads_->rewardedRetryAttempt >= 1 && ads_->interstitialRetryAttempt >= 1; },
                         20000));
    int failed = 0;
    // The failure callback runs inside the call: there is no engine step before the check.
    ads_->ShowRewarded([] {}, [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(network_->fullScreen(), QString());
}

TEST_F(HouseAdsTest, ACounterMayOnlyBeRaisedByOneBySignedInPlayers) {
    started();
    // Writes through plain HTTP, so the server's rules answer with a status; an empty `auth`
    // leaves the query out and makes the request anonymous.
    const auto put = [&](const std::string& path, const std::string& body, const std::string& auth) {
        return tavudb::test::httpRequest(server_.port(), "PUT",
                                         "/" + path + ".json" + (auth.empty() ? "" : "?auth=" + auth), body)
            .status;
    };
    const std::string player = server_.signIn(kDevice);
    // The counter is absent here, which counts as 0, so 1 is accepted as a raise by one.
    EXPECT_EQ(put("adStats/rewarded_wheel/clicks", "1", player), 200);
    EXPECT_EQ(put("adStats/rewarded_wheel/clicks", "3", player), 401) << "a jump";
    EXPECT_EQ(put("adStats/rewarded_wheel/clicks", "1", player), 401) << "the same value again";
    // 2 would be the right next value, so only the missing sign-in can cause the refusal.
    EXPECT_NE(put("adStats/rewarded_wheel/clicks", "2", ""), 200) << "anonymous";
    EXPECT_EQ(put("adStats/nobody/clicks", "1", player), 401) << "no such creative";
    EXPECT_EQ(put("adStats/rewarded_wheel/revenue", "1", player), 401) << "no other counters";
    // The refused writes left the counter at 1, so 2 is still the next step.
    EXPECT_EQ(put("adStats/rewarded_wheel/clicks", "2", player), 200);
}

}  // namespace

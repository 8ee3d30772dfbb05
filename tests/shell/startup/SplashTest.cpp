// The start-up sequence against a real tavu-db: the settings read and its
// cache, the wait for the network, the offline start, the picture
// pre-download and the update check of the dashboard it opens.
#include "StartupFixture.h"

#include "services/connectivity/UI_UpdateController.h"
#include "services/connectivity/UpdateManager.h"

#include <QObject>

using namespace tavu;
using tavu::testing::kFrame;
using tavu::testing::StartupFixture;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SplashTest : public StartupFixture {};

// ---- first start

TEST_F(SplashTest, FirstStartReadsCachesAndOpensTheDashboardAfterTheWaits) {
    startServer();
    ASSERT_FALSE(cached());
    startGame();

    // startGame has already run one frame, so the clock stands near 0.17 s here, and near 0.27 s
    // after the next 0.1 s. The two checks lie on either side of 0.2 s.
    runFor(0.15);
    EXPECT_FALSE(readAnswered()) << "nothing is read before 0.2 s";
    runFor(0.1);
    // The game's clock stands still during this wait, so however long the server takes, the times
    // below count from the answer.
    ASSERT_TRUE(waitForRead());

    const auto settings = cached();
    ASSERT_TRUE(settings);
    ASSERT_EQ(settings->city.size(), 6u);
    EXPECT_EQ(settings->city[0].name, "Lahore");
    // The pictures' addresses lead to the server started for this test, whose port is known only
    // once it runs.
    EXPECT_EQ(settings->city[0].url, serverUrl_ + "/static/cities/city_101.png");
    EXPECT_EQ(settings->bead.size(), 28u);
    EXPECT_EQ(settings->updateData.version_code, "0.1.0");
    EXPECT_EQ(noConnectionAlerts(), 0);

    // 3.4 s is just short of the 3.5 s of both waits, and the 0.2 s after it goes just past them.
    runFor(3.4);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::SPLASH_SCENE) << "3 s and 0.5 s after the read";
    runFor(0.2);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
}

TEST_F(SplashTest, FirstStartWithoutNetworkShowsTheAlertAndWaitsForTheNetwork) {
    startServer();
    // Set before the start because the start-up asks early. The fixture's callback reads this
    // member on each question, so a later change takes effect in the middle of a run.
    reachable_ = false;
    startGame();

    runFor(0.3);
    EXPECT_EQ(noConnectionAlerts(), 1);
    EXPECT_TRUE(logged(QtWarningMsg, "Error. Check internet connection!"));
    runFor(20.0);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::SPLASH_SCENE) << "never before the network is reachable";
    EXPECT_EQ(noConnectionAlerts(), 1) << "shown once";
    EXPECT_FALSE(readAnswered());

    // The player closes the alert: the start-up still waits.
    qobject_cast<NoConnectionAlert*>(Alerts::Instance()->shown().first())->touched();
    runFor(1.0);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::SPLASH_SCENE);

    reachable_ = true;
    // The start-up notices the network on a frame, and waitForRead runs none. Without these frames
    // the read would never be sent and the wait would time out.
    runFor(2 * kFrame);
    ASSERT_TRUE(waitForRead());
    ASSERT_TRUE(cached());
    EXPECT_EQ(cached()->city.size(), 6u);
    runFor(3.6);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
}

TEST_F(SplashTest, TheLoadingBarHoldsWhileTheStartUpWaitsForTheNetwork) {
    startServer();
    reachable_ = false;
    startGame();
    runFor(2.0);
    const double waiting = splash_->progress();
    EXPECT_GT(waiting, 0.0);
    runFor(5.0);
    // Compared for equality on purpose: the bar has to stand still, not merely slow down, for the
    // 5 s.
    EXPECT_EQ(splash_->progress(), waiting);

    reachable_ = true;
    runFor(2 * kFrame);
    ASSERT_TRUE(waitForRead());
    // Stops short of the 3.5 s at which the dashboard opens, so the splash and its bar are still
    // there to be read.
    runFor(3.4);
    EXPECT_GT(splash_->progress(), 0.95);
    EXPECT_LE(splash_->progress(), 1.0);
}

TEST_F(SplashTest, FirstStartWithoutServerReachesTheDashboardWithNothingCached) {
    // The device reports a network, but the server is not there.
    startGame();
    // No server was started, so the address is one where nobody listens, while reachable_ keeps
    // its default of true. The read is therefore tried and fails, with no alert about the network.
    runFor(0.25);
    ASSERT_TRUE(waitForRead());
    EXPECT_FALSE(cached());
    EXPECT_EQ(noConnectionAlerts(), 0);
    runFor(0.4);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::SPLASH_SCENE);
    runFor(0.2);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE) << "0.5 s after a failed read";
}

// ---- later starts

struct LaterStartCase {
    // Also the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    bool keepOfflineCopy;  // the database's offline cache of the first run stays
    // 3.5 is the 3 s and 0.5 s after a successful read; 0.5 is what remains when the read fails.
    double toDashboard;    // seconds from the read's answer
};
void PrintTo(const LaterStartCase& c, std::ostream* os) {
    *os << c.name;
}

class LaterStartOffline : public StartupFixture, public ::testing::WithParamInterface<LaterStartCase> {};

TEST_P(LaterStartOffline, NoAlertAndTheDashboardOpensWithTheCachedRecord) {
    startServer();
    startGame();
    runFor(0.25);
    ASSERT_TRUE(waitForRead());
    runFor(3.6);
    ASSERT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
    // The first run must not end before the settings are in the database's offline cache, or the
    // case that keeps the copy would have none to answer from.
    ASSERT_TRUE(waitForOfflineCopy("settings"));
    // Ends the run's services, the database among them, before its cache files are removed below.
    // The preferences and the profile folder belong to the fixture and live on.
    engine_.reset();  // the first run ends

    stopServer();
    if (!GetParam().keepOfflineCopy)
        removeOfflineCopy();
    reachable_ = false;
    // The first run logged its own "Settings Stored". Left in place, it would satisfy waitForRead
    // at once and make the read_fails case look answered.
    forgetLog();
    startGame();
    runFor(0.25);
    // The network is just as unreachable as on a first start, but a cached settings record exists,
    // so the player is not stopped by the alert.
    EXPECT_EQ(noConnectionAlerts(), 0);
    ASSERT_TRUE(waitForRead());
    EXPECT_EQ(logged(QtInfoMsg, "Settings Stored"), GetParam().keepOfflineCopy)
        << "the offline copy answers the read";

    ASSERT_TRUE(cached());
    EXPECT_EQ(cached()->city.size(), 6u);
    // Checks 0.1 s before and 0.1 s after the expected moment: 3.4 and 3.6 s, or 0.4 and 0.6 s.
    runFor(GetParam().toDashboard - 0.1);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::SPLASH_SCENE);
    runFor(0.2);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaterStartOffline,
                         ::testing::Values(LaterStartCase{"offline_copy_answers", true, 3.5},
                                           LaterStartCase{"read_fails", false, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the node holds

TEST_F(SplashTest, SettingsWithoutCitiesReplaceTheCachedRecordWithAnEmptyCityList) {
    startServer();
    Settings earlier;
    // A city that the published node lacks: it would survive if the new record were merged into
    // the old one instead of replacing it.
    earlier.city.push_back(City{101, "http://old/city.png", "Old", 10, 20, 1, 1});
    SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, earlier);
    publishSettings({{"isOnlineReal", true},
                     {"boardVersion", 3},
                     {"bead", {{{"id", 101}, {"url", ""}}}},
                     {"updateData", {{"version_code", "1.0.0"}}}});
    startGame();
    runFor(0.25);
    ASSERT_TRUE(waitForRead());

    ASSERT_TRUE(cached());
    EXPECT_TRUE(cached()->city.empty());
    EXPECT_EQ(cached()->boardVersion, 3);
    EXPECT_TRUE(cached()->isOnlineReal);
    // The pictures are counted on the frame after the answer, and waitForRead runs no frames.
    runFor(kFrame);
    // The bead's empty url still counts, hence 1 for the beads; the node has no boards and no
    // cities.
    EXPECT_EQ(splashLog(), (std::vector<std::string>{"Settings Stored", "Total URL 1 count => 1",
                                                     "Total URL 2 count => 0", "Total URL 3 count => 0"}));
}

TEST_F(SplashTest, AMissingSettingsNodeKeepsTheCachedRecordAndLeavesEarly) {
    startServer();
    Settings earlier;
    earlier.boardVersion = 7;
    SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, earlier);
    // Writing null removes the node, so the read succeeds but finds nothing.
    publishSettings(nullptr);
    startGame();
    runFor(0.25);
    ASSERT_TRUE(waitForRead());

    EXPECT_EQ(splashLog(), std::vector<std::string>{"Settings not exists"});
    ASSERT_TRUE(cached());
    EXPECT_EQ(cached()->boardVersion, 7);
    // Just past 0.5 s: without a new record the 3 s wait is left out, as after a failed read.
    runFor(0.6);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
}

TEST_F(SplashTest, ASettingsNodeThatIsNoRecordIsNotCached) {
    startServer();
    Settings earlier;
    earlier.boardVersion = 7;
    SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, earlier);
    // A plain string in place of an object: the node exists but cannot be turned into settings.
    publishSettings("maintenance");
    startGame();
    runFor(0.25);
    ASSERT_TRUE(waitForRead());
    runFor(kFrame);

    EXPECT_TRUE(logged(QtWarningMsg, "Settings unreadable: not a JSON object"));
    ASSERT_TRUE(cached());
    EXPECT_EQ(cached()->boardVersion, 7) << "the earlier record stays";
    runFor(0.6);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
}

// ---- the picture pre-download

TEST_F(SplashTest, TheSeedQueues36DownloadsAndALaterStartFindsThemCached) {
    startServer();
    startGame();
    runFor(0.25);
    ASSERT_TRUE(waitForRead());
    runFor(kFrame);
    EXPECT_EQ(splashLog(), (std::vector<std::string>{"Settings Stored", "Total URL 1 count => 28",
                                                     "Total URL 2 count => 2", "Total URL 3 count => 6"}));

    // Needs frames as well as network events, so pumpUntil is used rather than waitFor. 28 beads,
    // 2 boards and 6 cities make 36.
    ASSERT_TRUE(pumpUntil([&] { return downloadsLogged() == 36; })) << downloadsLogged() << " downloads";
    EXPECT_EQ(cachedPictures(), 36);
    EXPECT_EQ(ImageManager::Instance()
                  ->LoadImage(QString::fromStdString(serverUrl_ + "/static/boards/board_102.png"))
                  .isEmpty(),
              false);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE) << "downloads go on after the start-up";

    // The next run starts with a new engine but the same profile folder, so the pictures of the
    // first run are on disk.
    engine_.reset();
    // downloadsLogged counts from here, otherwise the first run's 36 lines would hide whether
    // anything was loaded again.
    forgetLog();
    startGame();
    runFor(0.25);
    ASSERT_TRUE(waitForRead());
    runFor(4.0);
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
    EXPECT_EQ(downloadsLogged(), 0) << "every address was cached";
    EXPECT_EQ(cachedPictures(), 36);
}

TEST_F(SplashTest, RepeatedAndEmptyAddressesAreQueuedAsListed) {
    startServer();
    // One address is used by two beads and the board, so three entries of the lists lead to a
    // single file.
    const std::string board = serverUrl_ + "/static/boards/board_101.png";
    publishSettings(
        {{"bead", {{{"id", 101}, {"url", board}}, {{"id", 102}, {"url", board}}, {{"id", 103}, {"url", ""}}}},
         {"board", {{{"id", 101}, {"url", board}}}},
         {"city", {{{"id", 101}, {"url", serverUrl_ + "/static/missing.png"}}}}});
    startGame();
    runFor(0.25);
    ASSERT_TRUE(waitForRead());
    runFor(kFrame);
    // The count of 3 for the beads includes the repeated and the empty address; nothing is
    // filtered before it is logged.
    EXPECT_EQ(splashLog(), (std::vector<std::string>{"Settings Stored", "Total URL 1 count => 3",
                                                     "Total URL 2 count => 1", "Total URL 3 count => 1"}));
    ASSERT_TRUE(pumpUntil([&] { return ImageManager::Instance()->IsCached(QString::fromStdString(board)); }));
    // Gives the entries after the first picture time to have their turn, so that no downloads in
    // flight means the work is over and not that the next one has yet to begin.
    runFor(5.0);
    pumpUntil([] { return ImageManager::Instance()->downloadsInFlight() == 0; });
    EXPECT_EQ(cachedPictures(), 1) << "one file per address; a failed download stores nothing";
    EXPECT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
}

// ---- the dashboard's update check

struct UpdateCase {
    const char* name;
    bool loggedIn;
    // The version on the server, compared with the installed 1.0.0.
    const char* published;
    // A forced update offers no close button; it does not make an alert appear when the version is
    // no newer.
    bool forced;
    bool alert;
};
void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class DashboardUpdateCheck : public StartupFixture, public ::testing::WithParamInterface<UpdateCase> {
protected:
    // The installed version is static and would carry over into later tests, so it is put back.
    ~DashboardUpdateCheck() override { UpdateManager::setInstalledVersion("1.0.0"); }
};

TEST_P(DashboardUpdateCheck, RunsWhenTheDashboardOpensAfterTheStartUp) {
    const UpdateCase& c = GetParam();
    startServer();
    publishSettings({{"updateData",
                      {{"version_code", c.published},
                       {"update_title", "New beads"},
                       {"update_msg", "Update now"},
                       {"isForceUpdate", c.forced}}}});
    // Set before the start, as the check runs as soon as the dashboard opens; without a login it
    // shows nothing, even for 9.0.0.
    SaveLoadData::SetBoolean(SHA_PREF::IS_USER_LOGGED_IN, c.loggedIn);
    UpdateManager::setInstalledVersion("1.0.0");
    // The dashboard's screen carries the update check, as the app's does.
    startGame([](QObject* parent) {
        auto* dashboard = new QObject(parent);
        // A child of the dashboard's controller, so it comes to life with that screen and goes
        // with it.
        new UpdateManager(dashboard);
        return dashboard;
    });
    runFor(0.25);
    ASSERT_TRUE(waitForRead());
    runFor(3.6);
    ASSERT_EQ(screen(), SCENE_CONSTANTS::DASHBOARD_SCENE);
    // The check comes shortly after the dashboard opens, so the alert is looked for only after a
    // further 0.6 s.
    runFor(0.6);

    const QList<QObject*> shown = Alerts::Instance()->shown();
    ASSERT_EQ(shown.size(), c.alert ? 1 : 0);
    if (c.alert) {
        auto* alert = qobject_cast<UI_UpdateController*>(shown.first());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->titleText(), "New beads");
        EXPECT_EQ(alert->closeButtonVisible(), !c.forced);
    }
}

// The case 0.9.10 guards the comparison part by part: with the dots dropped it would read as 910
// against 100 and pass for newer, although 0 is below 1 in the first part.
INSTANTIATE_TEST_SUITE_P(Cases, DashboardUpdateCheck,
                         ::testing::Values(UpdateCase{"newer", true, "1.0.1", false, true},
                                           UpdateCase{"newer_forced", true, "2.0.0", true, true},
                                           UpdateCase{"same", true, "1.0.0", true, false},
                                           UpdateCase{"patch_ten_is_below_minor_one", true, "0.9.10", false,
                                                      false},
                                           UpdateCase{"not_logged_in", false, "9.0.0", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

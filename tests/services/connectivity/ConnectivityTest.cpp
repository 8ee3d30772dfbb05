/*
 * Checks the connection probe, the version comparison, the update alert and the list of shown
 * alerts without a real network or app store. HTTP answers come from a loopback server, and a test
 * moves time itself by pumping Qt events and engine frames. The probe address, reachability report
 * and URL opener are process-wide hooks: a test sets them before the call under test, and the
 * fixture puts them back. The version cases fix the numbers on which the update cases rest, since
 * an alert depends on comparing two such values.
 */
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "services/connectivity/UI_UpdateController.h"
#include "services/connectivity/UpdateManager.h"

#include "shell/LogCapture.h"
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "support/LoopbackHttpServer.h"

#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "platform/prefs/MemoryPreferenceStore.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tavu;
using tavu::testing::LogCapture;
using tavu::testing::LoopbackHttpServer;

namespace {

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "device") {}
    // The hooks may hold lambdas that capture a test's locals, so they must not outlive it.
    ~ServiceTest() override {
        NetworkConnection::setProbeAddress(
            QUrl(QString::fromLatin1(NetworkConnection::DEFAULT_PROBE_ADDRESS)));
        NetworkConnection::setReachability({});
        UI_UpdateController::setUrlOpener({});
    }

    // Alternates up to 10 ms of Qt events, where HTTP replies arrive, with one engine frame, where
    // waiting tasks go on; a task waiting for a probe needs both. After 5 s it gives up, and the
    // last done() call makes a timeout return false.
    template <class Pred>
    bool pumpUntil(Pred done) {
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < 5000) {
            QEventLoop().processEvents(QEventLoop::AllEvents, 10);
            engine_.advance(1.0 / 60.0);
            ++frames_;
        }
        return done();
    }

    ScopedPreferenceStore store_;
    engine::Engine engine_;
    LoopbackHttpServer server_;
    int frames_ = 0;
};

// ---- the connection probe

// A probe's owner: asks in a timed task, as a screen would.
class ProbingComponent : public engine::Component {
public:
    std::optional<bool> answer;
    void start() override { startTask(probe()); }

private:
    engine::Task probe() {
        // Lives in the coroutine's frame, so the reference handed to the probe stays valid while
        // the task is suspended.
        bool online = false;
        co_await NetworkConnection::HasConnection(online);
        answer = online;
    }
};

struct ProbeCase {
    const char* name;
    int status;  // 0: nobody listens
    bool connected;
};
void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectionProbe : public ServiceTest, public ::testing::WithParamInterface<ProbeCase> {
protected:
    QUrl probeAddress() {
        if (GetParam().status != 0) {
            server_.serve("/", {GetParam().status, "<html>tavu-db</html>", "text/html"});
            return server_.url("/");
        }
        return LoopbackHttpServer::closedUrl();
    }
};

TEST_P(ConnectionProbe, ATimedTaskGetsTheAnswerWhileFramesGoOn) {
    NetworkConnection::setProbeAddress(probeAddress());
    auto* probing = new ProbingComponent;
    probing->setParent(&engine_);
    engine_.advance(1.0 / 60.0);  // starts the task: the request goes out
    EXPECT_FALSE(probing->answer) << "the probe never answers inside the frame that asked";

    ASSERT_TRUE(pumpUntil([&] { return probing->answer.has_value(); }));

    EXPECT_EQ(*probing->answer, GetParam().connected);
    EXPECT_GT(frames_, 0) << "frames ran while the probe was out";
}

TEST_P(ConnectionProbe, ACallbackGetsTheSameAnswer) {
    NetworkConnection::setProbeAddress(probeAddress());
    QObject context;
    std::optional<bool> answer;
    NetworkConnection::HasConnection(&context, [&](bool ok) { answer = ok; });
    // Checked before any event is processed: the callback must not run inside the call.
    EXPECT_FALSE(answer);
    ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, GetParam().connected);
}

// A 404 or 500 proves that some server was reached and still counts as no connection; of these
// answers only 200 passes.
INSTANTIATE_TEST_SUITE_P(Servers, ConnectionProbe,
                         ::testing::Values(ProbeCase{"server_up", 200, true},
                                           ProbeCase{"server_down", 0, false},
                                           ProbeCase{"server_error", 500, false},
                                           ProbeCase{"page_missing", 404, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceTest, AProbeWhoseAskerIsGoneAnswersNobody) {
    server_.serve("/", {200, "ok", "text/plain"});
    NetworkConnection::setProbeAddress(server_.url("/"));
    bool called = false;
    {
        QObject context;
        NetworkConnection::HasConnection(&context, [&](bool) { called = true; });
    }
    // Waits for the request to reach the server, so that there is a reply which could wrongly be
    // delivered; the loop after it gives that reply 20 rounds of up to 5 ms to arrive.
    pumpUntil([&] { return server_.requestCount() == 1; });
    for (int i = 0; i < 20; ++i)
        QEventLoop().processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(called);
}

TEST_F(ServiceTest, TheDeviceReportDecidesIsConnectedAndAFailureIsLogged) {
    LogCapture log;
    NetworkConnection::setReachability([] { return true; });
    EXPECT_TRUE(NetworkConnection::IsConnected());
    EXPECT_EQ(log.count(QtWarningMsg), 0u);

    NetworkConnection::setReachability([] { return false; });
    EXPECT_FALSE(NetworkConnection::IsConnected());
    EXPECT_TRUE(log.contains(QtWarningMsg, "Error. Check internet connection!"));

    // A flow that waits for the network checks every frame: one line per outage.
    for (int frame = 0; frame < 100; ++frame)
        EXPECT_FALSE(NetworkConnection::IsConnected());
    // One line for 101 failed checks. Being online once ends the outage, so the next failure is
    // logged again.
    EXPECT_EQ(log.count(QtWarningMsg), 1u);
    NetworkConnection::setReachability([] { return true; });
    EXPECT_TRUE(NetworkConnection::IsConnected());
    NetworkConnection::setReachability([] { return false; });
    EXPECT_FALSE(NetworkConnection::IsConnected());
    EXPECT_EQ(log.count(QtWarningMsg), 2u) << "a new outage is logged again";
}

// ---- version values and the update check

struct VersionCase {
    const char* name;
    const char* version;
    std::int64_t value;
};
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionValue : public ::testing::TestWithParam<VersionCase> {};

// The value is the first part x 1000 + the second x 100 + the third. Fewer than three parts give
// 0, an unreadable one among the first three gives -1, and a fourth is ignored.
TEST_P(VersionValue, FollowsTheThousandsHundredsRule) {
    EXPECT_EQ(UpdateManager::getCurrentVersion(GetParam().version), GetParam().value);
}

// 1.10.0 gives 1000 + 1000 = 2000, the same as 2.0.0, so a second part of 10 or more runs into the
// next first part. Spaces around a part are dropped and a sign is kept: 1.-2.3 gives 1000 - 200 +
// 3 = 803. A part of 2147483647 is still accepted, and the sum then needs 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Names, VersionValue,
    ::testing::Values(
        VersionCase{"three_parts", "1.2.3", 1203}, VersionCase{"two_digit_minor", "1.10.0", 2000},
        VersionCase{"two_zero_zero", "2.0.0", 2000}, VersionCase{"two_parts", "1.2", 0},
        VersionCase{"one_part", "7", 0}, VersionCase{"empty", "", 0},
        VersionCase{"four_parts", "1.2.3.9", 1203}, VersionCase{"fourth_part_ignored", "1.2.3.beta", 1203},
        VersionCase{"letters", "1.2.x", -1}, VersionCase{"empty_part", "1..3", -1},
        VersionCase{"padded_parts", " 1. 2 .3 ", 1203}, VersionCase{"signed_part", "1.-2.3", 803},
        VersionCase{"part_too_large", "1.2.99999999999", -1},
        VersionCase{"largest_parts", "2147483647.2147483647.2147483647", 2147483647LL * 1100 + 2147483647LL},
        VersionCase{"patch_ten", "1.0.10", 1010}, VersionCase{"minor_one", "1.1.0", 1100}),
    [](const auto& info) { return std::string(info.param.name); });

struct UpdateCase {
    const char* name;
    bool loggedIn;
    bool settingsCached;
    const char* published;
    const char* installed;
    bool alert;
};
void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateCheck : public ServiceTest, public ::testing::WithParamInterface<UpdateCase> {
protected:
    // Must run before the UpdateManager is made. Without `settingsCached` nothing is saved, and
    // the fixture's new in-memory store has no settings to find.
    void prepare(bool force = false) {
        const UpdateCase& c = GetParam();
        SaveLoadData::SetBoolean(SHA_PREF::IS_USER_LOGGED_IN, c.loggedIn);
        if (c.settingsCached) {
            Settings s;
            s.updateData = {c.published, "Update now", "A better board", 1, force};
            SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, s);
        }
        // Set through a static call, so each case sets its own, or the value of the case before
        // could remain.
        UpdateManager::setInstalledVersion(c.installed);
    }
    int updateAlerts() { return Alerts::Instance()->count(Alerts::UPDATE_ALERT); }
};

TEST_P(UpdateCheck, ShowsTheAlertHalfASecondAfterStartOnlyForANewerVersion) {
    prepare();
    LogCapture log;
    auto* manager = new UpdateManager(&engine_);
    Q_UNUSED(manager);
    // 0.45 s is just before the half-second mark, and 0.45 + 0.1 = 0.55 s just after it.
    engine_.runFor(0.45);
    EXPECT_EQ(updateAlerts(), 0);
    engine_.runFor(0.1);
    EXPECT_EQ(updateAlerts(), GetParam().alert ? 1 : 0);
    engine_.runFor(2.0);
    EXPECT_EQ(updateAlerts(), GetParam().alert ? 1 : 0) << "the check runs once";

    // The check needs both a login and cached settings; with either missing there is no log line
    // at all, which tells it apart from finding no update.
    const bool checked = GetParam().loggedIn && GetParam().settingsCached;
    EXPECT_EQ(log.contains(QtInfoMsg, "TAVU_ Update Available."), GetParam().alert);
    EXPECT_EQ(log.contains(QtInfoMsg, "TAVU_ No Update Available."), checked && !GetParam().alert);
    if (!checked) {
        EXPECT_TRUE(log.all().empty()) << "no check, no log";
    }
}

// The published value must be strictly greater: 1.3.0 = 1300 beats 1.2.9 = 1209, 1.0.10 = 1010
// loses to 1.1.0 = 1100, and 2.0.0 ties with 1.10.0 at 2000. An unparsable published version is -1
// and cannot beat 0.0.1 = 1, while an installed "dev" (0) or "1.2.dev" (-1) loses even to 0.0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCheck,
    ::testing::Values(UpdateCase{"newer_published", true, true, " 1.3.0 ", "1.2.9", true},
                      UpdateCase{"patch_ten_below_minor_one", true, true, "1.0.10", "1.1.0", false},
                      UpdateCase{"two_zero_zero_equals_one_ten_zero", true, true, "2.0.0", "1.10.0", false},
                      UpdateCase{"same_version", true, true, "1.2.3", "1.2.3", false},
                      UpdateCase{"unparsable_published", true, true, "1.x.0", "0.0.1", false},
                      UpdateCase{"one_part_installed_is_zero", true, true, "0.0.1", "dev", true},
                      UpdateCase{"unparsable_installed_three_parts", true, true, "0.0.1", "1.2.dev", true},
                      UpdateCase{"not_logged_in", false, true, "9.0.0", "1.0.0", false},
                      UpdateCase{"no_settings", true, false, "9.0.0", "1.0.0", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the alerts

TEST_F(ServiceTest, TheUpdateAlertTakesItsTextsFromTheSettingsAndHidesCloseWhenForced) {
    Settings s;
    s.updateData = {"2.0.0", "Big update", "New boards inside", 0, true};
    UI_UpdateController forced(s);
    EXPECT_EQ(forced.titleText(), "Big update");
    EXPECT_EQ(forced.messageText(), "New boards inside");
    EXPECT_FALSE(forced.closeButtonVisible());

    s.updateData.isForceUpdate = false;
    EXPECT_TRUE(UI_UpdateController(s).closeButtonVisible());

    // Without settings the built-in texts appear and the close button is hidden, just as for a
    // forced update.
    UI_UpdateController builtIn(std::nullopt);
    EXPECT_EQ(builtIn.titleText(), "Time To Update!");
    EXPECT_EQ(builtIn.messageText(),
              "We have added new features to make your gaming experience as smooth as possible");
    EXPECT_FALSE(builtIn.closeButtonVisible());
}

TEST_F(ServiceTest, TheUpdateButtonOpensTheStorePageAndTheAlertStays) {
    std::vector<QUrl> opened;
    UI_UpdateController::setUrlOpener([&](const QUrl& url) { opened.push_back(url); });
    UI_UpdateController::setPackageId("org.tavu.test");
    auto* alert = qobject_cast<UI_UpdateController*>(Alerts::Show(Alerts::UPDATE_ALERT));
    ASSERT_TRUE(alert);

    alert->openStorePage();

    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("market://details?id=org.tavu.test")});
    EXPECT_EQ(Alerts::Instance()->count(Alerts::UPDATE_ALERT), 1);
    // The package id is process-wide and the fixture does not reset it, so the test puts it back.
    UI_UpdateController::setPackageId("org.tavu.game");
}

TEST_F(ServiceTest, AlertsAreRemovedByTheirButtonsByATouchAndByTheNextScreen) {
    Alerts* alerts = Alerts::Instance();
    auto* noConnection = qobject_cast<NoConnectionAlert*>(Alerts::Show(Alerts::NO_CONNECTION_ALERT));
    ASSERT_TRUE(noConnection);
    AlertController* coins = Alerts::Show(Alerts::NO_ENOUGH_COINS);
    ASSERT_TRUE(coins);
    EXPECT_EQ(alerts->shown().size(), 2);
    // An unknown name gives null and leaves nothing behind, as the empty list further down
    // confirms.
    EXPECT_EQ(Alerts::Show("UI_Unknown"), nullptr);

    noConnection->touched();
    EXPECT_EQ(alerts->count(Alerts::NO_CONNECTION_ALERT), 0);
    // The alert leaves the list when closed, but the object must still exist for the second call,
    // so it cannot be deleted inside close().
    coins->close();
    coins->close();  // a second tap on a closing alert does nothing
    EXPECT_TRUE(alerts->shown().isEmpty());

    Alerts::Show(Alerts::NO_CONNECTION_ALERT);
    Alerts::Show(Alerts::UPDATE_ALERT);
    engine_.screens().registerScreen("DashboardScene", QUrl("qrc:/x.qml"));
    engine_.screens().open("DashboardScene");
    engine_.advance(1.0 / 60.0);
    EXPECT_TRUE(alerts->shown().isEmpty());
}

}  // namespace

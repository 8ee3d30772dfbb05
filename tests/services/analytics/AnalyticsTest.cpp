// Analytics, crash reports and push messages against a real tavu-db with the
// game's rules: what lands on the server, for whom, and how often.

#include "services/analytics/Analytics.h"
#include "services/analytics/CrashReports.h"
#include "services/push/PushMessaging.h"

#include "online/records/Records.h"
#include "shell/LogCapture.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/support/GameServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace tavu;
using tavu::testing::LogCapture;

namespace {

constexpr const char* kDevice = "analytics-device-01";

// Analytics holds process-wide state behind static calls, so the fixture points it at this test's
// server and player and resets it at the end.
class ServicesOnServerTest : public ::testing::Test {
protected:
    ServicesOnServerTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), kDevice) {}
    // The root callback captures this fixture, so it has to be dropped before `db_` is destroyed.
    ~ServicesOnServerTest() override {
        Analytics::SetAnalyticsCollectionEnabled(false);
        Analytics::SetCrashReportUserId({});
        Analytics::Configure({}, {});
    }
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << server_.output();
        db_ = server_.client(kDevice);
        signedIn(kDevice);
    }
    // Changes only the player id Analytics uses; the database client stays signed in as kDevice,
    // so another uid makes the server refuse the writes.
    void signedIn(std::string uid) {
        Analytics::Configure([this] { return db_->root(); }, [uid] { return uid; });
    }
    bool waitFor(const std::function<bool()>& done) { return tavu::testing::waitFor(engine_, done); }

    // Leaves a crash dump in the profile as a crashing run would.
    // The handlers are installed here; a forked child then takes the fault.
    void crashOnce() {
        // Installed before the fork, since a child inherits its parent's signal handlers.
        CrashReports::Install(profile_.path());
        const pid_t child = fork();
        if (child == 0) {
            std::raise(SIGSEGV);
            // Reached only if the fault did not end the child; the parent then sees a normal exit
            // and the check below fails. _exit() skips exit handlers and static destructors, which
            // belong to the parent.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Handlers are process-wide, so without this the test program would keep the crash
        // handlers for later tests.
        for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
            std::signal(signal, SIG_DFL);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "the child died of its fault";
    }
    QString dumpFile() const { return profile_.path() + "/" + CrashReports::kDumpFile; }

    ScopedPreferenceStore store_;
    engine::Engine engine_;
    tavu::testing::GameServer server_;
    std::unique_ptr<rtdb::Database> db_;
    QTemporaryDir profile_;
};

TEST_F(ServicesOnServerTest, ACrashReportIsWrittenAndUploadedExactlyOnce) {
    crashOnce();
    ASSERT_TRUE(QFile::exists(dumpFile()));
    const auto pending = CrashReports::Pending(profile_.path());
    ASSERT_TRUE(pending);
    // The name searched for is the helper above, so renaming it, or anything that drops its
    // symbol, breaks this check.
    EXPECT_NE(pending->frames.find("crashOnce"), std::string::npos)
        << "the frames are named, down to the function that took the fault:\n"
        << pending->frames;

    std::optional<bool> uploaded;
    CrashReports::UploadPending(profile_.path(), db_->root(), kDevice, "user-7", "1.2.3",
                                [&](bool ok) { uploaded = ok; });
    ASSERT_TRUE(waitFor([&] { return uploaded.has_value(); }));
    EXPECT_TRUE(*uploaded);
    EXPECT_FALSE(QFile::exists(dumpFile())) << "the dump goes once it is on the server";

    // Emptied so the next wait cannot end on the first answer. With the dump gone the call still
    // answers, with false, so a caller is not left waiting.
    uploaded.reset();
    CrashReports::UploadPending(profile_.path(), db_->root(), kDevice, "user-7", "1.2.3",
                                [&](bool ok) { uploaded = ok; });
    ASSERT_TRUE(waitFor([&] { return uploaded.has_value(); }));
    EXPECT_FALSE(*uploaded) << "nothing left to send";

    const auto reports = server_.value(std::string("crashReports/") + kDevice);
    ASSERT_TRUE(reports.is_object());
    // One entry after two calls: the second added nothing. The device is in the path and the user
    // only in the report, so the two ids may differ.
    ASSERT_EQ(reports.size(), 1u);
    const auto& report = reports.begin().value();
    EXPECT_EQ(report.value("userId", ""), "user-7");
    EXPECT_EQ(report.value("version", ""), "1.2.3");
    EXPECT_EQ(report.value("dumpId", ""), pending->dumpId);
    EXPECT_EQ(report.value("frames", ""), pending->frames);
}

TEST_F(ServicesOnServerTest, ARefusedUploadKeepsTheDumpForTheNextStart) {
    crashOnce();
    // A client made without a device id is not signed in, so the server refuses the write.
    auto anonymous = server_.client();
    std::optional<bool> uploaded;
    CrashReports::UploadPending(profile_.path(), anonymous->root(), kDevice, kDevice, "1.2.3",
                                [&](bool ok) { uploaded = ok; });
    ASSERT_TRUE(waitFor([&] { return uploaded.has_value(); }));
    EXPECT_FALSE(*uploaded);
    EXPECT_TRUE(QFile::exists(dumpFile()));
    EXPECT_TRUE(server_.value("crashReports").is_null());
}

TEST_F(ServicesOnServerTest, TheCrashReportIdIsTheDeviceBeforeLoginAndTheUserAfter) {
    struct Case {
        const char* name;
        std::optional<std::string> storedUserId;
        std::string expected;
    } cases[] = {{"before any login", std::nullopt, kDevice}, {"after a login", "user-42", "user-42"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveLoadData::Clear(SHA_PREF::USER_MODEL);
        if (c.storedUserId) {
            online::User user;
            user.id = *c.storedUserId;
            SaveLoadData::SetModel(SHA_PREF::USER_MODEL, user);
        }
        // Switched off so that the last check proves this round's AnalyticsInit turned it on, and
        // not the case before.
        Analytics::SetAnalyticsCollectionEnabled(false);
        QString status;
        auto* init = new AnalyticsInit(profile_.path(), QStringLiteral("1.0"));
        // Connected before the engine runs, so the answer cannot come before there is someone to
        // hear it.
        QObject::connect(init, &AnalyticsInit::checked, [&](const QString& s) { status = s; });
        engine_.advance(0.0);
        ASSERT_TRUE(waitFor([&] { return !status.isEmpty(); }));
        EXPECT_EQ(status, QStringLiteral("available"));
        EXPECT_EQ(Analytics::CrashReportUserId(), c.expected);
        EXPECT_TRUE(Analytics::AnalyticsCollectionEnabled());
        delete init;
    }
}

TEST_F(ServicesOnServerTest, EventsAreBatchedAndAppendedOnlyWhileCollectionIsOn) {
    Analytics::LogEvent("dropped");
    EXPECT_EQ(Analytics::Waiting(), 0u) << "collection is off until the check passes";

    QString status;
    auto* init = new AnalyticsInit(profile_.path(), QStringLiteral("1.0"));
    QObject::connect(init, &AnalyticsInit::checked, [&](const QString& s) { status = s; });
    engine_.advance(0.0);
    ASSERT_TRUE(waitFor([&] { return status == QLatin1String("available"); }));
    // Stops one short: i + 1 < kBatchSize gives kBatchSize - 1 events, for example 4 if the size
    // were 5.
    for (std::size_t i = 0; i + 1 < Analytics::kBatchSize; ++i)
        Analytics::LogEvent("screen_shown", {{"screen", "DashboardScene"}});
    EXPECT_EQ(Analytics::Waiting(), Analytics::kBatchSize - 1) << "held until the batch is full";
    // The event that fills the batch empties the queue within the call; reaching the server takes
    // longer, hence the wait below.
    Analytics::LogEvent("match_started", {{"mode", "cpu"}});
    EXPECT_EQ(Analytics::Waiting(), 0u);
    ASSERT_TRUE(waitFor([&] {
        const auto events = server_.value(std::string("analytics/") + kDevice);
        // The exact count also shows that the event logged while collection was off is not among
        // them.
        return events.is_object() && events.size() == Analytics::kBatchSize + 1;  // with the check's own
    }));
    delete init;

    // Another player's node refuses the check: nothing is switched on.
    signedIn("someone-else");
    // Off again, or the last check would only see what the first run switched on.
    Analytics::SetAnalyticsCollectionEnabled(false);
    status.clear();
    init = new AnalyticsInit(profile_.path(), QStringLiteral("1.0"));
    QObject::connect(init, &AnalyticsInit::checked, [&](const QString& s) { status = s; });
    engine_.advance(0.0);
    ASSERT_TRUE(waitFor([&] { return !status.isEmpty(); }));
    EXPECT_NE(status, QStringLiteral("available"));
    EXPECT_FALSE(Analytics::AnalyticsCollectionEnabled());
    delete init;
}

TEST_F(ServicesOnServerTest, PushTokenAndMessagesComeThroughTheServer) {
    LogCapture log;
    auto* push = new PushMessaging([this] { return db_->root(); }, [] { return std::string(kDevice); });
    engine_.advance(0.0);
    ASSERT_TRUE(waitFor([] { return !SaveLoadData::GetString(SHA_PREF::FCM_TOKEN).empty(); }));
    const std::string token = SaveLoadData::GetString(SHA_PREF::FCM_TOKEN);
    // Read without waiting, so the token must be on the server before it is saved in the
    // preferences.
    EXPECT_EQ(server_.value("pushDevices/" + token).value("deviceId", ""), kDevice);

    EXPECT_EQ(server_.admin("PUT", std::string("push/") + kDevice + "/m1", R"({"from":"operators","text":"hi"})").status,
              200);
    ASSERT_TRUE(waitFor([&] { return log.contains(QtInfoMsg, "TAVU_LOG_Received a new message from: operators"); }));

    // Only the operators write there, only the owner reads.
    const std::string other = server_.signIn("another-device-02");
    // The sign-in is valid but belongs to another player, so the refusal comes from ownership
    // alone.
    EXPECT_NE(tavudb::test::httpRequest(server_.port(), "GET", std::string("/push/") + kDevice + ".json?auth=" + other)
                  .status,
              200);
    // Here the owner's own sign-in is used: being able to read the node does not bring the right
    // to write it.
    EXPECT_NE(tavudb::test::httpRequest(server_.port(), "PUT",
                                        std::string("/push/") + kDevice + "/m2.json?auth=" + server_.signIn(kDevice),
                                        R"({"from":"me"})")
                  .status,
              200);
    delete push;

    // A new run does not hear the old message again.
    LogCapture again;
    // Same device and preference store as before, as after a restart; `again` holds only lines
    // logged since the old object was deleted.
    push = new PushMessaging([this] { return db_->root(); }, [] { return std::string(kDevice); });
    engine_.advance(0.0);
    // One second in which the old message could still arrive. The later one then proves that the
    // listener works, without which the final check would pass for nothing.
    tavu::testing::runGame(engine_, 1.0);
    server_.admin("PUT", std::string("push/") + kDevice + "/m3", R"({"from":"later"})");
    ASSERT_TRUE(waitFor([&] { return again.contains(QtInfoMsg, "TAVU_LOG_Received a new message from: later"); }));
    EXPECT_FALSE(again.contains(QtInfoMsg, "TAVU_LOG_Received a new message from: operators"));
    delete push;
}

}  // namespace

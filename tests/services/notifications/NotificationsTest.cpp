// The free-spin notice on a private session bus with a recording notification
// service, on the engine's test clock and a test device clock.

#include "PrivateSessionBus.h"

#include "services/notifications/NotificationManagerUtil.h"

#include "shell/LogCapture.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "engine/Engine.h"
#include "platform/prefs/MemoryPreferenceStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace tavu;
using tavu::testing::LogCapture;
using tavu::testing::PrivateSessionBus;
using tavu::testing::RecordingNotificationService;

namespace {

// Starting value of the device clock, in seconds. Expected times are written as offsets from it.
constexpr std::int64_t kNoon = 1'800'000'000;

class NotificationsTest : public ::testing::Test {
protected:
    NotificationsTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "device-3") {
        // The clock reads `now_` at every call, so a test moves device time just by changing that
        // member.
        NotificationManagerUtil::setDeviceClock([this] { return now_; });
    }
    ~NotificationsTest() override {
        // The manager holds a reference to `desktop_`, so it must go before the members are
        // destroyed. The clock is reset afterwards because its lambda points at this fixture.
        delete util_;
        NotificationManagerUtil::setDeviceClock({});
    }
    void SetUp() override {
        // These checks are made here because fatal assertions cannot be used in a constructor. The
        // service is on the bus before the desktop client connects, so the client finds it from
        // the start.
        ASSERT_TRUE(bus_.running()) << "dbus-daemon did not start";
        ASSERT_TRUE(bus_.serve(service_));
        desktop_ = std::make_unique<notify::DBusDesktopNotifications>(bus_.connect(QStringLiteral("game")));
    }

    NotificationManagerUtil& started() {
        // Kept out of SetUp so that a test can first store notices or move the clock, as if left
        // by an earlier run.
        util_ = new NotificationManagerUtil(*desktop_, nullptr, {}, QStringLiteral("tavu-test"));
        // A step of zero runs the engine without moving game time, so nothing becomes due through
        // it.
        engine_.advance(0.0);
        settle();
        return *util_;
    }
    // Answers from the bus, without moving the game's time.
    void settle(int ms = 300) {
        QElapsedTimer clock;
        clock.start();
        // Runs for the full time instead of stopping at a condition, which lets a test show that
        // nothing more arrives.
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Device time and game time move on together, second by second.
    void passSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            // The device clock moves first, so the engine's step already sees the new second.
            ++now_;
            engine_.runFor(1.0, 0.5);
        }
        // One wait after the loop is enough; waiting 300 ms per second would make a run of 3599
        // seconds take about 18 minutes.
        settle();
    }
    static void recordShown(std::vector<quint32> ids) {
        // Writes the ids as a JSON array, for example "[7,8]", the same form the tests read back.
        SaveLoadData::SetString(SHA_PREF::SHOWN_NOTICE_IDS, nlohmann::json(ids).dump());
    }

    ScopedPreferenceStore store_;
    engine::Engine engine_;
    PrivateSessionBus bus_;
    RecordingNotificationService service_;
    std::unique_ptr<notify::DBusDesktopNotifications> desktop_;
    NotificationManagerUtil* util_ = nullptr;
    std::int64_t now_ = kNoon;
};

TEST_F(NotificationsTest, SendingTwiceLeavesOneNoticeDueAnHourAfterTheSecondCall) {
    started();
    NotificationManagerUtil::SendNotification(3600);
    now_ += 600;
    NotificationManagerUtil::SendNotification(3600);
    EXPECT_EQ(NotificationManagerUtil::PendingFireTime(), kNoon + 600 + 3600);

    // This is 3599 seconds. With the 600 already passed, the clock stands at kNoon + 4199: 599
    // seconds after the first call's due time and one second before the second's, 4200.
    passSeconds(600 + 3600 - 600 - 1);
    EXPECT_TRUE(service_.shown.empty()) << "not at the first call's time";
    passSeconds(600);
    ASSERT_EQ(service_.shown.size(), 1u);
    EXPECT_EQ(service_.shown[0].summary, QStringLiteral("Check Your Luck"));
    EXPECT_EQ(service_.shown[0].body, QStringLiteral("Your free spin is ready"));
    EXPECT_EQ(service_.shown[0].category, QStringLiteral("daily_spin_noti"));
    EXPECT_FALSE(NotificationManagerUtil::PendingFireTime());
    passSeconds(5);
    EXPECT_EQ(service_.shown.size(), 1u) << "shown once";
}

TEST_F(NotificationsTest, StartingClearsTheNoticesOnTheDesktopButNotTheScheduledOne) {
    recordShown({7, 8});
    // Scheduling works before a manager exists, so the notice is already pending when the start-up
    // cleanup runs.
    NotificationManagerUtil::SendNotification(120);
    started();
    EXPECT_EQ(service_.events, (std::vector<std::string>{"close 7", "close 8"}));
    EXPECT_EQ(NotificationManagerUtil::PendingFireTime(), kNoon + 120);
}

TEST_F(NotificationsTest, AnOverdueNoticeShowsAtStartAfterTheOldOnesAreRemoved) {
    recordShown({7});
    NotificationManagerUtil::SendNotification(120);
    // The notice was due at 120, so it is 3880 seconds late when the manager starts.
    now_ += 4000;  // the game was closed meanwhile
    started();
    // The order matters: old notices are closed before the overdue one is shown, so the cleanup
    // cannot take the new notice away.
    EXPECT_EQ(service_.events, (std::vector<std::string>{"close 7", "notify 101"}));
    EXPECT_EQ(SaveLoadData::GetString(SHA_PREF::SHOWN_NOTICE_IDS), "[101]") << "kept for the next start";
}

TEST_F(NotificationsTest, TheWheelSendsANoticeOnlyAfterTheFirstFreeSpinOfACycle) {
    // A limit of exactly 1 is required; 0, 2, 3 and -1 are refused however much time remains. The
    // time must also be at least 7000 ms, so 7000 is accepted and 6999 is not.
    struct Case {
        int freeSpinLimit;
        std::int64_t remainingMs;
        bool sent;
    } cases[] = {{1, 3 * 3600 * 1000, true}, {1, 7000, true},         {1, 6999, false},
                 {2, 3 * 3600 * 1000, false}, {3, 21 * 3600 * 1000, false}, {0, 10000, false},
                 {-1, 10000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freeSpinLimit) + " " + std::to_string(c.remainingMs));
        // Without this, a notice left by the case before would make a refused one look pending.
        SaveLoadData::Clear(SHA_PREF::PENDING_NOTICE);
        EXPECT_EQ(NotificationManagerUtil::SendSpinNotification(c.freeSpinLimit, c.remainingMs), c.sent);
        EXPECT_EQ(NotificationManagerUtil::PendingFireTime().has_value(), c.sent);
        // There is a fire time to read only when a notice was sent. Milliseconds become whole
        // seconds, so 7000 gives kNoon + 7.
        if (c.sent)
            EXPECT_EQ(*NotificationManagerUtil::PendingFireTime(), kNoon + c.remainingMs / 1000);
    }
}

TEST_F(NotificationsTest, TheUserTimersCommandShowsADueNoticeOnce) {
    NotificationManagerUtil::SendNotification(60);
    // The clock stands exactly on the due time, which already counts as due.
    now_ += 60;
    // No manager is created, and no events are pumped before the checks, so each call must
    // complete its work before it returns.
    NotificationManagerUtil::ShowDueNoticeNow(*desktop_);
    NotificationManagerUtil::ShowDueNoticeNow(*desktop_);
    ASSERT_EQ(service_.shown.size(), 1u);
    EXPECT_EQ(SaveLoadData::GetString(SHA_PREF::SHOWN_NOTICE_IDS), "[101]");
}

TEST(NotificationsWithoutService, AMissingServiceIsLoggedOnceAndNothingElseFails) {
    ScopedPreferenceStore store(std::make_shared<prefs::MemoryPreferenceStore>(), "device-4");
    // The bus runs but no notification service is placed on it, so calls reach a working bus with
    // nobody to answer.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    notify::DBusDesktopNotifications desktop(bus.connect(QStringLiteral("lonely")));
    engine::Engine engine;
    LogCapture log;
    std::int64_t now = kNoon;
    NotificationManagerUtil::setDeviceClock([&] { return now; });
    auto* util = new NotificationManagerUtil(desktop, nullptr, {}, QStringLiteral("tavu-test"));
    engine.advance(0.0);
    // A delay of zero makes the notice due at once; two such notices must still produce a single
    // warning.
    NotificationManagerUtil::SendNotification(0);
    NotificationManagerUtil::SendNotification(0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(log.count(QtWarningMsg), 1u);
    EXPECT_FALSE(NotificationManagerUtil::PendingFireTime()) << "dropped, not retried for ever";
    // The manager goes before `desktop`, which it refers to, and the clock is reset before `now`
    // leaves scope.
    delete util;
    NotificationManagerUtil::setDeviceClock({});
}

TEST(SystemdUserTimer, ArmsAndDisarmsATransientTimer) {
    notify::SystemdUserTimer timer;
    if (!timer.usable())
        GTEST_SKIP() << "no systemd user manager in this session (systemd-run --user does not work here)";
    // The process id keeps test runs that overlap from sharing a unit name.
    const QString unit = QStringLiteral("tavu-test-%1").arg(QCoreApplication::applicationPid());
    // An hour is far longer than the test, so the timer is still waiting when its state is read.
    EXPECT_TRUE(timer.arm(unit, 3600, {QStringLiteral("/bin/true")}));
    QProcess show;
    show.start(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("is-active"), unit + ".timer"});
    show.waitForFinished(5000);
    // The command prints the state followed by a newline, which is trimmed before comparing.
    EXPECT_EQ(show.readAllStandardOutput().trimmed(), "active");
    timer.disarm(unit);
    show.start(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("is-active"), unit + ".timer"});
    show.waitForFinished(5000);
    // Any state other than "active" is accepted, since a transient unit may be gone altogether
    // once stopped.
    EXPECT_NE(show.readAllStandardOutput().trimmed(), "active");
}

}  // namespace

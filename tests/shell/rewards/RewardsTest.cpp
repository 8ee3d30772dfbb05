// The free-spin wheel, the dashboard's spin countdown and the daily reward,
// paid into an account on a real tavu-db, on trusted time from a loopback
// time server.
#include "DashboardFixture.h"

#include "cpu/random_source.h"
#include "shell/rewards/DailyReward.h"
#include "shell/rewards/RewardClock.h"

#include <cmath>
#include <numeric>

namespace tavu::shell {
namespace {

// The wheel lands on the sectors the test names, in turn.
class FixedSectors final : public cpu::RandomSource {
public:
    explicit FixedSectors(std::vector<int> sectors) : sectors_(std::move(sectors)) {}
    // The sector draw is recognised by its upper bound of 8, and only such a call uses up an
    // entry. Once the list is used up, sector draws fall through to the minimum, which is sector 0
    // if the range starts there.
    int Range(int minInclusive, int maxExclusive) override {
        if (maxExclusive == 8 && next_ < sectors_.size())
            return sectors_[next_++];
        return minInclusive;  // the curve
    }

private:
    std::vector<int> sectors_;
    std::size_t next_ = 0;
};

// Each test starts as a signed-in guest holding 1000 coins. The dashboard is left for the test to
// open, because opening it can already offer the daily reward and write its log.
class RewardsTest : public DashboardFixture {
protected:
    // Tied to the current engine. After startGame or comeBackAfter has replaced the engine, call
    // openDashboard again before using this pointer or wheel().
    DashboardUIManager* dashboard = nullptr;
    SpiningManager* wheel() const { return dashboard->spinManager; }

    // The base set-up comes first, since the guest login needs its server, store and running
    // engine.
    void SetUp() override {
        DashboardFixture::SetUp();
        guestLogin();
    }

    // Closes the daily offer unclaimed, so that its 100 coins don't mix with the prizes the wheel
    // tests add up.
    void open() {
        dashboard = openDashboard();
        dashboard->dailyReward->CloseButtonClick();
    }
    // Opens the wheel and lets its check run.
    void showWheel() {
        dashboard->FreeSpinBtnClick();
        run(0.2);
    }
    // Spins and runs the spin to its end: the panel closes, the coins are paid.
    void spin() {
        // The run covers the half second before the turn, the turn itself, two seconds until the
        // panel closes and the delay before the coins are added, plus a 0.2 s margin. StartSpin
        // does nothing while the wheel is closed, so check isSpinAvailable before calling this.
        wheel()->StartSpin();
        run(0.5 + SpiningManager::kSpinSeconds + 2.0 + DashboardUIManager::kRewardDelay + 0.2);
    }
    // Counts the free spins taken in the current cycle, from 1 to 3, and is -1 before the first.
    int freeSpinLimit() const { return SaveLoadData::GetInt(SHA_PREF::FREE_SPIN_LIMIT); }
    std::int64_t freeSpinLog() const { return SaveLoadData::GetLong(SHA_PREF::FREE_SPIN_LOG); }
};

TEST_F(RewardsTest, FirstVisitOffersTheDailyRewardWhichPaysOnce) {
    dashboard = openDashboard();
    auto* daily = dashboard->dailyReward;
    ASSERT_TRUE(daily->dailyRewardPanel) << "no log yet: offered at once";
    EXPECT_EQ(daily->dailyRewardText, QStringLiteral("+100"));
    // The trusted clock keeps running while the dashboard opens, hence the tolerance of one
    // second.
    EXPECT_NEAR(double(SaveLoadData::GetLong(SHA_PREF::DAILY_REWARD_LOG)), double(trustedNow()), 1000.0)
        << "the log is written at the offer";

    daily->ClaimButtonClick();
    daily->ClaimButtonClick();  // a second tap
    EXPECT_FALSE(daily->dailyRewardPanel);
    // Looks 0.1 s before the payment is due. The next 0.3 s carries the clock to 1.7 s after the
    // claim, just beyond it.
    run(1.4);
    EXPECT_EQ(copy()->coins, 1000) << "paid 1.5 s after the claim";
    run(0.3);
    ASSERT_TRUE(serverHolds(1100));
    // Leaves time for a second payment to show up, in case the second tap had started one.
    run(2.0);
    EXPECT_EQ(serverUser().value("coins", 0), 1100) << "paid once";

    comeBackAfter(2);
    dashboard = openDashboard();
    EXPECT_FALSE(dashboard->dailyReward->dailyRewardPanel) << "not again the same day";
}

TEST_F(RewardsTest, ARewardTheServerRefusesIsNotCountedAndSaysSo) {
    // The device's copy names an account this sign-in may not write.
    auto user = *copy();
    // Only the copy on the device changes. The account on the server is still device-one, which is
    // the one serverUser reads below.
    user.id = std::string("someone-else");
    SaveLoadData::SetModel(SHA_PREF::USER_MODEL, user);
    dashboard = openDashboard();
    ASSERT_TRUE(dashboard->dailyReward->dailyRewardPanel);
    dashboard->dailyReward->ClaimButtonClick();
    ASSERT_TRUE(runUntil([] {
        return accounts::SSTools::Instance()->message().startsWith(QStringLiteral("The coins could not be added"));
    }));
    EXPECT_EQ(serverUser().value("coins", 0), 1000);
}

TEST_F(RewardsTest, AfterAThreeDayGapTheWindowStartsAgain) {
    dashboard = openDashboard();
    ASSERT_TRUE(dashboard->dailyReward->dailyRewardPanel);
    dashboard->dailyReward->CloseButtonClick();

    // 30 h lies between one and two days, so the reward is offered. The age counts from the
    // previous offer, which wrote the log even though it was closed unclaimed.
    comeBackAfter(30);
    dashboard = openDashboard();
    EXPECT_TRUE(dashboard->dailyReward->dailyRewardPanel) << "the next day";
    dashboard->dailyReward->CloseButtonClick();

    // 72 h is past the 48 h limit, so this visit only rewrites the log. The 25 h visit below is
    // then measured from here and falls inside the window again.
    comeBackAfter(72);
    dashboard = openDashboard();
    EXPECT_FALSE(dashboard->dailyReward->dailyRewardPanel) << "nothing on the visit after the gap";
    EXPECT_NEAR(double(SaveLoadData::GetLong(SHA_PREF::DAILY_REWARD_LOG)), double(trustedNow()), 1000.0)
        << "the window starts from this visit";

    comeBackAfter(25);
    dashboard = openDashboard();
    EXPECT_TRUE(dashboard->dailyReward->dailyRewardPanel) << "offered as usual a day later";
}

TEST_F(RewardsTest, ALogInTheFutureStartsTheWindowFromNow) {
    SaveLoadData::SetLong(SHA_PREF::DAILY_REWARD_LOG, trustedNow() + 10 * kHourMs);
    dashboard = openDashboard();
    EXPECT_FALSE(dashboard->dailyReward->dailyRewardPanel);
    // The log must be pulled back now. Left 10 h ahead, it would be only 15 h old at the visit 25
    // h later, and the reward would still be waiting.
    EXPECT_LE(SaveLoadData::GetLong(SHA_PREF::DAILY_REWARD_LOG), trustedNow());

    comeBackAfter(25);
    dashboard = openDashboard();
    EXPECT_TRUE(dashboard->dailyReward->dailyRewardPanel);
}

TEST_F(RewardsTest, EachSectorPaysItsOwnPrizeAndTheWheelRestsOnIt) {
    const std::vector<int> sectors{0, 1, 2, 3, 4, 5, 6, 7};
    open();
    wheel()->setRandom(std::make_unique<FixedSectors>(sectors));
    std::int64_t expected = 1000;
    for (int sector : sectors) {
        SCOPED_TRACE(sector);
        // With no log the check treats the visit as a first one, so the counter left by earlier
        // spins can't lock the wheel.
        SaveLoadData::SetLong(SHA_PREF::FREE_SPIN_LOG, std::int64_t(0));  // a free spin every time
        showWheel();
        ASSERT_TRUE(wheel()->isSpinAvailable);
        EXPECT_FALSE(wheel()->wheelDisableImage);
        wheel()->StartSpin();
        // Stops just after the turn ends, while the panel is still up and before the prize is
        // paid.
        run(0.5 + SpiningManager::kSpinSeconds + 0.05);
        const int prize = SpiningManager::DefaultPrizes()[std::size_t(sector)];
        EXPECT_EQ(wheel()->itemNumber, sector);
        EXPECT_EQ(wheel()->rewardText, QStringLiteral("+%1").arg(prize));
        // The wheel turns towards negative angles and fmod keeps the sign, so 360 is added and the
        // remainder taken again. An angle of -2655 gives -135, then 225, which is sector 5.
        const double rest = std::fmod(std::fmod(wheel()->wheelAngle(), 360.0) + 360.0, 360.0);
        EXPECT_NEAR(rest, 45.0 * sector, 1e-9);
        // The bound is seven turns because the resting angle takes some back: eight turns ending
        // on sector 7 come to -2880 + 315 = -2565, still below -2520.
        EXPECT_LE(wheel()->wheelAngle(), -7 * 360.0) << "turned eight to ten times";
        run(2.0 + 1.5 + 0.2);
        EXPECT_FALSE(wheel()->spinPanel) << "the panel closes after the prize";
        expected += prize;
        EXPECT_EQ(copy()->coins, expected);
    }
    // Confirms that the list above visited every sector exactly once, so no prize went untested.
    EXPECT_EQ(expected, 1000 + std::accumulate(SpiningManager::DefaultPrizes().begin(),
                                               SpiningManager::DefaultPrizes().end(), 0));
    EXPECT_TRUE(serverHolds(expected));
}

TEST_F(RewardsTest, ThreeFreeSpinsThreeHoursApartThenADayAfterTheThird) {
    open();
    std::vector<std::int64_t> notices;
    SpiningManager::setNotificationSender([&](std::int64_t seconds) { notices.push_back(seconds); });

    for (int spinNumber = 1; spinNumber <= 3; ++spinNumber) {
        SCOPED_TRACE(spinNumber);
        showWheel();
        ASSERT_TRUE(wheel()->isSpinAvailable);
        spin();
        EXPECT_EQ(freeSpinLimit(), spinNumber);
        // The log dates from the start of the spin. About 11 s pass until the panel closes, then
        // the reward delay and the margin of spin(), which stays just under 13 s.
        EXPECT_NEAR(double(freeSpinLog()), double(trustedNow()), 13000.0);

        showWheel();
        EXPECT_FALSE(wheel()->isSpinAvailable);
        EXPECT_TRUE(wheel()->wheelDisableImage);
        EXPECT_TRUE(wheel()->spinAgainButton);
        wheel()->StartSpin();
        run(1.0);
        EXPECT_FALSE(wheel()->spinning) << "no spin while the wheel is closed";
        if (spinNumber < 3) {
            // Only hours and minutes are compared, because the seconds already gone since the log
            // depend on how long the spin ran.
            EXPECT_TRUE(wheel()->rewardText.startsWith(QStringLiteral("NEXT SPIN : 02:59:")))
                << wheel()->rewardText.toStdString();
            EXPECT_TRUE(dashboard->freeSpinBtn->spinTimerText.startsWith(QStringLiteral("02:59:")));
            EXPECT_DOUBLE_EQ(dashboard->freeSpinBtn->opacity, 0.6);
            // Several seconds of the wait are already over, so a frame of exactly three hours
            // carries the clock past the limit, which is exclusive.
            passTime(3 * 3600.0);
            run(1.1);
            EXPECT_TRUE(wheel()->isSpinAvailable) << "the countdown opens the wheel";
            EXPECT_EQ(dashboard->freeSpinBtn->spinTimerText, QStringLiteral("Free Spin"));
            EXPECT_DOUBLE_EQ(dashboard->freeSpinBtn->opacity, 1.0);
            wheel()->GoBackClick();
        }
    }
    EXPECT_TRUE(wheel()->rewardText.startsWith(QStringLiteral("NEXT SPIN : 23:59:")))
        << "locked until 24 h after the third: " << wheel()->rewardText.toStdString();
    ASSERT_EQ(notices.size(), 1u) << "a notice only after the first spin of the cycle";
    // Scheduled when the panel closes, 11 s after the spin's log.
    EXPECT_NEAR(double(notices[0]), 3 * 3600.0 - 11.5, 1.0);

    passTime(12 * 3600.0);
    run(1.1);
    EXPECT_FALSE(wheel()->isSpinAvailable) << "still locked half a day later";
    wheel()->GoBackClick();
    // Together with the first half day and the seconds run in between, this passes 24 h since the
    // third spin.
    passTime(12 * 3600.0);
    showWheel();
    EXPECT_TRUE(wheel()->isSpinAvailable) << "a day after the third";
    // The reset happens in the check made when the wheel opens, before any new spin, so both
    // stored values are back to their first-visit state.
    EXPECT_EQ(freeSpinLimit(), -1) << "a new cycle";
    EXPECT_EQ(freeSpinLog(), 0);
}

TEST_F(RewardsTest, CountdownReadsTheTimeLeft) {
    open();
    const struct {
        int limit;
        std::int64_t left;  // ms before the next free spin
        const char* text;
    } cases[] = {
        {1, 30 * 60 * 1000 + 500, "NEXT SPIN : 00:30:00"},
        {3, 13 * kHourMs + 500, "NEXT SPIN : 13:00:00"},
        {3, kLongSpinWaitMs, "NEXT SPIN : 23:59:59"},  // right after the third spin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SaveLoadData::SetInt(SHA_PREF::FREE_SPIN_LIMIT, c.limit);
        // Works backwards from the time left: log + wait must equal now + left. With limit 1 and
        // 1,800,500 ms left, the log lies 8,999,500 ms in the past. The extra 500 ms in the first
        // two rows absorbs the frames run before the text is read; the third row has none and so
        // drops to 23:59:59.
        SaveLoadData::SetLong(SHA_PREF::FREE_SPIN_LOG, trustedNow() + c.left - FreeSpinWaitMs(c.limit));
        dashboard->FreeSpinBtnClick();
        run(2 * kFrame);
        EXPECT_EQ(wheel()->rewardText.toStdString(), c.text);
        wheel()->GoBackClick();
    }
    // At 0 the wheel opens.
    SaveLoadData::SetInt(SHA_PREF::FREE_SPIN_LIMIT, 1);
    // 1.5 s remain, so the wheel is still closed after the 0.2 s of showWheel and opens during the
    // 2 s that follow.
    SaveLoadData::SetLong(SHA_PREF::FREE_SPIN_LOG, trustedNow() - kShortSpinWaitMs + 1500);
    showWheel();
    EXPECT_FALSE(wheel()->isSpinAvailable);
    run(2.0);
    EXPECT_TRUE(wheel()->isSpinAvailable);
}

TEST_F(RewardsTest, ASpinForAnAdOnlyAfterTheAdCompletesAndItIsNotCounted) {
    open();
    std::vector<std::int64_t> notices;
    SpiningManager::setNotificationSender([&](std::int64_t seconds) { notices.push_back(seconds); });
    showWheel();
    spin();  // the free spin of the cycle
    const std::int64_t log = freeSpinLog();
    const std::int64_t afterFreeSpin = copy()->coins;
    // The free spin has already sent its notice, so the list is emptied to count only what the ad
    // spin sends.
    notices.clear();

    showWheel();
    ASSERT_TRUE(wheel()->spinAgainButton);
    wheel()->SpinAgainClick();
    EXPECT_EQ(ads.shown, 1);
    run(1.5);
    wheel()->StartSpin();
    run(0.2);
    EXPECT_FALSE(wheel()->spinning) << "the ad has not finished";
    // fail() also drops the success callback, so this request can no longer open the wheel.
    ads.fail();
    run(1.5);
    EXPECT_FALSE(wheel()->isSpinAvailable) << "a failed ad changes nothing";
    EXPECT_TRUE(wheel()->spinAgainButton);

    wheel()->SpinAgainClick();
    ads.complete();
    // Checked before any frame runs: the ad's callback itself hides the button and the disabled
    // image, while the spin becomes available only in the frames after it.
    EXPECT_FALSE(wheel()->spinAgainButton);
    EXPECT_FALSE(wheel()->wheelDisableImage);
    run(1.1);
    ASSERT_TRUE(wheel()->isSpinAvailable) << "within a second of the ad";
    // A fixed sector makes the prize known, so the coins can be compared exactly.
    wheel()->setRandom(std::make_unique<FixedSectors>(std::vector<int>{4}));
    spin();
    EXPECT_EQ(copy()->coins, afterFreeSpin + SpiningManager::DefaultPrizes()[4]);
    EXPECT_EQ(freeSpinLog(), log) << "an ad spin does not move the log";
    EXPECT_EQ(freeSpinLimit(), 1) << "nor the counter";
    EXPECT_EQ(notices.size(), 1u) << "the counter is still 1: the notice again";
    EXPECT_TRUE(serverHolds(afterFreeSpin + SpiningManager::DefaultPrizes()[4]));
}

TEST_F(RewardsTest, WithoutTheTrustedTimeTheWheelStaysClosedAndNoRewardIsOffered) {
    timeServerFails();
    // The first start in SetUp did get the time, so the game is started again with the server
    // failing. The store outlives the engine, which keeps the guest signed in.
    startGame(/*waitForTime=*/false);
    run(1.0);
    ASSERT_FALSE(WorldTimeAPI::Instance()->IsTimeLodaed);
    dashboard = openDashboard();
    showWheel();
    run(2.0);
    EXPECT_TRUE(wheel()->spinPanel);
    EXPECT_TRUE(wheel()->wheelDisableImage);
    EXPECT_FALSE(wheel()->spinBtn);
    wheel()->StartSpin();
    run(1.0);
    EXPECT_FALSE(wheel()->spinning);
    EXPECT_FALSE(dashboard->dailyReward->dailyRewardPanel);
    EXPECT_TRUE(dashboard->freeSpinBtn->spinTimerText.isEmpty());
    EXPECT_EQ(freeSpinLimit(), -1);
}

TEST_F(RewardsTest, TheBackKeyClosesTheWheelButNotDuringASpin) {
    open();
    showWheel();
    wheel()->StartSpin();
    // One second is past the half-second lead-in, so the back key arrives while the wheel is
    // turning.
    run(1.0);
    dashboard->BackPressed();
    EXPECT_TRUE(wheel()->spinPanel) << "the free spin is under way";
    run(SpiningManager::kSpinSeconds + 2.0);
    EXPECT_FALSE(wheel()->spinPanel);
    run(1.6);
    // The sector is random here, so the test can only tell that some prize was added.
    EXPECT_GT(copy()->coins, 1000) << "the spin paid";

    showWheel();
    dashboard->BackPressed();
    EXPECT_FALSE(wheel()->spinPanel);
    // One press closes one thing: the key that shut the wheel must not also bring up the quit
    // panel.
    EXPECT_FALSE(dashboard->quitGame->quitPanel);
}

}  // namespace
}  // namespace tavu::shell

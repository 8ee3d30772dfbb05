// The timing rules of the free spins and the daily reward, edge by edge.
#include "shell/rewards/RewardClock.h"

#include <gtest/gtest.h>

namespace tavu::shell {
namespace {

// Most logs below are offsets from this instant, so the cases turn on time differences and not on
// the real clock. A log of 0 is the exception and means that nothing has been logged yet.
constexpr std::int64_t kNow = 1'800'000'000'000;  // some trusted time, ms
constexpr std::int64_t kHour = kHourMs;

struct SpinCase {
    const char* name;
    // This is the age of the log, so a negative value puts the log ahead of the clock: -2 h
    // becomes a log at kNow + 2 h.
    std::int64_t sinceLastSpin;  // ms; ignored when log is 0
    bool noLog;
    int limit;
    bool available;
    bool reset;
    bool moveLog;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name;
}

class FreeSpinRule : public ::testing::TestWithParam<SpinCase> {};

TEST_P(FreeSpinRule, DecidesWhetherTheWheelIsOpen) {
    const SpinCase& c = GetParam();
    // A missing log has to go in as a plain 0. Computing kNow - 0 would describe a spin made at
    // this very millisecond.
    const FreeSpinCheck check = CheckFreeSpin(kNow, c.noLog ? 0 : kNow - c.sinceLastSpin, c.limit);
    EXPECT_EQ(check.available, c.available);
    EXPECT_EQ(check.resetCycle, c.reset);
    EXPECT_EQ(check.moveLogToNow, c.moveLog);
}

// The two limits differ at the edge. Three hours is exclusive, so the wheel is shut at exactly 3 h
// and open 1 ms later, while 24 h is inclusive and opens it at once. From 24 h on the cycle resets
// whatever the counter says, as the row with limit 1 shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeSpinRule,
    ::testing::Values(SpinCase{"first_visit", 0, true, -1, true, false, false},
                      SpinCase{"one_hour_after_the_first", kHour, false, 1, false, false, false},
                      SpinCase{"exactly_three_hours", 3 * kHour, false, 1, false, false, false},
                      SpinCase{"just_past_three_hours", 3 * kHour + 1, false, 1, true, false, false},
                      SpinCase{"second_spin_due", 5 * kHour, false, 2, true, false, false},
                      SpinCase{"after_the_third_locked", 5 * kHour, false, 3, false, false, false},
                      SpinCase{"third_locked_until_24h", 24 * kHour - 1, false, 3, false, false, false},
                      SpinCase{"24h_starts_a_new_cycle", 24 * kHour, false, 3, true, true, false},
                      SpinCase{"gap_resets_after_any_spin", 30 * kHour, false, 1, true, true, false},
                      SpinCase{"log_in_the_future", -2 * kHour, false, 1, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FreeSpinCountdown, WaitsThreeHoursThenADayAfterTheThirdSpin) {
    EXPECT_EQ(FreeSpinWaitMs(-1), 3 * kHour);
    EXPECT_EQ(FreeSpinWaitMs(2), 3 * kHour);
    EXPECT_EQ(FreeSpinWaitMs(3), 24 * kHour);
    // Right after the third spin the wheel counts down a whole day.
    EXPECT_EQ(SecondsToNextSpin(kNow, kNow, 3), 24 * 3600);
    // 10,800,000 ms less the 500 already waited is 10,799,500 ms, which drops to 10,799 s.
    EXPECT_EQ(SecondsToNextSpin(kNow, kNow - 500, 1), 3 * 3600 - 1) << "whole seconds, rounded down";
    EXPECT_EQ(NextFreeSpinAt(0, -1), 0) << "no log: due now";
    EXPECT_EQ(NextFreeSpinAt(kNow, 2), kNow + 3 * kHour);
}

// Negative time left reads as zero, and hours don't wrap at a day: 86,400 s gives 24:00:00.
TEST(FreeSpinCountdown, TextIsHoursMinutesSeconds) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00:00"},        {-5, "00:00:00"},       {1, "00:00:01"},        {30 * 60, "00:30:00"},
        {13 * 3600, "13:00:00"}, {3 * 3600, "03:00:00"}, {24 * 3600, "24:00:00"}, {23 * 3600 + 59 * 60 + 59, "23:59:59"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CountdownText(seconds).toStdString(), text) << seconds;
}

// The 7000 ms limit is inclusive, and a counter other than 1 gets no notice however long the wait
// is.
TEST(FreeSpinNotice, OnlyAfterTheFirstSpinOfACycleAndAtLeastSevenSecondsAhead) {
    EXPECT_TRUE(ShouldScheduleSpinNotice(1, 3 * kHour));
    EXPECT_TRUE(ShouldScheduleSpinNotice(1, 7000));
    EXPECT_FALSE(ShouldScheduleSpinNotice(1, 6999));
    EXPECT_FALSE(ShouldScheduleSpinNotice(2, 3 * kHour));
    EXPECT_FALSE(ShouldScheduleSpinNotice(3, 24 * kHour));
    EXPECT_FALSE(ShouldScheduleSpinNotice(-1, 3 * kHour));
}

// The offer window is open at both ends: an age of exactly 24 h still waits and exactly 48 h
// already starts again. A log ahead of the clock also starts again, because waiting for the clock
// to catch up would hold the reward back.
TEST(DailyRewardRule, OffersStrictlyBetweenOneAndTwoDaysAndStartsAgainAfterLongerGaps) {
    using D = DailyRewardDecision;
    const struct {
        const char* name;
        std::int64_t log;
        D expected;
    } cases[] = {
        {"first visit", 0, D::Offer},
        {"same day", kNow - 2 * kHour, D::Wait},
        {"exactly 24 h", kNow - 24 * kHour, D::Wait},
        {"just past 24 h", kNow - 24 * kHour - 1, D::Offer},
        {"between", kNow - 36 * kHour, D::Offer},
        {"just before 48 h", kNow - 48 * kHour + 1, D::Offer},
        {"exactly 48 h", kNow - 48 * kHour, D::StartAgain},
        {"three days", kNow - 72 * kHour, D::StartAgain},
        {"in the future", kNow + 5 * kHour, D::StartAgain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckDailyReward(kNow, c.log), c.expected) << c.name;
}

}  // namespace
}  // namespace tavu::shell

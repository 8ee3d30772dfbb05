// The turn clock per mode and difficulty: turn times, skip allowances and
// icons, what a P1 time-out does, P2's slower clock, the shown number, the
// two-person stopwatch and the absence check of online play.
#include "MatchFixture.h"

#include "match/controller/PlayerInitScript.h"
#include "match/timer/OfflineTimerController.h"
#include "match/timer/PenaltyManager.h"

namespace tavu::match::testing {
namespace {

// One row per mode and difficulty. The test reads iconsVisible at indexes 0 to 3, so each row
// needs exactly four entries. With no allowance the first time-out already loses; in the other
// rows timeoutsToLose equals allowance, because the last skip is the one that ends the match.
struct ClockCase {
    const char* screen;
    const char* difficulty;
    double turnTime;
    int allowance;                   // P1's skips at start
    std::vector<bool> iconsVisible;  // children 0..3 of P1's life group
    int timeoutsToLose;              // P1 time-outs until the match is lost
};

// GoogleTest finds this by argument-dependent lookup and prints the row by name when a case fails.
// It has to stay in the namespace of ClockCase, or the failure output falls back to raw bytes.
std::ostream& operator<<(std::ostream& os, const ClockCase& c) {
    return os << c.screen << "/" << c.difficulty;
}

class ClockRules : public MatchFixture, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockRules, TurnTimeSkipsAndForfeit) {
    const ClockCase& c = GetParam();
    // The session is filled before open(), because the screen's components start inside it and
    // take their turn time and allowance from there.
    session().gameModeDifficulty = c.difficulty;
    session().selectedCity = {"101", 500, 100};
    open(c.screen);
    EXPECT_DOUBLE_EQ(game().cooldownTime, c.turnTime);
    EXPECT_EQ(movement().player1SkipCount, c.allowance);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(game().player1LifeGroup[i]->visible(), c.iconsVisible[size_t(i)]) << "icon " << i;

    // P1 never moves: each time-out is a skip until the last one loses.
    for (int timeout = 1; timeout <= c.timeoutsToLose; ++timeout) {
        // The first pass also waits out the toss, and P2's first turn if P2 begins. Later passes
        // wait for P2's answer to the skipped turn.
        ASSERT_TRUE(untilTurn(1, 60)) << "time-out " << timeout;
        // Taken on the frame where P1's turn was first seen, so the measured length can be off by
        // a frame at each end. That is why the tolerance is two frames, 0.04 s.
        const double started = engine.clock().time();
        // Both conditions are needed: a skip hands the turn over, while the last time-out ends the
        // match and need not change Turn.
        ASSERT_TRUE(runUntil([&] { return game().Turn != 1 || game().isGameOver; }, 60));
        // P1 has (turn time - 1) s per turn.
        EXPECT_NEAR(engine.clock().time() - started, c.turnTime - 1, 2 * kFrame);
        // Icons are used up from the highest index down. With an allowance of 3 the first time-out
        // marks icon 3 - 1 = 2 and the second icon 3 - 2 = 1; the third loses the match and its
        // icon is not checked here.
        if (timeout < c.timeoutsToLose) {
            EXPECT_FALSE(game().isGameOver);
            EXPECT_TRUE(game().player1LifeGroup[c.allowance - timeout]->used());
        }
    }
    EXPECT_TRUE(game().isGameOver);
    EXPECT_FALSE(game().isPlayer1Won);
    // Without an allowance no skip was spent, so the forfeit must leave every icon unused,
    // including the fourth one that is visible in this mode.
    if (c.allowance == 0) {
        for (auto* icon : game().player1LifeGroup)
            EXPECT_FALSE(icon->used());
    }
}

// The fourth icon shows only in the row without skips. The tournament keeps its three skips even
// on hard and shortens just the turn time, from 20 to 10, while the plain computer match cuts
// both.
INSTANTIATE_TEST_SUITE_P(
    PerModeAndDifficulty, ClockRules,
    ::testing::Values(ClockCase{"ComputerScene", "easy", 15, 3, {true, true, true, false}, 3},
                      ClockCase{"ComputerScene", "medium", 10, 2, {true, true, false, false}, 2},
                      ClockCase{"ComputerScene", "hard", 7, 0, {false, false, false, true}, 1},
                      ClockCase{"TComputerScene", "easy", 20, 3, {true, true, true, false}, 3},
                      ClockCase{"TComputerScene", "hard", 10, 3, {true, true, true, false}, 3},
                      ClockCase{"OnlineCPUScene", "", 30, 3, {true, true, true, false}, 3}));

TEST(ClockNumber, NearestWholeWithHalvesToEven) {
    // The halves decide the rounding rule: 1.5 and 2.5 both show 2, and 8.5 shows 8 while 9.5
    // shows 10. Rounding halves up would show 3 and 9 instead. The values 8.49 and 8.51 pin the
    // step on either side of a half.
    const std::vector<std::pair<double, const char*>> cases{
        {9.5, "10"}, {8.5, "8"}, {8.49, "8"}, {8.51, "9"}, {29.7, "30"}, {1.5, "2"}, {2.5, "2"}};
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(PlayerMovementScript::ClockNumber(seconds).toStdString(), shown) << seconds;
}

TEST(Stopwatch, MinutesAndSeconds) {
    // Part seconds are cut off, not rounded, so 9.99 stays at 00:09. 61 splits into one minute and
    // one second, and both fields are padded to two digits.
    const std::vector<std::pair<double, const char*>> cases{
        {0, "00:00"}, {9.99, "00:09"}, {61, "01:01"}, {600, "10:00"}, {3599, "59:59"}};
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(OfflineTimerController::Format(seconds).toStdString(), shown) << seconds;
}

TEST(TurnTime, ByModeAndDifficulty) {
    struct Row {
        const char* mode;
        const char* difficulty;
        double seconds;
    };
    // Calls the static lookup without a screen, so it also covers pairs the screen tests leave
    // out, such as medium in a tournament. These are the full clock values; in play a turn lasts
    // one second less, as ClockRules measures.
    for (const Row& r : std::vector<Row>{{"cpu", "easy", 15},
                                         {"cpu", "medium", 10},
                                         {"cpu", "hard", 7},
                                         {"tournamentcpu", "easy", 20},
                                         {"tournamentcpu", "medium", 15},
                                         {"tournamentcpu", "hard", 10},
                                         {"online", "medium", 30},
                                         {"onlinecpu", "easy", 30},
                                         {"2player", "timer", 10}})
        EXPECT_DOUBLE_EQ(
            PlayerInitScript::TurnTime(QString::fromLatin1(r.mode), QString::fromLatin1(r.difficulty)),
            r.seconds)
            << r.mode << "/" << r.difficulty;
}

class Clock : public MatchFixture {};

TEST_F(Clock, P2sClockRunsSlowerAndShowsItsNumber) {
    // Easy gives the tournament clock its 20 s, the start value of the sums below.
    session().gameModeDifficulty = "easy";
    open("TComputerScene");
    ASSERT_TRUE(untilTurn(1));
    // P1 lets the clock run out; the computer (P2) then has 1.3 x (20 - 1) s,
    // but it answers in about 3 s: watch its clock while it thinks.
    ASSERT_TRUE(untilTurn(2, 30));
    // P2's clock loses one second in 1.3 s of engine time, so it stands at 20 - 1.3 / 1.3 = 19.
    // The wait must stay well below the computer's answer time of about 3 s, or the turn would be
    // back with P1.
    run(1.3);
    EXPECT_TRUE(game().cooldown2Visible);
    EXPECT_FALSE(game().cooldown1Visible);
    EXPECT_NEAR(game().cooldownTimer, 20 - 1.0, 0.05);
    EXPECT_EQ(game().textCooldown2.toStdString(), "19");
}

TEST_F(Clock, TwoPersonMatchHasNoClockButAStopwatch) {
    open("OfflineScene");
    ASSERT_TRUE(runUntil([&] { return game().isGameReadyToPlay; }));
    // The toss decides who begins, so the rest of the test follows whichever side that is.
    const int first = game().Turn;
    // 100 s are 1 min 40 s, which is where the 01:40 below comes from.
    run(100);  // no limit: the same side is still on turn
    EXPECT_EQ(game().Turn, first);
    EXPECT_FALSE(game().cooldown1Visible || game().cooldown2Visible);
    OfflineTimerController& stopwatch = *screen().offlineTimer;
    EXPECT_EQ(stopwatch.timerCounter.toStdString(), "01:40");
    // Each side moves its middle bead to the empty centre, a move open to either side from the
    // starting board.
    ASSERT_TRUE(first == 1 ? drag(7, 4) : drag(1, 4));
    // The mover's time is shown under his name and stored.
    const QString& shown = first == 1 ? stopwatch.player1Time : stopwatch.player2Time;
    EXPECT_EQ(shown.toStdString(), "01:40");
    EXPECT_EQ(SaveLoadData::GetString(first == 1 ? "player1Time" : "player2Time"), "01:40");
    EXPECT_TRUE(first == 1 ? stopwatch.player1TimeVisible : stopwatch.player2TimeVisible);
    // The stopwatch counts one turn at a time, so the committed move sets it back to zero for the
    // next player.
    EXPECT_EQ(stopwatch.timerCounter.toStdString(), "00:00");
}

// A stay away from the app and whether it costs the match. The outcome depends on the time left on
// P1's clock when the app is paused.
struct AbsenceCase {
    const char* screen;
    int secondsAway;
    bool lost;
};

class Absence : public MatchFixture, public ::testing::WithParamInterface<AbsenceCase> {};

TEST_P(Absence, OnlineClockMovesOnOrTheMatchIsLost) {
    const AbsenceCase& c = GetParam();
    open(c.screen);
    ASSERT_TRUE(untilTurn(1));
    run(9.0);  // 30 - 9 = 21 s on the clock
    const double before = game().cooldownTimer;
    // No engine frame runs between the two calls, so only the injected wall clock can tell how
    // long the app was away. The stay is charged within the second call, and the checks follow
    // without another frame.
    engine.setApplicationPaused(true);
    wallClock += c.secondsAway;
    engine.setApplicationPaused(false);
    EXPECT_EQ(game().isGameOver, c.lost);
    // An online clock loses the time away: 21 - 10 leaves 11 s. The local match loses nothing, so
    // 0 is subtracted there. As no frame runs in between, the tolerance only has to absorb
    // floating-point error.
    if (!c.lost) {
        EXPECT_NEAR(game().cooldownTimer,
                    before - (std::string(c.screen) == "ComputerScene" ? 0 : c.secondsAway), 1e-9);
    }
}

// 25 s are more than the 21 s left, so the online match is lost at once although P1 still has all
// three skips. The same 25 s against the local computer cost nothing.
INSTANTIATE_TEST_SUITE_P(AwayFromTheApp, Absence,
                         ::testing::Values(AbsenceCase{"OnlineCPUScene", 10, false},
                                           AbsenceCase{"OnlineCPUScene", 25, true},
                                           AbsenceCase{"ComputerScene", 25, false}));

}  // namespace
}  // namespace tavu::match::testing

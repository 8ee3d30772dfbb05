// Whole matches through the real controller on the test clock, the toss and
// labels, refusals, the drag cut off by the clock, pause, online messages
// with a test double of the messaging, and the prizes of each mode.
#include "MatchFixture.h"

#include "match/controller/PlayerTossNamingScript.h"
#include "match/lab/MatchAutoPlayer.h"
#include "rules/move_rules.h"
#include "match/timer/PenaltyManager.h"
#include "shell/store/SHA_PREF.h"

namespace tavu::match::testing {
namespace {

// ---- Toss cards ------------------------------------------------------------

TEST(TossCards, TemplateAndTextPerModeAndFirstMover) {
    struct Row {
        const char* mode;
        Seed turn;
        const char* card;
        const char* text;
    };
    // Names on the card are cut to ten characters, so this one appears as Bartholome.
    const QString longName = QStringLiteral("Bartholomewxyz");  // 14 characters
    // The same second side goes by three names: TAVU against the computer, Opponent in both online
    // modes, and the person's own name on one device. The online computer therefore looks like a
    // human opponent.
    for (const Row& r : std::vector<Row>{{"cpu", Seed::P1, "YouCard", "You Won The Toss"},
                                         {"cpu", Seed::P2, "ComputerCard", "TAVU Won The Toss"},
                                         {"online", Seed::P2, "OpponentCard", "Opponent Won The Toss"},
                                         {"tournamentcpu", Seed::P1, "YouCard", "You Won The Toss"},
                                         {"onlinecpu", Seed::P2, "OpponentCard", "Opponent Won The Toss"},
                                         {"2player", Seed::P1, "Player1Card", "Bartholome Won The Toss"},
                                         {"2player", Seed::P2, "Player2Card", "Ann Won The Toss"}}) {
        const auto card = PlayerTossNamingScript::TossCardFor(QString::fromLatin1(r.mode), r.turn, longName,
                                                              QStringLiteral("Ann"));
        EXPECT_EQ(card.templateName.toStdString(), r.card) << r.mode;
        EXPECT_EQ(card.text.toStdString(), r.text) << r.mode;
    }
}

// ---- Labels and the toss sequence -------------------------------------------

class Flow : public MatchFixture {
protected:
    // Plays until the match ends, both local sides (or P1 alone) by policy.
    void playOut(AutoPlayerOptions options, double limit = 600) {
        // The player shares the fixture's seeded generator with the game. It acts before each
        // frame, and the loop may end at the limit without a result, so callers check for the end
        // themselves.
        MatchAutoPlayer player(std::move(options), random_);
        for (double t = 0; t < limit && !game().winnerScreen; t += kFrame) {
            player.onFrame(screen(), engine.clock().time());
            engine.advance(kFrame);
        }
    }
};

TEST_F(Flow, TossAnnouncesTheFirstMoverThenPlayBegins) {
    open("ComputerScene");
    // Turn stays 0 until the toss is over, which keeps either side from moving.
    EXPECT_EQ(game().Turn, 0);
    run(0.4);
    EXPECT_TRUE(game().tossParentObj);
    EXPECT_TRUE(game().tossCoin->visible());
    EXPECT_FALSE(screen().beginDrag("P1_6")) << "no bead can be lifted during the toss";
    // By now 1.9 s have passed since the 0.4 s check began its run, and the coin has given way to
    // the card that names the first mover.
    run(1.5);
    EXPECT_FALSE(game().tossCoin->visible());
    ASSERT_TRUE(game().tossCard->visible());
    // The draw may favour either side, so the expected texts and the turn are derived from the
    // card instead of being fixed.
    const bool p1Begins = game().tossCard->picture() == "YouCard";
    EXPECT_EQ(game().tossCard->text().toStdString(), p1Begins ? "You Won The Toss" : "TAVU Won The Toss");
    EXPECT_EQ(game().player2Name.toStdString(), "Tavu");
    ASSERT_TRUE(runUntil([&] { return game().isGameReadyToPlay; }, 3));
    EXPECT_FALSE(game().tossParentObj);
    EXPECT_EQ(game().Turn, p1Begins ? 1 : 2);
    EXPECT_EQ(game().player1TurnText.toStdString(), p1Begins ? "Your Turn" : "TAVU Turn");
    // With one person at the device, only the first panel is used and it announces both sides'
    // turns; the second belongs to matches between two people.
    EXPECT_TRUE(game().player1TurnPanelVisible);
    EXPECT_FALSE(game().player2TurnPanelVisible);
}

TEST_F(Flow, RefusalsLeaveEverythingAndShowTheirMessage) {
    open("ComputerScene");
    ASSERT_TRUE(untilTurn(1));
    const std::string before = board();
    // A drag runs no frame, so the clock must be exactly the same after the refusals, not just
    // close.
    const double clock = game().cooldownTimer;
    // Putting a bead back on its own point counts as a change of mind, so it shows no message,
    // unlike the drop that follows.
    EXPECT_FALSE(drag(6, 6));  // own point: silent
    EXPECT_FALSE(game().p1ErrorVisible);
    EXPECT_FALSE(drag(6, 2));  // no line / occupied
    EXPECT_EQ(board(), before);
    EXPECT_EQ(game().Turn, 1);
    EXPECT_DOUBLE_EQ(game().cooldownTimer, clock);
    EXPECT_TRUE(game().p1ErrorVisible);
    EXPECT_EQ(game().p1ErrorText, Localised("INVALID_MOVE_MSG", QString()));
    EXPECT_FALSE(screen().beginDrag("P2_0")) << "the computer's beads are never lifted";
    ASSERT_TRUE(game().findBead("P1_6")->visible()) << "the refused bead shows on its point again";
    // The message clears itself; after 2.6 s it must be gone without any further input.
    run(2.6);
    EXPECT_FALSE(game().p1ErrorVisible);
}

TEST_F(Flow, ReachableHighlightsAndPulseOnTurn) {
    open("ComputerScene");
    ASSERT_TRUE(untilTurn(1));
    // Collected in point order, which lets the list be compared directly with the expected one
    // below.
    std::vector<int> lit;
    for (PointView* p : game().allSpawnsPos)
        if (p->highlighted())
            lit.push_back(p->id());
    ASSERT_FALSE(lit.empty());
    for (int point : lit)
        EXPECT_EQ(game().players[size_t(point)], Seed::EMPTY);
    // The exact points are known only if P1 begins. If P2 has moved first, just the general rule
    // that lit points are empty is checked.
    if (board() == "222...111") {
        EXPECT_EQ(lit, (std::vector<int>{3, 4, 5}));
    }
    // The pulse starts with the turn, and 0.4 s in the bead is visibly larger. Only the side on
    // turn may pulse, so P2's bead keeps its exact size.
    run(0.4);
    EXPECT_GT(game().findBead("P1_7")->scale(), 1.0);
    EXPECT_DOUBLE_EQ(game().findBead("P2_1")->scale(), 1.0);
}

TEST_F(Flow, ComputerAnswersAboutThreeSecondsAfterAMove) {
    session().gameModeDifficulty = "medium";
    open("ComputerScene");
    ASSERT_TRUE(untilTurn(1));
    // Takes a move from the rules instead of a fixed one, because the computer may have moved
    // first and changed the board.
    const Beed move = LegalMoves(game().players, Seed::P1, game().p1PrevMoveObj)[0];
    ASSERT_TRUE(drag(move.source, move.destination));
    EXPECT_EQ(game().Turn, 2);
    EXPECT_EQ(game().player1TurnText.toStdString(), "TAVU Turn");
    const std::string afterMove = board();
    // The two runs close in on the 3 s: after 2.9 s the turn is still the computer's, and after
    // 3.1 s its move is on the board and P1 is on turn.
    run(2.9);
    EXPECT_EQ(game().Turn, 2) << "still sliding";
    run(0.2);
    EXPECT_EQ(game().Turn, 1);
    EXPECT_NE(board(), afterMove);
    EXPECT_EQ(game().player1TurnText.toStdString(), "Your Turn");
}

TEST_F(Flow, DragCutOffByTheClock) {
    session().gameModeDifficulty = "easy";
    open("ComputerScene");
    ASSERT_TRUE(untilTurn(1));
    ASSERT_TRUE(screen().beginDrag("P1_7"));
    // The bead hangs over the free centre without being dropped, so the time-out finds a drag in
    // progress that could have become a legal move.
    screen().moveDrag(game().allSpawnsPos[4]->position());
    ASSERT_TRUE(runUntil([&] { return game().Turn != 1; }, 20));
    // Gives the screen one more frame after the turn has changed to drop the drag and show the
    // bead on its point again.
    run(kFrame);
    EXPECT_FALSE(DragAndDropItemScript::draggedItem) << "the drag was cut off";
    EXPECT_FALSE(screen().dragIcon->visible());
    EXPECT_TRUE(game().findBead("P1_7")->visible());
    const std::string before = board();
    // The finger may still lift after the cut-off, so both late calls have to be harmless: the
    // drop must not commit a move for a turn that is over.
    screen().dropOn(4);
    screen().endDrag();
    EXPECT_EQ(board(), before) << "a drop after the cut-off moves nothing";
    // The time-out still costs a skip. Easy starts with three, so the first one marks icon 3 - 1 =
    // 2.
    EXPECT_TRUE(game().player1LifeGroup[2]->used());
}

TEST_F(Flow, PauseFreezesTheClockAndContinueResumesIt) {
    session().gameModeDifficulty = "easy";
    open("ComputerScene");
    ASSERT_TRUE(untilTurn(1));
    run(2);
    const double clock = game().cooldownTimer;
    const QString shown = game().textCooldown1;
    game().PauseGame();
    // Longer than the whole 15 s turn, so a clock that kept running would have cost P1 a skip and
    // the turn.
    run(30);
    EXPECT_DOUBLE_EQ(game().cooldownTimer, clock);
    EXPECT_EQ(game().textCooldown1, shown);
    EXPECT_EQ(game().Turn, 1);
    game().ContinueGame();
    run(1);
    EXPECT_NEAR(game().cooldownTimer, clock - 1, 2 * kFrame);
}

TEST_F(Flow, RestartGivesAFreshBoardAndToss) {
    open("ComputerScene");
    ASSERT_TRUE(untilTurn(1));
    const Beed move = LegalMoves(game().players, Seed::P1, game().p1PrevMoveObj)[0];
    ASSERT_TRUE(drag(move.source, move.destination));
    // The restart comes out of a pause, so it also has to bring the engine's time scale back to 1;
    // otherwise the new match would stand still.
    game().PauseGame();
    game().RestartGame();
    // As in open(), one frame creates the new screen and the next starts its components. The
    // accessors below then reach the new match.
    engine.advance(kFrame);
    engine.advance(kFrame);
    EXPECT_EQ(board(), "222...111");
    EXPECT_EQ(game().p1PrevMoveObj, kNoMove);
    EXPECT_EQ(game().Turn, 0);
    EXPECT_DOUBLE_EQ(engine.clock().timeScale(), 1.0);
    // Either side may win the new toss. Waiting for P1 also covers a computer that begins, as it
    // answers within the limit.
    EXPECT_TRUE(untilTurn(1, 20) || untilTurn(2, 1));
}

TEST_F(Flow, TwoPeopleEachMoveOnlyOnTheirTurn) {
    session().player1Name = QStringLiteral("Bartholomewxyz");
    session().player2Name = QStringLiteral("Ann");
    open("OfflineScene");
    ASSERT_TRUE(runUntil([&] { return game().isGameReadyToPlay; }));
    EXPECT_EQ(game().player1Name.toStdString(), "Bartholome");
    const int first = game().Turn;
    // Tried before the legal move, so that the refusal can only come from the turn order.
    EXPECT_FALSE(screen().beginDrag(first == 1 ? "P2_1" : "P1_7")) << "not that side's turn";
    EXPECT_TRUE(first == 1 ? drag(7, 4) : drag(1, 4));
    // 3 - first swaps the sides: 1 becomes 2 and 2 becomes 1.
    EXPECT_EQ(game().Turn, 3 - first);
    EXPECT_EQ(first == 1 ? game().player2TurnText.toStdString() : game().player1TurnText.toStdString(),
              "Your Turn");
    // With two people each side has its own panel, and just the one of the side on turn is
    // visible.
    EXPECT_EQ(game().player1TurnPanelVisible, first != 1);
    EXPECT_EQ(game().player2TurnPanelVisible, first == 1);
}

// ---- Whole matches ----------------------------------------------------------

struct WholeMatch {
    // An empty p2Policy stands in the rows where the computer of the match itself plays P2; only
    // the two-person rows name a policy for both sides.
    const char* screen;
    const char* difficulty;
    const char* p1Policy;
    const char* p2Policy;
    std::uint64_t seed;
};

class WholeMatches : public Flow, public ::testing::WithParamInterface<WholeMatch> {
protected:
    std::uint64_t seed() const override { return GetParam().seed; }
};

TEST_P(WholeMatches, EndOnTheWinnerPanelWithAConsistentResult) {
    const WholeMatch& m = GetParam();
    session().gameModeDifficulty = m.difficulty;
    open(m.screen);
    bool ended = false, p1Won = false;
    // Connected after open(), since the game object does not exist earlier. The lambda writes to
    // locals of this test, so the signal must not fire after the body has ended.
    QObject::connect(&game(), &GameScript::matchEnded, [&](bool won) {
        ended = true;
        p1Won = won;
    });
    playOut({.p1Policy = m.p1Policy, .p2Policy = m.p2Policy, .thinkSeconds = 0.5});
    ASSERT_TRUE(ended);
    ASSERT_TRUE(game().winnerScreen);
    EXPECT_FALSE(game().playingScreen);
    EXPECT_EQ(game().isPlayer1Won, p1Won);
    const Seed side = p1Won ? Seed::P1 : Seed::P2;
    // Asks the rules about the final board independently of the controller. The last moves are
    // passed in because the verdict can depend on them as well as on the three beads.
    EXPECT_TRUE(Won(game().players, side, game().p1PrevMoveObj, game().p2PrevMoveObj)) << board();
    EXPECT_TRUE(p1Won ? winner().player1WinnerPanel : winner().player2WinnerPanel);
    // Beads are looked up by name when a drag begins, so after every move, slide and skip the name
    // must still agree with the side and the point.
    for (BeadView* bead : game().beadObjs)
        EXPECT_EQ(bead->objectName(), bead->tag() + "_" + QString::number(bead->point()));
    EXPECT_FALSE(drag(0, 3)) << "nothing is accepted after the end";
}

INSTANTIATE_TEST_SUITE_P(PerMode, WholeMatches,
                         ::testing::Values(WholeMatch{"ComputerScene", "easy", "hard", "", 1},
                                           WholeMatch{"ComputerScene", "medium", "random", "", 2},
                                           WholeMatch{"ComputerScene", "hard", "random", "", 3},
                                           WholeMatch{"ComputerScene", "hard", "easy", "", 4},
                                           WholeMatch{"OfflineScene", "", "hard", "random", 5},
                                           WholeMatch{"OfflineScene", "", "random", "hard", 6},
                                           WholeMatch{"TComputerScene", "medium", "hard", "", 7},
                                           WholeMatch{"OnlineCPUScene", "", "hard", "", 8}));

TEST_F(Flow, WinByAMoveShowsSplashAfterThreeSecondsAndPulsesTheWinner) {
    session().player1Name = QStringLiteral("Ann");
    session().player2Name = QStringLiteral("Bob");
    open("OfflineScene");
    ASSERT_TRUE(runUntil([&] { return game().isGameReadyToPlay; }));
    setBoard("221.12.1.", 1);  // P1 on 2, 4, 7: 7 -> 6 completes 6-4-2
    // The sequence counts from this drop: the splash comes after 3 s and the winner panel 2 s
    // later.
    ASSERT_TRUE(drag(7, 6));
    EXPECT_TRUE(game().isGameOver);
    EXPECT_EQ(game().player1TurnText.toStdString(), "Ann Won");
    EXPECT_EQ(game().winSplashText.toStdString(), "Ann");
    // The bead is found under its new point, as the move has renamed it. The winner's pulse is
    // much stronger than the one on turn, growing past twice the size.
    run(0.8);
    EXPECT_GT(game().findBead("P1_6")->scale(), 2.0);
    // This brings the total to 2.9 s, just before the splash; the next 0.2 s carry it to 3.1 s,
    // just after.
    run(2.1);
    EXPECT_FALSE(game().winSplashScreen);
    run(0.2);
    EXPECT_TRUE(game().winSplashScreen);
    run(2.0);
    EXPECT_TRUE(game().winnerScreen);
    EXPECT_TRUE(winner().player1WinnerPanel);
    EXPECT_EQ(winner().player1Name_1.toStdString(), "Ann");
    EXPECT_EQ(winner().bannerText_1, Localised("CONGRATULATIONS", QString()));
    EXPECT_TRUE(winner().starEffect1->running());
}

TEST_F(Flow, SecondPersonWinsWithTheirNameOnTheLostLayout) {
    session().player1Name = QStringLiteral("Ann");
    session().player2Name = QStringLiteral("Bob");
    open("OfflineScene");
    ASSERT_TRUE(runUntil([&] { return game().isGameReadyToPlay; }));
    setBoard("1.21..2.2", 2);  // P2 on 2, 6, 8: 8 -> 4 completes 6-4-2
    ASSERT_TRUE(drag(8, 4));
    // 3 s to the splash and 2 s to the panel, with 0.1 s to spare.
    run(5.1);
    ASSERT_TRUE(game().winnerScreen);
    EXPECT_TRUE(winner().player2WinnerPanel);
    EXPECT_EQ(winner().bannerText_2.toStdString(), "Bob " + Localised("WON", QString()).toStdString());
    EXPECT_TRUE(winner().starEffect2->running());
}

TEST_F(Flow, ForfeitShowsTheSplashAfterOneSecondWithoutPulseOrSave) {
    FakeTournament tournament;
    // The session keeps a plain pointer, so the double has to outlive every frame that is run with
    // it.
    session().tournament = &tournament;
    session().gameModeDifficulty = "hard";
    open("TComputerScene");
    ASSERT_TRUE(untilTurn(1));
    // Calls the loss directly, the way a forfeit ends a match, with no winning line on the board.
    // That is why no bead may pulse.
    movement().OpponentWonTheMatch();
    run(0.5);
    for (BeadView* bead : game().beadObjs)
        EXPECT_DOUBLE_EQ(bead->scale(), 1.0);
    // 1.1 s in total, just past the one-second wait, where a win by a move would still need about
    // two more.
    run(0.6);
    EXPECT_TRUE(game().winSplashScreen);
    // A forfeit does not go through SaveTournamentGame, in contrast to the win by a move in the
    // next test.
    EXPECT_TRUE(tournament.saved.empty());
    EXPECT_EQ(game().player1TurnText.toStdString(), "Opponent Won");
}

TEST_F(Flow, TournamentWinByAMoveIsSaved) {
    FakeTournament tournament;
    session().tournament = &tournament;
    open("TComputerScene");
    ASSERT_TRUE(untilTurn(1));
    setBoard("221.12.1.", 1);  // P1 on 2, 4, 7: 7 -> 6 completes 6-4-2
    ASSERT_TRUE(drag(7, 6));
    // Exactly one entry, so the result is saved once, and already within the drop, since no frame
    // has run.
    EXPECT_EQ(tournament.saved, std::vector<bool>{true});
}

// ---- Prizes per mode --------------------------------------------------------

struct PrizeCase {
    // The skips are turned into penalties and set directly, with no turns played. paid is the
    // change of the wallet from its starting 1000 coins, whichever side wins.
    const char* screen;
    const char* difficulty;
    bool p1Wins;
    int p1Skips, p2Skips;  // penalties of 100 each
    bool lastTournamentMatch;
    std::int64_t paid;
    const char* rewardText;  // "" = not checked; "*" = localised key below
    const char* rewardKey;
};

std::ostream& operator<<(std::ostream& os, const PrizeCase& c) {
    return os << c.screen << "/" << c.difficulty << (c.p1Wins ? " P1 wins" : " P1 loses");
}

class Prizes : public MatchFixture, public ::testing::WithParamInterface<PrizeCase> {};

TEST_P(Prizes, PaidIntoTheWalletAfterTheirDelay) {
    const PrizeCase& c = GetParam();
    FakeTournament tournament;
    tournament.lastMatch = c.lastTournamentMatch;
    FakeMessaging messaging;
    session().tournament = &tournament;
    session().messaging = &messaging;
    session().gameModeDifficulty = c.difficulty;
    session().selectedCity = {"101", 1000, 100};
    session().opponentUser = {"opp", QStringLiteral("Rival"), 4000, 103};
    SaveLoadData::SetLong(SHA_PREF::COINS, std::int64_t{1000});
    open(c.screen);
    // Not every mode has a penalty manager, so the pointer is tested first. The losses are set
    // after open(), because the object belongs to the screen.
    if (auto* penalty = screen().penaltyManager) {
        penalty->p1PenaltyLoss = 100 * c.p1Skips;
        penalty->p2PenaltyLoss = 100 * c.p2Skips;
    }
    // Both calls end the match without a winning move, which gives the short path: 1 s to the
    // splash and 2 s to the panel, within the 3.1 s below.
    c.p1Wins ? movement().YouWonTheMatch(false) : movement().OpponentWonTheMatch();
    run(3.1);
    ASSERT_TRUE(game().winnerScreen);
    EXPECT_EQ(winner().player1WinnerPanel, c.p1Wins);
    EXPECT_EQ(winner().player2WinnerPanel, !c.p1Wins);
    run(1.4);
    // A tournament's prize is paid as the result shows; the others wait 1.5 s.
    const bool atOnce = c.lastTournamentMatch;
    // The tournament claim runs as the panel appears, so its coins are already there. Comparing
    // again after the delay also shows that they are not paid a second time.
    EXPECT_EQ(SaveLoadData::GetLong(SHA_PREF::COINS), atOnce ? 1000 + c.paid : 1000) << "not before 1.5 s";
    run(0.2);
    EXPECT_EQ(SaveLoadData::GetLong(SHA_PREF::COINS), 1000 + c.paid);
    if (c.rewardKey) {
        const QString text = Localised(c.rewardKey, QString());
        // The winner text is shown in capitals, so the language entry is converted before the
        // comparison; the bad luck text is compared as it stands.
        EXPECT_EQ(winner().rewardText, std::string(c.rewardKey) == "WINNER" ? text.toUpper() : text);
    } else if (*c.rewardText) {
        EXPECT_EQ(winner().rewardText.toStdString(), c.rewardText);
    }
}

// Online the pot is 2000, two stakes of 1000. Winning with two own skips pays 2000 - 200 = 1800,
// and losing to an opponent with one skip still pays 100. The same loss against the online
// computer pays nothing. A last tournament match pays 5000 even in the row P1 loses, because the
// claim depends on the tournament being won and not on this result.
INSTANTIATE_TEST_SUITE_P(
    PerMode, Prizes,
    ::testing::Values(PrizeCase{"ComputerScene", "hard", true, 0, 0, false, 250, "+250", nullptr},
                      PrizeCase{"ComputerScene", "easy", true, 0, 0, false, 0, "", "WINNER"},
                      PrizeCase{"ComputerScene", "medium", false, 0, 0, false, 0, "", "BAD_LUCK"},
                      PrizeCase{"OfflineScene", "", true, 0, 0, false, 0, "", nullptr},
                      PrizeCase{"TComputerScene", "easy", true, 0, 0, false, 0, "", nullptr},
                      PrizeCase{"TComputerScene", "easy", true, 0, 0, true, 5000, "+5000", nullptr},
                      PrizeCase{"TComputerScene", "easy", false, 0, 0, true, 5000, "+5000", nullptr},
                      PrizeCase{"OnlineScene", "", true, 2, 0, false, 1800, "", nullptr},
                      PrizeCase{"OnlineScene", "", false, 0, 1, false, 100, "", nullptr},
                      PrizeCase{"OnlineCPUScene", "", false, 0, 1, false, 0, "", nullptr},
                      PrizeCase{"OnlineCPUScene", "", true, 1, 0, false, 1900, "", nullptr}));

class Stakes : public MatchFixture {};

TEST_F(Stakes, PotLessOwnPenaltiesToTheWinnerAndHisPenaltiesToTheLoser) {
    struct Row {
        bool p1Wins;
        int p1Loss, p2Loss;
        std::int64_t p1Prize, p2Prize;
    };
    for (const Row& r :
         std::vector<Row>{{true, 200, 0, 1800, 200}, {false, 0, 100, 100, 1900}, {true, 0, 300, 2000, 0}}) {
        // Works without a screen: SetWinPrize reads the pot and both losses from the object and
        // leaves the two prizes in the session.
        PenaltyManager penalty;
        penalty.totalWinAmount = 2000;
        penalty.p1PenaltyLoss = r.p1Loss;
        penalty.p2PenaltyLoss = r.p2Loss;
        // In each row the two prizes add up to the pot. With 200 lost by the winner they are 1800
        // and 200. The loser's own 300 in the last row change nothing, since the winner cannot get
        // more than the 2000.
        penalty.SetWinPrize(r.p1Wins);
        EXPECT_EQ(GameSession::instance().player1WinPrize, r.p1Prize);
        EXPECT_EQ(GameSession::instance().player2WinPrize, r.p2Prize);
    }
}

TEST_F(Flow, PrizeIsPaidEvenWhenThePlayerLeavesAtOnce) {
    SaveLoadData::SetLong(SHA_PREF::COINS, std::int64_t{40});
    session().gameModeDifficulty = "hard";
    open("ComputerScene");
    ASSERT_TRUE(untilTurn(1));
    setBoard("221.12.1.", 1);
    ASSERT_TRUE(drag(7, 6));
    ASSERT_TRUE(runUntil([&] { return game().winnerScreen; }, 10));
    // Leaves as soon as the result shows, well before the payment is due. The payment must
    // therefore not depend on the match screen, which is gone one frame later.
    game().StopGame();  // back to the dashboard in the same frame
    engine.advance(kFrame);
    EXPECT_EQ(engine.screens().currentName().toStdString(), "DashboardScene");
    run(1.6);
    // 40 coins at the start and 250 for a win on hard.
    EXPECT_EQ(SaveLoadData::GetLong(SHA_PREF::COINS), 290);
}

// ---- Online, through a test double of the messaging ---------------------------

class Online : public Flow {
protected:
    FakeMessaging messaging;
    void SetUp() override {
        // Must be in the session before open(), because the movement component registers as the
        // listener when it starts; the assertion below confirms that it did.
        session().messaging = &messaging;
        // The id tells own messages from the opponent's: "me" is this device and "opp" the peer.
        session().playerId = "me";
        session().selectedCity = {"101", 1000, 100};
        session().opponentUser = {"opp", QStringLiteral("Rival"), 4000, 103};
        open("OnlineScene");
        ASSERT_EQ(messaging.receiver, &movement());
    }
    // Online the first mover comes from a message and not from a local draw. The toss is then
    // shown as usual, which the six seconds allow for.
    void beginWithP1() {
        messaging.receiver->OnPlayerTurnCallback("me");
        ASSERT_TRUE(untilTurn(1, 6));
    }
    void opponentMoves(int from, int to) { messaging.receiver->OnPlayerMoveCallback({"opp", from, to}); }
};

TEST_F(Online, MovesGoOutAndComeInSlid) {
    EXPECT_EQ(game().Turn, 0);
    beginWithP1();
    EXPECT_EQ(game().player2Name.toStdString(), "Rival");
    ASSERT_TRUE(drag(7, 4));
    ASSERT_EQ(messaging.sentMoves.size(), 1u);
    EXPECT_EQ(messaging.sentMoves[0], Beed(7, 4));
    // Both messages must be ignored: the first is the echo of this player's own id, and the second
    // has a source off the board, here -1.
    messaging.receiver->OnPlayerMoveCallback({"me", 1, 3});  // own message coming back
    messaging.receiver->OnPlayerMoveCallback({"opp", -1, 3});
    // Longer than a slide, so a move wrongly accepted would have reached the board by the check.
    run(1.5);
    EXPECT_EQ(board(), "222.1.1.1");
    opponentMoves(1, 3);
    // The incoming move is shown sliding before the turn passes: after 0.5 s it is still P2's
    // turn, and after 1.1 s the board and the turn have both changed.
    run(0.5);
    EXPECT_EQ(game().Turn, 2) << "still sliding";
    run(0.6);
    EXPECT_EQ(board(), "2.221.1.1");
    EXPECT_EQ(game().Turn, 1);
}

// A peer's move is checked against the board: a refused one is not played
// and does not count as a sign of life.
TEST_F(Online, RefusedMovesFromThePeerChangeNothing) {
    beginWithP1();
    ASSERT_TRUE(drag(7, 4));  // "222.1.1.1" with P2 to move
    run(1.5);
    struct Bad {
        int from, to;
        const char* why;
    };
    for (const Bad& bad : {Bad{6, 3, "not the opponent's bead"}, Bad{1, 4, "destination taken"},
                           Bad{0, 5, "no line joins them"}, Bad{9, 3, "off the board"},
                           Bad{1, -2, "off the board"}, Bad{1, 1, "the same point"}}) {
        // Set again for each entry, so that the check afterwards shows this very message left the
        // flag alone.
        movement().isWaiting = true;
        opponentMoves(bad.from, bad.to);
        run(1.2);
        EXPECT_EQ(board(), "222.1.1.1") << bad.why;
        EXPECT_TRUE(movement().isWaiting) << bad.why;
    }
    // A legal move is still accepted after all the refusals, so a bad message does not shut the
    // opponent out.
    opponentMoves(1, 3);
    run(1.2);
    EXPECT_EQ(board(), "2.221.1.1");
    ASSERT_TRUE(drag(4, 5));
    run(1.5);
    // Point 1 is free and joined to 3, so nothing but the ban on moving straight back can refuse
    // this one.
    opponentMoves(3, 1);  // straight back along its own last move
    run(1.2);
    EXPECT_EQ(board(), "2.22.11.1") << "the reversal is refused";
}

TEST_F(Online, SkipMessageCountsOnceAndCostsThePenalty) {
    beginWithP1();
    ASSERT_TRUE(drag(7, 4));
    run(1);
    messaging.receiver->OnOpponentSkippedCallback();
    ASSERT_TRUE(untilTurn(1, 1));
    // Outlasts the 3 s of grace given to a silent opponent. The message has already settled this
    // turn, so the count must stay at 3 - 1 = 2 and the penalty at a single 100.
    run(4);  // the grace wait, if any, must not count it again
    EXPECT_EQ(movement().player2SkipCount, 2);
    EXPECT_EQ(screen().penaltyManager->p2PenaltyLoss, 100);
    EXPECT_TRUE(game().player2LifeGroup[2]->used());
    EXPECT_EQ(game().player2LifeGroup[2]->text().toStdString(), "-100");
}

TEST_F(Online, SilentOpponentIsChargedThenTakenToHaveLeft) {
    beginWithP1();
    ASSERT_TRUE(drag(7, 4));
    // 1.3 x 29 s later the turn comes back without a word.
    ASSERT_TRUE(untilTurn(1, 40));
    // The charge does not come with the end of the turn: a late skip message still has 3 s to
    // arrive, and 3.1 s is just past that.
    run(3.1);
    EXPECT_EQ(movement().player2SkipCount, 2) << "charged after 3 s of grace";
    // Clears the way for a second silent turn. P1 then stands on 3, 4 and 8, which is no line, so
    // the match goes on.
    ASSERT_TRUE(drag(6, 3));
    ASSERT_TRUE(untilTurn(1, 40));
    EXPECT_FALSE(game().isGameOver);
    // The second silence is treated differently: no further skip is charged, but after 6 s the
    // opponent is taken to have left. 5.5 s fall short of it, and the next 0.8 s make 6.3.
    run(5.5);
    EXPECT_FALSE(game().isGameOver) << "six seconds to send the skip message";
    run(0.8);
    EXPECT_TRUE(game().isGameOver);
    EXPECT_TRUE(game().isPlayer1Won);
    EXPECT_TRUE(game().p1ErrorVisible);
    EXPECT_EQ(game().p1ErrorText.toStdString(), "Opponent left the match, you won!");
    EXPECT_EQ(messaging.opponentLeft, 1);
}

TEST_F(Online, OwnTimeOutSendsTheSkipMessage) {
    beginWithP1();
    // P1 has 30 - 1 = 29 s and lets them pass, so two seconds are spare.
    ASSERT_TRUE(untilTurn(2, 31));
    // The opponent's device learns of the time-out only through this message, so exactly one must
    // go out for the one skip that is counted and charged here.
    EXPECT_EQ(messaging.skipMessages, 1);
    EXPECT_EQ(movement().player1SkipCount, 2);
    EXPECT_EQ(screen().penaltyManager->p1PenaltyLoss, 100);
    EXPECT_EQ(game().player1TurnText.toStdString(), "Opponent Turn");
}

}  // namespace
}  // namespace tavu::match::testing

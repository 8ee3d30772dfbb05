// The matchmaking panel on the engine's test clock: the stake and players
// shown, the fee taken once and only once the opponent is shown, the release
// of the match 3 s later, the cancel button and its loading bar.
#include "OnlineScreensFixture.h"
#include "cpu/random_source.h"
#include "match/timer/CoinAnims.h"
#include "online/screens/MatchMaking.h"

#include <memory>
#include <set>

using namespace tavu;
using tavu::online::MatchMaking;
using tavu::testing::OnlineScreensTest;

namespace {

// The user, the city and the waiting time are set before Show, so the panel starts with a search
// in progress. A balance of 1000 and a fee of 600 leave 400, the value the tests look for.
class MatchMakingPanel : public OnlineScreensTest {
protected:
    MatchMakingPanel() {
        SetUser(1000);
        manager_->selectedCity = MakeCity(102, 600, 1200, 200, 1);
        manager_->waitingTime = 40;  // the search's clock is running
        panel = std::make_unique<MatchMaking>(&random);
        panel->Show();
        engine_.advance(1.0 / 60.0);  // the panel's tasks start
        engine_.advance(1.0 / 60.0);
    }
    // Declared before the panel, which holds a pointer to it: members are destroyed in reverse
    // order, so the panel goes first. The fixed seed makes runs repeatable.
    cpu::SeededRandom random{7};
    std::unique_ptr<MatchMaking> panel;
};

TEST_F(MatchMakingPanel, TheFeeIsTakenOnceWhenTheOpponentIsShownAndTheMatchIsReleased3sLater) {
    EXPECT_EQ(panel->entryFee, "600");
    EXPECT_EQ(panel->winPrize, "1200");
    EXPECT_EQ(panel->player1Name, "Asha");
    EXPECT_EQ(panel->player2Name, "Player 2");
    EXPECT_TRUE(panel->cancelBtn);

    run(5.0);
    EXPECT_TRUE(wallet_.writes.empty()) << "no fee while the search runs";
    EXPECT_TRUE(panel->scrollView);
    EXPECT_FALSE(panel->opponentShown());

    // Setting this plays the part of the search's answer; the panel notices it as the engine
    // advances.
    manager_->opponentUser = Opponent(900);
    run(0.1);
    // The wallet records the new balance, not the fee: 1000 - 600 = 400. The saved user model must
    // show the same amount.
    EXPECT_EQ(wallet_.writes, (std::vector<std::int64_t>{400}));
    EXPECT_EQ(SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL)->coins, 400);
    EXPECT_TRUE(panel->opponentShown());
    EXPECT_EQ(panel->player2Name, "Ravi");
    EXPECT_FALSE(panel->player2Img.isEmpty());
    EXPECT_FALSE(panel->scrollView);
    EXPECT_FALSE(panel->cancelBtn) << "the fee is paid: no way back";
    // At this moment the coins may still be flying or may have filled the pot, so either state
    // passes.
    EXPECT_TRUE(panel->coinBoxAnim->potFull || panel->coinBoxAnim->flying() > 0);

    // This reaches 2.9 s after the opponent was set, just short of the 3 s; the next run reaches
    // 3.1 s.
    run(2.8);
    EXPECT_FALSE(manager_->isGameReady);
    run(0.2);
    EXPECT_TRUE(manager_->isGameReady);
    run(10.0);
    EXPECT_EQ(wallet_.writes.size(), 1u) << "the fee is taken once";
}

// Cancelling must also stop the panel from reacting to an opponent, or a late answer would still
// take the fee and release the match.
TEST_F(MatchMakingPanel, CancellingDuringTheSearchCostsNothing) {
    run(2.0);
    panel->BackButtonClicked();
    EXPECT_FALSE(panel->matchingPage);
    EXPECT_TRUE(panel->citySelectionPage);
    manager_->opponentUser = Opponent(900);  // an answer that comes too late
    run(10.0);
    EXPECT_TRUE(wallet_.writes.empty());
    EXPECT_FALSE(manager_->isGameReady);
    EXPECT_FALSE(panel->opponentShown());
}

TEST_F(MatchMakingPanel, TheCancelButtonGoesAfterAbout6Point7sWithTheBarFull) {
    run(3.0);
    // The bar fills evenly over about 6.7 s, so after 3 s it stands at 3 / 6.7, about 0.45.
    EXPECT_NEAR(panel->loadingBar, 0.45, 0.02);
    EXPECT_TRUE(panel->cancelBtn);
    // The total is now 6.6 s, just before the button goes; the next 0.2 s pass the limit.
    run(3.6);
    EXPECT_TRUE(panel->cancelBtn);
    run(0.2);
    EXPECT_FALSE(panel->cancelBtn);
    EXPECT_DOUBLE_EQ(panel->loadingBar, 1.0);
    panel->BackButtonClicked();  // gone: nothing happens
    EXPECT_TRUE(panel->matchingPage);
}

TEST_F(MatchMakingPanel, TheReelScrollsEveryTwoSecondsWhileTheSearchRuns) {
    run(1.0);
    // The position runs from 1 down to 0 in 2 s, so half a pass is 0.5. After another second it
    // has wrapped and is near 1 again.
    EXPECT_NEAR(panel->reelPosition, 0.5, 0.02);
    run(1.0);
    EXPECT_GT(panel->reelPosition, 0.9) << "a new pass starts from the top";
    EXPECT_FALSE(panel->itemImages.isEmpty());
}

TEST_F(MatchMakingPanel, AnOpponentAfterTheWaitingClockRanOutIsStillShownAndReleased) {
    // A waiting time of 0 stops the reel but does not close the panel to an opponent.
    manager_->waitingTime = 0;
    run(2.5);
    EXPECT_FALSE(panel->scrollView) << "the reel stops";
    EXPECT_FALSE(manager_->isGameReady);
    EXPECT_TRUE(wallet_.writes.empty());

    manager_->opponentUser = Opponent(900, "");
    run(0.1);
    EXPECT_EQ(panel->player2Name, "Player 2") << "an opponent with no name";
    EXPECT_EQ(wallet_.writes, (std::vector<std::int64_t>{400}));
    run(3.0);
    EXPECT_TRUE(manager_->isGameReady);
}

// Uses the base fixture because the user must be nameless before the panel is shown.
TEST_F(OnlineScreensTest, APlayerWithoutANameIsPlayer1) {
    SetUser(1000, "");
    manager_->selectedCity = MakeCity(101, 600, 1200, 200, 1);
    MatchMaking panel;
    panel.Show();
    engine_.advance(1.0 / 60.0);
    EXPECT_EQ(panel.player1Name, "Player 1");
    EXPECT_FALSE(panel.player1Img.isEmpty()) << "the avatar of the account's id";
}

TEST_F(OnlineScreensTest, ThePlayerCountIsNewEachTimeAndWithin578To3787) {
    SetUser(1000);
    manager_->selectedCity = MakeCity(101, 600, 1200, 200, 1);
    manager_->waitingTime = 40;
    MatchMaking panel;
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        panel.Show();
        // Two frames, as in the panel fixture, let the tasks started by Show run before the text
        // is read.
        engine_.advance(1.0 / 60.0);
        engine_.advance(1.0 / 60.0);
        const int shown = panel.totalPlayers.toInt();
        EXPECT_GE(shown, MatchMaking::kMinPlayers);
        // The upper bound is exclusive.
        EXPECT_LT(shown, MatchMaking::kMaxPlayers);
        seen.insert(shown);
    }
    // Some repeats are allowed because the draws are random. With over 3000 possible values, 40
    // even draws seldom repeat, so 30 or fewer different counts would mean that the number is not
    // drawn anew.
    EXPECT_GT(seen.size(), 30u);
}

}  // namespace

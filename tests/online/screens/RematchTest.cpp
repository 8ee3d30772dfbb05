// The rematch offer of the online result panel on the engine's test clock:
// the countdowns, the labels, and the game manager's rematch operations.
#include "OnlineScreensFixture.h"
#include "match/result/WinnerScript.h"
#include "online/screens/OnlineMatchParts.h"

#include <memory>

using namespace tavu;
using tavu::online::OnlineWinnerScript;
using tavu::online::RematchOps;
using tavu::testing::OnlineScreensTest;

namespace {

// Counts the calls and passes them on to the running game manager.
class CountingOps : public RematchOps {
public:
    // Each override counts first and then calls the base by its qualified name, so the manager's
    // state moves as in play while a test can tell one call from two.
    int playerReady = 0, opponentReady = 0, restart = 0, cancel = 0;
    void WaitingForPlayerReady() override { ++playerReady; RematchOps::WaitingForPlayerReady(); }
    void WaitingForOpponentReady() override { ++opponentReady; RematchOps::WaitingForOpponentReady(); }
    void PlayersReadyRestartOnlineGame() override { ++restart; RematchOps::PlayersReadyRestartOnlineGame(); }
    void CancelRestartOnlineGame() override { ++cancel; RematchOps::CancelRestartOnlineGame(); }
};

// The offer is given a pointer to ops, so ops is declared first and destroyed last. Both go before
// the base fixture's engine and wallet.
class RematchOffer : public OnlineScreensTest {
protected:
    // Puts the mode, city, opponent, prizes and user record in place before SetPlayerReward opens
    // the offer. The counting ops must be set by then too: BothReadyStartsTheRematchOnce expects
    // opponentReady to be 1 as soon as this returns.
    void open(const std::string& mode, std::int64_t ownCoins, std::int64_t opponentCoins, bool p1Won) {
        manager_->gameMode = mode;
        manager_->selectedCity = MakeCity(101, 600, 1200, 200, 1);
        manager_->opponentUser = Opponent(opponentCoins);
        // The winning side gets 1000 and the other 200, so "1000" is expected in
        // player1WinPrizeText when p1Won is true and in player2WinPrizeText when it is false.
        match::GameSession::instance().player1WinPrize = p1Won ? 1000 : 200;
        match::GameSession::instance().player2WinPrize = p1Won ? 200 : 1000;
        SetUser(ownCoins);
        offer = std::make_unique<OnlineWinnerScript>();
        offer->setRematchOps(&ops);
        offer->SetPlayerReward(p1Won);
    }
    CountingOps ops;
    std::unique_ptr<OnlineWinnerScript> offer;
};

// Folds a label's text and its visible flag into one string, so a text left behind a hidden parent
// cannot pass for one on the screen.
QString Label(const QString& text, bool shown) {
    return shown ? text : QStringLiteral("(hidden)");
}

TEST_F(RematchOffer, ThePlayAgainCountdownRunsFrom23WithoutALeadingZeroThenHidesTheButton) {
    open("online", 1000, 1000, true);
    EXPECT_EQ(offer->set_1->timerText, "00:23");
    EXPECT_EQ(offer->player1WinPrizeText, "1000");
    EXPECT_FALSE(offer->set_1->p1ChallengedVisible);
    EXPECT_FALSE(offer->set_1->p2ChallengedVisible);
    // The half second puts the checks midway between two counts, where a frame of rounding cannot
    // change the digit. After 14.5 s the count is 23 - 14 = 9; after 23.5 s it is 0 and the button
    // still stands; by 24.5 s it is gone.
    run(14.5);
    EXPECT_EQ(offer->set_1->timerText, "00:9");
    run(9.0);
    EXPECT_EQ(offer->set_1->timerText, "00:0");
    EXPECT_TRUE(offer->set_1->playAgain);
    run(1.0);
    EXPECT_FALSE(offer->set_1->playAgain);
    EXPECT_FALSE(offer->set_1->timerVisible);
    EXPECT_TRUE(offer->set_2->playAgain) << "the other layout is not touched";
}

TEST_F(RematchOffer, BothReadyStartsTheRematchOnce) {
    open("online", 1000, 1000, true);
    EXPECT_EQ(ops.opponentReady, 1) << "the opponent can pay: its flag is listened to";
    run(2.0);
    offer->PlayAgainClick();
    EXPECT_EQ(ops.playerReady, 1);
    EXPECT_FALSE(offer->cancelBtn);
    EXPECT_FALSE(offer->set_1->playAgainInteractable);
    EXPECT_EQ(Label(offer->set_1->p1Challenged, offer->set_1->p1ChallengedVisible), "Challenged");
    offer->PlayAgainClick();  // a second tap does nothing more
    EXPECT_EQ(ops.playerReady, 1);

    // Five seconds after opening only the local tap has been made, and one side's readiness must
    // not start a game.
    run(3.0);
    EXPECT_EQ(ops.restart, 0);
    // The flags as the database delivers them.
    manager_->isPlayerReadyForPlayAgain = true;
    manager_->isOpponentReadyForPlayAgain = true;
    // The restart has to follow within 1.1 s of both flags being up, which leaves room for a check
    // made about once a second.
    run(1.1);
    EXPECT_EQ(ops.restart, 1);
    EXPECT_EQ(ops.cancel, 0);
    EXPECT_EQ(Label(offer->set_1->p2Challenged, offer->set_1->p2ChallengedVisible), "Challenged");
    // Runs well past the 23-count, so a second restart or a late cancel from the expired countdown
    // would show here.
    run(30.0);
    EXPECT_EQ(ops.restart, 1);
    EXPECT_EQ(ops.cancel, 0);
}

// The declined offers: what the labels say and when.
struct DeclineCase {
    const char* name;
    const char* mode;
    std::int64_t ownCoins, opponentCoins;
    bool p1Won;
    bool press;           // the local player presses play again at once
    // Zero skips the early check. With 23.0 here and 25.0 in by, the opponent's label must still
    // be hidden at 23 s and stand at 25 s.
    double notBefore;     // nothing is shown for the opponent before this (s)
    double by;            // ... and by this
    const char* p1Label;  // "(hidden)" when its parent stays hidden
    const char* p2Label;
    // Zero also where a press must not reach WaitingForPlayerReady: against the computer, or when
    // the local player is short of coins.
    int playerReadyCalls;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the struct's raw bytes.
void PrintTo(const DeclineCase& c, std::ostream* os) {
    *os << c.name;
}
// RematchOffer already derives from Test, so just WithParamInterface is added; TestWithParam would
// bring in a second Test base.
class DeclinedRematch : public RematchOffer, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(DeclinedRematch, EndsWithItsLabelsAndTheCancelButton) {
    const DeclineCase& c = GetParam();
    open(c.mode, c.ownCoins, c.opponentCoins, c.p1Won);
    if (c.press)
        offer->PlayAgainClick();
    // The labels are read from the layout that matches the result: set_1 when player 1 won, set_2
    // when player 2 did.
    auto& set = c.p1Won ? *offer->set_1 : *offer->set_2;
    if (c.notBefore > 0) {
        run(c.notBefore);
        EXPECT_FALSE(set.p2ChallengedVisible) << "too early";
    }
    // Runs the rest of the time, so the checks below fall at by seconds after opening: 25 - 23 = 2
    // s more, or the whole of by when notBefore is 0.
    run(c.by - c.notBefore);
    EXPECT_EQ(Label(set.p1Challenged, set.p1ChallengedVisible).toStdString(), c.p1Label);
    EXPECT_EQ(Label(set.p2Challenged, set.p2ChallengedVisible).toStdString(), c.p2Label);
    EXPECT_TRUE(offer->cancelBtn);
    EXPECT_EQ(ops.restart, 0) << "never restarted";
    EXPECT_EQ(ops.playerReady, c.playerReadyCalls);
    EXPECT_FALSE(manager_->isGameReady);
}

// The city made in open has an entry of 600. The short-of-coins rows put one side below it, at 300
// or 100, while the other rows give both sides 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclinedRematch,
    ::testing::Values(
        // Nobody answers the offer: the opponent's wait runs out after 23 s.
        DeclineCase{"opponent_never_presses", "online", 1000, 1000, false, false, 23.0, 25.0, "(hidden)",
                    "Can't Play", 0},
        DeclineCase{"opponent_never_answers_a_request", "online", 1000, 1000, true, true, 23.0, 25.0,
                    "Challenged", "Can't Play", 1},
        // The computer never accepts: "Can't Play" after the 20-count.
        DeclineCase{"online_computer_refuses", "onlinecpu", 1000, 1000, true, true, 20.0, 22.0, "Challenged",
                    "Can't Play", 0},
        DeclineCase{"loser_short_of_coins", "online", 300, 2000, false, true, 0.0, 0.1, "Out of Coins",
                    "Can't Play", 0},
        DeclineCase{"opponent_short_of_coins", "online", 1000, 100, true, true, 0.0, 1.1, "Challenged",
                    "Out of Coins", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RematchOffer, TheCancelButtonCancelsTheRematch) {
    open("online", 1000, 1000, false);
    EXPECT_EQ(offer->player2WinPrizeText, "1000");
    offer->BackBtnClicked();
    EXPECT_EQ(ops.cancel, 1);
}

TEST_F(RematchOffer, TheResultScreenOpensTheOfferOfAnOnlineResult) {
    manager_->gameMode = "online";
    manager_->selectedCity = MakeCity(101, 600, 1200, 200, 1);
    manager_->opponentUser = Opponent(1000);
    match::GameSession::instance().player1WinPrize = 1200;
    SetUser(1000);
    {
        online::OnlineMatchParts parts;
        // Set before the result is shown, so that the call made on opening is counted below.
        parts.winner->setRematchOps(&ops);
        EXPECT_EQ(match::GameSession::instance().onlineResult, parts.winner);
        match::WinnerScript result;
        // Neither call names parts.winner. The result screen has to find it through the session's
        // onlineResult, and the winner flag and prize text below show that it did.
        result.SetWinnerDetails(true, QStringLiteral("online"));
        result.SetWinnerDetails();
        EXPECT_TRUE(parts.winner->isP1Winner);
        EXPECT_EQ(parts.winner->player1WinPrizeText, "1200");
        EXPECT_EQ(ops.opponentReady, 1);
    }
    // The session holds a plain pointer, so it must be cleared when the parts are destroyed at the
    // end of the block.
    EXPECT_EQ(match::GameSession::instance().onlineResult, nullptr) << "gone with its screen";
}

}  // namespace

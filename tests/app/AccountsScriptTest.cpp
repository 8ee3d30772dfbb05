// The real game, offscreen, against a real tavu-db with the game's rules and
// seed data: a fresh profile logs in as a guest and reaches the dashboard
// with the new account's balances, which the server holds too, and a won
// match against the hard computer pays into that account.
#include "support/GameScriptRun.h"

#include <QTemporaryDir>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using AccountsScriptTest = tavu::test::GameScriptTest;

TEST_F(AccountsScriptTest, FreshProfileLogsInAsGuestThenComesBackToTheDashboard) {
    // Taps wait for their button to show, so slow answers do not matter.
    auto [code, errors] =
        play(QStringLiteral("wait 4.5\n"
                            "expect loginPanel visible true\n"
                            "tap guestBtn\n"
                            "tap Avatar_104\n"
                            "expect guestNamePanel visible true\n"
                            "expect usernameText text TAVU1000\n"
                            "tap guestLoginBtn\n"
                            // The four lessons, each with the move its hand shows.
                            "expect TutorialScene1 visible true\n"
                            "drag P1_6 Point_3\n"
                            "tap tutorialNextBtn\n"
                            "expect TutorialScene2 visible true\n"
                            "tap tutorialNextBtn\n"
                            "expect TutorialScene3 visible true\n"
                            "drag P1_8 Point_5\n"
                            "tap tutorialNextBtn\n"
                            "expect TutorialScene4 visible true\n"
                            "drag P1_8 Point_4\n"
                            "tap tutorialDoneBtn\n"
                            "tap closeBtn\n"  // the first visit's daily reward
                            "tap HomeTab\n"
                            "expect DashboardScene visible true\n"
                            // Settings replay them.
                            "tap SettingsTab\n"
                            "tap tutorialButton\n"
                            "expect TutorialScene1 visible true\n"
                            "tap tutorialSkipBtn\n"
                            "tap HomeTab\n"
                            "expect coinsText text 1000\n"
                            "expect cashText text 10\n"
                            "quit\n"));
    ASSERT_EQ(code, 0) << errors.toStdString();
    const auto all = users();
    ASSERT_TRUE(all.is_object() && all.size() == 1) << all.dump();
    const auto& user = all.begin().value();
    EXPECT_EQ(user.value("name", ""), "TAVU1000");
    EXPECT_EQ(user.value("avaterId", 0), 104);
    EXPECT_EQ(user.value("coins", 0), 1000);
    EXPECT_EQ(user.value("cash", 0), 10);

    // The second start of the same profile goes straight to the dashboard.
    // Without a network the online and tournament buttons show the alert.
    std::tie(code, errors) =
        play(QStringLiteral("wait 4.5\n"
                            "expect dashboardMainPanel visible true\n"
                            "expect coinsText text 1000\n"
                            "network off\n"
                            "tap OnlineButton\n"
                            "expect UI_No_Internet_Alert visible true\n"
                            "tap closeBtn\n"
                            "expect AlertHost visible false\n"
                            "tap TournamentButton\n"
                            "expect UI_No_Internet_Alert visible true\n"
                            "quit\n"));
    EXPECT_EQ(code, 0) << errors.toStdString();
}

// With the match seed 1 the player moves first and the hard computer's
// replies are fixed, so this line of moves wins (found with
// `tavu-lab play --mode cpu --difficulty hard --p1 medium --seed 1
// --player-seed 32 --moves yes`). Each move waits for the computer's reply
// to land and for the player's turn.
QString winningHardMatch() {
    struct Turn {
        int from, to, replyTo;  // replyTo: where the computer's bead lands next; -1 when the match is won
    };
    const Turn line[] = {{6, 4, 3}, {7, 5, 6}, {8, 7, 1}, {5, 2, 5}, {4, 3, 4},
                         {7, 8, 7}, {2, 1, 2}, {1, 4, 5}, {3, 0, -1}};
    QString script = QStringLiteral("tap PlayWithComputerButton\ntap Difficulty_hard\n");
    for (const Turn& t : line) {
        script +=
            QStringLiteral("expect P1_turnText text Your Turn\ndrag P1_%1 Point_%2\n").arg(t.from).arg(t.to);
        if (t.replyTo >= 0)
            script += QStringLiteral("expect P2_%1 visible true\n").arg(t.replyTo);
    }
    return script;
}

// A fresh profile signs in as a guest and comes to the dashboard.
QString GuestLogin() {
    return QStringLiteral("wait 4.5\n"
                          "tap guestBtn\n"
                          "tap Avatar_104\n"
                          "tap guestLoginBtn\n"
                          "tap tutorialSkipBtn\n"
                          "tap HomeTab\n"
                          "tap closeBtn\n"  // the first visit's daily reward
                          "expect coinsText text 1000\n");
}

TEST_F(AccountsScriptTest, WonHardMatchPaysTheAccountOnTheServer) {
    auto [code, errors] = play(GuestLogin() +
                                   winningHardMatch() +
                                   QStringLiteral("expect WinnerPanel visible true\n"
                                                  "expect rewardText text +250\n"
                                                  "expect P1_turnText text You Won\n"
                                                  "wait 2\n"
                                                  "tap MainMenuButton\n"
                                                  // the first interstitial of the install comes first
                                                  "expect InterstitialAd visible true\n"
                                                  "wait 3.2\n"
                                                  "tap AdCloseButton\n"
                                                  "expect coinsText text 1250\n"
                                                  "quit\n"),
                               QStringLiteral("1"));
    ASSERT_EQ(code, 0) << errors.toStdString();
    const auto all = users();
    ASSERT_TRUE(all.is_object() && all.size() == 1) << all.dump();
    EXPECT_EQ(all.begin().value().value("coins", 0), 1250) << "the prize is in the account on the server";
}

// The dashboard's other tabs on a fresh profile: the leaderboard lists the
// server's players with the new player's own row, the profile panel renames
// the account on the server, and the settings' switches hold across a restart.
TEST_F(AccountsScriptTest, LeaderboardProfileAndSettingsOnAFreshProfile) {
    nlohmann::json players = nlohmann::json::object();
    for (int i = 0; i < 5; ++i) {
        const std::string id = "player-" + std::to_string(i);
        players[id] = {{"id", id}, {"name", "Rival " + std::to_string(i)}, {"coins", 5000 - 500 * i},
                       {"cash", 0}, {"avaterId", 102 + i}, {"loginType", 1}};
    }
    tavudb::test::httpRequest(server->port(), "PATCH", "/users.json?auth=" + adminToken(), players.dump());

    auto [code, errors] = play(QStringLiteral("wait 4.5\n"
                                              "tap guestBtn\n"
                                              "tap guestLoginBtn\n"
                                              "tap tutorialSkipBtn\n"
                                              "tap closeBtn\n"
                                              "tap LeaderboardTab\n"
                                              "expect ui_LoadingPanel visible false\n"
                                              "expect TopPlayer_0 visible true\n"
                                              "expect HighScore_5 visible true\n"
                                              "expect HighScore_6 visible true\n"
                                              "tap SettingsTab\n"
                                              "expect facebookButton visible true\n"
                                              "tap profileEditButton\n"
                                              "expect profileEditPanel visible true\n"
                                              "type usernameText Ada Lovelace\n"
                                              "tap Avatar_108\n"
                                              "tap continueButton\n"
                                              "expect profileEditPanel visible false\n"
                                              "tap musicButton\n"
                                              "tap musicOffToggle\n"
                                              "tap okMusicButton\n"
                                              "expect musicStateText text OFF\n"
                                              "tap quizButton\n"
                                              "type quizNameInputField Bead Dance\n"
                                              "tap submitButton\n"
                                              "expect quizPanel visible false\n"
                                              "quit\n"));
    ASSERT_EQ(code, 0) << errors.toStdString();
    const auto all = users();
    const auto own = std::find_if(all.begin(), all.end(), [](const nlohmann::json& u) {
        return u.value("id", "").rfind("player-", 0) != 0;
    });
    ASSERT_NE(own, all.end()) << all.dump();
    EXPECT_EQ(own->value("avaterId", 0), 108);
    EXPECT_EQ(own->value("name", ""), "Ada Lovelace");

    std::tie(code, errors) = play(QStringLiteral("wait 4.5\n"
                                                 "tap SettingsTab\n"
                                                 "expect musicStateText text OFF\n"
                                                 "expect vibrateStateText text ON\n"
                                                 "quit\n"));
    EXPECT_EQ(code, 0) << errors.toStdString();
}

// The online button opens the city carousel preselected by the balance (the
// last city whose fee is below it), a city the balance just covers can be
// chosen, and the matchmaking panel shows its stake until it is cancelled.
TEST_F(AccountsScriptTest, OnlineButtonOpensTheCitiesAndAChosenCityTheMatchmakingPanel) {
    auto [code, errors] = play(GuestLogin() +
                               QStringLiteral("tap OnlineButton\n"
                                              "expect citySelectionPage visible true\n"
                                              "expect City_104 visible true\n"
                                              "expect prevButton visible true\n"
                                              "tap nextButton\n"
                                              "wait 1\n"
                                              "tap PlayCityButton\n"
                                              "expect matchingPage visible true\n"
                                              "expect entryFee text 1000\n"
                                              "expect winPrize text 2000\n"
                                              "expect player1Name text TAVU1000\n"
                                              "expect player2Name text Player 2\n"
                                              "tap cancelBtn\n"
                                              "expect citySelectionPage visible true\n"
                                              "expect coinsText text 1000\n"
                                              "quit\n"));
    EXPECT_EQ(code, 0) << errors.toStdString();
}

// A hint in the same won match forgoes the prize, and the result panel leads
// to the match's review.
TEST_F(AccountsScriptTest, HintedHardWinPaysNothingAndReviewsTheMatch) {
    QString match = winningHardMatch();
    const int firstDrag = match.indexOf(QStringLiteral("drag "));
    match.insert(firstDrag, QStringLiteral("tap hintButton\nexpect hintText visible true\n"));
    auto [code, errors] = play(QStringLiteral("wait 4.5\n"
                                              "tap guestBtn\n"
                                              "tap guestLoginBtn\n"
                                              "tap tutorialSkipBtn\n"
                                              "tap closeBtn\n"
                                              "tap HomeTab\n"
                                              "expect coinsText text 1000\n") +
                                   match +
                                   QStringLiteral("expect WinnerPanel visible true\n"
                                                  "expect hintNoPrizeText visible true\n"
                                                  "wait 2\n"
                                                  "tap ReviewButton\n"
                                                  "expect reviewReplay visible true\n"
                                                  "tap reviewForwardBtn\n"
                                                  "expect reviewRatingText visible true\n"
                                                  "tap reviewListBtn\n"
                                                  "expect RecentMatch_0 visible true\n"
                                                  "tap reviewListCloseBtn\n"
                                                  "expect coinsText text 1000\n"
                                                  "quit\n"),
                               QStringLiteral("1"));
    ASSERT_EQ(code, 0) << errors.toStdString();
    const auto all = users();
    ASSERT_TRUE(all.is_object() && all.size() == 1) << all.dump();
    EXPECT_EQ(all.begin().value().value("coins", 0), 1000) << "no prize after a hint";
}

// The ads of a fresh install against the seeded house ads: the leaderboard's
// banner, the watch-ad button's rewarded ad and its 100 coins.
TEST_F(AccountsScriptTest, TheWatchAdButtonPlaysARewardedAdToItsEndAndPays) {
    auto [code, errors] = play(GuestLogin() +
                               QStringLiteral("tap LeaderboardTab\n"
                                              "expect BannerAd visible true\n"
                                              "tap StoreTab\n"
                                              "expect BannerAd visible false\n"
                                              "tap HomeTab\n"
                                              "tap watchAdBtn\n"
                                              "expect RewardedAd visible true\n"
                                              "expect AdCountdownText text Reward earned!\n"
                                              "tap AdCloseButton\n"
                                              "expect coinsText text 1100\n"
                                              "quit\n"));
    ASSERT_EQ(code, 0) << errors.toStdString();
    const auto all = users();
    ASSERT_TRUE(all.is_object() && all.size() == 1) << all.dump();
    EXPECT_EQ(all.begin().value().value("coins", 0), 1100) << "the reward is in the account on the server";
}

}  // namespace

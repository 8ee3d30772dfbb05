// The real game, offscreen, against a real tavu-db with the game's rules and
// seed data: a fresh profile logs in as a guest and reaches the dashboard
// with the new account's balances, which the server holds too, and a won
// match against the hard computer pays into that account.
#include "support/http_client.h"
#include "support/test_server.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

class AccountsScriptTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    tavudb::test::TempDir data;
    std::unique_ptr<tavudb::test::TestServer> server;

    void SetUp() override {
        server = std::make_unique<tavudb::test::TestServer>(
            data.path(), std::vector<std::string>{"--rules", TAVU_DB_RULES, "--seed", TAVU_DB_SEED_DIR});
        ASSERT_TRUE(server->running()) << server->output();
    }

    // `matchSeed` fixes the toss and the computer's draws (TAVU_MATCH_SEED).
    std::pair<int, QString> play(const QString& body, const QString& matchSeed = {}) {
        QFile f(dir.filePath(QStringLiteral("run.tavu")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write(body.toUtf8());
        f.close();
        const QString server = QStringLiteral("http://127.0.0.1:%1").arg(this->server->port());
        QProcess p;
        if (!matchSeed.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TAVU_MATCH_SEED"), matchSeed);
            p.setProcessEnvironment(env);
        }
        p.start(QStringLiteral(TAVU_EXECUTABLE),
                {"--offscreen", "--no-audio", "--profile-root", dir.filePath(QStringLiteral("profiles")),
                 "--time-scale", "3", "--server", server, "--script", f.fileName()});
        const bool finished = p.waitForFinished(120000);
        EXPECT_TRUE(finished) << "the game did not quit";
        return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    nlohmann::json users() {
        std::string token;
        tavudb::test::runTavuDb({"--admin-token", "--data", data.path()}, &token);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
            token.pop_back();
        return nlohmann::json::parse(
            tavudb::test::httpRequest(server->port(), "GET", "/users.json?auth=" + token).body, nullptr,
            false);
    }
};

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
                            "tap tutorialDoneBtn\n"
                            "tap HomeTab\n"
                            "expect DashboardScene visible true\n"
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
// A fresh profile logs in as a guest and is on the dashboard with 1000 coins.
QString freshGuestOnDashboard() {
    return QStringLiteral(
        "wait 4.5\n"
        "tap guestBtn\n"
        "tap Avatar_104\n"
        "tap guestLoginBtn\n"
        "tap tutorialDoneBtn\n"
        "tap HomeTab\n"
        "expect coinsText text 1000\n");
}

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

TEST_F(AccountsScriptTest, WonHardMatchPaysTheAccountOnTheServer) {
    auto [code, errors] = play(freshGuestOnDashboard() + winningHardMatch() +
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

// The ads of a fresh install against the seeded house ads: the leaderboard's
// banner, the watch-ad button's rewarded ad and its 100 coins.
TEST_F(AccountsScriptTest, TheWatchAdButtonPlaysARewardedAdToItsEndAndPays) {
    auto [code, errors] = play(freshGuestOnDashboard() +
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

// The leaderboard tab against a real tavu-db seeded with players.
#include "AccountsFixture.h"
#include "shell/LogCapture.h"

#include "shell/catalogue/CosmeticAssets.h"
#include "shell/dashboard/LeaderboardScript.h"

#include <gtest/gtest.h>

namespace tavu::shell {
namespace {

using accounts::AccountsTest;

// The player's own account on this device: signed in as `id`, his record kept.
class LeaderboardTest : public AccountsTest {
protected:
    // Sign-in answers through a callback, so the fixture pumps events until it has succeeded. A
    // fatal failure here makes GoogleTest skip the test body.
    void SetUp() override {
        AccountsTest::SetUp();
        bool signedIn = false;
        accounts::AuthSession::Instance()->SignInGuest("device-one",
                                                       [&](const accounts::AuthSession::Result& r) { signedIn = r.ok; });
        ASSERT_TRUE(runUntil([&] { return signedIn; }));
    }
    // Players on the server: id, name, coins (the operator writes them).
    void seed(std::initializer_list<std::tuple<const char*, const char*, int>> players) {
        // A JSON list of pairs whose first parts are strings becomes an object, so each player
        // ends up as a record under his id. That key decides the order of players with equal
        // coins.
        nlohmann::json users = nlohmann::json::object();
        for (const auto& [id, name, coins] : players)
            users[id] = {{"id", id}, {"name", name}, {"coins", coins}, {"cash", 0}, {"avaterId", 102}, {"loginType", 1}};
        serverWrite("users", users, "PATCH");
    }
    // Saves the player's record on the device only; the server learns nothing of it. A test that
    // wants him among the listed players has to seed him under the same id as well.
    void ownRecord(const char* id, int coins) {
        online::User user;
        user.id = id;
        user.name = "Me";
        user.coins = coins;
        user.avaterId = 105;
        user.loginType = online::L_GUEST;
        SaveLoadData::SetModel(SHA_PREF::USER_MODEL, user);
    }
    // Fills the board and waits for it, creating it on the first call and reusing it later, so a
    // second call tests a refill. It suits only tests where the list does arrive.
    LeaderboardScript& show() {
        if (!board)
            board = std::make_unique<LeaderboardScript>();
        bool done = false;
        // Connected before Setup so that the signal cannot be missed, and disconnected afterwards
        // because the lambda refers to the local flag.
        auto connection = QObject::connect(board.get(), &LeaderboardScript::filled, [&] { done = true; });
        board->Setup();
        EXPECT_TRUE(runUntil([&] { return done; }));
        QObject::disconnect(connection);
        return *board;
    }
    // "name coins" of the three widgets and "rank name coins [*]" of the rows.
    std::vector<std::string> top() const {
        // A widget without a player gives "-", so the result keeps one entry per widget and the
        // positions stay comparable.
        std::vector<std::string> out;
        for (auto* p : board->ui_TopPlayers)
            out.push_back(p->filled() ? (p->usernameText() + " " + p->scoreText() + (p->own() ? " *" : "")).toStdString()
                                      : "-");
        return out;
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (auto* r : board->userList)
            out.push_back((r->rankText() + " " + r->usernameText() + " " + r->highscoreText() +
                           (r->highlighted() ? " *" : ""))
                              .toStdString());
        return out;
    }
    std::unique_ptr<LeaderboardScript> board;
};

using Lines = std::vector<std::string>;

// Three players have 700 coins; with the later key first their order is f, d, c. Farah and Dario
// take the last two widgets and the nameless c drops to rank 4. The player is not on the server,
// so his 50 coins come from the device's record and his rank is one more than the six listed.
TEST_F(LeaderboardTest, RichestFirstTiesByKeyReversedOwnRowAtTheEnd) {
    seed({{"a", "Asha", 500}, {"b", "Bilal", 900}, {"c", "", 700}, {"d", "Dario", 700},
          {"e", "Elif", 100}, {"f", "Farah", 700}});
    ownRecord("device-one", 50);
    show();
    EXPECT_EQ(top(), (Lines{"Bilal 900", "Farah 700", "Dario 700"})) << "equal coins: the later key first";
    EXPECT_EQ(rows(), (Lines{"4 Player 700", "5 Asha 500", "6 Elif 100", "7 You 50 *"}))
        << "an empty name is Player; the player's row after the list";
    EXPECT_FALSE(board->loadingPanel());
    EXPECT_EQ(board->userList.back()->color(), LeaderboardScript::highlightColor);
    EXPECT_EQ(board->userList.front()->color(), LeaderboardScript::normalColor);

    // Shown again: the same list, the old rows gone.
    show();
    // If the old rows stayed, there would be eight here instead of four.
    EXPECT_EQ(rows(), (Lines{"4 Player 700", "5 Asha 500", "6 Elif 100", "7 You 50 *"}));
}

// Bilal, Chen and Dario fill the widgets, which puts the player fifth by his 300 coins. He appears
// as "You" and not under his stored name, and no second row for him follows the list.
TEST_F(LeaderboardTest, ListedPlayerIsHighlightedInPlace) {
    seed({{"a", "Asha", 500}, {"b", "Bilal", 900}, {"c", "Chen", 700}, {"device-one", "Me", 300},
          {"d", "Dario", 600}, {"e", "Elif", 100}});
    ownRecord("device-one", 300);
    show();
    EXPECT_EQ(rows(), (Lines{"4 Asha 500", "5 You 300 *", "6 Elif 100"}));
}

TEST_F(LeaderboardTest, PlayerInTheTopThreeGetsNoRow) {
    seed({{"a", "Asha", 500}, {"b", "Bilal", 900}, {"device-one", "Me", 400}, {"e", "Elif", 100}});
    ownRecord("device-one", 400);
    show();
    EXPECT_EQ(top(), (Lines{"Bilal 900", "Asha 500", "You 400 *"}));
    EXPECT_EQ(rows(), (Lines{"4 Elif 100"})) << "no highlighted row and no extra row";
}

// The third widget stays empty even though the player could fill it: not being on the server's
// list, he gets a row, with rank 2 + 1 = 3.
TEST_F(LeaderboardTest, FewerThanThreePlayers) {
    seed({{"a", "Asha", 500}, {"b", "Bilal", 900}});
    ownRecord("device-one", 10);
    show();
    EXPECT_EQ(top(), (Lines{"Bilal 900", "Asha 500", "-"}));
    EXPECT_EQ(rows(), (Lines{"3 You 10 *"}));
}

// Coins run from 100 to 1290 in steps of 10, so the hundred richest are p1020 to p1119. Three go
// to the widgets and 97 to rows, and the player's own row makes 98. His rank of 101 follows from
// the length of the list, not from his place among all 120 players. These records also lack an
// avatar and a login type and are listed all the same.
TEST_F(LeaderboardTest, OnlyTheHundredRichestAreListed) {
    nlohmann::json users = nlohmann::json::object();
    for (int i = 0; i < 120; ++i) {
        const std::string id = "p" + std::to_string(1000 + i);
        users[id] = {{"id", id}, {"name", id}, {"coins", 10 * i + 100}, {"cash", 0}};
    }
    serverWrite("users", users, "PATCH");
    ownRecord("device-one", 1);
    show();
    ASSERT_EQ(board->userList.size(), 98u);
    EXPECT_EQ(top()[0], "p1119 1290");
    EXPECT_EQ(rows()[96], "100 p1020 300");
    EXPECT_EQ(rows().back(), "101 You 1 *");
}

// Setup is called directly because show() waits for the filled signal, which does not come when
// the read fails. The log line is the sign that the attempt has ended, so the panel is checked
// after the failure and not merely before an answer.
TEST_F(LeaderboardTest, UnreachableServerKeepsTheLoadingPanel) {
    ownRecord("device-one", 10);
    server.reset();  // nothing answers any more
    testing::LogCapture log;
    board = std::make_unique<LeaderboardScript>();
    board->Setup();
    const bool failed = runUntil([&] {
        for (const auto& line : log.all())
            if (line.text.rfind("Fail To Load", 0) == 0)
                return true;
        return false;
    });
    ASSERT_TRUE(failed) << "the failed read is logged";
    EXPECT_TRUE(board->loadingPanel());
    EXPECT_TRUE(board->userList.empty());
    EXPECT_FALSE(board->ui_TopPlayers[0]->filled());
}

TEST_F(LeaderboardTest, ReadWhileAnotherTabIsShownIsDropped) {
    seed({{"a", "Asha", 500}});
    ownRecord("device-one", 10);
    board = std::make_unique<LeaderboardScript>();
    // Reports that the tab is not the one on show; the answer that arrives meanwhile must not fill
    // the widgets.
    board->contentActive = [] { return false; };
    board->Setup();
    // A dropped answer gives nothing to wait for, so the test lets a fixed time pass for the read
    // to finish.
    run(1.0);
    EXPECT_TRUE(board->loadingPanel());
    EXPECT_FALSE(board->ui_TopPlayers[0]->filled());
}

// The login type decides first: a guest's picture address is ignored even when set. For a social
// login an empty address stays empty, and the built-in avatar is carried in a field of its own.
TEST(LeaderboardPicture, SocialPictureOrBuiltInAvatar) {
    online::HighScore social{std::string("s"), std::string("S"), std::string("http://x/s.png"), 104, 1, online::L_FACEBOOK};
    EXPECT_EQ(LeaderboardScript::SetUserProfile(social).address, QStringLiteral("http://x/s.png"));
    social.profileImage = "";
    EXPECT_EQ(LeaderboardScript::SetUserProfile(social).address, QString());
    online::HighScore guest{std::string("g"), std::string("G"), std::string("http://x/g.png"), 104, 1, online::L_GUEST};
    EXPECT_EQ(LeaderboardScript::SetUserProfile(guest).address, QString()) << "a guest always shows his avatar";
    EXPECT_EQ(LeaderboardScript::SetUserProfile(guest).avatar, AVATAR_ASSETS::GetMyAvatar(104).toString());
}

}  // namespace
}  // namespace tavu::shell

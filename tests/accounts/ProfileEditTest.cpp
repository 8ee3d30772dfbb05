// The profile panel, the name quiz, the name limits and what other players
// may read of an account, against a real tavu-db with the game's rules.
#include "AccountsFixture.h"
#include "support/test_server.h"
#include "support/TestPaths.h"

#include "accounts/PlayerName.h"
#include "accounts/ProfileEditScript.h"
#include "accounts/QuizScript.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavu::accounts {
namespace {

// A read through the game's own database client, as the signed-in player.
struct Read {
    // False and null until an answer comes, so a read that timed out looks like a refused one.
    bool ok = false;
    nlohmann::json value;
};

// The profile panel saves; true when the save was stored.
template <typename Fixture>
std::optional<bool> saveProfile(Fixture& fixture, ProfileEditScript& panel) {
    // Stays empty if no answer to the save came in time, which differs from false, a save that was
    // refused.
    std::optional<bool> saved;
    auto connection = QObject::connect(&panel, &ProfileEditScript::profileSaved, [&](bool ok) { saved = ok; });
    panel.UpdateUserProfile();
    fixture.runUntil([&] { return saved.has_value(); });
    // The handler writes to a local variable and a panel may be saved more than once, so the
    // connection must not outlast this call.
    QObject::disconnect(connection);
    return saved;
}

// runUntil is made public here because saveProfile is a free template and could not call the
// protected member of the base fixture.
class ProfileEditTest : public AccountsTest {
public:
    using AccountsTest::runUntil;

protected:
    // `start` gets the callback and issues the request itself, so one helper serves plain, ordered
    // and shallow reads.
    Read read(const std::function<void(rtdb::ReadCallback)>& start) {
        std::optional<Read> result;
        start([&](const rtdb::DatabaseError* error, const rtdb::DataSnapshot& snapshot) {
            // The snapshot's JSON is parsed into a value of its own inside the callback, so the
            // result does not depend on the snapshot afterwards.
            result = Read{error == nullptr, nlohmann::json::parse(snapshot.rawJsonValue(), nullptr, false)};
        });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        return result.value_or(Read{});
    }
    // Asked anew at each call, so after useDevice it belongs to the service of the new device.
    rtdb::DatabaseReference root() { return online::DatabaseService::Instance()->root(); }

    std::optional<bool> save(ProfileEditScript& panel) { return saveProfile(*this, panel); }
    std::optional<bool> submit(QuizScript& quiz) {
        std::optional<bool> sent;
        QObject::connect(&quiz, &QuizScript::submitted, [&](bool ok) { sent = ok; });
        quiz.SubmitButtonClick();
        runUntil([&] { return sent.has_value(); }, 4000);
        return sent;
    }
    // Empty when no toast is up, so the text of an earlier one is not taken for a current message.
    QString toast() const { return SSTools::Instance()->shown() ? SSTools::Instance()->message() : QString(); }
};

TEST_F(ProfileEditTest, NewNameAndAvatarAreSavedToTheAccount) {
    guestLogin(QStringLiteral("Ada"));
    ProfileEditScript panel;
    QString shownName;
    int shownAvatar = 0;
    panel.onProfileUpdated = [&](const QString& name, int avatar) {
        shownName = name;
        shownAvatar = avatar;
    };
    panel.Show();
    EXPECT_TRUE(panel.profileEditPanel());
    EXPECT_EQ(panel.usernameText(), QStringLiteral("Ada"));
    EXPECT_EQ(panel.avatar->id(), 101) << "the guest's avatar is preselected";

    // The blanks at both ends are dropped, which is why the checks below expect "Ada Lovelace".
    panel.SetUsername(QStringLiteral("  Ada Lovelace "));
    panel.AvatarClicked(107);
    ASSERT_EQ(save(panel), std::optional<bool>(true));
    EXPECT_FALSE(panel.profileEditPanel()) << "the panel closes";
    EXPECT_EQ(shownName, QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(shownAvatar, 107);
    const auto stored = serverUser("device-one");
    EXPECT_EQ(stored.value("name", ""), "Ada Lovelace");
    EXPECT_EQ(stored.value("avaterId", 0), 107);
    // The default "x" makes a missing field fail; the field has to be stored as an empty text.
    EXPECT_EQ(stored.value("profileImage", "x"), "");

    // A cleared field keeps the current name.
    panel.Show();
    // Sets the name that the panel falls back to when the field holds nothing but blanks.
    panel.user->name = "Ada Lovelace";
    panel.SetUsername(QStringLiteral("   "));
    EXPECT_EQ(panel.username, "Ada Lovelace");
}

TEST_F(ProfileEditTest, NamesOutsideTheLimitsAreRefusedBeforeAndAtTheServer) {
    // The limits are 3 and 16 characters: "Al" has 2 and "Abc" 3, "Sixteen-letters." has 16 and
    // "Seventeen letters" 17. "Sixteen letters!" also has 16, so it fails for its exclamation mark
    // and not for its length.
    struct Case {
        const char* name;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"Al", "NAME_TOO_SHORT"},
        {"Abc", nullptr},
        {"Sixteen letters!", "NAME_BAD_CHARACTERS"},
        {"Sixteen-letters.", nullptr},
        {"Seventeen letters", "NAME_TOO_LONG"},
        {"<b>bold</b>", "NAME_BAD_CHARACTERS"},
        {"two  spaces", "NAME_BAD_CHARACTERS"},
        {"Zoë Ōkubo", nullptr},
        {"李小龍", nullptr},
        {"tab\there", "NAME_BAD_CHARACTERS"},
    };
    for (const auto& c : cases) {
        const auto refusal = PlayerName::Refusal(QString::fromUtf8(c.name));
        EXPECT_EQ(refusal.has_value(), c.refusal != nullptr) << c.name;
        // The codes are compared only when both exist. A refusal on one side alone has already
        // failed the check above.
        if (refusal && c.refusal) {
            EXPECT_STREQ(*refusal, c.refusal) << c.name;
        }
    }

    guestLogin(QStringLiteral("Ada"));
    ProfileEditScript panel;
    panel.Show();
    panel.SetUsername(QStringLiteral("<script>"));
    panel.UpdateUserProfile();
    // Gives a write that should not happen time to reach the server before the stored name is
    // read.
    run(0.2);
    EXPECT_TRUE(panel.profileEditPanel()) << "the panel stays for another name";
    EXPECT_EQ(toast(), PlayerName::RefusalText("NAME_BAD_CHARACTERS"));
    EXPECT_EQ(serverUser("device-one").value("name", ""), "Ada");

    // The server refuses such a name written past the panel, and keeps the old one.
    for (const char* bad : {"<script>", "Al", "Seventeen letters", " Ada", "a\\\\b"}) {
        std::optional<bool> ok;
        // Writes straight to the signed-in player's own name field, past the checks and trimming
        // of the panel. The account is the player's own, so a refusal is due to the name.
        root().child("users/device-one/name").setValue(nlohmann::json(bad), [&](const rtdb::DatabaseError* e) {
            ok = e == nullptr;
        });
        ASSERT_TRUE(runUntil([&] { return ok.has_value(); }));
        EXPECT_FALSE(*ok) << bad;
    }
    EXPECT_EQ(serverUser("device-one").value("name", ""), "Ada");
}

TEST_F(ProfileEditTest, RefusedSaveSaysSoAndKeepsTheOldName) {
    guestLogin(QStringLiteral("Ada"));
    ProfileEditScript panel;
    bool updated = false;
    panel.onProfileUpdated = [&](const QString&, int) { updated = true; };
    panel.Show();
    // Only the panel's copy is changed. The save then goes to an id other than the signed-in
    // "device-one".
    panel.user->id = "someone-else";  // not this player's account: the rules refuse it
    panel.SetUsername(QStringLiteral("Grace"));
    ASSERT_EQ(save(panel), std::optional<bool>(false));
    EXPECT_FALSE(updated) << "the settings keep the old name";
    EXPECT_EQ(toast(), QStringLiteral("Your profile could not be saved"));
    EXPECT_FALSE(panel.profileEditPanel());
    EXPECT_EQ(serverUser("device-one").value("name", ""), "Ada");
    // The refused save has left no partly written record behind.
    EXPECT_TRUE(serverUser("someone-else").is_null());
}

TEST_F(ProfileEditTest, QuizSuggestionIsStoredAndReplaced) {
    guestLogin(QStringLiteral("Ada"));
    QuizScript quiz;
    quiz.Show();
    EXPECT_TRUE(quiz.quizPanel());
    EXPECT_EQ(quiz.suggestedName, QString());

    // Blank and over-long suggestions are refused and nothing is written.
    quiz.SetUsername(QStringLiteral("   "));
    quiz.SubmitButtonClick();
    EXPECT_EQ(toast(), QStringLiteral("Please enter your text"));
    // One character more than the 30 that are allowed.
    quiz.SetUsername(QString(31, u'x'));
    quiz.SubmitButtonClick();
    EXPECT_EQ(toast(), QStringLiteral("Please keep it to 30 characters"));
    run(0.3);
    // Read as stored on the server, after 0.3 s in which a wrongly sent suggestion would have
    // arrived.
    EXPECT_TRUE(serverRead("quiz/suggested_names/device-one").is_null());

    quiz.SetUsername(QStringLiteral("Bead Dance"));
    ASSERT_EQ(submit(quiz), std::optional<bool>(true));
    EXPECT_EQ(toast(), QStringLiteral("Thank you! Your suggestion has been sent."));
    EXPECT_FALSE(quiz.quizPanel());
    EXPECT_EQ(serverRead("quiz/suggested_names/device-one"),
              nlohmann::json({{"id", "device-one"}, {"username", "Ada"}, {"suggestedName", "Bead Dance"}}));

    // Shown again: the last suggestion; the second one updates it.
    QuizScript again;
    again.Show();
    EXPECT_EQ(again.suggestedName, QStringLiteral("Bead Dance"));
    again.SetUsername(QStringLiteral("Three in a Row"));
    ASSERT_EQ(submit(again), std::optional<bool>(true));
    EXPECT_EQ(toast(), QStringLiteral("Your suggestion has been updated."));
    // The record is kept under the player's id, so the second suggestion takes the place of the
    // first and is not added beside it.
    EXPECT_EQ(serverRead("quiz/suggested_names/device-one/suggestedName"), "Three in a Row");
    EXPECT_EQ(SaveLoadData::GetString(SHA_PREF::QUIZ_GAME_NAME), "Three in a Row");
}

TEST_F(ProfileEditTest, OtherPlayersReadNoPrivateFields) {
    guestLogin(QStringLiteral("Bob"));
    useDevice("device-two");
    guestLogin(QStringLiteral("Cleo"));
    // Returns the name of the first private field found, or an empty text. A failed comparison
    // thus names the field that was readable.
    const auto privateField = [](const nlohmann::json& user) {
        for (const char* field : LoginManager::kPrivateUserFields)
            if (user.contains(field))
                return std::string(field);
        return std::string();
    };

    // The ranking as a player reads it: up to 100 accounts with the most coins. Cleo is signed in,
    // so Bob's record is read by someone else.
    const Read board = read([&](auto done) { root().child("users").orderByChild("coins").limitToLast(100).get(done); });
    ASSERT_TRUE(board.ok);
    ASSERT_EQ(board.value.size(), 2u) << board.value.dump();
    for (const auto& [id, user] : board.value.items())
        EXPECT_EQ(privateField(user), "") << id;
    const Read opponent = read([&](auto done) { root().child("users").child("device-one").get(done); });
    ASSERT_TRUE(opponent.ok);
    EXPECT_EQ(opponent.value.value("name", ""), "Bob");
    EXPECT_EQ(privateField(opponent.value), "");
    // A shallow read brings the keys without the records, which is enough to count the accounts.
    const Read count = read([&](auto done) { root().child("users").shallow().get(done); });
    ASSERT_TRUE(count.ok);
    EXPECT_EQ(count.value.size(), 2u);

    const Read own = read([&](auto done) { root().child("users_private").child("device-two").get(done); });
    ASSERT_TRUE(own.ok);
    EXPECT_EQ(own.value.value("phoneId", ""), "device-two");
    EXPECT_TRUE(own.value.contains("phoneDetails"));
    // The same path pattern as the read before, with the other player's id: the whole record is
    // refused, not just some of its fields.
    const Read others = read([&](auto done) { root().child("users_private").child("device-one").get(done); });
    EXPECT_FALSE(others.ok) << others.value.dump();
    // And nobody writes those fields into the open record any more.
    std::optional<bool> ok;
    // Even the owner cannot put the field there, so an account's open record stays readable for
    // everyone without it.
    root().child("users/device-two/gmail").setValue(nlohmann::json("x@example.org"),
                                                    [&](const rtdb::DatabaseError* e) { ok = e == nullptr; });
    ASSERT_TRUE(runUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
}

TEST_F(ProfileEditTest, StoredAccountsMoveTheirPrivateFieldsOnce) {
    // Accounts written before the split, as the operator finds them.
    serverWrite("users", {{"old-1", {{"id", "old-1"}, {"name", "Old"}, {"coins", 5}, {"cash", 0},
                                     {"gmail", "old@example.org"}, {"phoneId", "old-1"}, {"fcmToken", "t1"},
                                     {"phoneDetails", {{"deviceId", "old-1"}}}}},
                          {"old-2", {{"id", "old-2"}, {"name", "Older"}, {"coins", 7}, {"cash", 0}}}});
    // The quotes keep paths with blanks in one piece for the shell. TAVU_DB tells the script which
    // tavu-db program to run.
    const std::string command = std::string("TAVU_DB='") + TAVU_DB_BINARY + "' '" + TAVU_SOURCE_DIR +
                                "/scripts/move-private-fields' '" + data.path() + "' http://127.0.0.1:" +
                                std::to_string(server->port()) + " > /dev/null";
    // The second run finds the fields already moved and must end with the same records, so the
    // script can be repeated.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(std::system(command.c_str()), 0) << "run " << run;
        EXPECT_EQ(serverRead("users/old-1"),
                  nlohmann::json({{"id", "old-1"}, {"name", "Old"}, {"coins", 5}, {"cash", 0}}));
        EXPECT_EQ(serverRead("users_private/old-1"),
                  nlohmann::json({{"gmail", "old@example.org"}, {"phoneId", "old-1"}, {"fcmToken", "t1"},
                                  {"phoneDetails", {{"deviceId", "old-1"}}}}));
        EXPECT_EQ(serverRead("users/old-2").value("name", ""), "Older");
        // An account without private fields gets no empty private record.
        EXPECT_TRUE(serverRead("users_private/old-2").is_null());
    }
}

TEST_F(ProfileEditTest, GuestNamePanelChecksTheName) {
    auto* login = guestLogin(QStringLiteral("<Ada>"));
    EXPECT_TRUE(login->guestNamePanel) << "the panel stays for another name";
    EXPECT_EQ(toast(), PlayerName::RefusalText("NAME_BAD_CHARACTERS"));
    // The name is refused before an account is written, so the device has no record yet and can
    // still register on the same page.
    EXPECT_TRUE(serverUser("device-one").is_null());
    login->SetGuestName(QStringLiteral("Ada"));
    login->GuestLogin();
    ASSERT_TRUE(runUntil([&] { return !login->loginPage; }));
    EXPECT_EQ(serverUser("device-one").value("name", ""), "Ada");
}

// A social account whose name from the network breaks the typed-name limits.
class LongSocialNameTest : public SocialLoginTest {
public:
    using AccountsTest::runUntil;

protected:
    std::optional<bool> save(ProfileEditScript& panel) { return saveProfile(*this, panel); }
    // Replaces the profile behind the same token. The name has 38 characters, well over the 16
    // allowed for a typed one.
    std::map<std::string, std::string> socialProfiles() const override {
        return {{"token-ada", R"({"id":"fb-78","name":"Augusta Ada King, Countess of Lovelace",)"
                              R"("email":"ada@example.org","picture":{"data":{"height":500,)"
                              R"("is_silhouette":false,"url":"http://127.0.0.1:1/ada.png","width":500}}})"}};
    }
};

TEST_F(LongSocialNameTest, LogsInKeepsItsNameAndChangesItsAvatar) {
    ASSERT_EQ(socialLogin(), std::optional<bool>(true));
    const std::string uid = copy()->id.value_or("");
    // The login stores the network's name in full, so the limits for typed names do not shut out
    // such an account.
    EXPECT_EQ(serverUser(uid).value("name", ""), "Augusta Ada King, Countess of Lovelace");

    ProfileEditScript panel;
    panel.Show();
    EXPECT_EQ(panel.avatar->id(), -1) << "the social picture, no avatar chosen";
    EXPECT_EQ(panel.avatar->profileAddress(), QStringLiteral("http://127.0.0.1:1/ada.png"));
    // Keeping the picture and the name writes avatar -1 and leaves the picture.
    ASSERT_EQ(save(panel), std::optional<bool>(true));
    // The default 0 keeps a missing field from passing as -1.
    EXPECT_EQ(serverUser(uid).value("avaterId", 0), -1);
    EXPECT_EQ(serverUser(uid).value("profileImage", ""), "http://127.0.0.1:1/ada.png");

    panel.Show();
    // Picking an avatar must clear the picture address in the same save, since the checks below
    // expect 110 together with an empty profileImage.
    panel.AvatarClicked(110);
    ASSERT_EQ(save(panel), std::optional<bool>(true));
    const auto stored = serverUser(uid);
    EXPECT_EQ(stored.value("avaterId", 0), 110);
    EXPECT_EQ(stored.value("profileImage", "x"), "") << "the chosen avatar replaces the picture";
    // The name was not edited, and both saves let it through unchanged in spite of its length.
    EXPECT_EQ(stored.value("name", ""), "Augusta Ada King, Countess of Lovelace");
}

}  // namespace
}  // namespace tavu::accounts

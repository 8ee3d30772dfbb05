// Tavu's shipped rules over the game's tree: who may read and write each node,
// for one's own and another's account, signed in or not, in valid and invalid
// shapes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tavudb/rules_eval.h"
#include "support/test_server.h"

namespace tavudb {
namespace {

// Every case is judged at this fixed instant, so a rule that looks at the time gives the same
// result on each run. It is the number that alice's timestamp holds as text in the tree below.
constexpr std::int64_t kNow = 1'700'000'000'000;

// The state each operation is judged against; what is absent matters as much as what is there.
// alice, bob and dave have accounts, while carol and erin have none, so writes to their records
// count as creations. Room R1 is live with members alice and bob. R2 and R3 have entries in
// room_members but no gaming_room, which lets R2 stand for a room about to be created and R3 for
// one already removed. R9 appears nowhere and is free to claim. Adding or dropping a node here can
// change the meaning of cases far below.
const char* kTree = R"js({
  "settings": {"isOnlineReal": true, "city": [{"id": 101, "entryAmt": 100}]},
  "tournaments": {"t1": {"id": 1, "order": 1}},
  "users": {
    "alice": {"id": "alice", "name": "Alice", "profileImage": "", "avaterId": 101, "coins": 1000,
              "cash": 10, "loginType": 1, "timestamp": "1700000000000"},
    "bob": {"id": "bob", "name": "Bob", "coins": 500, "cash": 3, "loginType": 0},
    "dave": {"id": "dave", "name": "Sir David of the Long Name", "coins": 500, "cash": 3, "loginType": 0}
  },
  "users_private": {
    "alice": {"gmail": "", "phoneId": "alice", "fcmToken": "",
              "phoneDetails": {"deviceId": "alice", "deviceModel": "m", "deviceName": "n", "operatingSystem": "o"}}
  },
  "waiting_room_101": {"0": {"playerId": "bob", "playerName": "Bob", "coins": 500, "beedID": 101, "boardID": 101,
                             "flag": 0, "entryTime": "1700000000", "messageId": "", "roomId": "", "opponentId": "",
                             "opponentBeedID": -1, "playAgain": false, "isDummyPlayer": "0"}},
  "gaming_room": {"R1": {"alice": {"playerId": "alice", "flag": 2, "playAgain": false},
                         "bob": {"playerId": "bob", "flag": 2, "playAgain": false},
                         "createdTime": "1700000000", "creator": "alice"}},
  "game_messages": {"R1": {"alice": {"messageId": "R1", "roomId": "R1", "playerId": "alice", "timestamp": "1",
                                     "messageData": {"0": {"messageType": 1, "from": -1, "to": -1, "message": 0,
                                                           "turnMsg": "alice", "customData": "", "timestamp": "1",
                                                           "desc": "turn"}}}}},
  "room_members": {"R1": {"alice": true, "bob": true}, "R2": {"alice": true, "bob": true},
                   "R3": {"alice": true, "bob": true}},
  "quiz": {"suggested_names": {"bob": {"id": "bob", "username": "Bob", "suggestedName": "Tavu Star"}}}
})js";

// A complete first record for carol, with an eight-character name. The same value is written by
// carol, by nobody signed in and by alice, so only the signer differs between the allowed case and
// the two denied ones. Its id has to equal the key it is written under.
const char* kNewUser =
    R"js({"id": "carol", "name": "TAVU1003", "profileImage": "", "avaterId": 101,
  "coins": 1000, "cash": 10, "loginType": 1, "timestamp": "1700000000000"})js";

// Mirrors the shape of alice's private record in the tree, with carol's uid in phoneId and
// deviceId. The empty gmail and fcmToken are part of the check: a new account must be accepted
// before either is known.
const char* kNewUserPrivate = R"js({"gmail": "", "phoneId": "carol", "fcmToken": "",
  "phoneDetails": {"deviceId": "carol", "deviceModel": "m", "deviceName": "n", "operatingSystem": "o"}})js";

// The name has 39 characters and contains angle brackets, both of which are refused for a name a
// player picks. It must pass for an account signed in through the social network, together with an
// avaterId of -1 and a picture link.
const char* kNewSocialUser =
    R"js({"id": "erin", "name": "Erin <The Great>, Countess of Somewhere", "profileImage": "http://x/e.png",
  "avaterId": -1, "coins": 2500, "cash": 10, "loginType": 0, "timestamp": "1700000000"})js";

// An array, so it reaches the rules as an object with keys "0" and "1". The first entry is bob's,
// now paired with alice in room R2. The second has just four fields and the playerId "QUIT", so
// the rules have to accept an entry that lacks coins, boardID and the rest, though not one that
// lacks a player.
const char* kWaitingList =
    R"js([{"playerId": "bob", "playerName": "Bob", "coins": 500, "beedID": 101, "boardID": 101,
  "flag": 2, "entryTime": "1700000000", "messageId": "R2", "roomId": "R2", "opponentId": "alice",
  "opponentBeedID": 102, "playAgain": false, "isDummyPlayer": "0"},
  {"isDummyPlayer": "-100", "playerName": "I was Busy , not playing now...", "playerId": "QUIT", "flag": 2}])js";

// Of the five cases that write this record, one is allowed: alice putting it under R2/alice. The
// others change the signer or the path and must be denied, so the value has to stay valid in
// itself; otherwise they could fail for its shape instead.
const char* kPlayer =
    R"js({"playerId": "alice", "playerName": "Alice", "coins": 900, "beedID": 101, "boardID": 101,
  "flag": 2, "entryTime": "1700000000", "messageId": "R2", "roomId": "R2", "opponentId": "bob",
  "opponentBeedID": 102, "playAgain": false, "isDummyPlayer": "0"})js";

// Valid for either player of a room: alice appends it to her channel in R1, and bob writes it in
// R3 although turnMsg names alice. The signed-out and stranger cases reuse it, so their denial
// comes from who is writing.
const char* kMessage = R"js({"messageType": 2, "from": 6, "to": 3, "message": 0, "turnMsg": "alice",
  "customData": "", "timestamp": "1700000001", "desc": "move"})js";

// Remove is kept apart from Write because the rules are then asked about a null pointer in place
// of a new value.
enum class Op { Read, Write, Remove };

// One row of the tables below, filled by position, so the order of the fields must not change
// without changing every row.
struct Case {
    // Also turned into the test's name by caseName, so within one table it must stay unique after
    // punctuation is replaced.
    const char* name;
    const char* who;  // "" : not signed in; "social:<uid>": signed in with the social network
    Op op;
    // Absolute path in the tree; it has to parse, because allowed() takes the result without
    // checking it.
    const char* path;
    // JSON text, required for Op::Write and unused otherwise. A string needs its own quotes inside
    // the literal: "1500" is a number, while "\"1000000\"" is text and is expected to be refused
    // as coins.
    const char* value = nullptr;
    // A row that leaves this out expects a denial.
    bool allowed = false;
};

// The path is a macro supplied by the build. The rules are read from the file itself rather than
// copied into the test, so an edit to them is checked here without any change to this code.
std::string readShippedRules() {
    std::ifstream in(TAVU_DB_SHIPPED_RULES);
    std::stringstream s;
    // Streams the whole buffer at once, keeping spaces and line breaks as they are in the file.
    s << in.rdbuf();
    return s.str();
}

// Turns a Case into one question to the rule evaluator and compares the answer with the expected
// one. No database or server takes part: the tree, the signer and the time are all passed in as
// arguments.
class TavuRulesTest : public ::testing::TestWithParam<Case> {
protected:
    // GoogleTest treats each instantiation below as a suite of its own, so this runs once per
    // table, not once per case, and is paired each time with TearDownTestSuite. The assertion
    // returns early on a parse error, before value() is taken from a failed result, and prints the
    // parser's message.
    static void SetUpTestSuite() {
        auto parsed = RuleSet::parse(readShippedRules());
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        rules_ = new RuleSet(std::move(parsed).value());
    }
    static void TearDownTestSuite() { delete rules_; }

    // Stores the value the way the tree does: arrays become index-keyed objects.
    static Value stored(const Value& v) {
        // Needed because paths address list items by key. For example [{"flag": 0}] becomes {"0":
        // {"flag": 0}}, which is what lets /settings/city/0 and /waiting_room_101/0/flag find
        // their nodes. An empty array becomes an empty object.
        if (v.is_array()) {
            Value out = Value::object();
            for (std::size_t i = 0; i < v.size(); ++i)
                out[std::to_string(i)] = stored(v[i]);
            return out;
        }
        // Objects keep their keys but must still be walked, since arrays can sit deeper down, as
        // city does inside settings.
        if (v.is_object()) {
            Value out = Value::object();
            for (auto it = v.begin(); it != v.end(); ++it)
                out[it.key()] = stored(*it);
            return out;
        }
        // Numbers, text, booleans and null pass through unchanged, which ends the recursion.
        return v;
    }

    // Builds the arguments for one case and asks canRead or canWrite. Both the tree and the new
    // value go through stored(), so the rules compare like with like.
    bool allowed(const Case& c) const {
        // Parsed afresh for every case, so cases are independent of one another and of the order
        // they run in.
        const Value root = stored(Value::parse(kTree));
        // Left as default-constructed when nobody is signed in; the rules tell the two situations
        // apart by this value.
        Value auth;
        // Looks at the first character, so an empty string means signed out. The pointer itself
        // must not be null.
        if (*c.who) {
            const std::string who = c.who;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            const bool social = who.rfind("social:", 0) == 0;
            auth = Value::object();
            // Seven is the length of "social:", so "social:erin" gives the uid "erin", while
            // "alice" is used whole.
            auth["uid"] = social ? who.substr(7) : who;
            // The provider is what separates erin's long name from a guest's: a plain uid in a row
            // means a guest account.
            auth["provider"] = social ? "facebook.com" : "guest";
        }
        const Path path = Path::parse(c.path).value();
        if (c.op == Op::Read)
            return rules_->canRead(root, path, auth, kNow);
        // The null pointer stands for "no value afterwards", which is how a removal is put to the
        // same canWrite that judges writes.
        if (c.op == Op::Remove)
            return rules_->canWrite(root, path, nullptr, auth, kNow);
        // Reached only for Op::Write, the one operation whose row must carry a value.
        const Value value = stored(Value::parse(c.value));
        return rules_->canWrite(root, path, &value, auth, kNow);
    }

    // Shared by the cases of a table and only read by them, so one parsed set is enough.
    static RuleSet* rules_;
};

RuleSet* TavuRulesTest::rules_ = nullptr;

// Checks both directions: a rule that is too strict fails the allow rows, and one that is too
// loose fails the deny rows.
TEST_P(TavuRulesTest, AllowsWhatTheGameDoesAndNothingElse) {
    EXPECT_EQ(allowed(GetParam()), GetParam().allowed) << GetParam().name;
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within a table. "other's flag after a forfeit" becomes "other_s_flag_after_a_forfeit", so two
// rows that differ only in punctuation would clash.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    // Works on the local copy in place. The cast below it is needed because isalnum is undefined
    // for negative char values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Names for the last column, so a row reads as a sentence instead of ending in a bare true or
// false.
constexpr bool allow = true, deny = false;

// Nodes that no player may change, whoever is signed in. Settings and tournaments are readable
// even when signed out, both whole and in part. The root and a node the rules don't mention are
// refused for reading and writing alike, so a new top-level node needs a rule before the game can
// use it.
INSTANTIATE_TEST_SUITE_P(
    Operators, TavuRulesTest,
    ::testing::Values(
        Case{"settings read by anyone", "", Op::Read, "/settings", nullptr, allow},
        Case{"settings part read by anyone", "", Op::Read, "/settings/city/0", nullptr, allow},
        Case{"settings written by nobody", "alice", Op::Write, "/settings/isOnlineReal", "false", deny},
        Case{"settings removed by nobody", "alice", Op::Remove, "/settings", nullptr, deny},
        Case{"tournaments read by anyone", "", Op::Read, "/tournaments", nullptr, allow},
        Case{"tournaments written by nobody", "bob", Op::Write, "/tournaments/t2", R"js({"id": 2})js", deny},
        Case{"root read by nobody", "alice", Op::Read, "/", nullptr, deny},
        Case{"root written by nobody", "alice", Op::Write, "/", "{}", deny},
        Case{"unknown node", "alice", Op::Write, "/scratch", "1", deny},
        Case{"unknown node read", "alice", Op::Read, "/scratch", nullptr, deny}),
    caseName);

// Balances must be whole and not negative: 1500 and 0 pass, while -5, 1.5 and quoted digits fail.
// A picked name has sixteen characters at most: "Sixteen-letters." has exactly 16 and passes,
// "Seventeen letters" has 17 and fails, as does the two-letter "Al". dave's stored name has 26
// characters; rewriting his record with the name unchanged must work, or he could not change his
// avatar, but swapping it for another long one is refused. Open records are readable by any
// signed-in player, so private fields are refused there and belong under users_private.
INSTANTIATE_TEST_SUITE_P(
    Users, TavuRulesTest,
    ::testing::Values(
        Case{"users read signed out", "", Op::Read, "/users", nullptr, deny},
        Case{"one user read signed out", "", Op::Read, "/users/alice", nullptr, deny},
        Case{"leaderboard read signed in", "bob", Op::Read, "/users", nullptr, allow},
        Case{"foreign record read signed in", "bob", Op::Read, "/users/alice", nullptr, allow},
        Case{"account created", "carol", Op::Write, "/users/carol", kNewUser, allow},
        Case{"account created signed out", "", Op::Write, "/users/carol", kNewUser, deny},
        Case{"account created for another", "alice", Op::Write, "/users/carol", kNewUser, deny},
        Case{"own coins set", "alice", Op::Write, "/users/alice/coins", "1500", allow},
        Case{"own cash set", "alice", Op::Write, "/users/alice/cash", "0", allow},
        Case{"own coins negative", "alice", Op::Write, "/users/alice/coins", "-5", deny},
        Case{"own cash negative", "alice", Op::Write, "/users/alice/cash", "-1", deny},
        Case{"own coins fractional", "alice", Op::Write, "/users/alice/coins", "1.5", deny},
        Case{"own coins as text", "alice", Op::Write, "/users/alice/coins", "\"1000000\"", deny},
        Case{"own coins removed", "alice", Op::Remove, "/users/alice/coins", nullptr, deny},
        Case{"foreign coins set", "bob", Op::Write, "/users/alice/coins", "0", deny},
        Case{"foreign cash set", "bob", Op::Write, "/users/alice/cash", "0", deny},
        Case{"foreign coins set signed out", "", Op::Write, "/users/alice/coins", "0", deny},
        Case{"foreign record replaced", "bob", Op::Write, "/users/alice",
             R"js({"id": "alice", "coins": 0, "cash": 0})js", deny},
        Case{"foreign record removed", "bob", Op::Remove, "/users/alice", nullptr, deny},
        Case{"all users replaced", "bob", Op::Write, "/users", "{}", deny},
        Case{"own profile name", "alice", Op::Write, "/users/alice/name", "\"Ally\"", allow},
        Case{"own avatar", "alice", Op::Write, "/users/alice/avaterId", "105", allow},
        Case{"own picture", "alice", Op::Write, "/users/alice/profileImage", "\"\"", allow},
        Case{"own avatar as text", "alice", Op::Write, "/users/alice/avaterId", "\"105\"", deny},
        Case{"own record with id of another", "alice", Op::Write, "/users/alice",
             R"js({"id": "bob", "coins": 1, "cash": 1})js", deny},
        Case{"own id changed", "alice", Op::Write, "/users/alice/id", "\"bob\"", deny},
        Case{"own record without balances", "alice", Op::Write, "/users/alice",
             R"js({"id": "alice", "name": "A"})js", deny},
        Case{"own record with unknown field", "alice", Op::Write, "/users/alice/isAdmin", "true", deny},
        Case{"private fields in the open record", "alice", Op::Write, "/users/alice/gmail", "\"a@x\"", deny},
        Case{"phone details in the open record", "alice", Op::Write, "/users/alice/phoneDetails/deviceModel",
             "\"x\"", deny},
        Case{"own private record made", "carol", Op::Write, "/users_private/carol", kNewUserPrivate, allow},
        Case{"own phone details", "alice", Op::Write, "/users_private/alice/phoneDetails/deviceModel", "\"x\"",
             allow},
        Case{"own push token", "alice", Op::Write, "/users_private/alice/fcmToken", "\"t\"", allow},
        Case{"own phone details unknown field", "alice", Op::Write, "/users_private/alice/phoneDetails/imei",
             "\"1\"", deny},
        Case{"own private unknown field", "alice", Op::Write, "/users_private/alice/isAdmin", "true", deny},
        Case{"foreign private record written", "bob", Op::Write, "/users_private/alice/gmail", "\"b@x\"", deny},
        Case{"own private record read", "alice", Op::Read, "/users_private/alice", nullptr, allow},
        Case{"foreign private record read", "bob", Op::Read, "/users_private/alice", nullptr, deny},
        Case{"all private records read", "bob", Op::Read, "/users_private", nullptr, deny},
        Case{"private record read signed out", "", Op::Read, "/users_private/alice", nullptr, deny},
        Case{"own name too short", "alice", Op::Write, "/users/alice/name", "\"Al\"", deny},
        Case{"own name of sixteen", "alice", Op::Write, "/users/alice/name", "\"Sixteen-letters.\"", allow},
        Case{"own name too long", "alice", Op::Write, "/users/alice/name", "\"Seventeen letters\"", deny},
        Case{"own name with markup", "alice", Op::Write, "/users/alice/name", "\"<b>Ally</b>\"", deny},
        Case{"own name with a line break", "alice", Op::Write, "/users/alice/name", "\"Al\\nly\"", deny},
        Case{"own name with two spaces", "alice", Op::Write, "/users/alice/name", "\"Al  ly\"", deny},
        Case{"own name with a space first", "alice", Op::Write, "/users/alice/name", "\" Ally\"", deny},
        Case{"own name not text", "alice", Op::Write, "/users/alice/name", "5", deny},
        Case{"guest account with a bad name", "carol", Op::Write, "/users/carol",
             R"js({"id": "carol", "name": "<x>", "coins": 1000, "cash": 10})js", deny},
        Case{"social account with its network's name", "social:erin", Op::Write, "/users/erin", kNewSocialUser,
             allow},
        Case{"long name kept on an avatar change", "social:dave", Op::Write, "/users/dave",
             R"js({"id": "dave", "name": "Sir David of the Long Name", "avaterId": 104, "coins": 500,
                  "cash": 3, "loginType": 0})js",
             allow},
        Case{"long name changed to another long name", "social:dave", Op::Write, "/users/dave/name",
             "\"Sir David of the Longer Name\"", deny},
        Case{"coins of a record not yet made", "carol", Op::Write, "/users/carol/coins", "100", deny}),
    caseName);

// Pairing makes one player rewrite the whole waiting list, the other's entry included, so a
// signed-in alice may replace bob's. Room 102 is absent from the tree, showing that a city's list
// needs no preparation; waiting_roomX shows that the prefix alone is not enough. A member may
// remove one room or channel, never the whole gaming_room node. bob's message of type 400 goes
// into alice's channel, so writing must be open to both members and not just to the player a
// channel is keyed by.
INSTANTIATE_TEST_SUITE_P(
    Online, TavuRulesTest,
    ::testing::Values(
        Case{"waiting list read signed in", "alice", Op::Read, "/waiting_room_101", nullptr, allow},
        Case{"waiting list read signed out", "", Op::Read, "/waiting_room_101", nullptr, deny},
        Case{"waiting list paired", "alice", Op::Write, "/waiting_room_101", kWaitingList, allow},
        Case{"waiting list of a new city", "alice", Op::Write, "/waiting_room_102", kWaitingList, allow},
        Case{"waiting list signed out", "", Op::Write, "/waiting_room_101", kWaitingList, deny},
        Case{"waiting list not a list", "alice", Op::Write, "/waiting_room_101", "\"junk\"", deny},
        Case{"waiting entry without player", "alice", Op::Write, "/waiting_room_101", R"js([{"flag": 0}])js",
             deny},
        Case{"waiting entry with bad flag", "alice", Op::Write, "/waiting_room_101/0/flag", "\"2\"", deny},
        Case{"waiting entry with unknown field", "alice", Op::Write, "/waiting_room_101/0/coinsWon", "5",
             deny},
        Case{"prefix only", "alice", Op::Write, "/waiting_roomX", kWaitingList, deny},
        Case{"room created", "alice", Op::Write, "/gaming_room/R2/alice", kPlayer, allow},
        Case{"room creator", "alice", Op::Write, "/gaming_room/R2/creator", "\"alice\"", allow},
        Case{"room time", "alice", Op::Write, "/gaming_room/R2/createdTime", "\"1700000000\"", allow},
        Case{"rematch flag", "bob", Op::Write, "/gaming_room/R1/bob/playAgain", "true", allow},
        Case{"rematch flag as text", "bob", Op::Write, "/gaming_room/R1/bob/playAgain", "\"yes\"", deny},
        Case{"room member unknown field", "bob", Op::Write, "/gaming_room/R1/bob/coinsWon", "1", deny},
        Case{"room removed on forfeit", "bob", Op::Remove, "/gaming_room/R1", nullptr, allow},
        Case{"room signed out", "", Op::Write, "/gaming_room/R2/alice", kPlayer, deny},
        Case{"rooms read signed in", "bob", Op::Read, "/gaming_room/R1/alice/playAgain", nullptr, allow},
        Case{"rooms read signed out", "", Op::Read, "/gaming_room", nullptr, deny},
        Case{"all rooms removed", "bob", Op::Remove, "/gaming_room", nullptr, deny},
        Case{"channel created", "alice", Op::Write, "/game_messages/R2/bob",
             R"js({"messageId": "R2", "roomId": "R2", "playerId": "alice", "timestamp": "1"})js", allow},
        Case{"message appended", "alice", Op::Write, "/game_messages/R1/alice/messageData/1", kMessage,
             allow},
        Case{"acknowledgement to the other channel", "bob", Op::Write,
             "/game_messages/R1/alice/messageData/1",
             R"js({"messageType": 400, "from": -1, "to": -1, "message": 0, "turnMsg": "", "customData": "",
                               "timestamp": "2", "desc": "Opponent Acknowledge msg"})js",
             allow},
        Case{"message without type", "alice", Op::Write, "/game_messages/R1/alice/messageData/1",
             R"js({"from": 1})js", deny},
        Case{"message with bad field", "alice", Op::Write, "/game_messages/R1/alice/messageData/1",
             R"js({"messageType": 2, "from": "six"})js", deny},
        Case{"channel removed", "bob", Op::Remove, "/game_messages/R1/alice", nullptr, allow},
        Case{"messages signed out", "", Op::Write, "/game_messages/R1/alice/messageData/1", kMessage, deny},
        Case{"messages read signed in", "bob", Op::Read, "/game_messages/R1/alice/messageData", nullptr,
             allow},
        Case{"messages read signed out", "", Op::Read, "/game_messages/R1", nullptr, deny}),
    caseName);

// Only a room's two players write its members, flags and channels; the
// membership outlives a forfeit's removal of the room (R3 was removed).
INSTANTIATE_TEST_SUITE_P(
    Membership, TavuRulesTest,
    ::testing::Values(
        Case{"members recorded by the creator", "alice", Op::Write, "/room_members/R9",
             R"js({"alice": true, "bob": true})js", allow},
        Case{"members recorded without the creator", "alice", Op::Write, "/room_members/R9",
             R"js({"bob": true, "carol": true})js", deny},
        Case{"members of a taken room rewritten", "carol", Op::Write, "/room_members/R1",
             R"js({"alice": true, "carol": true})js", deny},
        Case{"members removed", "alice", Op::Remove, "/room_members/R1", nullptr, deny},
        Case{"room written by a stranger", "carol", Op::Write, "/gaming_room/R2/carol", kPlayer, deny},
        Case{"room removed by a stranger", "carol", Op::Remove, "/gaming_room/R1", nullptr, deny},
        Case{"flag of the other player", "alice", Op::Write, "/gaming_room/R1/bob/playAgain", "true", deny},
        Case{"flag written by a stranger", "carol", Op::Write, "/gaming_room/R1/carol/playAgain", "true", deny},
        Case{"member record replaced in a live room", "bob", Op::Write, "/gaming_room/R1/alice", kPlayer, deny},
        Case{"record for a non-member", "alice", Op::Write, "/gaming_room/R2/carol", kPlayer, deny},
        Case{"own flag again after a forfeit", "bob", Op::Write, "/gaming_room/R3/bob/playAgain", "true", allow},
        Case{"other's flag after a forfeit", "alice", Op::Write, "/gaming_room/R3/bob/playAgain", "true", deny},
        Case{"channel written by a stranger", "carol", Op::Write, "/game_messages/R1/alice/messageData/1",
             kMessage, deny},
        Case{"channel removed by a stranger", "carol", Op::Remove, "/game_messages/R1", nullptr, deny},
        Case{"channel of a non-member", "alice", Op::Write, "/game_messages/R1/carol",
             R"js({"messageId": "R1", "roomId": "R1", "playerId": "alice", "timestamp": "1"})js", deny},
        Case{"messages after a forfeit", "bob", Op::Write, "/game_messages/R3/bob/messageData/0", kMessage,
             allow},
        Case{"channels removed on forfeit", "alice", Op::Remove, "/game_messages/R1", nullptr, allow}),
    caseName);

// A suggestion is accepted only under the signer's own uid, with a matching id and all three
// fields present. The text limits are probed with 37 characters and with none, against the
// accepted "Bead Master". bob has an entry in the tree and still may not read it: for players this
// node is write-only.
INSTANTIATE_TEST_SUITE_P(
    Quiz, TavuRulesTest,
    ::testing::Values(
        Case{"own suggestion", "alice", Op::Write, "/quiz/suggested_names/alice",
             R"js({"id": "alice", "username": "Alice", "suggestedName": "Bead Master"})js", allow},
        Case{"suggestion for another", "alice", Op::Write, "/quiz/suggested_names/bob",
             R"js({"id": "bob", "username": "Bob", "suggestedName": "x"})js", deny},
        Case{"suggestion signed out", "", Op::Write, "/quiz/suggested_names/alice",
             R"js({"id": "alice", "username": "Alice", "suggestedName": "x"})js", deny},
        Case{"suggestion with another id", "alice", Op::Write, "/quiz/suggested_names/alice",
             R"js({"id": "bob", "username": "Alice", "suggestedName": "x"})js", deny},
        Case{"suggestion missing a field", "alice", Op::Write, "/quiz/suggested_names/alice",
             R"js({"id": "alice", "username": "Alice"})js", deny},
        Case{"suggestion too long", "alice", Op::Write, "/quiz/suggested_names/alice/suggestedName",
             "\"A name far longer than thirty letters\"", deny},
        Case{"suggestion empty", "alice", Op::Write, "/quiz/suggested_names/alice/suggestedName", "\"\"", deny},
        Case{"suggestions read by nobody", "bob", Op::Read, "/quiz/suggested_names/bob", nullptr, deny}),
    caseName);

}  // namespace
}  // namespace tavudb

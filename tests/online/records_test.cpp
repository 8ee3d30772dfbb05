// The database records: their written maps and lenient reading.
#include "online/records/Records.h"

#include <gtest/gtest.h>

using namespace tavu::online;
using nlohmann::json;

namespace {

// The three room keys are empty strings here, not null, so the written map contains them; a test
// that needs them null resets them. Fields not set here, such as flag and opponentBeedID, keep the
// record's own defaults.
Player waitingPlayer() {
    Player p;
    p.playerId = "u1";
    p.playerName = "Asha";
    p.coins = 500;
    p.beedID = 103;
    p.boardID = 101;
    p.entryTime = "1700000000";
    p.messageId = "";
    p.roomId = "";
    p.opponentId = "";
    return p;
}

// A null optional is dropped from the map instead of being written as JSON null, and a missing key
// reads back as null. An empty string is a value and keeps its key, as the round-trip test below
// shows.
TEST(Records, PlayerWithNullRoomKeysLeavesThemOutAndReadsThemBackNull) {
    Player p = waitingPlayer();
    p.roomId.reset();
    p.messageId.reset();
    p.opponentId.reset();
    const json map = toDictionary(p);
    EXPECT_FALSE(map.contains("roomId"));
    EXPECT_FALSE(map.contains("messageId"));
    EXPECT_FALSE(map.contains("opponentId"));
    EXPECT_EQ(map.at("isDummyPlayer"), "0");
    EXPECT_EQ(map.at("opponentBeedID"), -1);

    // This goes through dumped text, while the round-trip test hands over the json value itself,
    // so both kinds of input are covered.
    const Player back = parseRecord<Player>(map.dump());
    EXPECT_EQ(back.roomId, std::nullopt);
    EXPECT_EQ(back.messageId, std::nullopt);
    EXPECT_EQ(back.opponentId, std::nullopt);
    EXPECT_EQ(back.playerId, "u1");
    EXPECT_EQ(back.coins, 500);
}

// The whole map is compared, so adding, renaming or retyping a Player field breaks this test.
// Types count: entryTime stays text although it holds digits, and coins stays a number.
TEST(Records, PlayerMapKeepsEveryTypeAndRoundTrips) {
    const Player p = waitingPlayer();
    const json map = toDictionary(p);
    EXPECT_EQ(map, json::parse(R"({"playerId":"u1","playerName":"Asha","coins":500,"beedID":103,"boardID":101,
    "flag":0,"entryTime":"1700000000","messageId":"","roomId":"","opponentId":"","opponentBeedID":-1,
    "playAgain":false,"isDummyPlayer":"0"})"));
    const Player back = parseRecord<Player>(map);
    EXPECT_EQ(toDictionary(back), map);
}

TEST(Records, DummyEntryReadsWithDefaultsForItsRemovedKeys) {
    // The string_view marks the literal as JSON text to parse; a bare literal could also convert
    // to a json value that merely holds a string.
    const Player p = parseRecord<Player>(std::string_view(
        R"({"isDummyPlayer":"-100","playerName":"I am Busy , playing...","playerId":"playing...","flag":2})"));
    EXPECT_EQ(p.isDummyPlayer, "-100");
    EXPECT_EQ(p.flag, 2);
    EXPECT_EQ(p.coins, 0);
    // A missing number falls back to its field's default, which is -1 here and not 0.
    EXPECT_EQ(p.opponentBeedID, -1);
    EXPECT_EQ(p.entryTime, std::nullopt);
    EXPECT_FALSE(p.playAgain);
}

TEST(Records, UserReadBackHasNoPhoneDetailsButItsMapHasThem) {
    User u;
    u.id = "dev-1";
    u.name = "Guest";
    u.avaterId = -1;
    u.coins = 1000;
    u.loginType = L_GUEST;
    u.phoneDetails = PhoneDetails{"dev-1", "Pixel", "phone", "Android 14"};
    const json map = toDictionary(u);
    // Indexing a const json with a missing key is undefined, so the test has to stop here if the
    // key is absent.
    ASSERT_TRUE(map.contains("phoneDetails"));
    EXPECT_EQ(map["phoneDetails"]["deviceModel"], "Pixel");
    EXPECT_FALSE(map.contains("gmail"));  // null

    // Reading skips phoneDetails even though the map has it, so a user read back cannot supply
    // them again.
    const User back = parseRecord<User>(map);
    EXPECT_EQ(back.phoneDetails, std::nullopt);
    EXPECT_EQ(back.coins, 1000);
    EXPECT_EQ(back.avaterId, -1);
}

TEST(Records, MessageModelHeaderHasNoMessageData) {
    MessageModel m{"r1", "r1", "u1", "1700000000", std::nullopt};
    const json map = toDictionary(m);
    EXPECT_FALSE(map.contains("messageData"));
    EXPECT_EQ(map.size(), 4u);
}

TEST(Records, MessageDataRoundTrips) {
    // The values follow the declaration order of the fields, so reordering MessageData changes
    // what they mean here.
    MessageData d{SERVER_CODE_MOVE_MSG, 2, 5, 0, "u1", "", "1700000001", "Player move msg"};
    const MessageData back = parseRecord<MessageData>(toDictionary(d));
    EXPECT_EQ(toDictionary(back), toDictionary(d));
}

TEST(Records, QuizDataIsWrittenAsJsonText) {
    const QuizData q{"u1", "Asha", "Bead Master"};
    // Text is compared, so key order and spacing count. A default json object would sort
    // suggestedName before username.
    EXPECT_EQ(toJsonText(q), R"({"id":"u1","username":"Asha","suggestedName":"Bead Master"})");
}

TEST(Records, HighScoreTakesItsKeysFromAUserNode) {
    const HighScore h = parseRecord<HighScore>(std::string_view(
        R"({"id":"u1","name":"Asha","coins":9000,"cash":5,"gmail":"a@b","avaterId":104,"loginType":0,"phoneDetails":{"deviceId":"x"}})"));
    EXPECT_EQ(h.id, "u1");
    EXPECT_EQ(h.coins, 9000);
    EXPECT_EQ(h.avaterId, 104);
    EXPECT_EQ(h.profileImage, std::nullopt);
}

// Malformed nodes: every one reads as a record, never an exception.
struct MalformedCase {
    const char* name;
    const char* text;
};

class MalformedPlayer : public testing::TestWithParam<MalformedCase> {};

// A new case must give no usable coins, flag or playerName, because all cases share these
// expectations.
TEST_P(MalformedPlayer, ReadsWithDefaults) {
    Player p;
    // The record is declared outside the macro because the statement runs in a scope of its own.
    ASSERT_NO_THROW(p = parseRecord<Player>(std::string_view(GetParam().text)));
    EXPECT_EQ(p.coins, 0);
    EXPECT_EQ(p.flag, 0);
    EXPECT_EQ(p.playerName, std::nullopt);
}

// Values are not coerced: true does not become flag 1, 1.5 does not become 1 coin, and 9999999999,
// too big for a 32-bit int, reads as 0 instead of wrapping. Coins inside a list are not picked up
// either. The names become part of the test names, so they need to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, MalformedPlayer,
    testing::Values(MalformedCase{"Number", "42"}, MalformedCase{"List", R"([{"coins":5}])"},
                    MalformedCase{"NotJson", "{coins: 5"}, MalformedCase{"Null", "null"},
                    MalformedCase{"Empty", ""},
                    MalformedCase{"WrongTypes",
                                  R"({"coins":"lots","flag":true,"playerName":7,"playAgain":"yes"})"},
                    MalformedCase{"OutOfRange", R"({"flag":9999999999,"coins":1.5})"},
                    MalformedCase{"NestedWrong", R"({"coins":{"a":1},"playerName":["x"]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bad value costs only its own field: coins falls back to 0 while flag is still read as 2. The
// unknown key is ignored, nested object included.
TEST(Records, WrongTypedFieldsKeepTheOtherFields) {
    const Player p = parseRecord<Player>(
        std::string_view(R"({"coins":"lots","playerId":"u2","flag":2,"unknown":{"x":1}})"));
    EXPECT_EQ(p.coins, 0);
    EXPECT_EQ(p.playerId, "u2");
    EXPECT_EQ(p.flag, 2);
}

}  // namespace

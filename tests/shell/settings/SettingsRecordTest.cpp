/*
 * Checks how a settings node in JSON becomes a Settings record, is written back as text and is
 * kept in the preference store. One complete node, kPublished, feeds the first three tests, which
 * cover reading, the names and order of written members, and the trip through the cache. The
 * parameterised test then feeds nodes with missing or mistyped members and expects a usable record
 * with defaults. Reading returns an optional-like result, so each test asserts it before looking
 * inside.
 */
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "platform/prefs/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

#include <memory>

using tavu::Settings;

namespace {

// A settings node as the operators publish it (members of every kind).
constexpr const char* kPublished = R"({
  "isOnlineReal": true, "boardVersion": 3, "beadVersion": 7,
  "adsData": {"isAdKeyEnabled": true, "appKey": "k", "bannerAdKey": "b", "interstitialAdKey": "i",
              "rewardedAdKey": "r", "adsInterval": -1},
  "updateData": {"version_code": " 1.4.0 ", "update_title": "New!", "update_msg": "Get it",
                 "update_priority": 2, "isForceUpdate": true},
  "board": [{"id": 101, "name": "Board 1", "thumbnail": "t1", "url": "u1", "type": 1, "amount": 0, "sortOrder": 1},
            {"id": 102, "name": "Board 2", "thumbnail": "t2", "url": "u2", "type": 3, "amount": 500, "sortOrder": 2}],
  "bead": [{"id": 101, "url": "b1"}, {"id": 105, "url": "b5", "type": 5, "amount": 20}],
  "city": [{"id": 101, "url": "c1", "name": "Goa", "entryAmt": 100, "winAmt": 180, "penaltyAmt": 10, "sortOrder": 1},
           {"id": 102, "url": "c2", "name": "Pune", "entryAmt": 500, "winAmt": 900, "penaltyAmt": 50, "sortOrder": 2}],
  "aboutUs": {"websiteUrl": "w", "privacyPolicy": "p", "playstoreLink": "s", "ourGamesUrl": "o", "shareGameMsg": "m"},
  "customData": "{\"x\":1}", "otherAppsData": "",
  "playerNames": {"maleNames": [{"name": "Ravi"}, {"name": "Arjun"}], "femaleNames": [{"name": "Meera"}]}
})";

TEST(SettingsRecord, ReadsEveryMemberOfThePublishedNode) {
    const auto s = tavu::record::fromJsonText<Settings>(kPublished);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isOnlineReal);
    EXPECT_EQ(s->boardVersion, 3);
    EXPECT_EQ(s->beadVersion, 7);
    EXPECT_EQ(s->adsData.adsInterval, -1);
    // The spaces around the version survive reading, so code that compares versions has to deal
    // with them itself.
    EXPECT_EQ(s->updateData.version_code, " 1.4.0 ");
    EXPECT_TRUE(s->updateData.isForceUpdate);
    ASSERT_EQ(s->board.size(), 2u);
    EXPECT_EQ(s->board[1].amount, 500);
    EXPECT_EQ(s->board[1].type, 3);
    // The first bead in the node has no type or amount and is still kept; a missing member doesn't
    // drop its list entry.
    ASSERT_EQ(s->bead.size(), 2u);
    EXPECT_EQ(s->bead[1].url, "b5");
    ASSERT_EQ(s->city.size(), 2u);
    EXPECT_EQ(s->city[1].name, "Pune");
    EXPECT_EQ(s->city[1].penaltyAmt, 50);
    EXPECT_EQ(s->aboutUs.shareGameMsg, "m");
    EXPECT_EQ(s->customData, "{\"x\":1}");
    ASSERT_EQ(s->playerNames.maleNames.size(), 2u);
    EXPECT_EQ(s->playerNames.femaleNames[0].name, "Meera");
}

TEST(SettingsRecord, WritesTheDeclaredMemberNamesInOrder) {
    const auto s = tavu::record::fromJsonText<Settings>(kPublished);
    ASSERT_TRUE(s);
    // ordered_json keeps the members in the order of the text. The plain json type sorts its keys,
    // which would hide a change of order.
    const auto j = nlohmann::ordered_json::parse(tavu::record::toJsonText(*s));
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"isOnlineReal", "boardVersion", "beadVersion", "adsData",
                                              "updateData", "board", "bead", "city", "aboutUs", "customData",
                                              "otherAppsData", "playerNames"}));
    EXPECT_EQ(j["updateData"].begin().key(), "version_code");
    EXPECT_TRUE(j["board"][0].contains("sortOrder"));
    EXPECT_TRUE(j["city"][0].contains("entryAmt"));
}

TEST(SettingsRecord, SurvivesTheCacheRoundTrip) {
    // The store has to stay alive for the whole test, since both the save and the cached read go
    // through it. It begins empty, so the first read finds no settings.
    tavu::ScopedPreferenceStore store(std::make_shared<tavu::prefs::MemoryPreferenceStore>(), "d");
    EXPECT_FALSE(tavu::GetCachedSettings());
    const auto published = tavu::record::fromJsonText<Settings>(kPublished);
    ASSERT_TRUE(published);

    tavu::SaveLoadData::SetModel(tavu::SHA_PREF::SETTINGS_MODEL, *published);
    const auto cached = tavu::GetCachedSettings();

    ASSERT_TRUE(cached);
    // Comparing the written text covers every member that is written, nested lists included,
    // without needing an equality operator on the record.
    EXPECT_EQ(tavu::record::toJsonText(*cached), tavu::record::toJsonText(*published));
}

// One damaged node; the name becomes the suffix of the test's name, so it may hold only letters,
// digits and underscores.
struct PartialCase {
    const char* name;
    const char* json;
};
void PrintTo(const PartialCase& c, std::ostream* os) {
    *os << c.name;
}

class PartialSettings : public ::testing::TestWithParam<PartialCase> {};

// Nodes missing members, or holding the wrong types, read with empty lists
// and default values instead of failing.
TEST_P(PartialSettings, MissingOrMistypedMembersLeaveEmptyListsAndDefaults) {
    // Bad members must not fail the whole read: a record comes back even when city is an object or
    // updateData is a number.
    const auto s = tavu::record::fromJsonText<Settings>(GetParam().json);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->city.empty());
    EXPECT_TRUE(s->playerNames.maleNames.empty());
    EXPECT_EQ(s->updateData.version_code, "");
    EXPECT_FALSE(s->updateData.isForceUpdate);
}

// The rows go from absent members to wrong containers to wrong elements. In the last one a list of
// 1, "two" and null yields no cities at all, and the string "yes" isn't taken as true, so
// isForceUpdate stays false.
INSTANTIATE_TEST_SUITE_P(
    Nodes, PartialSettings,
    ::testing::Values(PartialCase{"no_city", R"({"isOnlineReal": true, "bead": [{"id": 101}]})"},
                      PartialCase{"empty_object", "{}"},
                      PartialCase{"city_not_a_list",
                                  R"({"city": {"id": 101}, "playerNames": "x", "updateData": 5})"},
                      PartialCase{"cities_of_the_wrong_type",
                                  R"({"city": [1, "two", null], "updateData": {"isForceUpdate": "yes"}})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

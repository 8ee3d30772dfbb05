/*
 * Draws many random opponents from USER_POOL and checks their names, avatars and account fields
 * against the expected lists and ranges. Names come from the settings kept in the preference
 * store, from a built-in list when those give none, or are made up for guests. The fixture seeds
 * the generator and sets up a memory store, so settings cached by one test do not reach the next.
 */
#include "shell/catalogue/CatalogueRandom.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/catalogue/USER_POOL.h"
#include "shell/settings/Settings.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "platform/prefs/MemoryPreferenceStore.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using namespace tavu;

namespace {

class UserPoolTest : public ::testing::Test {
protected:
    // The store is created anew with the fixture, so each test starts without cached settings.
    UserPoolTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "device") {
        CatalogueRandom::Seed(99);
    }

    void cacheNames(std::vector<std::string> male, std::vector<std::string> female) {
        Settings s;
        for (auto& n : male)
            s.playerNames.maleNames.push_back({n});
        for (auto& n : female)
            s.playerNames.femaleNames.push_back({n});
        SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, s);
    }
    static bool in(const std::vector<int>& set, int id) {
        return std::find(set.begin(), set.end(), id) != set.end();
    }
    // rfind with position 0 can match only at the start, which makes it a prefix test. The name is
    // optional and is checked before it is read.
    static bool isGuest(const online::User& u) { return u.name && u.name->rfind("Guest", 0) == 0; }

    ScopedPreferenceStore store_;
};

TEST_F(UserPoolTest, EachKindTakesItsNameFromTheSettingsListAndItsAvatarFromItsSet) {
    cacheNames({"Ravi", "Arjun"}, {"Meera"});
    std::map<std::string, int> kinds;
    // With three equally likely kinds, 600 draws give about 200 of each. The spread is about 11.5,
    // so the limit of 120 below is far enough away not to fail by chance.
    for (int i = 0; i < 600; ++i) {
        const online::User u = USER_POOL::GetRandomOpponent();
        ASSERT_TRUE(u.name);
        if (*u.name == "Ravi" || *u.name == "Arjun") {
            ++kinds["male"];
            EXPECT_TRUE(in(AVATAR_ASSETS::maleAvatars(), u.avaterId)) << u.avaterId;
        } else if (*u.name == "Meera") {
            ++kinds["female"];
            EXPECT_TRUE(in(AVATAR_ASSETS::femaleAvatars(), u.avaterId)) << u.avaterId;
        } else {
            ASSERT_TRUE(isGuest(u)) << *u.name << ": a guest never uses a name list";
            ++kinds["guest"];
            // Skips the five letters of "Guest" to read the number. The range is half open: 339
            // can occur, 7341 cannot.
            const int n = std::stoi(u.name->substr(5));
            EXPECT_GE(n, 339);
            EXPECT_LT(n, 7341);
            EXPECT_GE(u.avaterId, 101);
            EXPECT_LE(u.avaterId, 113);
        }
    }
    EXPECT_EQ(kinds.size(), 3u);
    for (const auto& [kind, count] : kinds)
        EXPECT_GT(count, 120) << kind << ": one chance in three";
}

TEST_F(UserPoolTest, WithoutSettingsOrWithAnEmptyListTheBuiltInNamesAreUsed) {
    const std::set<std::string> builtIn(USER_POOL::names.begin(), USER_POOL::names.end());
    // The pass without settings has to come first, because the settings cached by the second pass
    // stay in the store.
    for (bool cached : {false, true}) {
        if (cached)
            cacheNames({}, {"Meera"});
        std::set<std::string> seen;
        for (int i = 0; i < 900; ++i) {
            const online::User u = USER_POOL::GetRandomOpponent();
            // Guests and the one cached female name are left out, so what remains in the second
            // pass comes from the empty male list's replacement.
            if (!isGuest(u) && *u.name != "Meera")
                seen.insert(*u.name);
        }
        EXPECT_EQ(seen, builtIn) << (cached ? "empty male list" : "no settings");
    }
}

TEST_F(UserPoolTest, TheRecordLooksLikeAGuestAccountMadeJustNow) {
    // Taken before the first draw. The stamps count whole seconds, so both limits have to be
    // inclusive for records made within the same second.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 300; ++i) {
        const online::User u = USER_POOL::GetRandomOpponent();
        ASSERT_TRUE(u.id && u.name && u.gmail && u.timestamp);
        const int number = std::stoi(*u.id);
        EXPECT_GE(number, 987);
        EXPECT_LT(number, 15749);
        EXPECT_EQ(*u.gmail, *u.name + *u.id + "@gmail.com");
        EXPECT_GE(u.coins, 600);
        EXPECT_LT(u.coins, 19789);
        EXPECT_GE(u.cash, 10);
        EXPECT_LT(u.cash, 789);
        EXPECT_EQ(u.loginType, online::L_GUEST);
        // These fields hold an empty string, which is not the same as having no value;
        // phoneDetails below is the one with no value.
        EXPECT_EQ(u.profileImage, std::optional<std::string>(""));
        EXPECT_EQ(u.phoneId, std::optional<std::string>(""));
        EXPECT_EQ(u.fcmToken, std::optional<std::string>(""));
        EXPECT_FALSE(u.phoneDetails);
        const qint64 stamp = std::stoll(*u.timestamp);
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, QDateTime::currentSecsSinceEpoch());
    }
}

}  // namespace

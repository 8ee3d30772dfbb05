/*
 * Runs the static SaveLoadData facade against a real preference file. The fixture opens a profile
 * in a temporary folder and installs its store in the facade; tests write through the facade and
 * read back either through it or through nextRun(), which sees only what reached the disk.
 * Together they fix the defaults of each typed read, the stored form of each kind, and when a
 * warning is logged. The last test runs with no store installed.
 */
#include "TestRecords.h"
#include "shell/LogCapture.h"

#include "platform/prefs/Profile.h"
#include "platform/prefs/SettingsPreferenceStore.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tavu {
namespace {

using testing::LogCapture;
using testing::SettingsRecord;

// Walked by the fresh install test, so a new key is covered only once it is listed here. The last
// two are plain literals, not SHA_PREF constants.
const std::string_view kAllKeys[] = {SHA_PREF::USER_LANGUAGE,
                                     SHA_PREF::SETTINGS_MODEL,
                                     SHA_PREF::USER_MODEL,
                                     SHA_PREF::IS_USER_LOGGED_IN,
                                     SHA_PREF::USER_LOGIN_TYPE,
                                     SHA_PREF::WHATSAPP_SHARE_COUNT,
                                     SHA_PREF::LAST_AD_SHOWN_LOG,
                                     SHA_PREF::DAILY_REWARD_LOG,
                                     SHA_PREF::FREE_SPIN_LOG,
                                     SHA_PREF::FREE_SPIN_LIMIT,
                                     SHA_PREF::IS_SOUND_OFF,
                                     SHA_PREF::IS_SFX_OFF,
                                     SHA_PREF::FCM_TOKEN,
                                     SHA_PREF::BOARD,
                                     SHA_PREF::BEAD,
                                     SHA_PREF::BOARD_VERSION,
                                     SHA_PREF::BEAD_VERSION,
                                     SHA_PREF::QUIZ_GAME_NAME,
                                     SHA_PREF::BOARD_ID,
                                     SHA_PREF::BEAD_ID,
                                     SHA_PREF::PLAYER_1_NAME,
                                     SHA_PREF::PLAYER_2_NAME,
                                     SHA_PREF::IS_TUTORIAL_SHOWN,
                                     SHA_PREF::IS_DAILY_REWARD_RECEIVED,
                                     SHA_PREF::COINS,
                                     "player1Time",
                                     "player2Time"};

// A fresh profile on disk with its store installed in the facade.
class SaveLoadDataTest : public ::testing::Test {
protected:
    SaveLoadDataTest()
        : profile_(*prefs::Profile::open(root_.path(), "default").profile),
          scope_(std::shared_ptr<prefs::IPreferenceStore>(profile_.openPreferenceStore()),
                 profile_.deviceId()) {}

    // What a later run would read: the preference file copied and opened afresh,
    // so nothing comes from this process's memory.
    std::unique_ptr<prefs::IPreferenceStore> nextRun() {
        // QFile::copy does not overwrite an existing file, so the counter gives each copy its own
        // name and a test may call this more than once.
        const QString copy = root_.filePath(QStringLiteral("next-run-%1.ini").arg(++runs_));
        EXPECT_TRUE(QFile::copy(profile_.preferencesPath(), copy));
        return std::make_unique<prefs::SettingsPreferenceStore>(copy);
    }

    // The declaration order matters. Members are built from top to bottom, so the folder exists
    // before the profile is opened in it, and the profile before its store is installed.
    // Destruction runs the other way, so the scope ends before the folder is deleted.
    QTemporaryDir root_;
    prefs::Profile profile_;
    ScopedPreferenceStore scope_;
    int runs_ = 0;
};

TEST_F(SaveLoadDataTest, AFreshInstallReadsEveryDefault) {
    for (const std::string_view key : kAllKeys) {
        SCOPED_TRACE(std::string(key));
        EXPECT_EQ(SaveLoadData::GetInt(key), -1);
        EXPECT_FALSE(SaveLoadData::GetBoolean(key));
        EXPECT_EQ(SaveLoadData::GetLong(key), 0);
        EXPECT_EQ(SaveLoadData::GetString(key), "");
        // Checked after the typed reads, so it also shows that reading an absent key does not
        // create an entry.
        EXPECT_FALSE(SaveLoadData::HasKeyExits(key));
    }
    EXPECT_FALSE(SaveLoadData::GetModel<SettingsRecord>(SHA_PREF::SETTINGS_MODEL).has_value());
}

struct BooleanCase {
    const char* what;
    std::int32_t storedInt;
    bool reads;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BooleanTest : public SaveLoadDataTest, public ::testing::WithParamInterface<BooleanCase> {};

// The rule is "equal to 1", not "non-zero": 2 and -1 read false. Since GetInt gives -1 for an
// absent key, a missing boolean comes out false as well.
TEST_P(BooleanTest, OnlyAStoredOneReadsTrue) {
    SaveLoadData::SetInt(SHA_PREF::IS_SOUND_OFF, GetParam().storedInt);
    EXPECT_EQ(SaveLoadData::GetBoolean(SHA_PREF::IS_SOUND_OFF), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(Values, BooleanTest,
                         ::testing::Values(BooleanCase{"one", 1, true}, BooleanCase{"zero", 0, false},
                                           BooleanCase{"two", 2, false},
                                           BooleanCase{"minus one", -1, false}));

TEST_F(SaveLoadDataTest, BooleansAreStoredAsOneAndZero) {
    SaveLoadData::SetBoolean(SHA_PREF::IS_SFX_OFF, true);
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::IS_SFX_OFF), 1);
    SaveLoadData::SetBoolean(SHA_PREF::IS_SFX_OFF, false);
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::IS_SFX_OFF), 0);
    EXPECT_FALSE(SaveLoadData::GetBoolean(SHA_PREF::IS_SFX_OFF));
    // Storing false keeps an entry, so only this check tells "set to false" from "never set".
    EXPECT_TRUE(SaveLoadData::HasKeyExits(SHA_PREF::IS_SFX_OFF));
}

struct LongCase {
    std::string stored;
    std::int64_t reads;
    // A result of 0 may be a stored "0" or a failed parse; the warning tells them apart.
    bool warns;
};

class LongTest : public SaveLoadDataTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongTest, ParsesTheStoredDecimalText) {
    // Installed before the write, so a warning from SetLong or GetString would be counted too and
    // break the expected number.
    LogCapture log;
    SaveLoadData::SetLong(SHA_PREF::DAILY_REWARD_LOG, GetParam().stored);
    // The text is kept as given even when it is no number; it is judged only when read as a long.
    EXPECT_EQ(SaveLoadData::GetString(SHA_PREF::DAILY_REWARD_LOG), GetParam().stored);
    EXPECT_EQ(SaveLoadData::GetLong(SHA_PREF::DAILY_REWARD_LOG), GetParam().reads);
    EXPECT_EQ(log.count(QtWarningMsg), GetParam().warns ? 1u : 0u);
}

// The whole text must be a number: "12x" reads 0, not 12, though surrounding spaces and a plus
// sign are accepted. One past the largest 64-bit value also reads 0 and is not clamped. The
// smallest value is taken from numeric_limits because C++ reads the literal as a minus applied to
// 9223372036854775808, which does not fit the signed type.
INSTANTIATE_TEST_SUITE_P(
    Texts, LongTest,
    ::testing::Values(LongCase{"1700000000123", 1700000000123, false},  // a millisecond time, beyond 32 bits
                      LongCase{"0", 0, false}, LongCase{"-42", -42, false},
                      LongCase{"9223372036854775807", 9223372036854775807, false},
                      LongCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), false},
                      LongCase{" 15 ", 15, false}, LongCase{"+7", 7, false}, LongCase{"abc", 0, true},
                      LongCase{"12x", 0, true}, LongCase{"1.5", 0, true}, LongCase{"", 0, true},
                      LongCase{"9223372036854775808", 0, true}));

TEST_F(SaveLoadDataTest, SetLongFromANumberWritesItsDigits) {
    // The explicit 64-bit type picks the overload that takes a number, and the value is too large
    // for 32 bits, so a narrowing on the way would show.
    SaveLoadData::SetLong(SHA_PREF::FREE_SPIN_LOG, std::int64_t{86400000123});
    EXPECT_EQ(SaveLoadData::GetString(SHA_PREF::FREE_SPIN_LOG), "86400000123");
    EXPECT_EQ(SaveLoadData::GetLong(SHA_PREF::FREE_SPIN_LOG), 86400000123);
}

TEST_F(SaveLoadDataTest, ClearRemovesAKeyAndIgnoresAnAbsentOne) {
    SaveLoadData::Clear(SHA_PREF::PLAYER_1_NAME);
    EXPECT_FALSE(SaveLoadData::HasKeyExits(SHA_PREF::PLAYER_1_NAME));

    SaveLoadData::SetString(SHA_PREF::PLAYER_1_NAME, "Ana");
    SaveLoadData::SetString(SHA_PREF::PLAYER_2_NAME, "Bo");
    SaveLoadData::Clear(SHA_PREF::PLAYER_1_NAME);
    EXPECT_FALSE(SaveLoadData::HasKeyExits(SHA_PREF::PLAYER_1_NAME));
    EXPECT_EQ(SaveLoadData::GetString(SHA_PREF::PLAYER_1_NAME), "");
    EXPECT_EQ(SaveLoadData::GetString(SHA_PREF::PLAYER_2_NAME), "Bo");
    // Reads the file instead of the live store, to prove that the removal was written out as well.
    EXPECT_FALSE(nextRun()->hasKey(SHA_PREF::PLAYER_1_NAME));
}

TEST_F(SaveLoadDataTest, ClearAllEmptiesTheStore) {
    SaveLoadData::SetInt(SHA_PREF::BEAD_ID, 104);
    SaveLoadData::SetString(SHA_PREF::FCM_TOKEN, "token");
    SaveLoadData::ClearAll();
    EXPECT_FALSE(SaveLoadData::HasKeyExits(SHA_PREF::BEAD_ID));
    EXPECT_FALSE(SaveLoadData::HasKeyExits(SHA_PREF::FCM_TOKEN));
    // The identifier was handed to the scope beside the store and is not one of its entries, so
    // emptying the store leaves it alone.
    EXPECT_EQ(SaveLoadData::UNIQUE_ID, profile_.deviceId());
}

TEST_F(SaveLoadDataTest, EveryWriteIsOnDiskAtOnce) {
    SaveLoadData::SetInt(SHA_PREF::BOARD_ID, 102);
    SaveLoadData::SetBoolean(SHA_PREF::IS_USER_LOGGED_IN, true);
    SaveLoadData::SetLong(SHA_PREF::LAST_AD_SHOWN_LOG, "1700000000");
    SaveLoadData::SetString(SHA_PREF::USER_LANGUAGE, "Italian");

    // No flush or sync is called before the copy, so each setter has to write through by itself.
    // The raw reads also show the stored forms: a boolean is the integer 1, a long is decimal
    // text.
    const auto later = nextRun();
    EXPECT_EQ(later->getInt(SHA_PREF::BOARD_ID, -1), 102);
    EXPECT_EQ(later->getInt(SHA_PREF::IS_USER_LOGGED_IN, -1), 1);
    EXPECT_EQ(later->getString(SHA_PREF::LAST_AD_SHOWN_LOG, ""), "1700000000");
    EXPECT_EQ(later->getString(SHA_PREF::USER_LANGUAGE, ""), "Italian");
}

TEST_F(SaveLoadDataTest, AnEntryKeepsItsKindAndAWriteOfTheOtherKindReplacesIt) {
    SaveLoadData::SetInt(SHA_PREF::WHATSAPP_SHARE_COUNT, 3);
    // No conversion between kinds: the stored integer 3 read as a string gives the caller's
    // fallback, not "3".
    EXPECT_EQ(nextRun()->getString(SHA_PREF::WHATSAPP_SHARE_COUNT, "none"), "none");

    SaveLoadData::SetString(SHA_PREF::WHATSAPP_SHARE_COUNT, "7");
    const auto later = nextRun();
    // The reverse holds too: the text "7" looks like a number but reads as the fallback -1, which
    // also shows that the old integer 3 is gone.
    EXPECT_EQ(later->getInt(SHA_PREF::WHATSAPP_SHARE_COUNT, -1), -1);
    EXPECT_EQ(later->getString(SHA_PREF::WHATSAPP_SHARE_COUNT, ""), "7");
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::WHATSAPP_SHARE_COUNT), -1);
}

TEST_F(SaveLoadDataTest, StringsSurviveTheFileWhateverTheyHold) {
    // Each text holds something an INI file could misread: list commas, the "@Variant(" form that
    // QSettings uses for encoded values, line breaks, separators and comment signs, quotes,
    // backslashes, or spaces at the ends that a parser may trim.
    const std::string texts[] = {"a,b,c",
                                 "@Variant(QPoint(1 2))",
                                 "line one\nline two",
                                 "tab\there",
                                 "K\xc3\xb8"
                                 "benhavn \xe2\x9c\x93",
                                 "key=value; [section] #hash",
                                 "\"quoted\" \\",
                                 "   padded   ",
                                 ""};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SaveLoadData::SetString("text" + std::to_string(i), texts[i]);
    }
    const auto later = nextRun();
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // The fallback differs from every text, so the stored empty string at the end cannot pass
        // for a missing key.
        EXPECT_EQ(later->getString("text" + std::to_string(i), "<absent>"), texts[i]);
    }
}

TEST_F(SaveLoadDataTest, ARecordComesBackWithItsWholeCityList) {
    const SettingsRecord settings = testing::sampleSettings();
    SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, settings);

    // Comparing the optional with a plain record is false when it is empty, so a failed read fails
    // the test without being dereferenced.
    EXPECT_EQ(SaveLoadData::GetModel<SettingsRecord>(SHA_PREF::SETTINGS_MODEL), settings);
    const auto later = nextRun();
    // Goes around the facade: the entry is ordinary JSON text that fromJsonText can read by
    // itself.
    EXPECT_EQ(record::fromJsonText<SettingsRecord>(later->getString(SHA_PREF::SETTINGS_MODEL, "")), settings);
}

TEST_F(SaveLoadDataTest, AnUnreadableRecordReadsNoneWithAWarning) {
    LogCapture log;
    // Cut-off JSON, written as a string because SetModel would produce only complete text.
    SaveLoadData::SetString(SHA_PREF::USER_MODEL, "{\"id\": ");
    EXPECT_FALSE(SaveLoadData::GetModel<SettingsRecord>(SHA_PREF::USER_MODEL).has_value());
    EXPECT_EQ(log.count(QtWarningMsg), 1u);

    SaveLoadData::SetString(SHA_PREF::USER_MODEL, "");
    EXPECT_FALSE(SaveLoadData::GetModel<SettingsRecord>(SHA_PREF::USER_MODEL).has_value());
    // Still 1, as the count runs over the whole capture: a stored empty text means "no record" and
    // adds no warning of its own.
    EXPECT_EQ(log.count(QtWarningMsg), 1u);
}

TEST(SaveLoadDataWithoutStoreTest, FallsBackToMemoryInsteadOfCrashing) {
    // The facade's state is static, so a store left by an earlier test is removed first; the plain
    // TEST avoids the fixture, which would install one.
    SaveLoadData::Uninstall();
    LogCapture log;
    SaveLoadData::SetInt(SHA_PREF::BEAD_ID, 101);
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::BEAD_ID), 101);
    // The write and the read together log one warning, not one each.
    EXPECT_EQ(log.count(QtWarningMsg), 1u);
    SaveLoadData::Uninstall();
}

}  // namespace
}  // namespace tavu

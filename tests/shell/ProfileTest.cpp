/*
 * Pins down which profile names are accepted, how a name is picked from the command line, and what
 * opening a profile leaves on disk. The name and argument cases are table-driven and open no
 * profile. The fixture opens profiles under a temporary root that is new for each test and deleted
 * afterwards, so nothing carries over. Failures are expected as returned error text, not as
 * exceptions.
 */
#include "platform/prefs/Profile.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavu::prefs {
namespace {

struct NameCase {
    std::string name;
    bool valid;
};

class ProfileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProfileNameTest, AcceptsOnlySafeFolderNames) {
    const NameCase& c = GetParam();
    const std::string error = Profile::validateName(c.name);
    EXPECT_EQ(error.empty(), c.valid) << error;
    if (!c.valid) {
        EXPECT_NE(error.find("letters, digits, '-' or '_'"), std::string::npos) << error;
    }
}

// The length limit lies between the 32 and 33 character rows. The last row passes the length 3
// explicitly: built from the literal alone, the string would stop at the null byte and become the
// valid name "a".
INSTANTIATE_TEST_SUITE_P(
    Names, ProfileNameTest,
    ::testing::Values(NameCase{"default", true}, NameCase{"a", true}, NameCase{"Phone-2", true},
                      NameCase{"left_hand_09", true}, NameCase{std::string(32, 'x'), true},
                      NameCase{"", false}, NameCase{std::string(33, 'x'), false}, NameCase{"..", false},
                      NameCase{".", false}, NameCase{"../up", false}, NameCase{"a/b", false},
                      NameCase{"a\\b", false}, NameCase{"two words", false}, NameCase{"caf\xc3\xa9", false},
                      NameCase{"~", false}, NameCase{"C:", false}, NameCase{std::string("a\0b", 3), false}));

struct ArgumentsCase {
    QStringList arguments;
    std::string name;
    bool ok;
};

class ProfileArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProfileArgumentsTest, SelectsTheProfileFromTheCommandLine) {
    const ArgumentsCase& c = GetParam();
    const Profile::Selection selection = Profile::selectFromArguments(c.arguments);
    EXPECT_EQ(selection.ok(), c.ok) << selection.error;
    if (c.ok) {
        EXPECT_EQ(selection.name, c.name);
    }
}

// Without the option the name is "default", and unrelated options are skipped. An option with a
// missing or empty value is an error, not a fallback to "default".
INSTANTIATE_TEST_SUITE_P(Arguments, ProfileArgumentsTest,
                         ::testing::Values(ArgumentsCase{{"tavu"}, "default", true},
                                           ArgumentsCase{{"tavu", "--profile", "phone2"}, "phone2", true},
                                           ArgumentsCase{{"tavu", "--profile=phone3"}, "phone3", true},
                                           ArgumentsCase{
                                               {"tavu", "--fullscreen", "--profile", "p", "--x"}, "p", true},
                                           ArgumentsCase{{"tavu", "--profile"}, "", false},
                                           ArgumentsCase{{"tavu", "--profile", "../../etc"}, "", false},
                                           ArgumentsCase{{"tavu", "--profile="}, "", false}));

class ProfileTest : public ::testing::Test {
protected:
    Profile open(const std::string& name) {
        auto result = Profile::open(root_.path(), name);
        EXPECT_TRUE(result.ok()) << result.error;
        return *result.profile;
    }
    // Repeats the layout root/name/device-id by hand so that a test can overwrite the file behind
    // the profile's back; it has to change together with that layout.
    QString idFile(const std::string& name) const {
        return root_.filePath(QString::fromStdString(name) + QStringLiteral("/device-id"));
    }

    QTemporaryDir root_;
};

TEST_F(ProfileTest, KeepsItsDeviceIdentifierAcrossRuns) {
    const Profile first = open("default");
    const Profile again = open("default");
    // Two empty identifiers would also compare equal, so the length is checked too.
    EXPECT_EQ(first.deviceId().size(), 36u);
    EXPECT_EQ(again.deviceId(), first.deviceId());
    EXPECT_EQ(first.folder(), root_.filePath("default"));
}

TEST_F(ProfileTest, TwoProfilesAreTwoPhones) {
    const Profile one = open("one");
    const Profile two = open("two");
    EXPECT_NE(one.deviceId(), two.deviceId());
    EXPECT_NE(one.preferencesPath(), two.preferencesPath());

    // Both stores are open at once, so a write through one would show in the other if they shared
    // their entries.
    auto storeOne = one.openPreferenceStore();
    auto storeTwo = two.openPreferenceStore();
    storeOne->setString(SHA_PREF::USER_LANGUAGE, "French");
    EXPECT_EQ(storeOne->getString(SHA_PREF::USER_LANGUAGE, ""), "French");
    EXPECT_FALSE(storeTwo->hasKey(SHA_PREF::USER_LANGUAGE));
}

TEST_F(ProfileTest, RefusesAnInvalidNameWithoutTouchingTheDisk) {
    const auto result = Profile::open(root_.path(), "../outside");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("Invalid profile name"), std::string::npos);
    EXPECT_TRUE(QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ProfileTest, ACorruptIdentifierFileIsReportedAndLeftAlone) {
    // The first open creates the profile's folder, which QFile would not do when it opens the file
    // for writing.
    open("broken");
    QFile file(idFile("broken"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not an id");
    // Closing flushes the text before the profile reads it, and lets the same QFile be opened
    // again for reading below.
    file.close();

    const auto result = Profile::open(root_.path(), "broken");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("does not hold an identifier"), std::string::npos) << result.error;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not an id"));
}

TEST_F(ProfileTest, TheInstalledProfileIsTheFacadesDeviceIdentifier) {
    const Profile profile = open("default");
    ScopedPreferenceStore scope(std::shared_ptr<IPreferenceStore>(profile.openPreferenceStore()),
                                profile.deviceId());
    EXPECT_EQ(SaveLoadData::UNIQUE_ID, profile.deviceId());
}

TEST(ProfileRootTest, DefaultRootIsUnderTheUsersDataFolder) {
    // Only the end is compared, because the front depends on the user and the platform.
    EXPECT_TRUE(Profile::defaultRoot().endsWith(QStringLiteral("/tavu/profiles")));
}

}  // namespace
}  // namespace tavu::prefs

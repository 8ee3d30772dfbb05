/*
 * Checks the language tables stored as program resources, reading them with LanguageReader.
 * English is the reference: each table must have exactly its keys, parse without a log entry and
 * follow one key pattern. Further tests tie the tables to the keys the code asks for, compare
 * translations with the English texts and pin some English texts to their exact wording. The
 * languages come from LanguageManager's own list, so one added there is tested as well.
 */
#include "QStringPrinter.h"
#include "services/localization/LanguageManager.h"
#include "services/localization/LanguageReader.h"
#include "shell/LogCapture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace tavu::MLS {
namespace {

using tavu::testing::LogCapture;

// The keys the game's code asks for by name; every table must translate them.
const char* const kKeysAskedByCode[] = {"ADS_NOT_AVAILABLE_NOW",
                                        "BAD_LUCK",
                                        "CANT_PLAY",
                                        "CHALLENGED",
                                        "CONGRATULATIONS",
                                        "FREE_SPIN",
                                        "INVALID_MOVE_MSG",
                                        "NEXT_SPIN",
                                        "OFF",
                                        "ON",
                                        "OPPONENT",
                                        "OPPONENT_TURN",
                                        "OPPONENT_WON",
                                        "OPPONENT_WON_THE_TOSS",
                                        "OUT_OF_COINS",
                                        "PLAYER_1",
                                        "PLEASE_ENTER_YOUR_TEXT",
                                        "PREVIOUS_MOVE_MSG",
                                        "PURCHASE_FAILED",
                                        "QUIZ_COMPLETED",
                                        "QUIZ_UPDATED",
                                        "REWARD_FAILED",
                                        "SOMETHING_WRONG_TRY_AGAIN",
                                        "TURN",
                                        "VERSION",
                                        "WINNER",
                                        "WON",
                                        "WON_THE_TOSS",
                                        "YOU",
                                        "YOUR_TURN",
                                        "YOU_WON",
                                        "YOU_WON_THE_TOSS"};

// Loads a table such as :/Lang/French.xml. A resource that cannot be opened gives an empty string,
// just like an empty file, and the first table test reports this before it parses.
QString readResource(const QString& language) {
    QFile file(QStringLiteral(":/Lang/%1.xml").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The ordered set gives the sorted ranges that std::set_difference requires, whatever order the
// map returns its keys in. The key list is held in a local because begin() and end() must belong
// to the same list.
std::set<QString> keysOf(const LanguageReader& reader) {
    const auto keys = reader.XML_Strings.keys();
    return {keys.begin(), keys.end()};
}

// The parameter is the language name, which serves both as the resource's file name and as the
// name of the element to read.
class LanguageTableTest : public ::testing::TestWithParam<QString> {};

TEST_P(LanguageTableTest, ReadsCleanlyAndHoldsEveryEnglishKey) {
    const QString text = readResource(GetParam());
    ASSERT_FALSE(text.isEmpty()) << "missing resource for " << GetParam().toStdString();

    LogCapture log;
    const LanguageReader table(text, GetParam());
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty log.
    EXPECT_TRUE(log.all().empty()) << log.all().front().text;

    const LanguageReader english(readResource(QStringLiteral("English")), QStringLiteral("English"));
    // Guards the comparison that follows: against an empty reference no key could be missing, and
    // an empty table would pass.
    EXPECT_GT(english.XML_Strings.size(), 100);
    std::vector<QString> missing, extra;
    const auto keys = keysOf(table), englishKeys = keysOf(english);
    // Together the two differences demand equal key sets. With English {A, B} and this table {B,
    // C}, missing would be {A} and extra {C}.
    std::set_difference(englishKeys.begin(), englishKeys.end(), keys.begin(), keys.end(),
                        std::back_inserter(missing));
    std::set_difference(keys.begin(), keys.end(), englishKeys.begin(), englishKeys.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "missing " << missing.front().toStdString();
    EXPECT_TRUE(extra.empty()) << "only here " << extra.front().toStdString();

    for (auto it = table.XML_Strings.cbegin(); it != table.XML_Strings.cend(); ++it) {
        // Having the key is not enough: a text of blanks would pass the key comparison and still
        // show as an empty label.
        EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
        // Accepts groups of capitals and digits joined by single underscores. PLAYER_1 matches;
        // player_1, _ON and A__B do not.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]+(_[A-Z0-9]+)*$")).match(it.key()).hasMatch())
            << it.key().toStdString();
    }
}

TEST_P(LanguageTableTest, TranslatesEveryKeyTheCodeAsksFor) {
    // The key comparison measures a table against English only. A key absent from English and from
    // the other tables alike would pass there and is caught here.
    const LanguageReader table(readResource(GetParam()), GetParam());
    for (const char* key : kKeysAskedByCode)
        EXPECT_TRUE(table.contains(QString::fromLatin1(key))) << key;
}

// Names each test instance after its language. GoogleTest allows only letters, digits and
// underscores in such names, so a language name with a space or a hyphen would not work here.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageTableTest,
                         ::testing::ValuesIn(LanguageManager::available_languages),
                         [](const auto& info) { return info.param.toStdString(); });

TEST(LanguageTablesTest, OtherLanguagesAreReallyTranslated) {
    const LanguageReader english(readResource(QStringLiteral("English")), QStringLiteral("English"));
    for (const QString& language : LanguageManager::available_languages) {
        // English compared with itself would match on each key and exceed the limit.
        if (language == QStringLiteral("English"))
            continue;
        const LanguageReader table(readResource(language), language);
        int same = 0;
        // Counts the texts that equal the English one under the same key. A table copied without
        // translation would reach its full size, which is over 100, far beyond the 11 matches
        // allowed.
        for (auto it = table.XML_Strings.cbegin(); it != table.XML_Strings.cend(); ++it)
            same += it.value() == english.XML_Strings.value(it.key()) ? 1 : 0;
        // Only a few words are the same everywhere (OK, VS, Quiz, Version...).
        EXPECT_LT(same, 12) << language.toStdString();
    }
}

TEST(LanguageTablesTest, TheEnglishTextsQuotedByTheScreensAreExact) {
    const LanguageReader english(readResource(QStringLiteral("English")), QStringLiteral("English"));
    const std::pair<const char*, const char*> quoted[] = {
        {"YOUR_TURN", "Your Turn"},
        {"OPPONENT_TURN", "Opponent Turn"},
        {"YOU_WON", "You Won"},
        {"OPPONENT_WON", "Opponent Won"},
        {"YOU_WON_THE_TOSS", "You Won The Toss"},
        {"OPPONENT_WON_THE_TOSS", "Opponent Won The Toss"},
        {"CHALLENGED", "Challenged"},
        {"OUT_OF_COINS", "Out of Coins"},
        {"CANT_PLAY", "Can't Play"},
        {"NEXT_SPIN", "Next Spin"},
        {"ADS_NOT_AVAILABLE_NOW", "Ads not available right now, try again later!"},
        {"OPPONENT_LEFT_YOU_WON", "Opponent left the match, you won!"},
        {"UPDATE_TITLE", "Time To Update!"},
        {"UPDATE_MSG", "We have added new features to make your gaming experience as smooth as possible"},
        {"PLAYER_1", "Player 1"},
        {"PLAYER_2", "Player 2"},
        {"ON", "ON"},
        {"OFF", "OFF"},
    };
    // The empty fallback makes a missing key fail, since none of the quoted texts is empty. The
    // comparison is exact, so a changed capital or punctuation mark fails too.
    for (const auto& [key, text] : quoted)
        EXPECT_EQ(english.getString(QString::fromLatin1(key), {}), QString::fromUtf8(text)) << key;
}

}  // namespace
}  // namespace tavu::MLS

/*
 * Feeds LanguageReader small tables written in the test and checks the stored texts, the look-ups
 * and the log. Parsing happens in the constructor, so a LogCapture placed before the reader
 * records parse messages, while one placed after it records only look-ups. Broken input is
 * expected to leave a shorter table and a log entry.
 */
#include "QStringPrinter.h"
#include "services/localization/LanguageReader.h"
#include "shell/LogCapture.h"

#include <gtest/gtest.h>

namespace tavu::MLS {
namespace {

using testing::LogCapture;

// In a raw string the \n of TWO_LINES stays a backslash and a letter, which the reader has to turn
// into a line break. The English part also holds the odd cases: a comment, a repeated key, nested
// markup, an entry without a name and an empty text.
const QString kTable = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<languages>
  <English>
    <string name="YOUR_TURN">Your Turn</string>
    <!-- a comment between texts -->
    <string name="TWO_LINES">Well done!\nYou are ready.</string>
    <string name="TWICE">first</string>
    <string name="TWICE">second</string>
    <string name="RICH">a <b>bold</b> word</string>
    <string>no name</string>
    <string name="EMPTY"></string>
  </English>
  <French>
    <string name="YOUR_TURN">À toi de jouer</string>
  </French>
</languages>
)");

TEST(LanguageReaderTest, ReadsTheTextsOfTheRequestedLanguageOnly) {
    const LanguageReader french(kTable, QStringLiteral("French"));
    // French has a single entry, so a size of 1 shows that no English text was taken in.
    EXPECT_EQ(french.XML_Strings.size(), 1);
    EXPECT_EQ(french.XML_Strings.value(QStringLiteral("YOUR_TURN")), QStringLiteral("À toi de jouer"));

    const LanguageReader english(kTable, QStringLiteral("English"));
    EXPECT_EQ(english.XML_Strings.value(QStringLiteral("YOUR_TURN")), QStringLiteral("Your Turn"));
    // The nested tag is dropped but its text is kept, so the three pieces join into one.
    EXPECT_EQ(english.XML_Strings.value(QStringLiteral("RICH")), QStringLiteral("a bold word"));
    // An empty text still counts as a present key and must not be treated as missing.
    EXPECT_TRUE(english.contains(QStringLiteral("EMPTY")));
}

TEST(LanguageReaderTest, BackslashNIsALineBreak) {
    const LanguageReader reader(kTable, QStringLiteral("English"));
    const QStringList lines = reader.getString(QStringLiteral("TWO_LINES"), {}).split(QLatin1Char('\n'));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Well done!"), QStringLiteral("You are ready.")}));
}

TEST(LanguageReaderTest, ARepeatedKeyKeepsItsFirstTextAndANamelessTextIsSkipped) {
    LogCapture log;
    const LanguageReader reader(kTable, QStringLiteral("English"));
    EXPECT_EQ(reader.XML_Strings.value(QStringLiteral("TWICE")), QStringLiteral("first"));
    EXPECT_FALSE(reader.contains(QString()));
    EXPECT_TRUE(
        log.contains(QtWarningMsg, "Key TWICE appears twice in language English; keeping the first text"));
    // One warning for the repeated key and one for the nameless entry; the comment, the nested tag
    // and the empty text add none.
    EXPECT_EQ(log.count(QtWarningMsg), 2u);
}

TEST(LanguageReaderTest, AMissingKeyGivesTheFallbackAndLogsTheKey) {
    const LanguageReader reader(kTable, QStringLiteral("English"));
    // Placed after the reader so that the two parse warnings of this table are not counted below.
    LogCapture log;
    EXPECT_EQ(reader.getString(QStringLiteral("NO_SUCH_KEY"), QStringLiteral("Fallback")),
              QStringLiteral("Fallback"));
    EXPECT_EQ(reader.text("NO_SUCH_KEY", ""), "");
    EXPECT_TRUE(log.contains(QtWarningMsg,
                             "This string is not present in the XML file where you're reading: NO_SUCH_KEY"));
    // One warning for each of the two look-ups, even though the second had an empty fallback.
    EXPECT_EQ(log.count(QtWarningMsg), 2u);
    EXPECT_EQ(log.all().front().category, "tavu.lang");
}

TEST(LanguageReaderTest, AMissingLanguageElementGivesAnEmptyTable) {
    LogCapture log;
    const LanguageReader reader(kTable, QStringLiteral("German"));
    EXPECT_TRUE(reader.XML_Strings.isEmpty());
    EXPECT_TRUE(log.contains(QtCriticalMsg, "The specified language does not exist: German"));
    EXPECT_EQ(reader.getString(QStringLiteral("YOUR_TURN"), QStringLiteral("Your Turn")),
              QStringLiteral("Your Turn"));
}

struct BadTableCase {
    const char* what;
    const char* xml;
    int textsKept;
};

class BadTableTest : public ::testing::TestWithParam<BadTableCase> {};

TEST_P(BadTableTest, KeepsWhatWasReadAndNeverThrows) {
    LogCapture log;
    const LanguageReader reader(QString::fromUtf8(GetParam().xml), QStringLiteral("English"));
    EXPECT_EQ(reader.XML_Strings.size(), GetParam().textsKept);
    EXPECT_GE(log.all().size(), 1u);
}

// Only a text whose end was read is kept. In the cut-off table, A is closed and B is not, so one
// text remains; in the mismatched table the wrong end tag already spoils A, so none does.
INSTANTIATE_TEST_SUITE_P(
    Tables, BadTableTest,
    ::testing::Values(
        BadTableCase{"empty", "", 0}, BadTableCase{"not xml", "just words", 0},
        BadTableCase{"cut off", "<l><English><string name=\"A\">a</string><string name=\"B\">b", 1},
        BadTableCase{"mismatched tags", "<l><English><string name=\"A\">a</strong></English></l>", 0},
        BadTableCase{"root only", "<English/>", 0}));

}  // namespace
}  // namespace tavu::MLS

/*
 * Exercises the conversion of records to JSON text and back. Writing is checked for exact text,
 * member order and bad UTF-8. Reading is lenient: a member that is absent or of the wrong type
 * keeps its default, and only text that holds no JSON object at all gives no record. The last test
 * shows that nlohmann's own conversions follow the same rules.
 */
#include "TestRecords.h"

#include <gtest/gtest.h>

namespace tavu::testing {
namespace {

using record::fromJsonText;
using record::toJsonText;

TEST(RecordTest, RoundTripKeepsNestedRecordsAndLists) {
    const SettingsRecord original = sampleSettings();
    const auto back = fromJsonText<SettingsRecord>(toJsonText(original));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, original);
}

TEST(RecordTest, WritesMembersUnderTheirNamesInDeclarationOrder) {
    const City city = makeCity(101, "Lisboa", "u", 600, 1200, 200, 1);
    // A plain nlohmann::json object sorts its keys, which would put "entryAmt" first; comparing
    // the whole text catches a loss of the declaration order.
    EXPECT_EQ(
        toJsonText(city),
        R"({"id":101,"name":"Lisboa","url":"u","entryAmt":600,"winAmt":1200,"penaltyAmt":200,"sortOrder":1})");
}

TEST(RecordTest, AnEmptyOptionalIsWrittenAsNullAndReadBack) {
    SettingsRecord s = sampleSettings();
    s.featured.reset();
    const std::string text = toJsonText(s);
    EXPECT_NE(text.find(R"("featured":null)"), std::string::npos) << text;
    EXPECT_FALSE(fromJsonText<SettingsRecord>(text)->featured.has_value());
}

TEST(RecordTest, InvalidUtf8IsReplacedInsteadOfThrowing) {
    City city;
    // The byte 0xff never occurs in valid UTF-8, and nlohmann's dump throws on it by default. The
    // three bytes expected below are U+FFFD, the replacement character.
    city.name = "bad \xff byte";
    const std::string text = toJsonText(city);
    const auto back = fromJsonText<City>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, "bad \xef\xbf\xbd byte");
}

// Lenient reading: every case is one JSON text and the City it must give.
struct LenientCase {
    const char* what;
    const char* json;
    City expected;
};

class LenientCityTest : public ::testing::TestWithParam<LenientCase> {};

TEST_P(LenientCityTest, ReadsWhatFitsAndDefaultsTheRest) {
    const auto city = fromJsonText<City>(GetParam().json);
    ASSERT_TRUE(city.has_value());
    EXPECT_EQ(*city, GetParam().expected);
}

// The makeCity arguments are id, name, url, entryAmt, winAmt, penaltyAmt, sortOrder. In the range
// row, 4294967296 cut to 32 bits would be 0, the same as the default, so winAmt is the member that
// reveals wrapping: -2147483649 would turn into 2147483647. A fraction is accepted only when it is
// zero: 12.0 reads as 12, while 12.5 is dropped, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Cases, LenientCityTest,
    ::testing::Values(
        LenientCase{"unknown members are ignored", R"({"id":7,"colour":"red","extra":{"a":[1,2]}})",
                    makeCity(7)},
        LenientCase{"absent members keep defaults", R"({"name":"Oslo"})", makeCity(0, "Oslo")},
        LenientCase{"a number given as text is the wrong type", R"({"id":"7","entryAmt":600})",
                    makeCity(0, "", "", 600)},
        LenientCase{"text given as a number", R"({"id":3,"name":42})", makeCity(3)},
        LenientCase{"a boolean is not an integer", R"({"id":true,"winAmt":5})", makeCity(0, "", "", 0, 5)},
        LenientCase{"null keeps the default", R"({"id":null,"name":null,"sortOrder":2})",
                    makeCity(0, "", "", 0, 0, 0, 2)},
        LenientCase{"out of the field's range", R"({"id":4294967296,"winAmt":-2147483649,"penaltyAmt":9})",
                    makeCity(0, "", "", 0, 0, 9)},
        LenientCase{"a whole number with a fraction part", R"({"id":12.0,"entryAmt":12.5})", makeCity(12)},
        LenientCase{"an object where a number belongs", R"({"id":{"v":1},"url":["x"]})", makeCity(0)},
        LenientCase{"the largest int", R"({"id":2147483647,"winAmt":-2147483648})",
                    makeCity(2147483647, "", "", 0, -2147483648)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RecordTest, WrongTypesInsideListsAndNestedRecords) {
    const auto s = fromJsonText<SettingsRecord>(R"({
    "boardVersion": "4",
    "isOnline": 1,
    "createdAt": 1700000000123,
    "updateData": {"version_code": 123, "isForceUpdate": true},
    "cities": [{"id": 1, "name": "A"}, "not a city", 17, null, {"id": "x", "name": "B"}],
    "playerNames": ["Ana", 5, "Bo"],
    "featured": "none",
    "limits": {"spins": 3, "shares": "five"}
  })");
    ASSERT_TRUE(s.has_value());
    // The default here is -1, not 0, and the text "4" is not converted.
    EXPECT_EQ(s->boardVersion, -1);
    EXPECT_FALSE(s->isOnline);
    EXPECT_EQ(s->createdAt, 1700000000123);
    EXPECT_EQ(s->updateData, (UpdateData{"", "", true}));
    // Of the five elements, the text, the number and the null are dropped. The object with a bad
    // id stays, with that member at its default. The count is asserted because the next lines
    // index the list.
    ASSERT_EQ(s->cities.size(), 2u);
    EXPECT_EQ(s->cities[0], makeCity(1, "A"));
    EXPECT_EQ(s->cities[1], (makeCity(0, "B")));
    EXPECT_EQ(s->playerNames, (std::vector<std::string>{"Ana", "Bo"}));
    EXPECT_FALSE(s->featured.has_value());
    EXPECT_EQ(s->limits, (std::map<std::string, int>{{"spins", 3}}));
}

TEST(RecordTest, ANonListWhereAListBelongsGivesAnEmptyList) {
    const auto s = fromJsonText<SettingsRecord>(R"({"cities": {"id": 1}, "playerNames": "Ana"})");
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->cities.empty());
    EXPECT_TRUE(s->playerNames.empty());
}

TEST(RecordTest, TextThatIsNoRecordGivesNone) {
    for (const char* text :
         {"", "   ", "{", "not json", "[1,2]", "42", "\"text\"", "null", "{\"id\":1} trailing"}) {
        std::string error;
        EXPECT_FALSE(fromJsonText<City>(text, &error).has_value()) << text;
        // "null" is valid JSON that holds no record, so it gives none without an error text; each
        // other entry must explain itself.
        EXPECT_EQ(error.empty(), std::string(text) == "null") << text << ": " << error;
    }
}

TEST(RecordTest, NlohmannConversionsUseTheSameLenientReader) {
    const nlohmann::json j = nlohmann::json::parse(R"([{"id":1,"name":2},{"id":"x","name":"B"}])");
    std::vector<City> cities;
    EXPECT_NO_THROW(cities = j.get<std::vector<City>>());
    EXPECT_EQ(cities, (std::vector<City>{makeCity(1), makeCity(0, "B")}));

    nlohmann::json written = sampleSettings();
    // The literal is split because a hex escape takes in every hex digit after it, and the "be" of
    // "benhavn" would count as two more.
    EXPECT_EQ(written.at("cities").at(1).at("name"),
              "K\xc3\xb8"
              "benhavn");
}

}  // namespace
}  // namespace tavu::testing

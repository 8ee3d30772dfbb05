// The qualification walk over stored results, and the catalogue's order.
#include "tournament/StageWalk.h"
#include "tournament/TournamentRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace tavu::tournament {
namespace {

// Three stages of two matches each, listed out of order; the matches of
// stage 20 too.
Tournament ladder() {
    // Match ids repeat from stage to stage, so a result can only be found by stage id and match id
    // together.
    auto match = [](int id, int order) { return InnerLevel{id, order, "M" + std::to_string(id), -1, -1, "easy"}; };
    Tournament t;
    t.id = 7;
    t.title = "Cup";
    // Each stage gives its id, order, title, the wins it needs, its description and its matches.
    // Ids 30, 10, 20 with orders 3, 1, 2 show that the walk goes by order and not by position in
    // the list.
    t.levels = {
        Level{30, 3, "Final", 1, "final desc", {match(1, 1), match(2, 2)}},
        Level{10, 1, "Qualifier", 2, "qualifier desc", {match(1, 1), match(2, 2)}},
        Level{20, 2, "Semi", 1, "semi desc", {match(2, 2), match(1, 1)}},
    };
    return t;
}

using Results = std::map<std::pair<int, int>, int>;  // (lvl_id, match_id) -> 1 lost, 2 won
constexpr int L = 1;
constexpr int W = 2;

// Hands the results to WalkStages as a lookup function. A missing pair gives nullopt, which means
// not played yet and is different from a lost match.
WalkResult walk(const Tournament& t, const Results& results) {
    return WalkStages(t, [&](int lvl, int match) -> std::optional<int> {
        auto it = results.find({lvl, match});
        if (it == results.end())
            return std::nullopt;
        return it->second;
    });
}

// What one stage should show. `texts` and `interactive` are read with the same index, so a case
// must give as many flags as texts; nullopt is a row without any text.
struct Expected {
    std::string header;
    StageColour colour;
    std::vector<std::optional<std::string>> texts;  // per match, display order
    std::vector<bool> interactive;
};

// Stored results and the stages they should lead to, the stages in walk order (10, 20, 30) and not
// in the order ladder() lists them.
struct WalkCase {
    const char* name;
    Results results;
    std::vector<Expected> stages;
    bool prizeDue;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walk, HeadersColoursAndRows) {
    const WalkCase& c = GetParam();
    const WalkResult r = walk(ladder(), c.results);
    // A fatal check, because the loop below indexes the expected stages by the actual count; the
    // check on the matches does the same for the rows.
    ASSERT_EQ(r.stages.size(), c.stages.size());
    for (std::size_t i = 0; i < r.stages.size(); ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        EXPECT_EQ(r.stages[i].header, c.stages[i].header);
        EXPECT_EQ(r.stages[i].colour, c.stages[i].colour);
        ASSERT_EQ(r.stages[i].matches.size(), c.stages[i].texts.size());
        for (std::size_t j = 0; j < r.stages[i].matches.size(); ++j) {
            EXPECT_EQ(r.stages[i].matches[j].text, c.stages[i].texts[j]) << "match " << j;
            EXPECT_EQ(r.stages[i].matches[j].interactive, c.stages[i].interactive[j]) << "match " << j;
        }
    }
    EXPECT_EQ(r.prizeDue, c.prizeDue);
}

// In this table `none` marks the rows of stages that are not open: they have no text and cannot be
// touched.
const std::optional<std::string> none;
const std::optional<std::string> play = "Play";
const std::optional<std::string> won = "Won";
const std::optional<std::string> failed = "Failed";

// A stage is judged only when all its matches have a result, and then by its wins against the
// number needed. In "second match first, still open" stage 10 has one win and one match left, so
// it stays blue. In "too few wins" it ends with 1 of 2, turns red and disqualifies both later
// stages. In "last stage won by a lost last match" stage 30 needs 1 and has 1, so the prize is due
// although its last match was lost.
INSTANTIATE_TEST_SUITE_P(
    Stages, Walk,
    ::testing::Values(
        WalkCase{"fresh",
                 {},
                 {{"qualifier desc", StageColour::Blue, {play, play}, {true, true}},
                  {"semi desc", StageColour::Blue, {none, none}, {false, false}},
                  {"final desc", StageColour::Blue, {none, none}, {false, false}}},
                 false},
        WalkCase{"second match first, still open",
                 {{{10, 2}, W}},
                 {{"qualifier desc", StageColour::Blue, {play, won}, {true, false}},
                  {"semi desc", StageColour::Blue, {none, none}, {false, false}},
                  {"final desc", StageColour::Blue, {none, none}, {false, false}}},
                 false},
        WalkCase{"too few wins",
                 {{{10, 1}, W}, {{10, 2}, L}},
                 {{"You are not qualified to Semi", StageColour::Red, {won, failed}, {false, false}},
                  {"Disqualified", StageColour::Red, {none, none}, {false, false}},
                  {"Disqualified", StageColour::Red, {none, none}, {false, false}}},
                 false},
        WalkCase{"qualified, next open in its own order",
                 {{{10, 1}, W}, {{10, 2}, W}, {{20, 2}, L}},
                 {{"You qualified to Semi", StageColour::Green, {won, won}, {false, false}},
                  {"semi desc", StageColour::Blue, {play, failed}, {true, false}},
                  {"final desc", StageColour::Blue, {none, none}, {false, false}}},
                 false},
        WalkCase{"last stage won by a lost last match",
                 {{{10, 1}, W}, {{10, 2}, W}, {{20, 1}, W}, {{20, 2}, L}, {{30, 1}, W}, {{30, 2}, L}},
                 {{"You qualified to Semi", StageColour::Green, {won, won}, {false, false}},
                  {"You qualified to Final", StageColour::Green, {won, failed}, {false, false}},
                  {"You won the Final", StageColour::Green, {won, failed}, {false, false}}},
                 true},
        WalkCase{"last stage lost",
                 {{{10, 1}, W}, {{10, 2}, W}, {{20, 1}, W}, {{20, 2}, W}, {{30, 1}, L}, {{30, 2}, L}},
                 {{"You qualified to Semi", StageColour::Green, {won, won}, {false, false}},
                  {"You qualified to Final", StageColour::Green, {won, won}, {false, false}},
                  {"You lost the Final", StageColour::Red, {failed, failed}, {false, false}}},
                 false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "too few
        // wins" becomes too_few_wins. Case names must still differ after the replacement.
        std::string name = info.param.name;
        // The cast below keeps a negative char from reaching isalnum, where it would be undefined
        // behaviour.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// With no match left to play, the stage is judged at once on zero wins: 0 is enough when 0 are
// needed, but not when 1 is.
TEST(WalkEdges, AnOpenStageWithoutMatchesCountsAsPlayedWithNoWins) {
    for (const auto& [mustWin, header, colour] :
         std::vector<std::tuple<int, std::string, StageColour>>{{0, "You qualified to Final", StageColour::Green},
                                                                {1, "You are not qualified to Final", StageColour::Red}}) {
        Tournament t;
        t.levels = {Level{1, 1, "Empty", mustWin, "empty desc", {}},
                    Level{2, 2, "Final", 0, "final desc", {InnerLevel{1, 1, "M", -1, -1, "hard"}}}};
        const WalkResult r = walk(t, {});
        EXPECT_EQ(r.stages[0].header, header);
        EXPECT_EQ(r.stages[0].colour, colour);
        // The Final has no results, so whether its match can be played depends only on the outcome
        // of the empty stage before it.
        EXPECT_EQ(r.stages[1].matches[0].interactive, mustWin == 0);
    }
}

// Any stored status closes the match, but only 2 counts as a win. With status 7 the stage ends
// with 0 of 1 wins, and as it is also the last stage its header says lost.
TEST(WalkEdges, AStoredStatusItDoesNotKnowIsShownAsPlayedWithoutAWin) {
    Tournament t;
    t.levels = {Level{1, 1, "Only", 1, "d", {InnerLevel{1, 1, "M", -1, -1, "easy"}}}};
    const WalkResult r = walk(t, {{{1, 1}, 7}});
    EXPECT_FALSE(r.stages[0].matches[0].interactive);
    EXPECT_EQ(r.stages[0].matches[0].text, std::nullopt);
    EXPECT_EQ(r.stages[0].header, "You lost the Only");
}

TEST(Catalogue, ChildrenReversedThenStablySortedByOrder) {
    // Read order (by "order", ties in key order): a(1) b(2) c(2) d(3); the
    // list reverses it and sorts stably, so c comes before b.
    const std::vector<std::string> children = {
        R"({"id":1,"title":"a","order":1})", R"({"id":2,"title":"b","order":2})",
        R"({"id":3,"title":"c","order":2})", "not json", R"({"id":4,"title":"d","order":3,"url":"http://x/p.png"})"};
    // Reversed, the readable children are d(3) c(2) b(2) a(1); the stable sort then gives a c b d,
    // ids 1 3 2 4. The text that is not JSON is left out without stopping the rest.
    const auto list = SortTournaments(children);
    std::vector<int> ids;
    for (const auto& t : list)
        ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 2, 4}));
    // A tournament without a url holds no value at all, not an empty string.
    EXPECT_FALSE(list[0].url.has_value());
    EXPECT_EQ(list[3].url, "http://x/p.png");
}

// Modes are matched exactly, including case, so "HARD" falls back to medium just as an empty mode
// does.
TEST(Catalogue, AnUnknownModePlaysAsMedium) {
    for (const auto& [mode, expected] : std::vector<std::pair<std::string, std::string>>{
             {"easy", "easy"}, {"hard", "hard"}, {"medium", "medium"}, {"HARD", "medium"}, {"", "medium"}}) {
        InnerLevel m;
        m.mode = mode;
        EXPECT_EQ(MatchDifficulty(m), expected) << mode;
    }
}

}  // namespace
}  // namespace tavu::tournament

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cpu/cpu_algorithm.h"
#include "rules/board_text.h"
#include "rules/move_rules.h"
#include "positions.h"

namespace tavu::cpu {
namespace {

using match::Beed;
using match::Board;
using match::kNoMove;
using match::MoveList;
using match::Seed;

Board B(const char* text) {
    const auto board = match::ParseBoardText(text);
    EXPECT_TRUE(board.has_value()) << text;
    return board.value_or(Board{});
}

std::string Describe(const std::optional<Beed>& move) {
    if (!move)
        return "none";
    return std::to_string(move->source) + ">" + std::to_string(move->destination);
}

// Hands out scripted offsets from the bottom of each requested range and
// remembers every range asked for. A draw beyond the script fails the test.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int> offsets = {}) : offsets_(std::move(offsets)) {}

    int Range(int minInclusive, int maxExclusive) override {
        ranges.emplace_back(minInclusive, maxExclusive);
        if (next_ >= offsets_.size()) {
            ADD_FAILURE() << "unexpected draw from [" << minInclusive << ", " << maxExclusive << ")";
            return minInclusive;
        }
        const int value = minInclusive + offsets_[next_++];
        EXPECT_LT(value, maxExclusive) << "scripted draw outside the range";
        return value;
    }

    std::vector<std::pair<int, int>> ranges;

private:
    std::vector<int> offsets_;
    std::size_t next_ = 0;
};

struct Turn {
    const char* board;
    Beed p1Prev;
    Beed p2Prev;
};

// One selection with the given draws; the draws asked for are kept.
struct Selection {
    std::optional<Beed> move;
    std::vector<std::pair<int, int>> ranges;
    bool reachedSearch;
    MinimaxAlgorithm::Move hint;
};

Selection Select(const Turn& turn, std::string_view difficulty, std::vector<int> draws = {}) {
    ScriptedRandom random(std::move(draws));
    CPUAlgorithm cpu(random);
    const auto move = cpu.TavuAlgorithm(B(turn.board), turn.p1Prev, turn.p2Prev, difficulty);
    return {move, random.ranges, cpu.reachedSearch(), cpu.miniMaxBestMove()};
}

const std::vector<std::string_view> kDifficulties = {GM_EASY, GM_MEDIUM, GM_HARD};

// ---- Choices that need no draw ----------------------------------------------

struct FixedCase {
    const char* name;
    Turn turn;
    std::vector<std::string_view> difficulties;
    Beed expected;
    bool reachesSearch;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << c.name;
}

class FixedChoiceTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedChoiceTest, ChoosesWithoutDrawing) {
    const FixedCase& c = GetParam();
    for (std::string_view difficulty : c.difficulties) {
        const Selection s = Select(c.turn, difficulty);
        EXPECT_EQ(Describe(s.move), Describe(c.expected)) << difficulty;
        EXPECT_TRUE(s.ranges.empty()) << difficulty;
        EXPECT_EQ(s.reachedSearch, c.reachesSearch) << difficulty;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cpu, FixedChoiceTest,
    testing::Values(
        // A winning move ends the selection before the search, at every level.
        FixedCase{"TakesTheWinningMove", {"22.1.1.12", {4, 3}, {2, 1}}, kDifficulties, {1, 4}, false},
        // P2 has four beads here so that two moves win: 3->0 (8-4-0) and 3->6
        // (6-4-2) from the same bead; the lower destination goes first.
        FixedCase{
            "LowestDestinationOfTwoWins", {".1222..12", kNoMove, kNoMove}, kDifficulties, {3, 0}, false},
        // 3->6 and 7->6 both complete 6-4-2; the lower source goes first.
        FixedCase{"LowestSourceOfTwoWins", {"1.222..21", kNoMove, kNoMove}, kDifficulties, {3, 6}, false},
        // One safe move (3->6) among three that let P1 win.
        FixedCase{"OnlySafeMove", {".21212.1.", {6, 4}, {4, 5}}, kDifficulties, {3, 6}, true},
        // Every safe move leaves the centre: they all stay candidates, and the
        // first one into the hint's column (2) wins.
        FixedCase{
            "HardLeavesTheCentreOnlyWhenItMust", {"21.22.11.", {5, 1}, {1, 0}}, {GM_HARD}, {4, 2}, true},
        // P1's best replies aim at 0, 2 and 8; of the moves into those
        // corners, 1->2 is the first in the hint's column 2 (1->0 comes before
        // it in scan order).
        FixedCase{"HardBlocksTheCornerP1AimsAt", {".2.21211.", {8, 4}, {2, 5}}, {GM_HARD}, {1, 2}, true},
        // Of the normal moves only 7->6 takes a corner P1 aims at; without
        // that step the column rule would pick 1->3.
        FixedCase{"HardBlockingBeatsTheColumn", {"121.1..22", {5, 4}, {4, 8}}, {GM_HARD}, {7, 6}, true},
        // Candidates 7->5 and 7->6; the hint's column is 0, so 7->6.
        FixedCase{"HardColumnHintOverOrder", {"211.2..21", {5, 1}, {3, 7}}, {GM_HARD}, {7, 6}, true},
        // Only corner moves that weaken the far corner are left (0->3, 2->5);
        // the column hint (2) still picks among them.
        FixedCase{"HardColumnHintAmongWeakMoves", {"212.2.11.", {3, 6}, {6, 4}}, {GM_HARD}, {2, 5}, true}),
    [](const testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

// ---- Random pools ------------------------------------------------------------

struct PoolCase {
    const char* name;
    Turn turn;
    std::string_view difficulty;
    std::vector<Beed> pool;  // the moves a uniform draw chooses among, in order
};

void PrintTo(const PoolCase& c, std::ostream* os) {
    *os << c.name;
}

class RandomPoolTest : public testing::TestWithParam<PoolCase> {};

TEST_P(RandomPoolTest, DrawsOnceUniformlyOverTheRightPool) {
    const PoolCase& c = GetParam();
    for (std::size_t k = 0; k < c.pool.size(); ++k) {
        const Selection s = Select(c.turn, c.difficulty, {static_cast<int>(k)});
        EXPECT_EQ(Describe(s.move), Describe(c.pool[k])) << "draw " << k;
        ASSERT_EQ(s.ranges.size(), 1u);
        EXPECT_EQ(s.ranges[0], std::make_pair(0, static_cast<int>(c.pool.size())));
    }
}

// P2 on 0, 1, 2; P1 on 3, 7, 8: five safe moves, three of them into the centre.
constexpr Turn kOpening{"2221...11", {6, 3}, kNoMove};
const std::vector<Beed> kOpeningSafe{{0, 4}, {1, 4}, {1, 5}, {2, 4}, {2, 5}};
// P2 on 2, 4, 5 may not play 5->7 again; every other move opens 8-4-0 for P1.
constexpr Turn kAllLose{"112.22..1", {3, 1}, {7, 5}};
const std::vector<Beed> kAllLoseMoves{{4, 3}, {4, 6}, {4, 7}};
// Six safe moves; hard keeps the centre bead and weighs 7->3 and 7->6,
// neither in the hint's column (2).
constexpr Turn kCentreHeld{"21..21.21", {2, 1}, {1, 4}};

INSTANTIATE_TEST_SUITE_P(
    Cpu, RandomPoolTest,
    testing::Values(PoolCase{"EasyAmongAllSafeMoves", kOpening, GM_EASY, kOpeningSafe},
                    PoolCase{"MediumAmongAllSafeMoves", kOpening, GM_MEDIUM, kOpeningSafe},
                    PoolCase{"HardAmongTheCentreMoves", kOpening, GM_HARD, {{0, 4}, {1, 4}, {2, 4}}},
                    PoolCase{"UnknownDifficultyPlaysEasy", kOpening, "timer", kOpeningSafe},
                    PoolCase{"EasyWhenEveryMoveLoses", kAllLose, GM_EASY, kAllLoseMoves},
                    PoolCase{"MediumWhenEveryMoveLoses", kAllLose, GM_MEDIUM, kAllLoseMoves},
                    PoolCase{"HardWhenEveryMoveLoses", kAllLose, GM_HARD, kAllLoseMoves},
                    PoolCase{"EasyMayMoveTheCentreBead",
                             kCentreHeld,
                             GM_EASY,
                             {{0, 3}, {4, 2}, {4, 3}, {4, 6}, {7, 3}, {7, 6}}},
                    PoolCase{"HardKeepsTheCentreBead", kCentreHeld, GM_HARD, {{7, 3}, {7, 6}}}),
    [](const testing::TestParamInfo<PoolCase>& info) { return std::string(info.param.name); });

// ---- The no-undo rule ---------------------------------------------------------

TEST(CpuNoUndoTest, NeverPlaysItsLastMoveBackEvenToWin) {
    // P2 on 2, 3, 4 came 6->3; 3->6 would complete 6-4-2.
    const Turn turn{"112221...", kNoMove, {6, 3}};
    const Turn sameWithoutHistory{"112221...", kNoMove, kNoMove};
    EXPECT_EQ(Describe(Select(sameWithoutHistory, GM_EASY).move), "3>6");
    for (std::string_view difficulty : kDifficulties) {
        for (std::uint64_t seed = 0; seed < 20; ++seed) {
            SeededRandom random(seed);
            CPUAlgorithm cpu(random);
            const auto move = cpu.TavuAlgorithm(B(turn.board), turn.p1Prev, turn.p2Prev, difficulty);
            ASSERT_TRUE(move.has_value());
            EXPECT_NE(*move, Beed(3, 6)) << difficulty << " seed " << seed;
            EXPECT_TRUE(match::IsLegalMove(B(turn.board), Seed::P2, *move, turn.p2Prev));
        }
    }
}

TEST(CpuNoMoveTest, GivesNoneWhenHemmedButStillRefreshesTheHint) {
    const Selection s = Select({"...111222", kNoMove, kNoMove}, GM_HARD);
    EXPECT_FALSE(s.move.has_value());
    EXPECT_TRUE(s.reachedSearch);
    EXPECT_EQ(s.hint, (MinimaxAlgorithm::Move{0, 0}));
}

// ---- The minimax hint ------------------------------------------------------------

TEST(CpuHintTest, RefreshedBySearchAndKeptAcrossAWinningTurn) {
    ScriptedRandom random({0});
    CPUAlgorithm cpu(random);
    cpu.TavuAlgorithm(B("2221...11"), {6, 3}, kNoMove, GM_EASY);
    ASSERT_TRUE(cpu.reachedSearch());
    MinimaxAlgorithm::Grid grid = MinimaxAlgorithm::GridFromBoard(B("2221...11"));
    const MinimaxAlgorithm::Move hint = MinimaxAlgorithm::findBestMove(grid);
    EXPECT_EQ(cpu.miniMaxBestMove(), hint);

    cpu.TavuAlgorithm(B("22.1.1.12"), {4, 3}, {2, 1}, GM_EASY);  // wins with 1->4
    EXPECT_FALSE(cpu.reachedSearch());
    EXPECT_EQ(cpu.miniMaxBestMove(), hint);
}

// ---- Steps on their own ---------------------------------------------------------

TEST(CpuStepTest, CornerSourceWeakensOnlyWhenTheFarCornerIsNotP2s) {
    ScriptedRandom random;
    CPUAlgorithm cpu(random);
    // P2 on the opposite corners 0 and 8; 6 is P1's, 2 is empty.
    cpu.SetPosition(B("2.....1.2"), kNoMove, kNoMove, GM_HARD);
    const std::vector<std::pair<int, bool>> expected = {{0, false}, {1, false}, {2, true},
                                                        {3, false}, {4, false}, {5, false},
                                                        {6, true},  {7, false}, {8, false}};
    for (auto [source, weakens] : expected)
        EXPECT_EQ(cpu.IsSourceDecreaseWinningProbability(source), weakens) << source;
}

TEST(CpuStepTest, PlayerForecastPrefersWinningThenNormalThenUnsafeMoves) {
    ScriptedRandom random;
    CPUAlgorithm cpu(random);
    // P1 on 0, 4 and 7: 7->8 wins on 8-4-0 at once.
    cpu.SetPosition(B("12.212.1."), kNoMove, kNoMove, GM_HARD);
    auto forecast = cpu.PlayerAlgorithm();
    ASSERT_TRUE(forecast.has_value());
    EXPECT_EQ(std::vector<Beed>(forecast->begin(), forecast->end()), (std::vector<Beed>{{7, 8}}));

    // Hemmed on the top row: no forecast at all, so no blocking pool either.
    cpu.SetPosition(B("111222..."), kNoMove, kNoMove, GM_HARD);
    EXPECT_FALSE(cpu.PlayerAlgorithm().has_value());
    MoveList any;
    any.push_back({3, 6});
    EXPECT_FALSE(cpu.PFA4(any).has_value());
}

TEST(CpuStepTest, ReplyCheckIsFalseWhenP1CannotMoveAtAll) {
    ScriptedRandom random;
    CPUAlgorithm cpu(random);
    cpu.SetPosition(B("111222..."), kNoMove, kNoMove, GM_HARD);
    EXPECT_FALSE(cpu.CheckOpponentWonByThisMove());
    cpu.SetPosition(match::StartingBoard(), kNoMove, kNoMove, GM_HARD);
    EXPECT_TRUE(cpu.CheckOpponentWonByThisMove());
}

// ---- Over many positions ------------------------------------------------------------

// An oracle built from the rules alone: the computer's moves that win at
// once, and those after which P1 has no winning reply.
struct Oracle {
    std::vector<Beed> winning, safe, losing;
};

Oracle Classify(const positions::Position& p) {
    Oracle o;
    for (Beed move : match::LegalMoves(p.players, Seed::P2, p.p2PrevMoveObj)) {
        Board after = p.players;
        after[move.source] = Seed::EMPTY;
        after[move.destination] = Seed::P2;
        if (match::Won(after, Seed::P2, p.p1PrevMoveObj, move)) {
            o.winning.push_back(move);
            continue;
        }
        bool p1Wins = false;
        for (Beed reply : match::LegalMoves(after, Seed::P1, p.p1PrevMoveObj)) {
            Board next = after;
            next[reply.source] = Seed::EMPTY;
            next[reply.destination] = Seed::P1;
            p1Wins = p1Wins || match::Won(next, Seed::P1, reply, move);
        }
        (p1Wins ? o.losing : o.safe).push_back(move);
    }
    return o;
}

bool Contains(const std::vector<Beed>& moves, Beed move) {
    return std::find(moves.begin(), moves.end(), move) != moves.end();
}

class CpuCorpusTest : public ::testing::Test {
protected:
    static const std::vector<positions::Position>& Corpus() {
        static const auto positions = positions::MidGamePositions(600, 99);
        return positions;
    }
};

TEST_F(CpuCorpusTest, EveryChoiceFollowsThePoolsOfTheRules) {
    ASSERT_GE(Corpus().size(), 500u);
    for (const auto& p : Corpus()) {
        const Oracle o = Classify(p);
        for (std::string_view difficulty : kDifficulties) {
            SeededRandom random(17);
            CPUAlgorithm cpu(random);
            const auto move = cpu.TavuAlgorithm(p.players, p.p1PrevMoveObj, p.p2PrevMoveObj, difficulty);
            const std::string where = p.Describe() + " " + std::string(difficulty);
            // Simulations leave the working copies exactly as loaded.
            EXPECT_EQ(cpu.players(), p.players) << where;
            EXPECT_EQ(cpu.p1PrevMove(), p.p1PrevMoveObj) << where;
            EXPECT_EQ(cpu.p2PrevMove(), p.p2PrevMoveObj) << where;
            if (!o.winning.empty()) {
                EXPECT_EQ(move, o.winning.front()) << where;
                EXPECT_FALSE(cpu.reachedSearch()) << where;
                continue;
            }
            EXPECT_TRUE(cpu.reachedSearch()) << where;
            ASSERT_TRUE(move.has_value()) << where;
            EXPECT_TRUE(Contains(o.safe.empty() ? o.losing : o.safe, *move))
                << where << " " << Describe(move);
        }
    }
}

TEST_F(CpuCorpusTest, HardTakesTheCentreAndKeepsItWhenItCan) {
    for (const auto& p : Corpus()) {
        const Oracle o = Classify(p);
        if (!o.winning.empty() || o.safe.size() < 2)
            continue;
        SeededRandom random(5);
        CPUAlgorithm cpu(random);
        const auto move = cpu.TavuAlgorithm(p.players, p.p1PrevMoveObj, p.p2PrevMoveObj, GM_HARD);
        ASSERT_TRUE(move.has_value());
        const bool centreMove =
            std::any_of(o.safe.begin(), o.safe.end(), [](Beed m) { return m.destination == 4; });
        const bool offCentreMove =
            std::any_of(o.safe.begin(), o.safe.end(), [](Beed m) { return m.source != 4; });
        if (centreMove) {
            EXPECT_EQ(move->destination, 4) << p.Describe();
        }
        if (offCentreMove) {
            EXPECT_NE(move->source, 4) << p.Describe();
        }
    }
}

TEST_F(CpuCorpusTest, MediumChoosesExactlyAsEasy) {
    for (const auto& p : Corpus()) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            SeededRandom easyRandom(seed), mediumRandom(seed);
            CPUAlgorithm easy(easyRandom), medium(mediumRandom);
            EXPECT_EQ(easy.TavuAlgorithm(p.players, p.p1PrevMoveObj, p.p2PrevMoveObj, GM_EASY),
                      medium.TavuAlgorithm(p.players, p.p1PrevMoveObj, p.p2PrevMoveObj, GM_MEDIUM))
                << p.Describe() << " seed " << seed;
        }
    }
}

TEST_F(CpuCorpusTest, SameSeedSameChoice) {
    for (const auto& p : Corpus()) {
        SeededRandom a(42), b(42);
        CPUAlgorithm first(a), second(b);
        EXPECT_EQ(first.TavuAlgorithm(p.players, p.p1PrevMoveObj, p.p2PrevMoveObj, GM_HARD),
                  second.TavuAlgorithm(p.players, p.p1PrevMoveObj, p.p2PrevMoveObj, GM_HARD));
    }
}

}  // namespace
}  // namespace tavu::cpu

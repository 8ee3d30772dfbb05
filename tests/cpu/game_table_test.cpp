// The solved game's table against the move generator itself: counts made by
// brute force, a plain search to a small depth, positions valued by hand and
// the consistency of every value with the values its moves lead to.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "cpu/cpu_algorithm.h"
#include "cpu/random_source.h"
#include "cpu/solver/game_table.h"
#include "rules/board_text.h"
#include "rules/move_rules.h"

namespace {

using namespace tavu::solver;
using tavu::match::Beed;
using tavu::match::kNoMove;

const GameTable& Table() {
    return GameTable::Instance();
}

// Builds a position from nine marks, point 0 first, with '1' for P1, '2' for P2 and '.' for an
// empty point. The parse result is dereferenced unchecked, so the text must be a valid board.
// Without previous moves, no way back is barred.
Position At(const char* board, Seed toMove, Beed p1Prev = kNoMove, Beed p2Prev = kNoMove) {
    return {*tavu::match::ParseBoardText(board), toMove, p1Prev, p2Prev};
}

// The side on turn is bound only by its own last move, which it may not undo at once.
Beed PrevOf(const Position& p) {
    return p.toMove == Seed::P1 ? p.p1PrevMoveObj : p.p2PrevMoveObj;
}

// The mover comes from p, because in next the turn has already passed to the other side.
bool WinsAtOnce(const Position& p, Beed move) {
    const Position next = AfterMove(p, move);
    return tavu::match::Won(next.players, p.toMove, next.p1PrevMoveObj, next.p2PrevMoveObj);
}

using Key = std::tuple<std::string, int, int, int, int, int>;
// Both previous moves belong to the key, since the same board can have different legal moves, and
// so a different value, depending on them.
Key KeyOf(const Position& p) {
    return {tavu::match::BoardText(p.players), int(p.toMove), p.p1PrevMoveObj.source,
            p.p1PrevMoveObj.destination, p.p2PrevMoveObj.source, p.p2PrevMoveObj.destination};
}

// Exact value when the game ends within `depth` plies with best play.
std::optional<Value> Search(const Position& p, int depth) {
    // A side without a move has lost at any depth, so this comes before the depth check.
    const auto moves = tavu::match::LegalMoves(p.players, p.toMove, PrevOf(p));
    if (moves.empty())
        return Value{Outcome::Loss, 0};
    for (Beed move : moves)
        if (WinsAtOnce(p, move))
            return Value{Outcome::Win, 1};
    if (depth <= 1)
        return std::nullopt;
    // next is valued for the opponent, so its loss is a win here, one ply longer: a reply lost in
    // 2 makes a win in 3. The winner takes the smallest count and the loser the largest.
    std::optional<int> fastestWin;
    int slowestLoss = 0;
    bool allLose = true;
    for (Beed move : moves) {
        const auto next = Search(AfterMove(p, move), depth - 1);
        if (next && next->outcome == Outcome::Loss)
            fastestWin = std::min(fastestWin.value_or(next->plies + 1), next->plies + 1);
        else if (next && next->outcome == Outcome::Win)
            slowestLoss = std::max(slowestLoss, next->plies + 1);
        else
            allLose = false;
    }
    // An unresolved sibling does not matter here: if it wins at all, it does so beyond the depth
    // searched, hence more slowly.
    if (fastestWin)
        return Value{Outcome::Win, *fastestWin};
    // A single unresolved reply clears allLose, so a loss is reported only when every move leads
    // to a win for the opponent.
    if (allLose)
        return Value{Outcome::Loss, slowestLoss};
    return std::nullopt;
}

// Walks all positions reachable from both starts, using a stack and a set of keys, and compares
// the tallies by outcome with the table's own count.
TEST(GameTableTest, ReachableCountsMatchABruteForceWalkOfTheMoveGenerator) {
    std::set<Key> seen;
    std::vector<Position> stack;
    for (Seed first : {Seed::P1, Seed::P2}) {
        seen.insert(KeyOf(StartPosition(first)));
        stack.push_back(StartPosition(first));
    }
    ValueCounts counts;
    while (!stack.empty()) {
        const Position p = stack.back();
        stack.pop_back();
        ++counts.positions;
        const Value value = *Table().ValueOf(p);
        ++(value.outcome == Outcome::Win ? counts.wins : value.outcome == Outcome::Loss ? counts.losses
                                                                                          : counts.draws);
        for (Beed move : tavu::match::LegalMoves(p.players, p.toMove, PrevOf(p))) {
            if (WinsAtOnce(p, move))
                continue;  // the game is over
            const Position next = AfterMove(p, move);
            // Marking the key as seen when it is pushed, not when it is popped, keeps a position
            // reached by two routes from being counted twice.
            if (seen.insert(KeyOf(next)).second)
                stack.push_back(next);
        }
    }
    const ValueCounts table = Table().ReachableCounts();
    EXPECT_EQ(table.positions, counts.positions);
    EXPECT_EQ(table.wins, counts.wins);
    EXPECT_EQ(table.losses, counts.losses);
    EXPECT_EQ(table.draws, counts.draws);
    EXPECT_EQ(table.wins + table.losses + table.draws, table.positions);
}

TEST(GameTableTest, EveryPositionIsStoredOnceAndFindsItself) {
    std::set<Key> keys;
    std::size_t n = 0;
    Table().ForEach([&](const Position& p, Value value) {
        ASSERT_EQ(Table().ValueOf(p), value);
        keys.insert(KeyOf(p));
        ++n;
    });
    // As many distinct keys as visits means that no position was visited twice.
    EXPECT_EQ(keys.size(), n);
    EXPECT_EQ(n, Table().positionCount());
    const ValueCounts all = Table().AllCounts();
    EXPECT_EQ(all.positions, n);
    EXPECT_EQ(all.wins + all.losses + all.draws, n);
}

// A win in n has a move to a loss in n - 1 (or wins at once), and none
// faster; a loss in n has only moves to wins, the slowest in n - 1; a draw
// has a move to a draw and none to a loss.
TEST(GameTableTest, EveryValueFollowsFromTheValuesOfItsMoves) {
    std::size_t checked = 0;
    Table().ForEach([&](const Position& p, Value value) {
        const auto moves = Table().RankedMoves(p);
        ++checked;
        if (moves.empty()) {
            ASSERT_EQ(value, (Value{Outcome::Loss, 0})) << tavu::match::BoardText(p.players);
            return;
        }
        // Neighbours are compared, not all pairs: with no move better than the one before it, the
        // front move is the best and its value must equal the position's.
        for (std::size_t i = 1; i < moves.size(); ++i)
            ASSERT_FALSE(Better(moves[i].value, moves[i - 1].value)) << "best first";
        ASSERT_EQ(moves.front().value, value) << tavu::match::BoardText(p.players);
        for (const ValuedMove& m : moves)
            ASSERT_TRUE(tavu::match::IsLegalMove(p.players, p.toMove, m.move, PrevOf(p)));
    });
    EXPECT_EQ(checked, Table().positionCount());
}

TEST(GameTableTest, ValuesAgreeWithAPlainSearchToSmallDepths) {
    constexpr int kDepth = 5;
    int resolved = 0;
    // A stride of 211 samples the table, as a search five plies deep costs far more than a lookup.
    for (std::size_t i = 0; i < Table().positionCount(); i += 211) {
        const Position p = Table().PositionAt(i);
        const Value value = Table().ValueAt(i);
        const auto found = Search(p, kDepth);
        // Search can settle only wins and losses within kDepth, so a draw or a win in 7 must come
        // back as nullopt.
        if (value.outcome != Outcome::Draw && value.plies <= kDepth) {
            ASSERT_TRUE(found.has_value()) << i;
            EXPECT_EQ(*found, value) << i;
            ++resolved;
        } else {
            EXPECT_FALSE(found.has_value()) << i << ": the search ends a game the table does not";
        }
    }
    // Guards against a sample in which hardly any position is decided within five plies.
    EXPECT_GT(resolved, 100);
}

struct HandCase {
    const char* name;
    Position position;
    Value value;
    std::optional<Beed> best;  // the first move, when only one is best
};

class GameTableHandTest : public testing::TestWithParam<HandCase> {};

TEST_P(GameTableHandTest, ValueAndBestMove) {
    const HandCase& c = GetParam();
    // Comparing the optional itself lets a position missing from the table fail the check instead
    // of being dereferenced.
    EXPECT_EQ(Table().ValueOf(c.position), c.value);
    const auto moves = Table().RankedMoves(c.position);
    if (c.best) {
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.front().move, *c.best);
        EXPECT_EQ(Table().Rate(c.position, *c.best), MoveRating::Best);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hand, GameTableHandTest,
    testing::Values(
        // Both starts are draws.
        HandCase{"StartP1", StartPosition(Seed::P1), {Outcome::Draw, 0}, std::nullopt},
        HandCase{"StartP2", StartPosition(Seed::P2), {Outcome::Draw, 0}, std::nullopt},
        // 8 -> 4 completes 6, 4, 2.
        HandCase{"DiagonalInOne", At("2.1..2121", Seed::P1, {1, 2}, {4, 5}), {Outcome::Win, 1}, Beed(8, 4)},
        // 8 -> 5 leaves P2 on 0, 1, 2 without a move.
        HandCase{"BlockInOne", At("22211...1", Seed::P1), {Outcome::Win, 1}, Beed(8, 5)},
        // P2 on its home row behind P1's row: no move, lost.
        HandCase{"Blocked", At("222111...", Seed::P2), {Outcome::Loss, 0}, std::nullopt}),
    [](const testing::TestParamInfo<HandCase>& info) { return std::string(info.param.name); });

TEST(GameTableTest, OutsideTheTable) {
    // Two beads a side, or nobody on turn, has no value. The empty list for four beads a side
    // looks like that of a blocked position, so only ValueOf tells unknown from lost.
    EXPECT_FALSE(Table().ValueOf(At("22..11...", Seed::P1)).has_value());
    EXPECT_FALSE(Table().ValueOf(At("222...111", Seed::EMPTY)).has_value());
    EXPECT_TRUE(Table().RankedMoves(At("2222.1111", Seed::P1)).empty());
    // 2 -> 1 undoes P1's last move: not legal, so not rated.
    EXPECT_FALSE(Table().Rate(At("2.1..2121", Seed::P1, {1, 2}, {4, 5}), Beed(2, 1)).has_value());
    // A previous move whose bead stands elsewhere cannot matter.
    EXPECT_EQ(Table().ValueOf(At("222...111", Seed::P1, {4, 3})), Table().ValueOf(StartPosition(Seed::P1)));
}

TEST(GameTableTest, RatingsCompareThePlayedValueWithTheBest) {
    // Counts per rating, indexed by the enumerator's number, which must therefore lie in 0 to 2.
    int seen[3] = {0, 0, 0};
    for (std::size_t i = 0; i < Table().positionCount(); i += 97) {
        const Position p = Table().PositionAt(i);
        const auto moves = Table().RankedMoves(p);
        if (moves.empty())
            continue;
        const Value best = moves.front().value;
        for (const ValuedMove& m : moves) {
            // With a best value of win in 3, another win in 3 is Best, a win in 5 is Good and a
            // draw is Mistake.
            const MoveRating expected = m.value == best                     ? MoveRating::Best
                                        : m.value.outcome == best.outcome ? MoveRating::Good
                                                                          : MoveRating::Mistake;
            ASSERT_EQ(Table().Rate(p, m.move), expected);
            ++seen[int(expected)];
        }
        // A skip is valued like a move into the same board with the other side on turn.
        const Value skipped = Backed(*Table().ValueOf(AfterSkip(p)));
        // An empty move stands for a skip; it is Best when no real move beats it, even if it only
        // ties.
        const auto skip = Table().Rate(p, std::nullopt);
        ASSERT_TRUE(skip.has_value());
        EXPECT_EQ(*skip == MoveRating::Best, !Better(best, skipped));
    }
    // Each rating has to occur in the sample, or the comparison above would leave one untested.
    EXPECT_GT(seen[int(MoveRating::Best)], 0);
    EXPECT_GT(seen[int(MoveRating::Good)], 0);
    EXPECT_GT(seen[int(MoveRating::Mistake)], 0);
}

// The perfect side never loses from either start against the computer's
// three strengths; a game still going at the move cap is not lost.
TEST(GameTableTest, PerfectPlayNeverLosesToTheComputer) {
    constexpr int kMoveCap = 200;
    for (const char* difficulty : {"easy", "medium", "hard"}) {
        for (std::uint64_t seed = 1; seed <= 25; ++seed) {
            for (Seed first : {Seed::P1, Seed::P2}) {
                // Each game gets its own seeded source, so a failure can be replayed from the
                // difficulty, seed and first side in its message.
                tavu::cpu::SeededRandom random(seed);
                tavu::cpu::CPUAlgorithm cpu(random);
                Position p = StartPosition(first);
                bool perfectLost = false;
                for (int ply = 0; ply < kMoveCap; ++ply) {
                    std::optional<Beed> move;
                    if (p.toMove == Seed::P1) {
                        const auto moves = Table().RankedMoves(p);
                        if (!moves.empty())
                            move = moves.front().move;
                    } else {
                        move = cpu.TavuAlgorithm(p.players, p.p1PrevMoveObj, p.p2PrevMoveObj, difficulty);
                    }
                    // The side on turn loses when it has no move, so only P1 being stuck counts
                    // against the perfect side.
                    if (!move) {
                        perfectLost = p.toMove == Seed::P1;
                        break;
                    }
                    ASSERT_TRUE(tavu::match::IsLegalMove(p.players, p.toMove, *move, PrevOf(p)));
                    // The win test and the mover are both taken from p before AfterMove overwrites
                    // it with the opponent on turn.
                    const bool won = WinsAtOnce(p, *move);
                    const Seed mover = p.toMove;
                    p = AfterMove(p, *move);
                    if (won) {
                        perfectLost = mover == Seed::P2;
                        break;
                    }
                }
                EXPECT_FALSE(perfectLost) << difficulty << " seed " << seed << " first " << int(first);
            }
        }
    }
}

}  // namespace

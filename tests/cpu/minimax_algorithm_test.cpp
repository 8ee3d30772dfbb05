/*
 * Pins down a minimax search on a 3 by 3 grid in which only the two diagonals score: 10 when x
 * fills one, -10 when o does, 0 otherwise. Grids are written as three strings, searched or
 * evaluated, and compared with values worked out by hand. The search plays x, writes trial marks
 * into the grid it is given and takes them back, so the tests also compare the grid before and
 * after. A board of points maps to the grid with P2 as x and P1 as o.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cpu/minimax_algorithm.h"
#include "rules/board_text.h"

namespace tavu::cpu {
namespace {

using Grid = MinimaxAlgorithm::Grid;
using Move = MinimaxAlgorithm::Move;

// Three rows of three marks, e.g. G("xox", "oox", "___").
Grid G(const char* r0, const char* r1, const char* r2) {
    Grid grid{};
    const char* rows[] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            grid[i][j] = static_cast<char16_t>(rows[i][j]);
    return grid;
}

struct SearchCase {
    const char* name;
    Grid grid;
    Move best;
    int bestValue;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SearchCase; without it a failure would print the raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class FindBestMoveTest : public testing::TestWithParam<SearchCase> {};

TEST_P(FindBestMoveTest, SuggestsTheCellAndLogsItsValue) {
    const SearchCase& c = GetParam();
    // A copy, because the search writes to the grid and c is const.
    Grid grid = c.grid;
    std::vector<std::string> lines;
    // The callback copies each line, as a string_view does not own the text behind it.
    const Move best =
        MinimaxAlgorithm::findBestMove(grid, [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(best, c.best) << best.row << "," << best.col;
    // The expected vector has one element, so a second log line would fail the case too.
    EXPECT_EQ(lines, std::vector<std::string>{
                         "The value of the best Move is : " + std::to_string(c.bestValue) + "\n\n"});
    EXPECT_EQ(grid, c.grid) << "the search must restore every cell";
}

// Equal values keep the first cell in row order. A full grid offers none, which leaves the move at
// -1, -1 and the value at -1000.
INSTANTIATE_TEST_SUITE_P(Minimax, FindBestMoveTest,
                         testing::Values(
                             // Computer on 0 1 2, human on 6 7 8: nothing can score, first empty cell.
                             SearchCase{"StartingPosition", G("xxx", "___", "ooo"), {1, 0}, 0},
                             SearchCase{"AllCellsScoreZero", G("xox", "oox", "___"), {2, 0}, 0},
                             // Only [2][2] completes x's main diagonal at once; the earlier cells let
                             // 'o' block it.
                             SearchCase{"CompletesADiagonal", G("xoo", "ox_", "x__"), {2, 2}, 10},
                             // [2][0] and [2][2] both complete a diagonal: the earlier one is kept.
                             SearchCase{"EarliestOfTwoWinningCells", G("xox", "oxo", "_o_"), {2, 0}, 10},
                             // 'o' holds the centre and [2][0]: 'x' on [0][0] or [2][2] leaves
                             // [0][2] to complete o's anti-diagonal; only [0][2] holds to a draw.
                             SearchCase{"EveryCellLosesButOne", G("_x_", "xox", "oo_"), {0, 2}, 0},
                             SearchCase{"FullGridHasNoMove", G("xox", "oxo", "oxo"), {-1, -1}, -1000}),
                         [](const testing::TestParamInfo<SearchCase>& info) {
                             return std::string(info.param.name);
                         });

struct EvaluateCase {
    const char* name;
    Grid grid;
    int score;
};

void PrintTo(const EvaluateCase& c, std::ostream* os) {
    *os << c.name;
}

class EvaluateTest : public testing::TestWithParam<EvaluateCase> {};

TEST_P(EvaluateTest, ScoresOnlyTheDiagonals) {
    EXPECT_EQ(MinimaxAlgorithm::evaluate(GetParam().grid), GetParam().score);
}

// Three in a row or column count for nothing here, unlike in tic-tac-toe: "xxx" on top scores 0.
INSTANTIATE_TEST_SUITE_P(Minimax, EvaluateTest,
                         testing::Values(EvaluateCase{"MainDiagonalX", G("x_o", "_x_", "o_x"), 10},
                                         EvaluateCase{"AntiDiagonalO", G("x_o", "_o_", "o_x"), -10},
                                         EvaluateCase{"AntiDiagonalX", G("__x", "_x_", "x__"), 10},
                                         EvaluateCase{"RowIsNothing", G("xxx", "o_o", "___"), 0},
                                         EvaluateCase{"ColumnIsNothing", G("x_o", "x_o", "x__"), 0},
                                         EvaluateCase{"EmptyGrid", G("___", "___", "___"), 0}),
                         [](const testing::TestParamInfo<EvaluateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MinimaxTest, GridFollowsThePointNumbering) {
    const auto board = match::ParseBoardText("2.1.2.1.2");
    ASSERT_TRUE(board);
    // Point n lands in row n / 3, column n % 3: the 1 on point 6 becomes o at [2][0].
    EXPECT_EQ(MinimaxAlgorithm::GridFromBoard(*board), G("x_o", "_x_", "o_x"));
}

TEST(MinimaxTest, MovesLeftWhileAnyCellIsEmpty) {
    // One empty cell, here [2][2], is enough.
    EXPECT_TRUE(MinimaxAlgorithm::isMovesLeft(G("xox", "oxo", "ox_")));
    EXPECT_FALSE(MinimaxAlgorithm::isMovesLeft(G("xox", "oxo", "oxo")));
}

TEST(MinimaxTest, MinimaxDoesNotRewardAQuickerWin) {
    // x wins at once on [2][2]; the score is 10 whatever the depth.
    Grid grid = G("xoo", "ox_", "___");
    // The second argument is the depth, and true puts x on move.
    EXPECT_EQ(MinimaxAlgorithm::minimax(grid, 0, true), 10);
    EXPECT_EQ(MinimaxAlgorithm::minimax(grid, 5, true), 10);
    EXPECT_EQ(grid, G("xoo", "ox_", "___"));
}

}  // namespace
}  // namespace tavu::cpu

/*
 * Checks the board's geometry against a second, hand-written list of its lines, so that a slip in
 * the library's own table cannot confirm itself. IsValidMove is compared with that list for every
 * pair, and the neighbour lists and the half-turn are then compared with IsValidMove. The first
 * test therefore carries the others: if it fails, their results say little. The last test pins
 * which side starts on which row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "rules/board.h"

namespace tavu::match {
namespace {

// The board's lines written out as the game describes them, independent of
// the table inside the library.
const std::vector<std::pair<int, int>> kLines = {
    // sides of the four small squares
    {0, 1},
    {1, 2},
    {3, 4},
    {4, 5},
    {6, 7},
    {7, 8},
    {0, 3},
    {3, 6},
    {1, 4},
    {4, 7},
    {2, 5},
    {5, 8},
    // half-diagonals through the centre
    {0, 4},
    {4, 8},
    {2, 4},
    {4, 6},
    // the diamond through the side midpoints
    {1, 3},
    {1, 5},
    {3, 7},
    {5, 7}};

// Each line is listed once, so both directions are tried: {0, 1} also answers for 1 to 0.
bool OnALine(int a, int b) {
    return std::any_of(kLines.begin(), kLines.end(), [&](auto line) {
        return (line.first == a && line.second == b) || (line.first == b && line.second == a);
    });
}

TEST(AdjacencyTest, EveryPairIncludingOffBoardNumbersMatchesTheTwentyLines) {
    ASSERT_EQ(kLines.size(), 20u);
    // Runs two numbers past each end of 0 to 8, so off-board values are tried as source, as
    // destination and as both.
    for (int a = -2; a <= 10; ++a)
        for (int b = -2; b <= 10; ++b)
            EXPECT_EQ(IsValidMove(a, b), IsPoint(a) && IsPoint(b) && OnALine(a, b)) << a << " -> " << b;
}

TEST(AdjacencyTest, NeighboursAreAscendingAndAgreeWithIsValidMove) {
    for (int p = 0; p < kPointCount; ++p) {
        const auto neighbours = Neighbours(p);
        EXPECT_TRUE(std::is_sorted(neighbours.begin(), neighbours.end())) << p;
        std::set<int> expected;
        for (int q = 0; q < kPointCount; ++q)
            if (IsValidMove(p, q))
                expected.insert(q);
        EXPECT_EQ(std::set<int>(neighbours.begin(), neighbours.end()), expected) << p;
    }
    // The numbers just outside the board give an empty list.
    EXPECT_TRUE(Neighbours(-1).empty());
    EXPECT_TRUE(Neighbours(9).empty());
}

TEST(AdjacencyTest, NoLineJoinsTwoCornersOrACornerToAFarMidpoint) {
    const std::vector<std::pair<int, int>> refused = {
        {0, 2}, {0, 6}, {0, 8}, {2, 6}, {2, 8}, {6, 8},  // corner to corner
        {0, 5}, {0, 7}, {2, 3}, {2, 7}, {6, 1}, {6, 5},
        {8, 1}, {8, 3}, {1, 7}, {3, 5}};  // straight across the centre without stopping
    for (auto [a, b] : refused)
        EXPECT_FALSE(IsValidMove(a, b)) << a << " -> " << b;
}

// The half-turn sends p to 8 - p, so 0 and 8 swap and the centre 4 stays. Turning the board must
// not change which moves exist.
TEST(MirrorTest, HalfTurnMapsPointsLinesAndWinningLinesOntoThemselves) {
    for (int p = 0; p < kPointCount; ++p) {
        EXPECT_EQ(MirrorPoint(p), 8 - p);
        EXPECT_EQ(MirrorPoint(MirrorPoint(p)), p);
        for (int q = 0; q < kPointCount; ++q)
            EXPECT_EQ(IsValidMove(p, q), IsValidMove(MirrorPoint(p), MirrorPoint(q))) << p << "," << q;
    }
    for (const auto& line : kWinningLines) {
        // Compared as sets because the turn reverses the order: 0, 4, 8 becomes 8, 4, 0.
        std::set<int> points(line.begin(), line.end());
        std::set<int> mirrored;
        for (int p : line)
            mirrored.insert(MirrorPoint(p));
        EXPECT_EQ(points, mirrored);
    }
}

TEST(MirrorTest, NoneStaysNoneAndMovesMirrorBothEnds) {
    EXPECT_EQ(MirrorPoint(-1), -1);
    EXPECT_EQ(MirrorPoint(9), -1);
    EXPECT_EQ(MirroredBeed(Beed(7, 4)), Beed(1, 4));
    // Both ends turn separately: 8 - 6 = 2 and 8 - 3 = 5.
    EXPECT_EQ(MirroredBeed(Beed(6, 3)), Beed(2, 5));
    EXPECT_EQ(MirroredBeed(kNoMove), kNoMove);
}

TEST(BoardTest, StartingBoardHasP2OnTopRowP1OnBottomRow) {
    const Board board = StartingBoard();
    for (int p : {0, 1, 2})
        EXPECT_EQ(board[p], Seed::P2);
    for (int p : {3, 4, 5})
        EXPECT_EQ(board[p], Seed::EMPTY);
    for (int p : {6, 7, 8})
        EXPECT_EQ(board[p], Seed::P1);
}

}  // namespace
}  // namespace tavu::match

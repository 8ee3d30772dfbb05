/*
 * Checks the move rules with tables of small boards, each row being one named test. A board text
 * goes through B into a Board, which is handed to the rule functions together with a side and its
 * previous move. The same rules are approached from several ends: the verdict on one move, the
 * list of all moves, the blocked test, the win test and the highlight. Where two functions must
 * agree, a test calls both on the same board, so a change to one rule usually shows up in several
 * tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "rules/board_text.h"
#include "rules/move_rules.h"

namespace tavu::match {
namespace {

// A text that cannot be parsed fails the test but still yields a default Board, so the caller
// carries on without touching an empty optional.
Board B(const char* text) {
    const auto board = ParseBoardText(text);
    EXPECT_TRUE(board.has_value()) << text;
    return board.value_or(Board{});
}

// Keeps the order of the list, so comparing with an expected vector checks the sequence as well as
// the contents.
std::vector<Beed> ToVector(const MoveList& moves) {
    return {moves.begin(), moves.end()};
}

std::string Describe(Beed move) {
    return std::to_string(move.source) + ">" + std::to_string(move.destination);
}

// ---- Refusals ---------------------------------------------------------------

struct VerdictCase {
    // Becomes part of the test's name, so it must be unique within its table and use only letters,
    // digits and underscores.
    const char* name;
    const char* board;
    Beed move;
    // The last move made by the same side, or kNoMove. It matters only when the new move is its
    // exact reverse.
    Beed prev;
    MoveVerdict verdict;
    const char* messageKey;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const VerdictCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveVerdictTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(MoveVerdictTest, RefusesWithTheRightReason) {
    const VerdictCase& c = GetParam();
    const Board board = B(c.board);
    const MoveVerdict verdict = CheckPlayerMove(board, c.move, c.prev);
    EXPECT_EQ(verdict, c.verdict);
    EXPECT_EQ(RefusalMessageKey(verdict), c.messageKey);
    // Only Legal counts as valid. SamePoint is refused as well, even though it shares kNoKey with
    // the legal moves.
    EXPECT_EQ(IsValidPlayerMove(board, c.move, c.prev), c.verdict == MoveVerdict::Legal);
}

constexpr const char* kNoKey = "";
constexpr const char* kInvalid = "INVALID_MOVE_MSG";
constexpr const char* kPrevious = "PREVIOUS_MOVE_MSG";

// The rows also fix which reason wins when several apply. {-1, -1} gives SamePoint, so equal ends
// take precedence over being off the board. Moving 4 to 7 after 7 to 4 gives PreviousMove while 7
// is empty, but InvalidMove once a bead stands there.
INSTANTIATE_TEST_SUITE_P(
    Rules, MoveVerdictTest,
    testing::Values(
        VerdictCase{"OpeningMoveForward", "222...111", {7, 4}, kNoMove, MoveVerdict::Legal, kNoKey},
        VerdictCase{"OntoOwnBead", "222...111", {6, 7}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"OntoOpponentBead", "22...2111", {8, 5}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"OntoItsOwnPointIsSilent", "222...111", {7, 7}, kNoMove, MoveVerdict::SamePoint, kNoKey},
        VerdictCase{"CornerToCorner", "2...1....", {0, 2}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"CornerToFarCorner", "2...1....", {0, 8}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"AcrossTheCentre", ".2.......", {1, 7}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"AcrossTheMiddleRow", "...1.....", {3, 5}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"ShortDiagonalUp", ".2.......", {1, 3}, kNoMove, MoveVerdict::Legal, kNoKey},
        VerdictCase{"ShortDiagonalDown", ".....1...", {5, 7}, kNoMove, MoveVerdict::Legal, kNoKey},
        // P1 has played 7->4.
        VerdictCase{
            "StraightBackIsRefused", "222.1.1.1", {4, 7}, {7, 4}, MoveVerdict::PreviousMove, kPrevious},
        VerdictCase{"SameBeadElsewhereIsLegal", "222.1.1.1", {4, 3}, {7, 4}, MoveVerdict::Legal, kNoKey},
        // P1 has since played 6->3: the way back to 7 is open again.
        VerdictCase{"BackAfterAnotherMoveIsLegal", "22211...1", {4, 7}, {6, 3}, MoveVerdict::Legal, kNoKey},
        // The way back is occupied now: the occupied point is reported first.
        VerdictCase{"BackOntoOccupiedPoint", "22..1.12.", {4, 7}, {7, 4}, MoveVerdict::InvalidMove, kInvalid},
        // Numbers off the board never reach the board.
        VerdictCase{"SourceOffBoard", "222...111", {-1, 3}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"DestinationOffBoard", "222...111", {8, 9}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"DestinationNone", "222...111", {7, -1}, kNoMove, MoveVerdict::InvalidMove, kInvalid},
        VerdictCase{"NoMoveAtAll", "222...111", {-1, -1}, kNoMove, MoveVerdict::SamePoint, kNoKey}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// ---- Legal moves --------------------------------------------------------------

struct LegalMovesCase {
    const char* name;
    const char* board;
    Seed side;
    Beed prev;
    // Ordered by source and then by destination, both ascending. A row in any other order fails
    // even when its moves are right.
    std::vector<Beed> moves;
};

void PrintTo(const LegalMovesCase& c, std::ostream* os) {
    *os << c.name;
}

class LegalMovesTest : public testing::TestWithParam<LegalMovesCase> {};

// Works in both directions: each listed move must pass the single-move checks, and each move left
// out must fail them. A move missing from both the list and the row is therefore still noticed.
TEST_P(LegalMovesTest, ListsEveryLegalMoveInScanOrder) {
    const LegalMovesCase& c = GetParam();
    const Board board = B(c.board);
    const MoveList moves = LegalMoves(board, c.side, c.prev);
    EXPECT_EQ(ToVector(moves), c.moves);
    for (Beed move : moves) {
        EXPECT_TRUE(IsValidPlayerMove(board, move, c.prev)) << Describe(move);
        EXPECT_TRUE(IsLegalMove(board, c.side, move, c.prev)) << Describe(move);
    }
    // Every other pair from one of the side's beads is refused by the full check.
    for (int s = 0; s < kPointCount; ++s) {
        // IsValidPlayerMove is not told whose turn it is, so a move of the other side's bead could
        // rightly pass. Only beads of the tested side can be expected to fail.
        if (board[s] != c.side)
            continue;
        // Includes d equal to s: staying in place is never in the list and must be refused too.
        for (int d = 0; d < kPointCount; ++d) {
            const Beed move(s, d);
            if (std::find(c.moves.begin(), c.moves.end(), move) == c.moves.end()) {
                EXPECT_FALSE(IsValidPlayerMove(board, move, c.prev)) << Describe(move);
            }
        }
    }
}

// In P1AfterSevenToFour, P1 holds 4, 6 and 8, and 3, 5 and 7 are empty. The centre could reach all
// three, but 4 to 7 reverses 7 to 4 and drops out, which leaves six moves. 6 to 7 and 8 to 7 stay,
// because the rule bars that one move and not the point.
INSTANTIATE_TEST_SUITE_P(
    Rules, LegalMovesTest,
    testing::Values(LegalMovesCase{"P1FromTheStart",
                                   "222...111",
                                   Seed::P1,
                                   kNoMove,
                                   {{6, 3}, {6, 4}, {7, 3}, {7, 4}, {7, 5}, {8, 4}, {8, 5}}},
                    LegalMovesCase{"P2FromTheStart",
                                   "222...111",
                                   Seed::P2,
                                   kNoMove,
                                   {{0, 3}, {0, 4}, {1, 3}, {1, 4}, {1, 5}, {2, 4}, {2, 5}}},
                    LegalMovesCase{"P1AfterSevenToFour",
                                   "222.1.1.1",
                                   Seed::P1,
                                   {7, 4},
                                   {{4, 3}, {4, 5}, {6, 3}, {6, 7}, {8, 5}, {8, 7}}},
                    LegalMovesCase{"P2WithABeadOnTheCentre",
                                   "22..2.1.1",
                                   Seed::P2,
                                   kNoMove,
                                   {{0, 3}, {1, 2}, {1, 3}, {1, 5}, {4, 2}, {4, 3}, {4, 5}, {4, 7}}},
                    LegalMovesCase{"Hemmed", "111222...", Seed::P1, kNoMove, {}},
                    LegalMovesCase{"NoBeads", "222......", Seed::P1, kNoMove, {}}),
    [](const testing::TestParamInfo<LegalMovesCase>& info) { return std::string(info.param.name); });

// ---- Blocked test and win test --------------------------------------------------

struct BlockedCase {
    const char* name;
    const char* board;
    Seed side;
    Beed prev;
    // True when no legal move is left, which includes a side with no beads.
    bool blocked;
};

void PrintTo(const BlockedCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockedTest : public testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedTest, BlockedExactlyWhenNoLegalMoveIsLeft) {
    const BlockedCase& c = GetParam();
    const Board board = B(c.board);
    // Read the result as "is blocked": it is false for the starting board and true for
    // "111222...", where every neighbour of P1's beads is occupied.
    EXPECT_EQ(CheckPlayerHasAnyMove(board, c.side, c.prev), c.blocked);
    EXPECT_EQ(LegalMoves(board, c.side, c.prev).empty(), c.blocked);
}

// In "12..2....", P1's bead on 0 has the neighbours 1, 3 and 4, of which only 3 is empty. Having
// come from 3 it may not return, so P1 is blocked; having come from 4 it may go to 3.
INSTANTIATE_TEST_SUITE_P(
    Rules, BlockedTest,
    testing::Values(BlockedCase{"StartIsOpen", "222...111", Seed::P1, kNoMove, false},
                    BlockedCase{"P1HemmedOnTheTopRow", "111222...", Seed::P1, kNoMove, true},
                    BlockedCase{"P2HemmedOnTheBottomRow", "...111222", Seed::P2, kNoMove, true},
                    // One bead, one way out, and that way is straight back (fewer beads
                    // than in a match: with three each a side never has exactly one move).
                    BlockedCase{"OnlyWayOutIsStraightBack", "12..2....", Seed::P1, {3, 0}, true},
                    BlockedCase{"SameWayOutAfterAnotherMove", "12..2....", Seed::P1, {4, 0}, false},
                    BlockedCase{"NoBeadsCountsAsBlocked", "222......", Seed::P1, kNoMove, true}),
    [](const testing::TestParamInfo<BlockedCase>& info) { return std::string(info.param.name); });

struct WonCase {
    const char* name;
    const char* board;
    Seed mover;
    // Used when P2 is the mover, to decide whether P1 still has a move. p2Prev does the same for
    // P1 as the mover.
    Beed p1Prev;
    Beed p2Prev;
    bool won;
};

void PrintTo(const WonCase& c, std::ostream* os) {
    *os << c.name;
}

class WonTest : public testing::TestWithParam<WonCase> {};

// A side wins by holding a diagonal or by leaving the other side without a legal move. Rows and
// columns do not count, so three beads on 3, 4 and 5 are no win.
TEST_P(WonTest, WinsOnADiagonalOrByBlocking) {
    const WonCase& c = GetParam();
    EXPECT_EQ(Won(B(c.board), c.mover, c.p1Prev, c.p2Prev), c.won);
}

// The last row leaves 2, 4 and 6 all empty. A plain comparison of those points with the mover
// would match for EMPTY, so that value has to be excluded separately. In
// UsesTheBlockedSidesPreviousMove, {3, 0} is passed as P2's move, so it does not stop P1 from
// going 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Rules, WonTest,
    testing::Values(WonCase{"P1OnSixFourTwo", "221.1.12.", Seed::P1, kNoMove, kNoMove, true},
                    WonCase{"P1OnEightFourZero", "1.2.1.221", Seed::P1, kNoMove, kNoMove, true},
                    WonCase{"P1OnTheMiddleRowIsNoWin", "22.111..2", Seed::P1, kNoMove, kNoMove, false},
                    WonCase{"P1OnTheMiddleColumnIsNoWin", "21221..1.", Seed::P1, kNoMove, kNoMove, false},
                    WonCase{"P2OnEightFourZero", "2.1.2.112", Seed::P2, kNoMove, kNoMove, true},
                    // The other side's diagonal does not count for the mover.
                    WonCase{"OpponentsDiagonalIsNotMine", "2.1.2.112", Seed::P1, kNoMove, kNoMove, false},
                    WonCase{"P2WinsByHemmingP1", "111222...", Seed::P2, kNoMove, kNoMove, true},
                    WonCase{"HemmedSideMovingDoesNotWin", "111222...", Seed::P1, kNoMove, kNoMove, false},
                    // P1's lone bead on 0 came from 3 and can only go back there.
                    WonCase{"P2WinsWhenP1CanOnlyGoBack", "12..2....", Seed::P2, {3, 0}, kNoMove, true},
                    WonCase{"P2DoesNotWinWhenP1MayGoThere", "12..2....", Seed::P2, {4, 0}, kNoMove, false},
                    // The blocked test uses the other side's previous move, not the mover's.
                    WonCase{"UsesTheBlockedSidesPreviousMove", "12..2....", Seed::P2, kNoMove, {3, 0}, false},
                    WonCase{"EmptyNeverWinsEvenOnAnEmptyDiagonal", "22.1.1.12", Seed::EMPTY, kNoMove, kNoMove,
                            false}),
    [](const testing::TestParamInfo<WonCase>& info) { return std::string(info.param.name); });

// ---- Reachable highlight ---------------------------------------------------------

std::vector<int> LitPoints(const std::array<bool, kPointCount>& lit) {
    // Collects the indexes in ascending order, so the expected lists must be ascending too.
    std::vector<int> points;
    for (int p = 0; p < kPointCount; ++p)
        if (lit[p])
            points.push_back(p);
    return points;
}

TEST(ReachableHighlightTest, LightsEmptyNeighboursOfTheSidesBeads) {
    EXPECT_EQ(LitPoints(ReachableHighlights(StartingBoard(), Seed::P1, kNoMove)),
              (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(LitPoints(ReachableHighlights(StartingBoard(), Seed::P2, kNoMove)),
              (std::vector<int>{3, 4, 5}));
    // Points 3, 4 and 5 hold EMPTY and have empty neighbours, so treating EMPTY like a player
    // would light them.
    EXPECT_TRUE(LitPoints(ReachableHighlights(StartingBoard(), Seed::EMPTY, kNoMove)).empty());
}

// The highlight is stricter than the move rules: it passes over the whole bead that moved last,
// while the rules bar only that bead's way back.
TEST(ReachableHighlightTest, TheBeadMovedLastLightsNothingAtAll) {
    // P1 on 0, 5, 8; P2 on 2, 4, 6. The bead on 0 could reach 1 and 3.
    const Board board = B("1.2.212.1");
    // The bead on 0 lights 1 and 3, the one on 5 lights 1 and 7, and the one on 8 lights 7. Only 3
    // depends on a single bead, which is why it is the point that goes dark below.
    EXPECT_EQ(LitPoints(ReachableHighlights(board, Seed::P1, kNoMove)), (std::vector<int>{1, 3, 7}));
    // After 3->0 only the way back (0->3) is illegal, yet 3 goes dark too; 1
    // stays lit through the bead on 5.
    EXPECT_EQ(LitPoints(ReachableHighlights(board, Seed::P1, {3, 0})), (std::vector<int>{1, 7}));
    // The bead on 0 may still move to 1 although it lights nothing itself, so the highlight cannot
    // stand in for the legality check.
    EXPECT_TRUE(IsValidPlayerMove(board, {0, 1}, {3, 0}));
}

}  // namespace
}  // namespace tavu::match

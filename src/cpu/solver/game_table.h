#pragma once
// The game solved: the exact value of every position for the side to move,
// found by retrograde analysis over the whole state space.
//
// A position is the board (three beads a side), the side to move and both
// sides' previous moves (the no-reversal rule). Its value for the side to
// move is a win or a loss in a number of plies with best play, or a draw by
// endless play. A side to move without a legal move has lost (0 plies), as
// the rules score a block; a move that completes a diagonal or blocks the
// other side wins in 1 ply.
//
// The table uses no rules of its own: the moves come from LegalMoves and a
// move's win from Won (rules/move_rules.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "rules/board.h"

namespace tavu::solver {

using match::Beed;
using match::Board;
using match::Seed;

struct Position {
    Board players{};
    Seed toMove = Seed::P1;
    Beed p1PrevMoveObj = match::kNoMove;
    Beed p2PrevMoveObj = match::kNoMove;

    friend bool operator==(const Position&, const Position&) = default;
};

// The starting board with `firstMover` to move and no previous moves.
Position StartPosition(Seed firstMover);

// The position after `side`'s move (which must be legal): the bead moves, the
// side's previous move becomes `move`, the other side is to move.
Position AfterMove(const Position& position, Beed move);

// The position after a skipped turn: the same board and previous moves, the
// other side to move.
Position AfterSkip(const Position& position);

enum class Outcome : std::uint8_t { Draw, Win, Loss };

// A value for one side. `plies` counts the moves of both sides until the
// game ends with best play; 0 for a draw.
struct Value {
    Outcome outcome = Outcome::Draw;
    int plies = 0;

    friend bool operator==(const Value&, const Value&) = default;
};

// The value for the side that moved into a position of value `next` (valued
// for the side then to move): a loss in n becomes a win in n + 1, and so on.
Value Backed(Value next);

// True when `a` is better than `b` for the same side: any win beats a draw,
// which beats any loss; a faster win and a slower loss are better.
bool Better(Value a, Value b);

// "win", "loss" or "draw".
std::string_view OutcomeName(Outcome outcome);

struct ValuedMove {
    Beed move;
    Value value;  // for the side that makes the move
};

// How a played move (or a skip) compares with the best the side had.
enum class MoveRating : std::uint8_t {
    Best,     // the best value there was (among wins, the fastest)
    Good,     // keeps the value: a slower win, a quicker loss
    Mistake,  // a win turned into a draw or loss, a draw into a loss
};

std::string_view RatingName(MoveRating rating);

// How many positions of each value a set holds.
struct ValueCounts {
    std::size_t positions = 0;
    std::size_t wins = 0;
    std::size_t losses = 0;
    std::size_t draws = 0;
};

class GameTable {
public:
    // The table of the run, built on first use (about a tenth of a second)
    // and kept. Safe to call from any thread.
    static const GameTable& Instance();

    // Builds a fresh table.
    GameTable();
    GameTable(const GameTable&) = delete;
    GameTable& operator=(const GameTable&) = delete;
    GameTable(GameTable&&) noexcept;
    ~GameTable();

    // The value of `position` for the side to move; none when the board does
    // not hold exactly three beads of each side or the side to move is EMPTY.
    // A previous move that could never be reversed (its bead is elsewhere, or
    // its way back is no line) counts as no previous move.
    std::optional<Value> ValueOf(const Position& position) const;

    // Every legal move of the side to move, valued for that side, best first
    // (equal values keep the move generator's order). Empty for a blocked side
    // or a position outside the table.
    std::vector<ValuedMove> RankedMoves(const Position& position) const;

    // The rating of `move` (none: a skipped turn) played in `position`; none
    // when the position is outside the table or the move is not legal there.
    std::optional<MoveRating> Rate(const Position& position, std::optional<Beed> move) const;

    // Every position in the table, with the counts of its values.
    ValueCounts AllCounts() const;
    // The positions reachable from the two starts by legal moves (a position
    // after a winning move ends the game and is not counted).
    ValueCounts ReachableCounts() const;

    std::size_t positionCount() const;
    // The table's own memory (values and the build's lookup tables).
    std::size_t memoryBytes() const;
    // Wall-clock seconds the build took.
    double buildSeconds() const;

    // Calls `visit` with every position of the table and its value.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (std::size_t i = 0; i < positionCount(); ++i)
            visit(PositionAt(i), ValueAt(i));
    }

    Position PositionAt(std::size_t index) const;
    Value ValueAt(std::size_t index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavu::solver

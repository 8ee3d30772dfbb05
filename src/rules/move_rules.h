#pragma once
// The rules of a move: legality with its refusal reason, the legal moves of a
// side in scan order, the blocked test, the win test and the reachable
// highlight. Pure functions of the board and the sides' previous moves; the
// match controller owns the state and shows the messages.

#include <array>
#include <string_view>

#include "rules/board.h"

namespace tavu::match {

// Why a proposed move is refused, in the order the checks run.
enum class MoveVerdict {
    Legal,
    // Dropped on the point it came from: refused silently (log "Invalid move !!").
    SamePoint,
    // Destination occupied, or no line joins the two points: "INVALID_MOVE_MSG".
    InvalidMove,
    // The exact reverse of the side's previous move: "PREVIOUS_MOVE_MSG".
    PreviousMove,
};

// The localisation key of the message shown for a refusal; empty for Legal
// and for SamePoint (no message, only the log line).
std::string_view RefusalMessageKey(MoveVerdict verdict);

// The diagnostic log line of a silent refusal.
inline constexpr std::string_view kSamePointLogLine = "Invalid move !!";

// True when `move` exactly undoes `prevMoveObj`.
constexpr bool IsReverseOf(Beed move, Beed prevMoveObj) {
    return move.source == prevMoveObj.destination && move.destination == prevMoveObj.source;
}

// Full legality of a side's proposed move against that side's previous move.
// Does not check that the source holds the side's bead (the input layer only
// lets a player lift his own beads). Numbers outside 0..8 are refused as
// InvalidMove.
MoveVerdict CheckPlayerMove(const Board& players, Beed playerMove, Beed prevMoveObj);

// CheckPlayerMove(...) == MoveVerdict::Legal.
bool IsValidPlayerMove(const Board& players, Beed playerMove, Beed prevMoveObj);

// True when `side` may play `move`: the source holds `side`, the destination
// is empty, a line joins them and it is not the reverse of `prevMoveObj`.
bool IsLegalMove(const Board& players, Seed side, Beed move, Beed prevMoveObj);

// Every legal move of `side`, sources 0..8 ascending and, for each source,
// destinations 0..8 ascending.
MoveList LegalMoves(const Board& players, Seed side, Beed prevMoveObj);

// True when `opponent` is blocked, that is, has NO legal move (the name reads
// the other way round). A side with no bead on the board is blocked.
bool CheckPlayerHasAnyMove(const Board& players, Seed opponent, Beed prevMoveObj);

// The win test for `currPlayer`, the side that has just moved: its three beads
// on 6-4-2 or 8-4-0, or else the other side blocked against its own previous
// move. EMPTY never wins.
bool Won(const Board& players, Seed currPlayer, Beed p1PrevMoveObj, Beed p2PrevMoveObj);

// The points whose reachable highlight is on for `player` (CheckToEnableBg):
// every empty point joined to one of its beads, except that the bead which
// made the previous move shows no highlights at all. EMPTY lights nothing.
std::array<bool, kPointCount> ReachableHighlights(const Board& players, Seed player, Beed prevMoveObj);

}  // namespace tavu::match

/*
 * Decides which moves a side may play and whether a side has won. The legality tests combine the
 * board's lines, an empty destination and the ban on undoing the side's own previous move.
 * CheckPlayerMove gives the reason for a refusal, LegalMoves lists the moves, and Won tries the
 * winning lines before it asks whether the other side is blocked. No state is kept here, so
 * callers pass in the previous moves.
 */
#include "rules/move_rules.h"

namespace tavu::match {

std::string_view RefusalMessageKey(MoveVerdict verdict) {
    switch (verdict) {
        case MoveVerdict::InvalidMove:
            return "INVALID_MOVE_MSG";
        case MoveVerdict::PreviousMove:
            return "PREVIOUS_MOVE_MSG";
        case MoveVerdict::Legal:
        case MoveVerdict::SamePoint:
            break;
    }
    return {};
}

MoveVerdict CheckPlayerMove(const Board& players, Beed playerMove, Beed prevMoveObj) {
    if (playerMove.source == playerMove.destination)
        return MoveVerdict::SamePoint;
    // IsValidMove first: it also keeps the destination read inside the board.
    if (!IsValidMove(playerMove.source, playerMove.destination) ||
        players[playerMove.destination] != Seed::EMPTY)
        return MoveVerdict::InvalidMove;
    // After 4 to 1, the move 1 to 4 is refused. kNoMove, -1 to -1, can match nothing here, since
    // both points are known to be on the board by now.
    if (IsReverseOf(playerMove, prevMoveObj))
        return MoveVerdict::PreviousMove;
    return MoveVerdict::Legal;
}

bool IsValidPlayerMove(const Board& players, Beed playerMove, Beed prevMoveObj) {
    return CheckPlayerMove(players, playerMove, prevMoveObj) == MoveVerdict::Legal;
}

bool IsLegalMove(const Board& players, Seed side, Beed move, Beed prevMoveObj) {
    // IsValidMove comes first so that both board reads after it stay within 0..8.
    return IsValidMove(move.source, move.destination) && players[move.source] == side &&
           players[move.destination] == Seed::EMPTY && !IsReverseOf(move, prevMoveObj);
}

MoveList LegalMoves(const Board& players, Seed side, Beed prevMoveObj) {
    MoveList moves;
    for (int source = 0; source < kPointCount; ++source) {
        if (players[source] != side)
            continue;
        // Neighbours are ascending, so this is the 0..8 destination scan.
        for (int destination : Neighbours(source)) {
            Beed move(source, destination);
            if (players[destination] == Seed::EMPTY && !IsReverseOf(move, prevMoveObj))
                moves.push_back(move);
        }
    }
    return moves;
}

bool CheckPlayerHasAnyMove(const Board& players, Seed opponent, Beed prevMoveObj) {
    for (int source = 0; source < kPointCount; ++source) {
        if (players[source] != opponent)
            continue;
        // One open move settles it; the result is true only when the whole scan finds none.
        for (int destination : Neighbours(source))
            if (players[destination] == Seed::EMPTY && !IsReverseOf(Beed(source, destination), prevMoveObj))
                return false;
    }
    return true;
}

bool Won(const Board& players, Seed currPlayer, Beed p1PrevMoveObj, Beed p2PrevMoveObj) {
    // Checked before the lines: a diagonal of empty points is no win for anyone.
    if (currPlayer == Seed::EMPTY)
        return false;
    for (const auto& line : kWinningLines)
        if (players[line[0]] == currPlayer && players[line[1]] == currPlayer &&
            players[line[2]] == currPlayer)
            return true;
    // The opponent is tested against its own previous move, so it counts as blocked even when its
    // one free step would be the way back.
    if (currPlayer == Seed::P1)
        return CheckPlayerHasAnyMove(players, Seed::P2, p2PrevMoveObj);
    if (currPlayer == Seed::P2)
        return CheckPlayerHasAnyMove(players, Seed::P1, p1PrevMoveObj);
    return false;
}

std::array<bool, kPointCount> ReachableHighlights(const Board& players, Seed player, Beed prevMoveObj) {
    std::array<bool, kPointCount> lit{};
    if (player == Seed::EMPTY)
        return lit;
    for (int source = 0; source < kPointCount; ++source) {
        // With kNoMove the destination is -1, which equals no source, so no bead is left out.
        if (players[source] != player || source == prevMoveObj.destination)
            continue;
        for (int destination : Neighbours(source))
            if (players[destination] == Seed::EMPTY)
                lit[destination] = true;
    }
    return lit;
}

}  // namespace tavu::match

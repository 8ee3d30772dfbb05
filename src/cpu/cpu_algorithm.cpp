/*
 * Picks P2's move by playing each candidate on the working board and narrowing the survivors step
 * by step. TavuAlgorithm loads the position, sorts the moves by their immediate outcome and
 * refreshes the hint; PFA2 tests P1's replies, PFA3 ranks by the points a move leaves and enters,
 * and PFA4 compares with P1's own best moves. The steps share the board, both previous moves and
 * the hint, so the position must be loaded first and the hint refreshed before ColumnRule reads
 * it.
 */
#include "cpu/cpu_algorithm.h"

#include <cassert>
#include <string>

#include "rules/move_rules.h"

namespace tavu::cpu {

using match::Beed;
using match::Board;
using match::MoveList;
using match::Seed;

// One simulated move of `side`: the source empties, the destination takes the
// side's bead and the move becomes the side's previous move, until the end of
// the scope restores the two points and the previous move exactly.
class CPUAlgorithm::Simulation {
public:
    // The old values are captured in the initialiser list, before the body overwrites them.
    // Members initialise in declaration order, so savedPrev_ has to stay declared after prev_, the
    // reference it copies from.
    Simulation(CPUAlgorithm& cpu, Seed side, Beed move)
        : cpu_(cpu),
          move_(move),
          source_(cpu.players_[move.source]),
          destination_(cpu.players_[move.destination]),
          prev_(cpu.PrevMoveOf(side)),
          savedPrev_(prev_) {
        cpu_.players_[move.source] = Seed::EMPTY;
        cpu_.players_[move.destination] = side;
        prev_ = move;
    }
    // Running in a destructor, the undo also covers an early return from inside a loop. Nested
    // simulations unwind innermost first, which brings back the outer simulated position and then
    // the loaded one.
    ~Simulation() {
        cpu_.players_[move_.destination] = destination_;
        cpu_.players_[move_.source] = source_;
        prev_ = savedPrev_;
    }
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

private:
    CPUAlgorithm& cpu_;
    Beed move_;
    Seed source_;
    Seed destination_;
    Beed& prev_;
    Beed savedPrev_;
};

CPUAlgorithm::CPUAlgorithm(RandomSource& random, DiagnosticLog log) : random_(random), log_(std::move(log)) {
    players_.fill(Seed::EMPTY);
}

void CPUAlgorithm::SetPosition(const Board& players, Beed p1PrevMove, Beed p2PrevMove,
                               std::string_view gameModeDifficulty) {
    players_ = players;
    p1PrevMove_ = p1PrevMove;
    p2PrevMove_ = p2PrevMove;
    if (gameModeDifficulty == GM_HARD)
        difficulty_ = Difficulty::Hard;
    else if (gameModeDifficulty == GM_MEDIUM)
        difficulty_ = Difficulty::Medium;
    else
        difficulty_ = Difficulty::Easy;
}

// Returns a reference to the stored field, which lets Simulation overwrite and later restore it in
// place.
Beed& CPUAlgorithm::PrevMoveOf(Seed side) {
    assert(side != Seed::EMPTY && "only a side moves");
    return side == Seed::P1 ? p1PrevMove_ : p2PrevMove_;
}

void CPUAlgorithm::Log(std::string_view line) const {
    if (log_)
        log_(line);
}

void CPUAlgorithm::LogCount(std::string_view label, std::size_t count) const {
    if (log_)
        log_(std::string(label) + std::to_string(count));
}

bool CPUAlgorithm::Won(Seed currPlayer) const {
    return match::Won(players_, currPlayer, p1PrevMove_, p2PrevMove_);
}

bool CPUAlgorithm::IsOpponentAlgorithm(bool isMaximizing) {
    const Seed side = isMaximizing ? Seed::P2 : Seed::P1;
    // The legal moves are computed once, before the first simulation alters the board or the
    // previous move.
    for (Beed move : match::LegalMoves(players_, side, PrevMoveOf(side))) {
        Simulation simulated(*this, side, move);
        if (Won(side))
            return true;
    }
    return false;
}

bool CPUAlgorithm::CheckOpponentWonByThisMove() {
    const MoveList replies = match::LegalMoves(players_, Seed::P1, p1PrevMove_);
    // A P1 without replies gives false, the same answer as a winning reply, so PFA2 would file
    // such a move in its stupidPool.
    if (replies.empty())
        return false;
    for (Beed reply : replies) {
        Simulation simulated(*this, Seed::P1, reply);
        if (Won(Seed::P1))
            return false;
    }
    return true;
}

// Opposite corners add up to 8, so source 2 is checked against point 6. Leaving 2 gives false
// while P2 holds 6 and true otherwise; edges and the centre give false.
bool CPUAlgorithm::IsSourceDecreaseWinningProbability(int source) const {
    switch (source) {
        case 0:
            return players_[8] != Seed::P2;
        case 2:
            return players_[6] != Seed::P2;
        case 6:
            return players_[2] != Seed::P2;
        case 8:
            return players_[0] != Seed::P2;
        default:
            return false;
    }
}

std::optional<MoveList> CPUAlgorithm::PlayerAlgorithm() {
    MoveList winning, normal, unsafe;
    for (Beed move : match::LegalMoves(players_, Seed::P1, p1PrevMove_)) {
        Simulation simulated(*this, Seed::P1, move);
        // P1's win is tested before P2's answer, so a winning move is never filed as unsafe. The
        // P2 check runs inside this simulation and therefore sees the board after P1's move.
        if (Won(Seed::P1))
            winning.push_back(move);
        else if (IsOpponentAlgorithm(true))
            unsafe.push_back(move);
        else
            normal.push_back(move);
    }
    if (!winning.empty())
        return winning;
    if (!normal.empty())
        return normal;
    if (!unsafe.empty())
        return unsafe;
    return std::nullopt;
}

void CPUAlgorithm::FindMinMaxMove() {
    MinimaxAlgorithm::Grid grid = MinimaxAlgorithm::GridFromBoard(players_);
    miniMaxBestMove_ = MinimaxAlgorithm::findBestMove(grid, log_);
    // The two numbers are the row and column of one suggested cell, point row * 3 + col, not the
    // two ends of a move.
    if (log_)
        log_("Minimax Suggested best move => Source : " + std::to_string(miniMaxBestMove_.row) +
             ", Des : " + std::to_string(miniMaxBestMove_.col));
}

Beed CPUAlgorithm::PickAtRandom(const MoveList& pool) {
    assert(!pool.empty() && "a draw needs a move to draw");
    // The upper bound of Range is exclusive, so a pool of three draws index 0, 1 or 2.
    return pool[static_cast<std::size_t>(random_.Range(0, static_cast<int>(pool.size())))];
}

Beed CPUAlgorithm::ColumnRule(const MoveList& pool) {
    // The first match wins without using a draw. With the hint at row 0, column 2, that is the
    // first move into 2, 5 or 8; a hint column of -1 matches nothing and leads to the random draw.
    for (Beed move : pool)
        if (move.destination % 3 == miniMaxBestMove_.col)
            return move;
    return PickAtRandom(pool);
}

std::optional<Beed> CPUAlgorithm::PFA2(const MoveList& cpuMoves) {
    MoveList normalPool, stupidPool;
    for (Beed move : cpuMoves) {
        Simulation simulated(*this, Seed::P2, move);
        if (CheckOpponentWonByThisMove())
            normalPool.push_back(move);
        else
            stupidPool.push_back(move);
    }
    // The fallback keeps a non-empty input from ending without a move: when no move passes the
    // reply test, the choice is made among those that failed it.
    const MoveList& pool = normalPool.empty() ? stupidPool : normalPool;
    if (pool.empty())
        return std::nullopt;
    if (pool.size() == 1)
        return pool.front();
    if (difficulty_ == Difficulty::Hard) {
        Log("PFA2 CPU Mode HARD");
        return PFA3(pool);
    }
    return PickAtRandom(pool);
}

std::optional<Beed> CPUAlgorithm::PFA3(const MoveList& cpuMoves) {
    // Moves that would vacate the centre, point 4, are dropped unless there are no others. In that
    // case they all stay, and the source test below sends them to stupidPool.
    MoveList fineTunedMoves;
    for (Beed move : cpuMoves)
        if (move.source != 4)
            fineTunedMoves.push_back(move);
    const MoveList& candidates = fineTunedMoves.empty() ? cpuMoves : fineTunedMoves;

    MoveList centerPool, normalPool, stupidPool;
    for (Beed move : candidates) {
        // Entering the centre is tested first, so a move from corner 0 to 4 counts as a centre
        // move even when P2 does not hold 8.
        if (move.destination == 4)
            centerPool.push_back(move);
        else if (move.source == 4 || IsSourceDecreaseWinningProbability(move.source))
            stupidPool.push_back(move);
        else
            normalPool.push_back(move);
    }

    LogCount("PFA3 centerPool Count :", centerPool.size());
    if (!centerPool.empty())
        return PickAtRandom(centerPool);

    if (!normalPool.empty()) {
        // No simulation is active here, so PFA4 forecasts P1's moves on the board as it stands
        // before P2 moves.
        const std::optional<MoveList> bestPool = PFA4(normalPool);
        LogCount("PFA3 bestPool Count :", bestPool ? bestPool->size() : 0);
        if (bestPool)
            return ColumnRule(*bestPool);
        return ColumnRule(normalPool);
    }
    // Each candidate lands in one of the three pools, so this is reached with an empty stupidPool
    // only when cpuMoves was empty.
    if (stupidPool.empty())
        return std::nullopt;
    return ColumnRule(stupidPool);
}

std::optional<MoveList> CPUAlgorithm::PFA4(const MoveList& moves) {
    const std::optional<MoveList> playerMoves = PlayerAlgorithm();
    if (!playerMoves)
        return std::nullopt;
    MoveList blocking;
    for (Beed move : moves) {
        if (move.destination % 2 != 0)
            continue;
        for (Beed aim : *playerMoves) {
            if (aim.destination == move.destination) {
                blocking.push_back(move);
                // Stopping at the first match keeps a move from being added once per P1 move with
                // the same destination, which would distort later random draws.
                break;
            }
        }
    }
    if (blocking.empty())
        return std::nullopt;
    return blocking;
}

std::optional<Beed> CPUAlgorithm::TavuAlgorithm(const Board& players, Beed p1PrevMoveObj, Beed p2PrevMoveObj,
                                                std::string_view gameModeDifficulty) {
    SetPosition(players, p1PrevMoveObj, p2PrevMoveObj, gameModeDifficulty);
    // Cleared before the scan, so the early return for a winning move leaves it false while the
    // hint keeps its earlier value.
    reachedSearch_ = false;

    MoveList winningPool, normalPool, stupidPool;
    for (Beed move : match::LegalMoves(players_, Seed::P2, p2PrevMove_)) {
        Simulation simulated(*this, Seed::P2, move);
        if (Won(Seed::P2))
            winningPool.push_back(move);
        else if (IsOpponentAlgorithm(false))
            stupidPool.push_back(move);
        else
            normalPool.push_back(move);
    }
    LogCount("CPU winningPool Count :", winningPool.size());
    LogCount("CPU normalPool Count :", normalPool.size());
    LogCount("CPU stupidPool Count :", stupidPool.size());

    if (!winningPool.empty())
        return winningPool.front();

    // Must come before PFA2, since on hard it can lead to ColumnRule. It runs on easy and medium
    // too, where only the stored hint changes.
    FindMinMaxMove();
    reachedSearch_ = true;

    if (!normalPool.empty()) {
        if (difficulty_ == Difficulty::Easy) {
            Log("PFA1 CPU Mode EASY");
            return normalPool.size() >= 2 ? PickAtRandom(normalPool) : normalPool.front();
        }
        Log("PFA1 CPU Mode MEDIUM or HARD");
        // A single normal move is returned without a draw or further checks. With two or more,
        // PFA2 has a non-empty input and so yields a move.
        return normalPool.size() >= 2 ? PFA2(normalPool) : normalPool.front();
    }
    if (!stupidPool.empty())
        return PickAtRandom(stupidPool);
    return std::nullopt;
}

}  // namespace tavu::cpu

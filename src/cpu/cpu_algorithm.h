#pragma once
// The computer opponent's move choice (it always plays P2; the human is P1).
//
// TavuAlgorithm scans every legal P2 move and sorts them into pools:
//   winningPool  the move wins at once (diagonal or P1 blocked);
//   stupidPool   P1 could then win with one move;
//   normalPool   the rest.
// A winning move is taken first (lowest source, then lowest destination) at
// every difficulty. Otherwise the minimax hint is refreshed and:
//   "easy"   uniformly random normal move;
//   "medium" PFA2: keeps the moves after which P1 has no winning reply, then
//            uniformly random among them (in practice the same as easy);
//   "hard"   PFA2, then PFA3: a move into the centre first, else a move that
//            takes the corner P1's forecast move aims at, else any move whose
//            destination column matches the hint, else random;
// and with no normal move, a uniformly random stupid move. Any difficulty
// string other than "medium" and "hard" plays as "easy".
//
// Simulated moves write a working copy of the board and of the previous
// moves and are always undone, so every step leaves the position as it found
// it. All random draws come from the injected RandomSource, so a selection is
// a function of the position, the difficulty and the draws.

#include <optional>
#include <string_view>

#include "cpu/diagnostic_log.h"
#include "cpu/minimax_algorithm.h"
#include "cpu/random_source.h"
#include "rules/board.h"

namespace tavu::cpu {

// Difficulty strings of a match against the computer.
inline constexpr std::string_view GM_EASY = "easy";
inline constexpr std::string_view GM_MEDIUM = "medium";
inline constexpr std::string_view GM_HARD = "hard";

class CPUAlgorithm {
public:
    // `random` must outlive this object.
    explicit CPUAlgorithm(RandomSource& random, DiagnosticLog log = {});
    CPUAlgorithm(const CPUAlgorithm&) = delete;
    CPUAlgorithm& operator=(const CPUAlgorithm&) = delete;

    // The computer's move for the position, or none when P2 has no legal move.
    // `p1PrevMoveObj` and `p2PrevMoveObj` are the controller's last committed
    // moves ({-1, -1} before a side's first move).
    std::optional<match::Beed> TavuAlgorithm(const match::Board& players, match::Beed p1PrevMoveObj,
                                             match::Beed p2PrevMoveObj, std::string_view gameModeDifficulty);

    // Whether the last TavuAlgorithm ran the minimax search (it does not when
    // a winning move was found).
    bool reachedSearch() const { return reachedSearch_; }
    // The latest minimax hint; kept, not cleared, by selections that do not
    // reach the search. {-1, -1} before the first search.
    MinimaxAlgorithm::Move miniMaxBestMove() const { return miniMaxBestMove_; }

    // ---- The steps of the selection ----------------------------------------
    // They work on the position loaded by SetPosition (or by the last
    // TavuAlgorithm) and leave it exactly as they found it.

    void SetPosition(const match::Board& players, match::Beed p1PrevMove, match::Beed p2PrevMove,
                     std::string_view gameModeDifficulty);
    const match::Board& players() const { return players_; }
    match::Beed p1PrevMove() const { return p1PrevMove_; }
    match::Beed p2PrevMove() const { return p2PrevMove_; }

    // The win test of the rules on the working copies.
    bool Won(match::Seed currPlayer) const;
    // Whether P2 (true) or P1 (false) can win with one legal move now.
    bool IsOpponentAlgorithm(bool isMaximizing);
    // True when P1 has a legal move and no winning reply (the name reads the
    // other way round: true means the computer's simulated move is safe).
    bool CheckOpponentWonByThisMove();
    // True for a corner source whose opposite corner does not hold P2.
    bool IsSourceDecreaseWinningProbability(int source) const;
    // P1's preferred moves now: winning, else normal, else unsafe (those after
    // which P2 could win with one move); none when P1 has no legal move.
    std::optional<match::MoveList> PlayerAlgorithm();
    // Refreshes miniMaxBestMove from the working board.
    void FindMinMaxMove();
    std::optional<match::Beed> PFA2(const match::MoveList& cpuMoves);
    std::optional<match::Beed> PFA3(const match::MoveList& cpuMoves);
    // The moves of `moves` into an even point (corner or centre) that one of
    // P1's preferred moves also aims at; none when there are none.
    std::optional<match::MoveList> PFA4(const match::MoveList& moves);

private:
    class Simulation;
    match::Beed& PrevMoveOf(match::Seed side);
    match::Beed PickAtRandom(const match::MoveList& pool);
    match::Beed ColumnRule(const match::MoveList& pool);
    void Log(std::string_view line) const;
    void LogCount(std::string_view label, std::size_t count) const;

    RandomSource& random_;
    DiagnosticLog log_;
    match::Board players_{};
    match::Beed p1PrevMove_{0, 0};
    match::Beed p2PrevMove_{0, 0};
    // The difficulty string read once per selection; anything else is easy.
    enum class Difficulty { Easy, Medium, Hard };
    Difficulty difficulty_ = Difficulty::Easy;
    MinimaxAlgorithm::Move miniMaxBestMove_{};
    bool reachedSearch_ = false;
};

}  // namespace tavu::cpu

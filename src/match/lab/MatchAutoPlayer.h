#pragma once
// Plays the local side(s) of a match through the board input, for the lab
// tool and tests: once a frame it looks whether a side it drives is on turn
// and, after its thinking time, drags a bead chosen by its policy. Policies:
// "random" (any legal move), "easy", "medium", "hard" (the computer
// opponent's choice, seen from the side it plays), or "perfect" (the best
// move of the solved game's table, for tests and analysis only).

#include "cpu/cpu_algorithm.h"
#include "cpu/random_source.h"
#include "rules/board.h"

#include <optional>
#include <string>

namespace tavu::match {

class MatchScreen;

struct AutoPlayerOptions {
    std::string p1Policy = "random";
    std::string p2Policy;       // two-person matches only; empty: P2 is not driven
    double thinkSeconds = 0.5;  // engine time from the hand-over to the drag
    double idleChance = 0.0;    // chance that a turn is left to run out
};

class MatchAutoPlayer {
public:
    // `random` must outlive the player.
    MatchAutoPlayer(AutoPlayerOptions options, cpu::RandomSource& random);

    // Call once a frame with the match screen in play and the engine's time.
    void onFrame(MatchScreen& screen, double now);

    int dragsMade() const { return drags_; }

    // The move `policy` chooses for `side` in the position.
    std::optional<Beed> choose(const std::string& policy, Seed side, const Board& players, Beed p1Prev,
                               Beed p2Prev);

private:
    AutoPlayerOptions options_;
    cpu::RandomSource& random_;
    cpu::CPUAlgorithm algorithm_;
    int seenTurn_ = 0;
    double turnSince_ = 0;
    bool idleThisTurn_ = false;
    bool actedThisTurn_ = false;
    int drags_ = 0;
};

}  // namespace tavu::match

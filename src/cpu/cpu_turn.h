#pragma once
// The timed side of a computer turn, for the match screen's CPUAlgorithmScript
// (engine layer). The choice itself is CPUAlgorithm::TavuAlgorithm; this file
// holds the draws that the timed component makes around it.
//
// What the timed component must do:
//  - CallCPUTurn(waitTime): a timed task. Wait `waitTime` s (every caller
//    passes 1); draw the answer delay with AnswerDelaySeconds(gameMode);
//    call TavuAlgorithm(players, p1PrevMoveObj, p2PrevMoveObj,
//    gameModeDifficulty) on the controller's current state. None: log
//    "No more moves available" and do nothing else (the turn is not passed;
//    the turn clock hands it back later). A move: CPUMove(move, delay).
//  - CPUMove(cpuMove, delayTime): a timed task. Wait `delayTime` s; find the
//    bead object "P2_" + cpuMove.source; move it with a 1 s move tween (no
//    easing) to the anchor allSpawnsPos[cpuMove.destination]; when the tween
//    completes call the controller's OnBeedMoveAnimCompleted(cpuMove), which
//    commits the move. A remote player's move comes through CPUMove with
//    delay 0 (the tween then starts on the next frame).
//  - Nothing cancels a started turn; the screen's end destroys its tasks.
//  - A computer turn takes about 3 s from the human's move to the commit
//    (1 s wait, 1 s delay, 1 s slide); as the online substitute 4 to 8 s.
//  - Point the selection's DiagnosticLog at the platform log.

#include <cstdint>
#include <string_view>

#include "cpu/random_source.h"

namespace tavu::cpu {

// Seconds between the computer's wait and its slide: "onlinecpu" draws a
// whole number from [2, 7) so the substitute looks like a person; every other
// mode answers after 1 s.
int AnswerDelaySeconds(std::string_view gameMode, RandomSource& random);

// The difficulty of the computer substitute ("onlinecpu"), drawn at match
// set-up from the selected city's entry amount: above 3000 a draw from {1, 2}
// gives "medium" on 1 and "hard" on 2; otherwise a draw from {1, 2, 3} gives
// "easy", "medium", "hard".
std::string_view DrawOnlineCpuDifficulty(std::int64_t entryAmt, RandomSource& random);

}  // namespace tavu::cpu

#pragma once
// tavu-lab play: whole matches through the real match controller on the
// engine's test clock, without a window.

#include <ostream>

#include "tools/tavu-lab/lab_commands.h"

namespace tavu::lab {

// play --mode cpu|2player [--difficulty easy|medium|hard] [--p1 random|easy|medium|hard]
//      [--p2 random|easy|medium|hard] [--games N] [--seed S] [--idle P] [--think S]
//      [--max-moves M]
// Prints wins, losses, forfeits, unfinished matches and the average moves per
// match. --idle is the chance that P1 lets a turn run out (0 to 1).
int RunPlay(Args args, std::ostream& out);

}  // namespace tavu::lab

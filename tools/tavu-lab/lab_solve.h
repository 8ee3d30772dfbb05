#pragma once
// The game solved, on the command line: the table's figures and the valued
// moves of one position, as JSON.

#include "tools/tavu-lab/lab_commands.h"

namespace tavu::lab {

// solve --stats: how many positions there are and are reachable from the two
// starts, by value for the side to move, the value of both starts and the
// time and memory the table took.
int RunSolve(Args args, std::ostream& out);

// best --board B --side 1|2 --prev1 S,D --prev2 S,D: the position's value
// for the side to move and every legal move valued for it, best first.
// Exits 1 (with an "error" member) when the board does not hold three beads
// of each side.
int RunBest(Args args, std::ostream& out);

}  // namespace tavu::lab

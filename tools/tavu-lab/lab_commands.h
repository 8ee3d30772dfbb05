#pragma once
// The subcommands of tavu-lab. Each takes the arguments after its name,
// writes its answer to `out` and returns the exit status; malformed input
// throws UsageError.

#include <ostream>
#include <span>
#include <string_view>

namespace tavu::lab {

using Args = std::span<const std::string_view>;

// legal --board B --side 1|2 --prev S,D: the side's legal moves, "S D" per
// line in scan order.
int RunLegal(Args args, std::ostream& out);

// won --board B --side 1|2 --prev1 S,D --prev2 S,D: "true" or "false", the
// win test for the side that has just moved.
int RunWon(Args args, std::ostream& out);

// cpu-move --board B --prev1 S,D --prev2 S,D --difficulty easy|medium|hard
// [--seed N]: the computer's move "S D" or "none", then "hint R C" or
// "hint none". Without --seed the draws are clock-seeded.
int RunCpuMove(Args args, std::ostream& out);

}  // namespace tavu::lab

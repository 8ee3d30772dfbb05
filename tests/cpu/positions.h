#pragma once
// Mid-game positions with the computer (P2) to move, reached by random play
// from the starting board. Shared by the tests and the benchmark.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/board.h"

namespace tavu::cpu::positions {

struct Position {
    match::Board players;
    match::Beed p1PrevMoveObj;
    match::Beed p2PrevMoveObj;

    std::string Describe() const;
};

// Up to `count` distinct positions, none already won by either side, each
// after at least two moves. The same seed gives the same positions.
std::vector<Position> MidGamePositions(std::size_t count, std::uint64_t seed);

}  // namespace tavu::cpu::positions

#pragma once
// The board as nine characters, one per point 0..8: '.' empty, '1' P1, '2' P2.
// Used by the lab tool, the tests and diagnostic lines.

#include <optional>
#include <string>
#include <string_view>

#include "rules/board.h"

namespace tavu::match {

// The board written as text, e.g. "222...111" for the starting board.
std::string BoardText(const Board& players);

// The board read from text; none unless it is exactly nine of '.', '1', '2'.
std::optional<Board> ParseBoardText(std::string_view text);

}  // namespace tavu::match

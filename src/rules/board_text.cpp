/*
 * Converts a board to nine characters and back, point p standing at index p, so text written by
 * BoardText parses to the same board.
 */
#include "rules/board_text.h"

namespace tavu::match {

std::string BoardText(const Board& players) {
    std::string text(kPointCount, '.');
    for (int p = 0; p < kPointCount; ++p) {
        if (players[p] == Seed::P1)
            text[p] = '1';
        if (players[p] == Seed::P2)
            text[p] = '2';
    }
    return text;
}

std::optional<Board> ParseBoardText(std::string_view text) {
    // Checking the length first keeps text[p] in range below; a single unknown character then
    // rejects the whole text.
    if (text.size() != kPointCount)
        return std::nullopt;
    Board players{};
    for (int p = 0; p < kPointCount; ++p) {
        switch (text[p]) {
            case '.':
                players[p] = Seed::EMPTY;
                break;
            case '1':
                players[p] = Seed::P1;
                break;
            case '2':
                players[p] = Seed::P2;
                break;
            default:
                return std::nullopt;
        }
    }
    return players;
}

}  // namespace tavu::match

#pragma once
// A noughts-and-crosses minimax over the nine points that scores only the two
// diagonals. It suggests where one more computer mark ('x') would be best;
// the hard computer uses the column of that cell as a tie-break.

#include <array>
#include <cstdint>

#include "cpu/diagnostic_log.h"
#include "rules/board.h"

namespace tavu::cpu {

class MinimaxAlgorithm {
public:
    // grid[row][col] stands for board point row * 3 + col.
    using Grid = std::array<std::array<char16_t, 3>, 3>;

    struct Move {
        std::int32_t row = -1;
        std::int32_t col = -1;
        friend constexpr bool operator==(const Move&, const Move&) = default;
    };

    static constexpr char16_t player = u'x';    // maximising: the computer, P2
    static constexpr char16_t opponent = u'o';  // minimising: the human, P1
    static constexpr char16_t empty = u'_';

    // P1 -> 'o', P2 -> 'x', EMPTY -> '_'.
    static Grid GridFromBoard(const match::Board& players);

    // The best cell for the next 'x'; ties keep the earliest cell in row-major
    // order; {-1, -1} when no cell is empty. Writes "The value of the best Move
    // is : <value>\n\n" to `log` when given. The grid is restored on return.
    static Move findBestMove(Grid& board, const DiagnosticLog& log = {});

    // Score of the filled-out game below `board`: 10, -10 or 0. `depth` only
    // grows by one per level. The grid is restored on return.
    static int minimax(Grid& board, int depth, bool isMax);

    // 10 when a diagonal is all 'x', -10 when all 'o' (main diagonal first),
    // else 0. Rows and columns never score.
    static int evaluate(const Grid& b);

    static bool isMovesLeft(const Grid& board);
};

}  // namespace tavu::cpu

/*
 * Finds the best cell for one more 'x' by playing the grid out to the end, with both sides only
 * adding marks. findBestMove tries each empty cell and minimax alternates the sides below it,
 * stopping at a full diagonal or a full grid. All of them work on one grid, so each trial mark is
 * erased before the next.
 */
#include "cpu/minimax_algorithm.h"

#include <algorithm>
#include <string>

namespace tavu::cpu {
namespace {

// True, with `score` set to 10 or -10, when the three cells are one side's
// full line.
bool ScoreLine(char16_t a, char16_t b, char16_t c, int& score) {
    // Three empty cells also pass this test; they match neither side below and give false.
    if (a != b || b != c)
        return false;
    if (a == MinimaxAlgorithm::player) {
        score = 10;
        return true;
    }
    if (a == MinimaxAlgorithm::opponent) {
        score = -10;
        return true;
    }
    return false;
}

}  // namespace

MinimaxAlgorithm::Grid MinimaxAlgorithm::GridFromBoard(const match::Board& players) {
    Grid grid{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            switch (players[i * 3 + j]) {
                case match::Seed::P1:
                    grid[i][j] = opponent;
                    break;
                case match::Seed::P2:
                    grid[i][j] = player;
                    break;
                case match::Seed::EMPTY:
                    grid[i][j] = empty;
                    break;
            }
        }
    }
    return grid;
}

int MinimaxAlgorithm::evaluate(const Grid& b) {
    int score = 0;
    // Both diagonals share the centre, so they can never belong to different sides, and the order
    // of the two checks cannot change the score.
    if (ScoreLine(b[0][0], b[1][1], b[2][2], score))
        return score;
    if (ScoreLine(b[0][2], b[1][1], b[2][0], score))
        return score;
    return 0;
}

bool MinimaxAlgorithm::isMovesLeft(const Grid& board) {
    for (const auto& row : board)
        for (char16_t cell : row)
            if (cell == empty)
                return true;
    return false;
}

int MinimaxAlgorithm::minimax(Grid& board, int depth, bool isMax) {
    const int score = evaluate(board);
    // The score ignores depth, so a quick win and a slow one are worth the same.
    if (score == 10 || score == -10)
        return score;
    if (!isMovesLeft(board))
        return 0;

    // Scores stay within -10 to 10, so the first child always replaces this start value, and the
    // full-grid check above guarantees a child.
    int best = isMax ? -1000 : 1000;
    for (auto& row : board) {
        for (char16_t& cell : row) {
            if (cell != empty)
                continue;
            cell = isMax ? player : opponent;
            const int value = minimax(board, depth + 1, !isMax);
            best = isMax ? std::max(best, value) : std::min(best, value);
            cell = empty;
        }
    }
    return best;
}

MinimaxAlgorithm::Move MinimaxAlgorithm::findBestMove(Grid& board, const DiagnosticLog& log) {
    int bestValue = -1000;
    Move bestMove;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (board[i][j] != empty)
                continue;
            board[i][j] = player;
            const int value = minimax(board, 0, false);
            board[i][j] = empty;
            // The strict comparison keeps the earlier of equal cells. With 'x' on 0 and 4 and the
            // rest empty, point 2 scores 10 by threatening both 6 and 8, so it is kept over point
            // 8, which would complete a diagonal at once.
            if (value > bestValue) {
                bestMove = Move{i, j};
                bestValue = value;
            }
        }
    }
    if (log)
        log("The value of the best Move is : " + std::to_string(bestValue) + "\n\n");
    return bestMove;
}

}  // namespace tavu::cpu

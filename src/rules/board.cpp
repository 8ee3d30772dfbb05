#include "rules/board.h"

namespace tavu::match {
namespace {

// The twenty lines: the twelve sides of the small squares, the four
// half-diagonals through the centre and the four short diagonals of the
// diamond through the side midpoints. Corners are joined only to their two
// orthogonal neighbours and the centre.
constexpr std::array<int, 3> kFrom0{1, 3, 4};
constexpr std::array<int, 5> kFrom1{0, 2, 3, 4, 5};
constexpr std::array<int, 3> kFrom2{1, 4, 5};
constexpr std::array<int, 5> kFrom3{0, 1, 4, 6, 7};
constexpr std::array<int, 8> kFrom4{0, 1, 2, 3, 5, 6, 7, 8};
constexpr std::array<int, 5> kFrom5{1, 2, 4, 7, 8};
constexpr std::array<int, 3> kFrom6{3, 4, 7};
constexpr std::array<int, 5> kFrom7{3, 4, 5, 6, 8};
constexpr std::array<int, 3> kFrom8{4, 5, 7};

constexpr std::array<std::span<const int>, kPointCount> kNeighbours{kFrom0, kFrom1, kFrom2, kFrom3, kFrom4,
                                                                    kFrom5, kFrom6, kFrom7, kFrom8};

// adjacency[a][b], built once from the table above.
constexpr std::array<std::array<bool, kPointCount>, kPointCount> BuildAdjacency() {
    std::array<std::array<bool, kPointCount>, kPointCount> joined{};
    for (int a = 0; a < kPointCount; ++a)
        for (int b : kNeighbours[a])
            joined[a][b] = true;
    return joined;
}
constexpr auto kAdjacency = BuildAdjacency();

}  // namespace

Board StartingBoard() {
    Board board{};
    board.fill(Seed::EMPTY);
    for (int p : {0, 1, 2})
        board[p] = Seed::P2;
    for (int p : {6, 7, 8})
        board[p] = Seed::P1;
    return board;
}

std::span<const int> Neighbours(int point) {
    if (!IsPoint(point))
        return {};
    return kNeighbours[point];
}

bool IsValidMove(int oldId, int id) {
    return IsPoint(oldId) && IsPoint(id) && kAdjacency[oldId][id];
}

}  // namespace tavu::match

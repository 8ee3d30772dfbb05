#pragma once
// The nine-point board: what stands on a point, one move, the lines that join
// the points, and the half turn between two devices.
//
// Points are numbered row by row:
//   0 1 2   <- P2's home row
//   3 4 5
//   6 7 8   <- P1's home row
// 4 is the centre, 0 2 6 8 the corners, 1 3 5 7 the side midpoints.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavu::match {

inline constexpr int kPointCount = 9;

// What stands on a point. The numeric values are part of the game's records.
enum class Seed : int { EMPTY = 0, P1 = 1, P2 = 2 };

// The side that is not `side` (P1 <-> P2); EMPTY stays EMPTY.
constexpr Seed OtherSide(Seed side) {
    switch (side) {
        case Seed::P1:
            return Seed::P2;
        case Seed::P2:
            return Seed::P1;
        case Seed::EMPTY:
            break;
    }
    return Seed::EMPTY;
}

// One move. -1 in either field means "no move".
struct Beed {
    std::int32_t source = 0;
    std::int32_t destination = 0;

    constexpr Beed() = default;
    constexpr Beed(std::int32_t source, std::int32_t destination)
        : source(source), destination(destination) {}

    // The exact way back of this move.
    constexpr Beed Reversed() const { return Beed(destination, source); }

    friend constexpr bool operator==(const Beed&, const Beed&) = default;
};

// The previous move of a side that has not moved yet.
inline constexpr Beed kNoMove{-1, -1};

// The board, indexed by point number (the controller's `players`).
using Board = std::array<Seed, kPointCount>;

constexpr bool IsPoint(int point) {
    return point >= 0 && point < kPointCount;
}

// Points 0, 1, 2 hold P2, points 6, 7, 8 hold P1, the middle row is empty.
Board StartingBoard();

// The points joined to `point` by one of the board's twenty lines, ascending.
// Empty for any number outside 0..8.
std::span<const int> Neighbours(int point);

// True when a line joins `oldId` to `id`. Never true for a point and itself,
// nor for a number outside 0..8.
bool IsValidMove(int oldId, int id);

// The two winning lines, in the order the win test checks them.
inline constexpr std::array<std::array<int, 3>, 2> kWinningLines{{{6, 4, 2}, {8, 4, 0}}};

// The same point seen from the other device (the board turned half a circle):
// i becomes 8 - i. A number outside 0..8 (such as -1, "none") stays -1.
constexpr int MirrorPoint(int point) {
    return IsPoint(point) ? 8 - point : -1;
}

// Both points of `move` mirrored, as sent to the other device.
constexpr Beed MirroredBeed(Beed move) {
    return Beed(MirrorPoint(move.source), MirrorPoint(move.destination));
}

// A bounded list of moves in the order they were found. No side can ever have
// more than 20 moves: each of the twenty lines carries at most one move of a
// side (its bead at one end, the empty point at the other).
class MoveList {
public:
    static constexpr std::size_t kCapacity = 20;

    void push_back(Beed move) {
        assert(size_ < kCapacity && "a side has at most one move per line");
        moves_[size_++] = move;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Beed& operator[](std::size_t i) const {
        assert(i < size_);
        return moves_[i];
    }
    const Beed& front() const { return (*this)[0]; }
    const Beed* begin() const { return moves_.data(); }
    const Beed* end() const { return moves_.data() + size_; }

    friend bool operator==(const MoveList& a, const MoveList& b) {
        if (a.size_ != b.size_)
            return false;
        for (std::size_t i = 0; i < a.size_; ++i)
            if (!(a.moves_[i] == b.moves_[i]))
                return false;
        return true;
    }

private:
    std::array<Beed, kCapacity> moves_{};
    std::size_t size_ = 0;
};

}  // namespace tavu::match

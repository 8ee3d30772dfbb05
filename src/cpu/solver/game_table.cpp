/*
 * Numbers the positions with three beads a side, solves them in one pass and answers queries from
 * the stored values. EnumerateBoards lays out the boards and their index ranges, then Solve fills
 * two parallel byte arrays, outcome and plies, working back from finished games. IndexOf and
 * PositionAt translate between a position and its index, and Solve repeats that layout inline, so
 * the three must change together. Queries look up the position after a move and turn its value
 * round with Backed; a winning move is caught by Won first, because the table values positions as
 * if play goes on.
 */
#include "cpu/solver/game_table.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <limits>

#include "rules/move_rules.h"

namespace tavu::solver {

namespace {

constexpr int kBoardCodes = 19683;  // 3^9: every filling of the nine points
constexpr int kMaxPrevOptions = 24;  // none, then at most 8 + 5 + 5 ways into three beads

constexpr std::array<int, match::kPointCount> kPow3{1, 3, 9, 27, 81, 243, 729, 2187, 6561};

int SideIndex(Seed side) {
    return side == Seed::P1 ? 0 : 1;
}

// Reads the board as a base-3 number with point 0 as the lowest digit, so a seed of value 2 on
// point 1 adds 2 * 3 = 6. EnumerateBoards takes codes apart in the same digit order.
int BoardCode(const Board& players) {
    int code = 0;
    for (int i = 0; i < match::kPointCount; ++i)
        code += int(players[size_t(i)]) * kPow3[size_t(i)];
    return code;
}

Beed& PrevOf(Position& position, Seed side) {
    return side == Seed::P1 ? position.p1PrevMoveObj : position.p2PrevMoveObj;
}
Beed PrevOf(const Position& position, Seed side) {
    return side == Seed::P1 ? position.p1PrevMoveObj : position.p2PrevMoveObj;
}

// A board with three beads a side and, for each side, the previous moves that
// can still matter on it: none first, then every move that ends on one of the
// side's beads and starts on a joined point the side does not hold.
struct BoardEntry {
    Board players{};
    std::uint32_t offset = 0;  // index of the board's first position
    std::array<std::array<Beed, kMaxPrevOptions>, 2> prev{};
    // At least 1 a side, since "none" is an option too; the index arithmetic divides by these
    // counts.
    std::array<std::uint8_t, 2> prevCount{};
    // prevIndex[side][source][destination]; 0 (none) for a move that cannot matter.
    std::array<std::array<std::array<std::uint8_t, match::kPointCount>, match::kPointCount>, 2> prevIndex{};

    // Two sides to move times each pair of previous moves: 10 and 12 options give 2 * 10 * 12 =
    // 240 positions.
    std::uint32_t positions() const { return 2u * prevCount[0] * prevCount[1]; }
};

BoardEntry MakeEntry(const Board& players) {
    BoardEntry entry;
    entry.players = players;
    for (Seed side : {Seed::P1, Seed::P2}) {
        const int s = SideIndex(side);
        entry.prev[size_t(s)][0] = match::kNoMove;
        int count = 1;
        for (int destination = 0; destination < match::kPointCount; ++destination) {
            if (players[size_t(destination)] != side)
                continue;
            for (int source : match::Neighbours(destination)) {
                // The bead has just left its source and the side has not moved since, so a source
                // the side still holds cannot belong to its last move.
                if (players[size_t(source)] == side)
                    continue;
                assert(count < kMaxPrevOptions && "three beads have at most 18 ways in");
                // Index and slot must agree: count is stored here before the next line increments
                // it. Pairs never written keep 0, which is the slot of "none".
                entry.prevIndex[size_t(s)][size_t(source)][size_t(destination)] = std::uint8_t(count);
                entry.prev[size_t(s)][size_t(count++)] = Beed(source, destination);
            }
        }
        entry.prevCount[size_t(s)] = std::uint8_t(count);
    }
    return entry;
}

// Values are stored as one byte of outcome and one of plies.
constexpr std::uint8_t kUnknown = 0xff;

}  // namespace

Position StartPosition(Seed firstMover) {
    Position position;
    position.players = match::StartingBoard();
    position.toMove = firstMover;
    return position;
}

Position AfterMove(const Position& position, Beed move) {
    Position next = position;
    next.players[size_t(move.destination)] = position.toMove;
    next.players[size_t(move.source)] = Seed::EMPTY;
    // Only the mover's previous move is replaced. The other side's stays, because it still limits
    // that side's coming turn.
    PrevOf(next, position.toMove) = move;
    next.toMove = match::OtherSide(position.toMove);
    return next;
}

Position AfterSkip(const Position& position) {
    Position next = position;
    next.toMove = match::OtherSide(position.toMove);
    return next;
}

// Swaps the point of view and adds the ply just made: a loss in 0 becomes a win in 1, a win in 3 a
// loss in 4. A draw stays a draw with 0 plies.
Value Backed(Value next) {
    switch (next.outcome) {
        case Outcome::Win:
            return {Outcome::Loss, next.plies + 1};
        case Outcome::Loss:
            return {Outcome::Win, next.plies + 1};
        case Outcome::Draw:
            break;
    }
    return {};
}

bool Better(Value a, Value b) {
    const auto rank = [](Outcome o) { return o == Outcome::Win ? 2 : o == Outcome::Draw ? 1 : 0; };
    if (rank(a.outcome) != rank(b.outcome))
        return rank(a.outcome) > rank(b.outcome);
    if (a.outcome == Outcome::Win)
        return a.plies < b.plies;
    if (a.outcome == Outcome::Loss)
        return a.plies > b.plies;
    // Two draws are equal, so neither is better; std::stable_sort needs this strict ordering.
    return false;
}

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Win:
            return "win";
        case Outcome::Loss:
            return "loss";
        case Outcome::Draw:
            break;
    }
    return "draw";
}

std::string_view RatingName(MoveRating rating) {
    switch (rating) {
        case MoveRating::Best:
            return "best";
        case MoveRating::Good:
            return "good";
        case MoveRating::Mistake:
            break;
    }
    return "mistake";
}

// The index of a position is its place in both outcome and plies. The boards, their offsets and
// the code lookup stay in use after the build, since every query goes through them.
struct GameTable::Impl {
    std::vector<BoardEntry> boards;
    // Maps a board code to its place in boards, or -1 for a board without three beads a side. The
    // 9! / (3! * 3! * 3!) = 1680 valid boards fit in 16 bits.
    std::vector<std::int16_t> boardOfCode = std::vector<std::int16_t>(kBoardCodes, -1);
    std::vector<std::uint8_t> outcome;
    std::vector<std::uint8_t> plies;
    std::size_t count = 0;
    ValueCounts all, reachable;
    double seconds = 0;

    void EnumerateBoards();
    std::optional<std::uint32_t> IndexOf(const Position& position) const;
    Position PositionAt(std::uint32_t index) const;
    Value ValueAt(std::uint32_t index) const {
        return {Outcome(outcome[index]), plies[index]};
    }
    void Solve();
};

// Tries every base-3 code and keeps the boards with three beads a side. Each kept board starts
// where the previous one's positions end, so the offsets rise without gaps, which the binary
// search in PositionAt and the running edge starts in Solve rely on.
void GameTable::Impl::EnumerateBoards() {
    for (int code = 0; code < kBoardCodes; ++code) {
        Board players{};
        int p1 = 0, p2 = 0;
        for (int i = 0, rest = code; i < match::kPointCount; ++i, rest /= 3) {
            players[size_t(i)] = Seed(rest % 3);
            p1 += players[size_t(i)] == Seed::P1;
            p2 += players[size_t(i)] == Seed::P2;
        }
        if (p1 != 3 || p2 != 3)
            continue;
        BoardEntry entry = MakeEntry(players);
        entry.offset = std::uint32_t(count);
        count += entry.positions();
        boardOfCode[size_t(code)] = std::int16_t(boards.size());
        boards.push_back(entry);
    }
}

// Packs side to move, P1's option and P2's option as digits of a mixed-radix number, P2's being
// the lowest. With 10 and 12 options, P2 to move and options 3 and 5, the place within the board
// is (1 * 10 + 3) * 12 + 5 = 161.
std::optional<std::uint32_t> GameTable::Impl::IndexOf(const Position& position) const {
    if (position.toMove == Seed::EMPTY)
        return std::nullopt;
    const int board = boardOfCode[size_t(BoardCode(position.players))];
    if (board < 0)
        return std::nullopt;
    const BoardEntry& entry = boards[size_t(board)];
    const auto option = [&](Seed side) -> std::uint32_t {
        const Beed prev = PrevOf(position, side);
        // Points off the board must not reach the array lookup, so such a move counts as none.
        if (!match::IsPoint(prev.source) || !match::IsPoint(prev.destination))
            return 0;
        return entry.prevIndex[size_t(SideIndex(side))][size_t(prev.source)][size_t(prev.destination)];
    };
    return entry.offset +
           (std::uint32_t(SideIndex(position.toMove)) * entry.prevCount[0] + option(Seed::P1)) *
               entry.prevCount[1] +
           option(Seed::P2);
}

// Finds the first board that starts beyond the index and steps back one, then peels the digits off
// from the lowest. With 10 and 12 options, place 161 gives 161 % 12 = 5 for P2, then 13 % 10 = 3
// for P1, then 1, so P2 is to move.
Position GameTable::Impl::PositionAt(std::uint32_t index) const {
    const auto it = std::upper_bound(boards.begin(), boards.end(), index,
                                     [](std::uint32_t i, const BoardEntry& e) { return i < e.offset; });
    const BoardEntry& entry = *(it - 1);
    std::uint32_t rest = index - entry.offset;
    const std::uint32_t i2 = rest % entry.prevCount[1];
    rest /= entry.prevCount[1];
    const std::uint32_t i1 = rest % entry.prevCount[0];
    rest /= entry.prevCount[0];
    Position position;
    position.players = entry.players;
    position.toMove = rest == 0 ? Seed::P1 : Seed::P2;
    position.p1PrevMoveObj = entry.prev[0][i1];
    position.p2PrevMoveObj = entry.prev[1][i2];
    return position;
}

// Retrograde analysis. Every position's moves are generated once: a move that
// wins (Won) makes the position a win in 1; the other moves become edges to
// the next positions, stored backwards. Positions are then settled in order
// of plies from the end: a position with an edge to a loss in n is a win in
// n + 1; one whose every edge leads to a win, the slowest in n, is a loss in
// n + 1. What is never settled is a draw.
void GameTable::Impl::Solve() {
    const auto n = std::uint32_t(count);
    outcome.assign(n, kUnknown);
    plies.assign(n, 0);
    // The edges of position i are forward[forwardStart[i]] up to, but not including,
    // forward[forwardStart[i + 1]]. This works because positions are visited in rising index
    // order.
    std::vector<std::uint32_t> forwardStart(n + 1, 0);
    std::vector<std::uint32_t> forward;
    forward.reserve(size_t(n) * 6);
    // Moves of a position not yet known to hand the other side a win. It reaches 0 when no escape
    // is left.
    std::vector<std::uint8_t> remaining(n, 0);
    std::vector<std::uint32_t> queue;
    queue.reserve(n);
    // Kept apart while scanning, because the queue must hold every loss in 0 before the first win
    // in 1.
    std::vector<std::uint32_t> winsInOne;

    for (const BoardEntry& entry : boards) {
        Position position;
        position.players = entry.players;
        for (std::uint32_t i = entry.offset; i < entry.offset + entry.positions(); ++i) {
            // The order of IndexOf: side, then P1's previous move, then P2's.
            const std::uint32_t rest = i - entry.offset;
            position.p2PrevMoveObj = entry.prev[1][rest % entry.prevCount[1]];
            position.p1PrevMoveObj = entry.prev[0][rest / entry.prevCount[1] % entry.prevCount[0]];
            position.toMove = rest / entry.prevCount[1] / entry.prevCount[0] == 0 ? Seed::P1 : Seed::P2;
            const Seed side = position.toMove;
            bool wins = false;
            for (Beed move : match::LegalMoves(position.players, side, PrevOf(position, side))) {
                const Position next = AfterMove(position, move);
                if (match::Won(next.players, side, next.p1PrevMoveObj, next.p2PrevMoveObj)) {
                    wins = true;
                    continue;
                }
                // The index exists: a legal move keeps three beads a side and leaves a real side
                // to move.
                forward.push_back(*IndexOf(next));
                ++remaining[i];
            }
            forwardStart[i + 1] = std::uint32_t(forward.size());
            // A position with a winning move is settled here, yet its other edges stay in forward,
            // since the reachability walk at the end follows them too.
            if (wins) {
                outcome[i] = std::uint8_t(Outcome::Win);
                plies[i] = 1;
                winsInOne.push_back(i);
            } else if (remaining[i] == 0) {
                // No winning move and no edge means no legal move at all. Plies is already 0 from
                // the assign above.
                outcome[i] = std::uint8_t(Outcome::Loss);
                queue.push_back(i);
            }
        }
    }
    queue.insert(queue.end(), winsInOne.begin(), winsInOne.end());
    winsInOne = {};

    // Turns the edges round with a counting sort: count the arrivals at each position, add them up
    // into starts, then drop each source into its slot. Arrivals of 2, 0 and 3 give the starts 0,
    // 2, 2, 5.
    std::vector<std::uint32_t> backStart(n + 1, 0);
    for (std::uint32_t to : forward)
        ++backStart[to + 1];
    for (std::uint32_t i = 0; i < n; ++i)
        backStart[i + 1] += backStart[i];
    std::vector<std::uint32_t> back(forward.size());
    {
        // A separate set of write cursors, because the queue loop below still needs backStart
        // unchanged.
        std::vector<std::uint32_t> fill(backStart.begin(), backStart.end() - 1);
        for (std::uint32_t from = 0; from < n; ++from)
            for (std::uint32_t e = forwardStart[from]; e < forwardStart[from + 1]; ++e)
                back[fill[forward[e]]++] = from;
    }

    // Breadth first: positions come off the queue in order of plies.
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t settled = queue[head];
        const int nextPlies = plies[settled] + 1;
        assert(nextPlies < 255 && "plies fit in a byte");
        const bool settledLost = outcome[settled] == std::uint8_t(Outcome::Loss);
        for (std::uint32_t e = backStart[settled]; e < backStart[settled + 1]; ++e) {
            const std::uint32_t before = back[e];
            // Settled earlier, so with no more plies than this edge would give; overwriting it
            // would lose the faster win.
            if (outcome[before] != kUnknown)
                continue;
            // One move to a lost position is enough to win, and the first found is the fastest. A
            // loss needs every move refuted, so the last one decides: replies that win in 1, 3 and
            // 5 bring remaining from 3 to 0 at the 5, giving a loss in 6.
            if (settledLost) {
                outcome[before] = std::uint8_t(Outcome::Win);
            } else if (--remaining[before] == 0) {
                outcome[before] = std::uint8_t(Outcome::Loss);
            } else {
                continue;
            }
            plies[before] = std::uint8_t(nextPlies);
            queue.push_back(before);
        }
    }
    // Neither side can force an end from what is left. The sentinel has to go before tally and
    // ValueAt read these bytes as an Outcome.
    for (std::uint32_t i = 0; i < n; ++i)
        if (outcome[i] == kUnknown)
            outcome[i] = std::uint8_t(Outcome::Draw);

    const auto tally = [this](ValueCounts& counts, std::uint32_t i) {
        ++counts.positions;
        switch (Outcome(outcome[i])) {
            case Outcome::Win:
                ++counts.wins;
                break;
            case Outcome::Loss:
                ++counts.losses;
                break;
            case Outcome::Draw:
                ++counts.draws;
                break;
        }
    };
    for (std::uint32_t i = 0; i < n; ++i)
        tally(all, i);

    // The positions the game can reach: along the edges (moves that do not
    // win) from both starts.
    std::vector<bool> seen(n, false);
    std::vector<std::uint32_t> frontier;
    for (Seed first : {Seed::P1, Seed::P2}) {
        const std::uint32_t start = *IndexOf(StartPosition(first));
        if (!seen[start]) {
            // Marked when pushed rather than when popped, so a position reached by several edges
            // is tallied once.
            seen[start] = true;
            frontier.push_back(start);
        }
    }
    while (!frontier.empty()) {
        const std::uint32_t i = frontier.back();
        frontier.pop_back();
        tally(reachable, i);
        for (std::uint32_t e = forwardStart[i]; e < forwardStart[i + 1]; ++e)
            if (!seen[forward[e]]) {
                seen[forward[e]] = true;
                frontier.push_back(forward[e]);
            }
    }
}

const GameTable& GameTable::Instance() {
    static const GameTable table;
    return table;
}

// Solve sizes its arrays from count and walks boards, so the enumeration must run first.
GameTable::GameTable() : impl_(std::make_unique<Impl>()) {
    const auto began = std::chrono::steady_clock::now();
    impl_->EnumerateBoards();
    impl_->Solve();
    impl_->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// Defaulted here rather than in the header, because destroying the unique_ptr needs the complete
// Impl.
GameTable::GameTable(GameTable&&) noexcept = default;
GameTable::~GameTable() = default;

std::optional<Value> GameTable::ValueOf(const Position& position) const {
    const auto index = impl_->IndexOf(position);
    if (!index)
        return std::nullopt;
    return impl_->ValueAt(*index);
}

// Values each move by the position it leads to. A winning move gets its win in 1 directly, since
// the table entry behind it describes a game that continues. An empty result can mean a blocked
// side or an unknown position; ValueOf tells the two apart.
std::vector<ValuedMove> GameTable::RankedMoves(const Position& position) const {
    std::vector<ValuedMove> moves;
    if (!impl_->IndexOf(position))
        return moves;
    const Seed side = position.toMove;
    for (Beed move : match::LegalMoves(position.players, side, PrevOf(position, side))) {
        const Position next = AfterMove(position, move);
        if (match::Won(next.players, side, next.p1PrevMoveObj, next.p2PrevMoveObj))
            moves.push_back({move, {Outcome::Win, 1}});
        else
            moves.push_back({move, Backed(*ValueOf(next))});
    }
    std::stable_sort(moves.begin(), moves.end(),
                     [](const ValuedMove& a, const ValuedMove& b) { return Better(a.value, b.value); });
    return moves;
}

// Values what was played in the same way as RankedMoves and compares it with the table's value. If
// the best is a win in 3, another win in 3 is Best, a win in 5 is Good and a draw is a Mistake.
std::optional<MoveRating> GameTable::Rate(const Position& position, std::optional<Beed> move) const {
    const auto best = ValueOf(position);
    if (!best)
        return std::nullopt;
    Value played;
    if (move) {
        const Seed side = position.toMove;
        if (!match::IsLegalMove(position.players, side, *move, PrevOf(position, side)))
            return std::nullopt;
        const Position next = AfterMove(position, *move);
        played = match::Won(next.players, side, next.p1PrevMoveObj, next.p2PrevMoveObj)
                     ? Value{Outcome::Win, 1}
                     : Backed(*ValueOf(next));
    } else {
        // A skip leaves the other side to move on the same board, so its value there is turned
        // round like that of a move.
        played = Backed(*ValueOf(AfterSkip(position)));
    }
    if (played == *best || Better(played, *best))
        return MoveRating::Best;  // a skip can beat every move when each of them loses
    if (played.outcome == best->outcome)
        return MoveRating::Good;
    return MoveRating::Mistake;
}

ValueCounts GameTable::AllCounts() const {
    return impl_->all;
}
ValueCounts GameTable::ReachableCounts() const {
    return impl_->reachable;
}
std::size_t GameTable::positionCount() const {
    return impl_->count;
}
std::size_t GameTable::memoryBytes() const {
    // BoardEntry holds only fixed arrays, so its size covers all its data; the outcome and plies
    // vectors use one byte an element.
    return sizeof(Impl) + impl_->boards.capacity() * sizeof(BoardEntry) +
           impl_->boardOfCode.capacity() * sizeof(std::int16_t) + impl_->outcome.capacity() +
           impl_->plies.capacity();
}
double GameTable::buildSeconds() const {
    return impl_->seconds;
}
// Narrowing is harmless for an index below count, since Solve numbers the positions in 32 bits as
// well.
Position GameTable::PositionAt(std::size_t index) const {
    assert(index < impl_->count);
    return impl_->PositionAt(std::uint32_t(index));
}
Value GameTable::ValueAt(std::size_t index) const {
    assert(index < impl_->count);
    return impl_->ValueAt(std::uint32_t(index));
}

}  // namespace tavu::solver

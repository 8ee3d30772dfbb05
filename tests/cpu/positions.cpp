/*
 * Plays random legal games from the starting board and collects the distinct positions in which P2
 * is to move. Describe turns a position into text, which doubles as the key for spotting
 * duplicates. All draws come from one seeded source, so changing their order or number can change
 * the positions returned.
 */
#include "positions.h"

#include <set>

#include "cpu/random_source.h"
#include "rules/board_text.h"
#include "rules/move_rules.h"

namespace tavu::cpu::positions {

using match::Beed;
using match::Seed;

std::string Position::Describe() const {
    auto move = [](Beed m) { return std::to_string(m.source) + "," + std::to_string(m.destination); };
    return match::BoardText(players) + " p1 " + move(p1PrevMoveObj) + " p2 " + move(p2PrevMoveObj);
}

std::vector<Position> MidGamePositions(std::size_t count, std::uint64_t seed) {
    SeededRandom random(seed);
    std::set<std::string> seen;
    std::vector<Position> positions;
    constexpr int kMaxPlies = 24;
    // The cap on games ends the loop when fewer than count distinct positions turn up, so the
    // result may be shorter.
    for (int game = 0; game < 100000 && positions.size() < count; ++game) {
        Position p{match::StartingBoard(), match::kNoMove, match::kNoMove};
        Seed side = random.Range(0, 2) == 0 ? Seed::P1 : Seed::P2;
        for (int ply = 0; ply < kMaxPlies && positions.size() < count; ++ply) {
            Beed& prev = side == Seed::P1 ? p.p1PrevMoveObj : p.p2PrevMoveObj;
            const match::MoveList moves = match::LegalMoves(p.players, side, prev);
            if (moves.empty())
                break;
            const Beed move =
                moves[static_cast<std::size_t>(random.Range(0, static_cast<int>(moves.size())))];
            p.players[move.source] = Seed::EMPTY;
            p.players[move.destination] = side;
            // Won reads both previous moves, so this one must be stored first.
            prev = move;
            if (match::Won(p.players, side, p.p1PrevMoveObj, p.p2PrevMoveObj))
                break;
            side = match::OtherSide(side);
            // side has already switched here. If P1 starts, its move at ply 0 is skipped and its
            // next, at ply 2, is the first recorded.
            if (side == Seed::P2 && ply >= 1 && seen.insert(p.Describe()).second)
                positions.push_back(p);
        }
    }
    return positions;
}

}  // namespace tavu::cpu::positions

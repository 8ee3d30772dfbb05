/*
 * Plays a match through the same drag calls the pointer uses. onFrame notices a change of turn,
 * waits out the thinking time and tries one drag at most per turn, with beginDrag, moveDrag,
 * dropOn and endDrag in that order. choose finds the move; the computer's algorithm plays as P2,
 * so a P1 position is mirrored for it and its answer mirrored back.
 */
#include "match/lab/MatchAutoPlayer.h"

#include "cpu/solver/game_table.h"

#include "match/controller/GameScript.h"
#include "match/controller/MatchScreen.h"
#include "rules/move_rules.h"

namespace tavu::match {

namespace {
// The position as the other side sees it: points turned half a circle and
// the sides swapped, so that `side` plays as P2.
Board asSeenByP1(const Board& players) {
    Board seen{};
    for (int i = 0; i < kPointCount; ++i)
        seen[size_t(i)] = OtherSide(players[size_t(MirrorPoint(i))]);
    return seen;
}
}  // namespace

MatchAutoPlayer::MatchAutoPlayer(AutoPlayerOptions options, cpu::RandomSource& random)
    : options_(std::move(options)), random_(random), algorithm_(random) {}

std::optional<Beed> MatchAutoPlayer::choose(const std::string& policy, Seed side, const Board& players,
                                            Beed p1Prev, Beed p2Prev) {
    if (policy == "random") {
        const MoveList moves = LegalMoves(players, side, side == Seed::P1 ? p1Prev : p2Prev);
        if (moves.empty())
            return std::nullopt;
        // Relies on Range leaving out its upper bound: with 5 moves the index must be 0 to 4.
        return moves[size_t(random_.Range(0, int(moves.size())))];
    }
    if (policy == "perfect") {
        const auto moves = solver::GameTable::Instance().RankedMoves({players, side, p1Prev, p2Prev});
        if (moves.empty())
            return std::nullopt;
        return moves.front().move;
    }
    if (side == Seed::P2)
        return algorithm_.TavuAlgorithm(players, p1Prev, p2Prev, policy);
    // The sides are swapped, so the previous moves trade places too: P2's goes in first, as P1's.
    const auto move =
        algorithm_.TavuAlgorithm(asSeenByP1(players), MirroredBeed(p2Prev), MirroredBeed(p1Prev), policy);
    if (!move)
        return std::nullopt;
    return MirroredBeed(*move);
}

void MatchAutoPlayer::onFrame(MatchScreen& screen, double now) {
    const GameScript& gs = *screen.gameScript;
    // 0 stands for no play, so the first real turn counts as a change and starts the clock.
    const int turn = gs.isGameReadyToPlay && !gs.isGameOver ? gs.Turn : 0;
    if (turn != seenTurn_) {
        seenTurn_ = turn;
        turnSince_ = now;
        actedThisTurn_ = false;
        // Drawn once per turn, not per frame. A chance of 0.25 idles when the draw is below 250.
        idleThisTurn_ = options_.idleChance > 0 && random_.Range(0, 1000) < int(options_.idleChance * 1000);
    }
    if (turn == 0 || actedThisTurn_ || idleThisTurn_ || now - turnSince_ < options_.thinkSeconds)
        return;
    const Seed side = Seed(turn);
    const std::string& policy = side == Seed::P1 ? options_.p1Policy : options_.p2Policy;
    if (side == Seed::P2 && (policy.empty() || !gs.isMode("2player")))
        return;
    // Set before trying, so a missing move or refused drag is not retried every frame.
    actedThisTurn_ = true;
    const auto move = choose(policy, side, gs.players, gs.p1PrevMoveObj, gs.p2PrevMoveObj);
    if (!move)
        return;
    const QString tag = side == Seed::P1 ? QStringLiteral("P1_") : QStringLiteral("P2_");
    if (!screen.beginDrag(tag + QString::number(move->source)))
        return;
    screen.moveDrag(gs.allSpawnsPos[move->destination]->position());
    screen.dropOn(move->destination);
    screen.endDrag();
    ++drags_;
}

}  // namespace tavu::match

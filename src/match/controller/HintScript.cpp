/*
 * Takes the top-ranked move for the side on turn from the solver's table and holds it as a marker
 * with a text until that turn is over. ShowHint() fills the marker and update() removes it, both
 * judging by the state in GameScript. A counter fed by the beadMoved signal tells them whether a
 * bead has moved since the hint was given.
 */
#include "match/controller/HintScript.h"

#include "cpu/solver/game_table.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchLog.h"
#include "match/session/GameSession.h"

namespace tavu::match {

HintScript::HintScript(GameScript* gameScript, QObject* parent) : Component(parent), gameScript_(gameScript) {
    setObjectName(QStringLiteral("HintScript"));
    connect(gameScript, &GameScript::beadMoved, this, [this] { ++moves_; });
}

bool HintScript::offered() const {
    return gameScript_->isMode("2player") || gameScript_->isMode("cpu");
}

// In "cpu" a turn of P2 belongs to the computer, so it does not count as local. A hint on display
// also makes this false, which blocks a second request in the same turn.
bool HintScript::available() const {
    const GameScript& gs = *gameScript_;
    const bool localTurn = gs.Turn == int(Seed::P1) || (gs.Turn == int(Seed::P2) && gs.isMode("2player"));
    return offered() && localTurn && gs.isGameReadyToPlay && !gs.isGameOver && !gs.paused && !shown();
}

void HintScript::ShowHint() {
    if (!available())
        return;
    GameScript& gs = *gameScript_;
    const Seed side = Seed(gs.Turn);
    const auto moves =
        solver::GameTable::Instance().RankedMoves({gs.players, side, gs.p1PrevMoveObj, gs.p2PrevMoveObj});
    // With no move to rank, the marker stays empty and hintUsed is not set, so the coin prize is
    // kept.
    if (moves.empty())
        return;
    const solver::ValuedMove best = moves.front();
    fromPoint_ = best.move.source;
    toPoint_ = best.move.destination;
    shownOnTurn_ = gs.Turn;
    // Remembering the move count as well as the turn lets update() notice a move even if Turn has
    // the same value again by then.
    movesSeen_ = moves_;
    switch (best.value.outcome) {
        // Counted in the moves of the side that wins: its own for a win, the
        // other side's for a loss.
        case solver::Outcome::Win:
            // Plies count both sides' moves, so a win in 3 plies is (3 + 1) / 2 = 2 moves of the
            // winner.
            hintText_ = best.value.plies == 1
                            ? Localised("HINT_WIN_NOW", QStringLiteral("This move wins!"))
                            : Localised("HINT_WIN", QStringLiteral("With best play you win in %1 moves"))
                                  .arg((best.value.plies + 1) / 2);
            break;
        case solver::Outcome::Loss:
            // A loss in 4 plies is 4 / 2 = 2 moves of the other side.
            hintText_ = Localised("HINT_LOSS", QStringLiteral("Even with best play you lose in %1 moves"))
                            .arg(best.value.plies / 2);
            break;
        case solver::Outcome::Draw:
            hintText_ = Localised("HINT_DRAW", QStringLiteral("With best play neither side can win"));
            break;
    }
    gs.hintUsed = true;
    qCInfo(lcMatch).noquote() << QStringLiteral("Hint: %1 -> %2 (%3 in %4)")
                                     .arg(fromPoint_)
                                     .arg(toPoint_)
                                     .arg(QString::fromLatin1(solver::OutcomeName(best.value.outcome).data()))
                                     .arg(best.value.plies);
    gs.notify();
    emit changed();
}

void HintScript::clear() {
    fromPoint_ = toPoint_ = -1;
    hintText_.clear();
    emit changed();
}

void HintScript::update(double) {
    const GameScript& gs = *gameScript_;
    if (shown() && (gs.Turn != shownOnTurn_ || moves_ != movesSeen_ || gs.isGameOver))
        clear();
    // The conditions change inside GameScript without a signal from here, so they are polled and
    // QML is told just when the answer flips.
    const bool now = available();
    if (now != lastAvailable_) {
        lastAvailable_ = now;
        emit changed();
    }
}

}  // namespace tavu::match

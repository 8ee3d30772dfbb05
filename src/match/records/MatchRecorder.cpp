/*
 * Builds the match record from the controller's signals and its Turn value. onMove adds the moves,
 * update adds a skipped turn when the turn passes on without one, and onEnded fills in the result
 * and saves it; from then on ended_ stops further recording.
 */
#include "match/records/MatchRecorder.h"

#include "engine/Engine.h"
#include "match/controller/GameScript.h"
#include "match/review/MatchReview.h"
#include "rules/move_rules.h"

#include <QDateTime>

namespace tavu::match {

MatchRecorder::MatchRecorder(GameScript* gameScript, QObject* parent)
    : Component(parent), gameScript_(gameScript) {
    setObjectName(QStringLiteral("MatchRecorder"));
    connect(gameScript, &GameScript::beadMoved, this, &MatchRecorder::onMove);
    connect(gameScript, &GameScript::matchEnded, this, &MatchRecorder::onEnded);
}

double MatchRecorder::now() const {
    return engine().clock().time();
}

void MatchRecorder::update(double) {
    const GameScript& gs = *gameScript_;
    if (ended_ || gs.Turn == 0 || gs.Turn == turnHolder_)
        return;
    // Must run before the fields below are reset, as it describes the side that just lost the
    // turn. A holder of 0 means that no turn was seen yet.
    if (turnHolder_ != 0 && !movedThisTurn_)
        record_.turns.push_back({turnHolder_, -1, -1, true, now() - turnSince_});
    turnHolder_ = gs.Turn;
    movedThisTurn_ = false;
    turnSince_ = now();
}

void MatchRecorder::onMove(int from, int to) {
    if (ended_)
        return;
    const int side = int(gameScript_->players[size_t(to)]);  // the board already holds the move
    // Without a turn seen by update there is no start time, so the move gets 0 seconds.
    record_.turns.push_back({side, from, to, false, turnHolder_ ? now() - turnSince_ : 0.0});
    movedThisTurn_ = true;
}

void MatchRecorder::onEnded(bool isPlayer1Won) {
    if (ended_)
        return;
    ended_ = true;
    const GameScript& gs = *gameScript_;
    record_.finishedAt = QDateTime::currentSecsSinceEpoch();
    record_.mode = gs.gameMode.toStdString();
    if (gs.isMode("cpu") || gs.isMode("tournamentcpu"))
        record_.difficulty = gs.gameModeDifficulty.toStdString();
    record_.player1 = gs.player1Name.toStdString();
    record_.player2 = gs.player2Name.toStdString();
    record_.winner = isPlayer1Won ? 1 : 2;
    // Tells a win that stands on the final board from a match that ended another way.
    record_.byMove = Won(gs.players, isPlayer1Won ? Seed::P1 : Seed::P2, gs.p1PrevMoveObj, gs.p2PrevMoveObj);
    record_.hintUsed = gs.hintUsed;
    // Without a store, or when saving fails, savedId_ stays 0.
    if (MatchRecords* records = MatchRecords::Instance())
        savedId_ = records->Save(record_).value_or(0);
}

void MatchRecorder::OpenReview() {
    MatchReview::Open(engine().screens(), savedId_);
}

}  // namespace tavu::match

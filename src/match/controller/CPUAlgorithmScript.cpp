/*
 * Runs the computer's turn as two chained tasks: CallCPUTurn waits and chooses a move from the
 * controller's state, then CPUMove waits again and slides the bead. The slide's completion
 * callback passes the move to PlayerMovementScript. gameScript must be set before either task
 * runs.
 */
#include "match/controller/CPUAlgorithmScript.h"

#include "cpu/cpu_turn.h"
#include "engine/Engine.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchLog.h"
#include "match/controller/PlayerMovementScript.h"

namespace tavu::match {

CPUAlgorithmScript::CPUAlgorithmScript(cpu::RandomSource& random, QObject* parent)
    : Component(parent), random_(random), algorithm_(random, [](std::string_view line) {
          qCDebug(lcMatch).noquote() << QString::fromUtf8(line.data(), qsizetype(line.size()));
      }) {
    setObjectName(QStringLiteral("CPUAlgorithmScript"));
}

std::optional<Beed> CPUAlgorithmScript::TavuAlgorithm() {
    const GameScript& gs = *gameScript;
    const std::string difficulty = gs.gameModeDifficulty.toStdString();
    return algorithm_.TavuAlgorithm(gs.players, gs.p1PrevMoveObj, gs.p2PrevMoveObj, difficulty);
}

engine::Task CPUAlgorithmScript::CallCPUTurn(double waitTime) {
    co_await engine::WaitSeconds{waitTime};
    // The delay and the move choice share one random source, so swapping these calls can change
    // what a seeded run plays.
    const int delay = cpu::AnswerDelaySeconds(gameScript->gameMode.toStdString(), random_);
    const std::optional<Beed> move = TavuAlgorithm();
    if (!move) {
        qCInfo(lcMatch) << "No more moves available";
        co_return;
    }
    startTask(CPUMove(*move, delay));
}

engine::Task CPUAlgorithmScript::CPUMove(Beed cpuMove, double delayTime) {
    co_await engine::WaitSeconds{delayTime};
    GameScript& gs = *gameScript;
    // Beads are found by object name, so a P2 bead's name has to carry the point it stands on.
    BeadView* bead = gs.findBead(QStringLiteral("P2_%1").arg(cpuMove.source));
    if (!bead || !IsPoint(cpuMove.destination)) {
        qCWarning(lcMatch).noquote() << QStringLiteral("no bead P2_%1 to move").arg(cpuMove.source);
        co_return;
    }
    PlayerMovementScript* movement = gs.movementScript;
    // The board is not changed here; the move is reported only once the slide has ended.
    engine().tweens().start(
        {.target = bead,
         .property = "position",
         .to = gs.allSpawnsPos[cpuMove.destination]->position(),
         .duration = kSlideSeconds,
         .onComplete = [movement, cpuMove] { movement->OnBeedMoveAnimCompleted(cpuMove); }});
}

}  // namespace tavu::match

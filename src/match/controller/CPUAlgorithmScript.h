#pragma once
// The computer's turn on the match screen: the waits, the move choice of the
// computer opponent, and the slide of a P2 bead (also a remote opponent's).

#include "cpu/cpu_algorithm.h"
#include "cpu/random_source.h"
#include "engine/Component.h"
#include "rules/board.h"

namespace tavu::match {

class GameScript;

class CPUAlgorithmScript : public engine::Component {
    Q_OBJECT
public:
    // `random` must outlive this component.
    CPUAlgorithmScript(cpu::RandomSource& random, QObject* parent = nullptr);

    static constexpr double kSlideSeconds = 1.0;

    GameScript* gameScript = nullptr;

    engine::Task CallCPUTurn(double waitTime);
    engine::Task CPUMove(Beed cpuMove, double delayTime);
    // The selection on the controller's current state.
    std::optional<Beed> TavuAlgorithm();

    cpu::CPUAlgorithm& algorithm() { return algorithm_; }

private:
    cpu::RandomSource& random_;
    cpu::CPUAlgorithm algorithm_;
};

}  // namespace tavu::match

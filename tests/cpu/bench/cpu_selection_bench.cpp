// The computer's whole move selection (pools, minimax hint and the difficulty's
// strategy) over a fixed set of mid-game positions, one selection per
// iteration, cycling through the set.

#include <benchmark/benchmark.h>

#include <string_view>

#include "cpu/cpu_algorithm.h"
#include "positions.h"

namespace {

using tavu::cpu::positions::MidGamePositions;
using tavu::cpu::positions::Position;

const std::vector<Position>& Positions() {
    static const std::vector<Position> positions = MidGamePositions(256, 2024);
    return positions;
}

void SelectMove(benchmark::State& state, std::string_view difficulty) {
    const auto& positions = Positions();
    tavu::cpu::SeededRandom random(7);
    tavu::cpu::CPUAlgorithm cpu(random);
    std::size_t i = 0;
    for (auto _ : state) {
        const Position& p = positions[i++ % positions.size()];
        auto move = cpu.TavuAlgorithm(p.players, p.p1PrevMoveObj, p.p2PrevMoveObj, difficulty);
        benchmark::DoNotOptimize(move);
    }
    state.counters["positions"] = static_cast<double>(positions.size());
}

BENCHMARK_CAPTURE(SelectMove, easy, "easy");
BENCHMARK_CAPTURE(SelectMove, medium, "medium");
BENCHMARK_CAPTURE(SelectMove, hard, "hard");

}  // namespace

BENCHMARK_MAIN();

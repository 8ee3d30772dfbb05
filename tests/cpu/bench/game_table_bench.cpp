// Building the solved game's table from nothing, and looking up the ranked
// moves of a position once it is built. The build reports the table's size,
// its kept memory and the process's peak memory.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "cpu/solver/game_table.h"

namespace {

using tavu::solver::GameTable;

void BuildTable(benchmark::State& state) {
    std::size_t positions = 0, bytes = 0;
    for (auto _ : state) {
        GameTable table;
        positions = table.positionCount();
        bytes = table.memoryBytes();
        benchmark::DoNotOptimize(positions);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["positions"] = double(positions);
    state.counters["keptBytes"] = double(bytes);
    state.counters["peakRssKB"] = double(usage.ru_maxrss);
}
BENCHMARK(BuildTable)->Unit(benchmark::kMillisecond);

void RankedMoves(benchmark::State& state) {
    const GameTable& table = GameTable::Instance();
    std::size_t i = 0;
    for (auto _ : state) {
        auto moves = table.RankedMoves(table.PositionAt(i));
        benchmark::DoNotOptimize(moves);
        i = (i + 7919) % table.positionCount();
    }
}
BENCHMARK(RankedMoves);

}  // namespace

BENCHMARK_MAIN();

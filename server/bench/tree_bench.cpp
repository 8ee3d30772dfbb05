// The tree engine's hot paths: a write fanned out to many listeners, a
// leaderboard query, and normalising a request body.
#include <benchmark/benchmark.h>

#include "tavudb/query.h"
#include "tavudb/tree.h"

namespace tavudb {
namespace {

// One iteration is one write below the room, heard by every listener registered on it. Items are
// deliveries, not writes: 10 iterations with 100 listeners count as 1000.
void BM_SetWithListeners(benchmark::State& state) {
    Tree tree;
    const Path room = Path::parse("gaming_room/r1").value();
    std::size_t delivered = 0;
    for (int i = 0; i < state.range(0); ++i)
        tree.listen(room, [&](const Event&) { ++delivered; });
    const Path flag = room.child("p1").child("playAgain");
    bool value = false;
    for (auto _ : state) {
        // Flipping first means no iteration writes the value already stored.
        value = !value;
        tree.dispatch(tree.set(flag, Value(value)));
    }
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetWithListeners)->Arg(1)->Arg(100)->Arg(1000);

void BM_LeaderboardQuery(benchmark::State& state) {
    Tree tree;
    for (int i = 0; i < state.range(0); ++i) {
        Value user = Value::object();
        user["name"] = "player " + std::to_string(i);
        // Scatters coins so their order differs from insertion order: user 12 gets 95028, user 13
        // gets 2947. 7919 shares no factor with 100000, so these user counts produce no ties.
        user["coins"] = (i * 7919) % 100000;
        tree.set(Path::parse("users").value().child("u" + std::to_string(i)), user);
    }
    auto query = Query::fromParameters({{"orderBy", "\"coins\""}, {"limitToLast", "100"}}).value();
    // Looked up after the last set and outside the loop, so only the query is timed.
    const Value* users = tree.find(Path::parse("users").value());
    for (auto _ : state)
        benchmark::DoNotOptimize(query.apply(users));
}
BENCHMARK(BM_LeaderboardQuery)->Arg(1000)->Arg(10000);

void BM_NormalizeRecord(benchmark::State& state) {
    // Parsed once here, which keeps JSON parsing out of the measurement.
    const Value raw = Value::parse(
        R"({"playerId":"u1","playerName":"Ana","coins":1200,"beedID":103,"boardID":101,"flag":0,
          "entryTime":"1700000000","messageId":"","roomId":"","opponentId":"","opponentBeedID":-1,
          "playAgain":false,"isDummyPlayer":"0"})");
    for (auto _ : state)
        benchmark::DoNotOptimize(normalize(raw, 2, nullptr, WriteContext{}));
}
BENCHMARK(BM_NormalizeRecord);

}  // namespace
}  // namespace tavudb

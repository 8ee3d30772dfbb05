// The database client through a real tavu-db on loopback: the time from one
// client's append to the other client's child-added callback, and the
// receiving client's CPU time per 1,000 events.
#include "platform/rtdb/Database.h"

#include "support/http_client.h"
#include "support/test_server.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

using namespace tavu::rtdb;
using nlohmann::json;

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Server {
    tavudb::test::TempDir data;
    tavudb::test::TestServer server{data.path(), {"--rules", TAVU_RTDB_TEST_RULES}};
    std::unique_ptr<Database> client() {
        ConnectionConfig config;
        config.serverUrl = "http://127.0.0.1:" + std::to_string(server.port());
        return Database::connect(config);
    }
};

// The message append of a match: a transaction on the sender's channel, seen
// by the receiver's child-added listener. A channel holds one match's worth of
// messages; a new one starts every kPerChannel appends.
void BM_AppendToChildAdded(benchmark::State& state) {
    constexpr int kPerChannel = 40;
    Server s;
    if (!s.server.running())
        return state.SkipWithError("tavu-db did not start");
    auto sender = s.client();
    auto receiver = s.client();
    std::vector<double> latencies;
    int channel = 0, index = kPerChannel;
    int received = 0;
    std::chrono::steady_clock::time_point sentAt;
    ListenerHandle handle;
    for (auto _ : state) {
        if (index == kPerChannel) {
            state.PauseTiming();
            handle.remove();
            ++channel;
            index = 0;
            received = 0;
            handle = receiver->reference("game_messages/bench/c" + std::to_string(channel) + "/messageData")
                         .addChildListener(
                             {.added = [&](const DataSnapshot&, const std::string&) { ++received; }});
            // The listener's first (empty) value has arrived once a write shows up.
            waitUntil([&] { return receiver->connected(); });
            state.ResumeTiming();
        }
        sentAt = std::chrono::steady_clock::now();
        const int want = index + 1;
        sender->reference("game_messages/bench/c" + std::to_string(channel) + "/messageData")
            .runTransaction([](MutableData& data) {
                json list = data.value().is_array() ? data.value() : json::array();
                list.push_back({{"messageType", 2},
                                {"from", 2},
                                {"to", 5},
                                {"turnMsg", "u1"},
                                {"desc", "Player move msg"}});
                data.setValue(list);
                return TransactionDecision::Commit;
            });
        if (!waitUntil([&] { return received >= want; }))
            return state.SkipWithError("no child-added event");
        latencies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sentAt).count());
        ++index;
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies.empty() ? 0.0
                                 : latencies[static_cast<std::size_t>(q * double(latencies.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}
BENCHMARK(BM_AppendToChildAdded)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// 1,000 children written by a plain HTTP client on another thread; the
// client under test only receives. Its thread's CPU time is what is counted.
void BM_ReceiveThousandEvents(benchmark::State& state) {
    Server s;
    if (!s.server.running())
        return state.SkipWithError("tavu-db did not start");
    auto receiver = s.client();
    int round = 0;
    double cpu = 0;
    for (auto _ : state) {
        ++round;
        const std::string path = "bench/round" + std::to_string(round);
        int received = 0;
        QEventLoop loop;
        auto handle = receiver->reference(path).addChildListener(
            {.added = [&](const DataSnapshot&, const std::string&) {
                if (++received == 1000)
                    loop.quit();
            }});
        waitUntil([&] { return receiver->connected(); });
        const double before = threadCpuSeconds();
        std::thread writer([port = s.server.port(), path] {
            tavudb::test::Connection c(port);
            for (int i = 0; i < 1000; ++i)
                c.request("PUT", "/" + path + "/m" + std::to_string(10000 + i) + ".json?print=silent",
                          R"({"messageType":2,"from":2,"to":5,"turnMsg":"u1","desc":"Player move msg"})");
        });
        // The event loop as the game runs it, not a polling wait.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = received >= 1000;
        cpu += threadCpuSeconds() - before;
        writer.join();
        handle.remove();
        if (!ok)
            return state.SkipWithError("events missing");
    }
    state.counters["cpu_ms_per_1000_events"] = benchmark::Counter(cpu * 1000.0 / double(round));
}
BENCHMARK(BM_ReceiveThousandEvents)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

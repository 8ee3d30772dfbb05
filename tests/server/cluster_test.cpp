// tavu-db front-ends on a real three-server NATS JetStream cluster: writes on
// one front-end seen on another, conditional writes across front-ends, and the
// faults a cluster must survive (a NATS server or a front-end killed, quorum
// lost and back), snapshots and front-ends that join late.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/http_client.h"
#include "support/nats_cluster.h"
#include "support/test_server.h"

namespace tavudb::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Runs several front-end processes against one NATS cluster and checks that clients see them as a
// single database. The fixture owns the cluster, the folders and the servers, and tests name a
// front-end by the index startFrontEnd() gave them. Most tests write through one front-end and
// read through another, so the value must have crossed the cluster. In the test that kills a NATS
// server under load, writeLoad() records which writes were answered 200, and missing() then
// compares that record with what each front-end returns.
json parse(const std::string& text) {
    return json::parse(text, nullptr, false);
}

// The cluster is a member, so each test gets one of its own. Members are destroyed in reverse
// order: front-ends first, then their folders, then the NATS servers they talk to.
class ClusterTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() makes gtest skip the test body, so no test runs against a cluster
    // that never came up.
    void SetUp() override { ASSERT_TRUE(nats_.ready()) << nats_.problem(); }

    // Starts a front-end (its own data folder); returns its index.
    int startFrontEnd(std::vector<std::string> extra = {}) {
        // Folder and server are pushed together, which keeps `dirs_[i]` the folder of
        // `fronts_[i]`; restartFrontEnd() relies on that.
        dirs_.push_back(std::make_unique<TempDir>());
        fronts_.push_back(std::make_unique<TestServer>(dirs_.back()->path(), nats_.frontEndArgs(extra)));
        // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(fronts_.back()->running()) << fronts_.back()->output();
        return static_cast<int>(fronts_.size()) - 1;
    }
    // Kills front-end `i` and starts it again on the same folder.
    void restartFrontEnd(int i, std::vector<std::string> extra = {}) {
        // The kill must come first: the assignment below builds the new server before it destroys
        // the old object, and two processes would otherwise share one folder.
        fronts_[i]->kill9();
        fronts_[i] = std::make_unique<TestServer>(dirs_[i]->path(), nats_.frontEndArgs(extra));
        ASSERT_TRUE(fronts_[i]->running()) << fronts_[i]->output();
    }
    // Looked up on each call, so requests after a restart go to the replacement server's port.
    unsigned short port(int i) const { return fronts_[i]->port(); }
    HttpReply put(int i, const std::string& path, const std::string& body,
                  const std::vector<std::pair<std::string, std::string>>& headers = {}) {
        // The path is sent as given, so callers write the `.json` suffix and any query themselves.
        return httpRequest(port(i), "PUT", path, body, headers);
    }
    json get(int i, const std::string& path) { return parse(httpRequest(port(i), "GET", path).body); }
    std::string etag(int i, const std::string& path) {
        return httpRequest(port(i), "GET", path, {}, {{"X-Firebase-ETag", "true"}}).header("ETag");
    }

    NatsCluster nats_;
    std::vector<std::unique_ptr<TempDir>> dirs_;
    std::vector<std::unique_ptr<TestServer>> fronts_;
};

TEST_F(ClusterTest, WriteThroughOneFrontEndReachesStreamsAndReadsOnAnother) {
    const int a = startFrontEnd(), b = startFrontEnd();
    auto stream = openStream(port(b), "/rooms/r1.json");
    ASSERT_TRUE(stream->connected());
    auto first = stream->nextEvent(5s);
    ASSERT_TRUE(first);
    // The stream opens with the current value, null for a path nobody has written. Taking that
    // event first makes the next one the write under test.
    EXPECT_EQ(first->data, R"({"path":"/","data":null})");

    ASSERT_EQ(put(a, "/rooms/r1.json", R"({"turn":"white"})").status, 200);
    auto event = stream->nextEvent(5s);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->event, "put");
    EXPECT_EQ(parse(event->data), json::parse(R"({"path":"/","data":{"turn":"white"}})"));

    // Read-your-writes on the acknowledging front-end, and a fresh read on the other.
    for (int round = 0; round < 20; ++round) {
        // Even rounds write through `b` and read on `a`, odd rounds the other way, so both
        // directions get ten rounds.
        const int writer = round % 2 ? a : b, reader = round % 2 ? b : a;
        ASSERT_EQ(put(writer, "/rooms/r1/move.json", std::to_string(round)).status, 200);
        EXPECT_EQ(get(writer, "/rooms/r1/move.json"), round);
        // There is no wait or retry before this read: once the writer has answered 200, the other
        // front-end must show the value at the first try.
        EXPECT_EQ(get(reader, "/rooms/r1/move.json"), round);
    }
}

TEST_F(ClusterTest, EtagReadOnOneFrontEndIsStaleAfterAChangeThroughAnother) {
    const int a = startFrontEnd(), b = startFrontEnd();
    ASSERT_EQ(put(a, "/coins.json", "10").status, 200);
    const std::string tag = etag(a, "/coins.json");
    ASSERT_EQ(put(b, "/coins.json", "11").status, 200);

    // The tag came from this same front-end, which must still notice that the value was changed
    // through the other one.
    HttpReply refused = put(a, "/coins.json", "20", {{"if-match", tag}});
    EXPECT_EQ(refused.status, 412);
    EXPECT_EQ(refused.body, "11");
    EXPECT_EQ(get(b, "/coins.json"), 11);
    // The 412 reply carries the current value and its tag, so a client can try again without
    // another read.
    HttpReply accepted = put(a, "/coins.json", "20", {{"if-match", refused.header("ETag")}});
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(get(b, "/coins.json"), 20);
}

TEST_F(ClusterTest, RacingConditionalWritesOnTwoFrontEndsLetExactlyOneWinEachRound) {
    // Elements of a braced list are evaluated from left to right, so front-end 0 is started before
    // front-end 1.
    const int fronts[2] = {startFrontEnd(), startFrontEnd()};
    ASSERT_EQ(put(fronts[0], "/counter.json", "0").status, 200);
    constexpr int kRounds = 15;
    std::barrier sync(2);
    std::atomic<int> wins{0}, losses{0};
    auto racer = [&](int id) {
        Connection c(port(fronts[id]));
        for (int round = 0; round < kRounds; ++round) {
            HttpReply read = c.request("GET", "/counter.json", {}, {{"X-Firebase-ETag", "true"}});
            // Both racers have read by now and neither has written, so both hold the tag of the
            // same value.
            sync.arrive_and_wait();
            // The values differ between racers and rounds: 1 and 2 in round 0, 11 and 12 in round
            // 1. Each winning write therefore changes the counter and makes the other racer's tag
            // stale.
            HttpReply write = c.request("PUT", "/counter.json", std::to_string(round * 10 + id + 1),
                                        {{"if-match", read.header("ETag")}});
            (write.status == 200 ? wins : losses)++;
            // Without this second wait a fast racer could read for the next round before the
            // other's write was answered, and the two would start from different values.
            sync.arrive_and_wait();
        }
    };
    std::thread t0(racer, 0), t1(racer, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(wins.load(), kRounds);
    EXPECT_EQ(losses.load(), kRounds);
}

// Each writer keeps its own keys; returns what was acknowledged.
std::map<std::string, int> writeLoad(const std::vector<unsigned short>& ports, std::atomic<bool>& stop,
                                     std::atomic<int>& acked) {
    std::map<std::string, int> all;
    std::mutex m;
    std::vector<std::thread> writers;
    // Two writers per port: with two ports, writers 0 and 2 use the first and writers 1 and 3 the
    // second.
    for (std::size_t w = 0; w < ports.size() * 2; ++w) {
        writers.emplace_back([&, w] {
            auto c = std::make_unique<Connection>(ports[w % ports.size()], 5s);
            for (int i = 0; !stop && c->connected(); ++i) {
                // Each writer cycles through 40 keys, so writer 0 puts 0, then 40, then 80 into
                // `w0-0`. Values only rise within a key, which missing() depends on.
                const std::string key = "w" + std::to_string(w) + "-" + std::to_string(i % 40);
                HttpReply r = c->request("PUT", "/load/" + key + ".json", std::to_string(i));
                if (r.status == 0) {  // no answer in time: a new connection, and on
                    c = std::make_unique<Connection>(ports[w % ports.size()], 5s);
                    // The loop still advances `i`, so the unanswered value is neither recorded nor
                    // sent again, and the key's next value is higher.
                    continue;
                }
                if (r.status == 200) {
                    // The lock guards the map shared by the writers. `acked` is atomic because the
                    // test thread polls it without the lock.
                    std::lock_guard lock(m);
                    all[key] = i;
                    ++acked;
                }
            }
        });
    }
    // The writers hold references to this function's locals, so all of them must end before it
    // returns.
    for (auto& t : writers)
        t.join();
    return all;
}

// The acknowledged writes `stored` lacks, as "key=value (has ...)"; empty when
// none. Each key takes rising values; a write answered 503 after a timeout may
// still have landed, so a later value than the acknowledged one is no loss.
std::string missing(const json& stored, const std::map<std::string, int>& acked) {
    std::string lacks;
    // For an acknowledged 80, a stored 120 passes, while a stored 40 is reported as `w0-0=80 (has
    // 40)`.
    for (const auto& [key, value] : acked)
        if (!stored.is_object() || !stored.contains(key) || !stored[key].is_number_integer() ||
            stored[key].get<int>() < value)
            lacks += key + "=" + std::to_string(value) + " (has " +
                     (stored.is_object() && stored.contains(key) ? stored[key].dump() : "nothing") + ") ";
    return lacks;
}

TEST_F(ClusterTest, KillingOneNatsServerUnderWritesLosesNoAcknowledgedWrite) {
    const int a = startFrontEnd(), b = startFrontEnd();
    std::atomic<bool> stop{false};
    std::atomic<int> acked{0};
    std::map<std::string, int> written;
    // `written` is filled when writeLoad() returns, so it may be read only after join(). No ASSERT
    // may stand between here and the join, since destroying a joinable thread terminates the
    // program.
    std::thread load([&] { written = writeLoad({port(a), port(b)}, stop, acked); });
    // Gives up silently after 30 seconds; the check on `acked` after the join is what reports a
    // stall.
    auto waitFor = [&](int count) {
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             acked < count && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::yield();
    };
    waitFor(100);
    nats_.kill9(0);
    // Read after the kill, so the 200 further acknowledgements were all counted with one server
    // gone.
    const int atKill = acked;
    waitFor(atKill + 200);  // writes go on on the two servers left
    stop = true;
    load.join();
    EXPECT_GE(acked.load(), atKill + 200);
    EXPECT_EQ(missing(get(a, "/load.json"), written), "");
    EXPECT_EQ(missing(get(b, "/load.json"), written), "");
}

TEST_F(ClusterTest, KilledFrontEndCatchesUpWhenStartedAgain) {
    const int a = startFrontEnd(), b = startFrontEnd();
    ASSERT_EQ(put(b, "/before.json", "1").status, 200);
    fronts_[b]->kill9();
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(put(a, "/while/" + std::to_string(i) + ".json", std::to_string(i)).status, 200);
    restartFrontEnd(b);
    // These reads follow the restart directly, so a front-end must have caught up by the time it
    // counts as running.
    EXPECT_EQ(get(b, "/before.json"), 1);
    EXPECT_EQ(get(b, "/while.json").size(), 30u);
    EXPECT_EQ(get(b, "/while/29.json"), 29);
}

TEST_F(ClusterTest, WithoutQuorumWritesAreRefusedAndResumeWhenItReturns) {
    const int a = startFrontEnd(), b = startFrontEnd();
    ASSERT_EQ(put(a, "/kept.json", "\"before\"").status, 200);
    // Two of three servers are a majority; with both of these down, the one left cannot form a
    // quorum.
    nats_.kill9(1);
    nats_.kill9(2);
    HttpReply refused = put(a, "/lost.json", "1");
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(refused.body.find("cluster cannot store writes"), std::string::npos) << refused.body;
    EXPECT_EQ(put(b, "/lost.json", "2").status, 503);

    ASSERT_TRUE(nats_.restart(1));
    HttpReply resumed;
    // Retries for up to 30 seconds while the cluster recovers. Repeating the put is harmless
    // because it writes the same value each time.
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;)
        if ((resumed = put(b, "/after.json", "3")).status == 200)
            break;
    EXPECT_EQ(resumed.status, 200);
    EXPECT_EQ(get(a, "/after.json"), 3);
    EXPECT_EQ(get(a, "/kept.json"), "before");
    EXPECT_EQ(get(b, "/kept.json"), "before");
}

TEST_F(ClusterTest, SnapshotsLetRestartedAndLateFrontEndsCatchUp) {
    // A threshold this low lets sixty short records trigger snapshots, which the purge check below
    // needs.
    const std::vector<std::string> small{"--snapshot-bytes", "2000"};
    const int a = startFrontEnd(small), b = startFrontEnd(small);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(put(i % 2 ? a : b, "/players/p" + std::to_string(i) + ".json",
                      R"({"name":"player )" + std::to_string(i) + R"(","coins":100})")
                      .status,
                  200);
    // The log before the newest snapshot is purged once every replica holds it.
    bool purged = false;
    // JetStream numbers messages from 1, so a first sequence above 1 means that the start of the
    // log is gone.
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         !purged && std::chrono::steady_clock::now() < deadline;)
        purged = nats_.firstLogSeq("tavu") > 1;
    EXPECT_TRUE(purged);

    // Both starts come after the purge, so replaying the log from its beginning is no longer
    // possible. The late front-end has an empty folder as well and can get the oldest players only
    // from a snapshot.
    restartFrontEnd(b, small);
    const int late = startFrontEnd(small);
    for (int front : {b, late}) {
        json players = get(front, "/players.json");
        EXPECT_EQ(players.size(), 60u);
        EXPECT_EQ(players["p59"]["name"], "player 59");
    }
    ASSERT_EQ(put(late, "/players/p0/coins.json", "5").status, 200);
    EXPECT_EQ(get(a, "/players/p0/coins.json"), 5);
}

TEST_F(ClusterTest, AccountsAndTheSigningKeyAreSharedByEveryFrontEnd) {
    const std::vector<std::string> shipped{"--rules", TAVU_DB_RULES};
    const int a = startFrontEnd(shipped), b = startFrontEnd(shipped);
    auto guest = [&](int front, const std::string& device, const std::string& secret) {
        return httpRequest(port(front), "POST", "/auth/guest",
                           json{{"deviceId", device}, {"deviceSecret", secret}}.dump());
    };
    HttpReply first = guest(a, "device-1", "secret-of-device-A-0001");
    ASSERT_EQ(first.status, 200) << first.body;
    // This front-end never saw the first sign-in, so the refusal shows that the binding of device
    // to secret came through the cluster.
    EXPECT_EQ(guest(b, "device-1", "secret-of-device-B-0002").status, 401);
    HttpReply again = guest(b, "device-1", "secret-of-device-A-0001");
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(parse(again.body)["isNewUser"], false);

    // A token signed on one front-end opens the other's signed-in data.
    const std::string token = parse(first.body)["idToken"];
    // The same read without a token is refused, so the 200 below is owed to the token signed by
    // the other front-end.
    EXPECT_EQ(httpRequest(port(b), "GET", "/users/device-1.json").status, 401);
    EXPECT_EQ(httpRequest(port(b), "GET", "/users/device-1.json?auth=" + token).status, 200);

    // Two front-ends binding one new device at once: only one secret wins.
    std::atomic<int> bound{0}, refused{0};
    std::thread t1([&] { (guest(a, "device-2", "secret-of-device-C-0003").status == 200 ? bound : refused)++; });
    std::thread t2([&] { (guest(b, "device-2", "secret-of-device-D-0004").status == 200 ? bound : refused)++; });
    t1.join();
    t2.join();
    EXPECT_EQ(bound.load(), 1);
    EXPECT_EQ(refused.load(), 1);
}

TEST_F(ClusterTest, AFrontEndWithoutTheNatsTokenDoesNotStart) {
    std::vector<std::string> args = nats_.frontEndArgs();
    auto token = std::find(args.begin(), args.end(), "--cluster-token-file");
    ASSERT_NE(token, args.end());
    // Removes the flag together with its value. The ASSERT above matters here, as erasing from
    // end() would be undefined.
    args.erase(token, token + 2);
    TempDir dir;
    args.insert(args.begin(), {"--port", "0", "--data", dir.path(), "--no-seed"});
    std::string err;
    EXPECT_EQ(runTavuDb(args, nullptr, &err), 1);
    EXPECT_NE(err.find("the NATS servers refused the token"), std::string::npos) << err;
}

}  // namespace
}  // namespace tavudb::test

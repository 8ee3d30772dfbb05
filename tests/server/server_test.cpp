// A real tavu-db over loopback: racing writers, crashes under load, malformed
// and slow clients, limits, seed data, import and export.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/http_client.h"
#include "support/test_server.h"

namespace tavudb::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Exceptions are off, so text that isn't JSON gives a discarded value. That fails the caller's own
// type or equality check instead of throwing out of the test.
json parse(const std::string& text) {
    return json::parse(text, nullptr, false);
}

// Shared set-up for tests against a live server. start() can be called again in the same test to
// restart on the same folder, which is how the persistence tests work.
class ServerTest : public ::testing::Test {
protected:
    // The new TestServer is built before the assignment destroys the old one, and a running server
    // holds its folder. A test that restarts therefore calls stop() or kill9() first. A failed
    // ASSERT here returns from start() and not from the calling test.
    void start(std::vector<std::string> args = {}) {
        server_ = std::make_unique<TestServer>(dir_.path(), std::move(args));
        ASSERT_TRUE(server_->running()) << server_->output();
    }
    unsigned short port() const { return server_->port(); }
    HttpReply put(const std::string& path, const std::string& body) {
        return httpRequest(port(), "PUT", path, body);
    }
    json get(const std::string& path) { return parse(httpRequest(port(), "GET", path).body); }

    // Declared before server_ because members are destroyed in reverse order: the server has to go
    // before the folder it works in.
    TempDir dir_;
    std::unique_ptr<TestServer> server_;
};

TEST_F(ServerTest, RacingConditionalWritesLetExactlyOneWinEachRound) {
    start();
    ASSERT_EQ(put("/counter.json", "0").status, 200);
    constexpr int kRounds = 20;
    std::barrier sync(2);
    std::atomic<int> wins{0}, losses{0};
    // Each racer reads the value with its ETag, waits for the other, then writes on condition of
    // that ETag. The server must let one write through and answer the other with 412. Neither
    // thread asserts inside the loop, since leaving early would strand the other one at the
    // barrier.
    auto racer = [&](int id) {
        Connection c(port());
        for (int round = 0; round < kRounds; ++round) {
            HttpReply read = c.request("GET", "/counter.json", {}, {{"X-Firebase-ETag", "true"}});
            sync.arrive_and_wait();  // both hold the same ETag now
            // The written values never repeat: round 3 writes 31 or 32, round 4 writes 41 or 42,
            // and the counter starts at 0. Each win therefore really changes the value.
            HttpReply write = c.request("PUT", "/counter.json", std::to_string(round * 10 + id),
                                        {{"if-match", read.header("ETag")}});
            // Any other status counts as neither a win nor a loss, so the totals of 20 and 20
            // below would come out short.
            if (write.status == 200)
                ++wins;
            else if (write.status == 412)
                ++losses;
            // Without this second wait a fast racer could read for the next round while the
            // other's write for this one was still under way, and the two would hold different
            // ETags.
            sync.arrive_and_wait();  // the round is over for both
        }
    };
    std::thread a(racer, 1), b(racer, 2);
    a.join();
    b.join();
    EXPECT_EQ(wins.load(), kRounds);
    EXPECT_EQ(losses.load(), kRounds);
}

TEST_F(ServerTest, TransactionsRetriedOn412LoseNoIncrement) {
    start();
    constexpr int kEach = 25;
    // The usual client transaction: read, add one, write back if unchanged, and start over from a
    // fresh read on 412. Two threads doing this 25 times each must end at exactly 50; a smaller
    // number means that one write overwrote another.
    auto incrementer = [&] {
        Connection c(port());
        for (int i = 0; i < kEach; ++i) {
            // The cap keeps a server that refuses every write from hanging the test. An increment
            // given up after 1000 tries shows as a final total below 50.
            for (int attempt = 0; attempt < 1000; ++attempt) {
                HttpReply read = c.request("GET", "/tx.json", {}, {{"X-Firebase-ETag", "true"}});
                const json v = parse(read.body);
                // Nothing is stored at first, so the read gives null and counts as 0, which makes
                // the first successful write 1.
                const long long next = (v.is_number() ? v.get<long long>() : 0) + 1;
                HttpReply write =
                    c.request("PUT", "/tx.json", std::to_string(next), {{"if-match", read.header("ETag")}});
                if (write.status == 200)
                    break;
                // ASSERT returns from the lambda, so it ends this thread alone; the other goes on
                // and both can still be joined.
                ASSERT_EQ(write.status, 412);
                ASSERT_FALSE(write.header("ETag").empty());
            }
        }
    };
    std::thread a(incrementer), b(incrementer);
    a.join();
    b.join();
    EXPECT_EQ(get("/tx.json"), json(2 * kEach));
}

TEST_F(ServerTest, KillDuringWriteLoadKeepsEveryAcknowledgedWrite) {
    // A small snapshot threshold makes snapshots and compaction happen under load too.
    start({"--snapshot-bytes", "20000"});
    constexpr int kWriters = 4;
    constexpr int kKillAfter = 600;
    std::mutex mutex;
    std::condition_variable enough;
    // One list of acknowledged numbers per writer, guarded by mutex together with total while the
    // threads run. Only writes answered with 200 get in, so after the crash the database may hold
    // more than these lists but not less.
    std::vector<std::vector<int>> acked(kWriters);
    int total = 0;
    const unsigned short p = port();
    auto writer = [&](int w) {
        Connection c(p, 5s);
        // There is no upper bound on purpose: the writers keep the load up until the kill breaks
        // their connections and a request comes back without a 200.
        for (int i = 0;; ++i) {
            // Alternate plain sets and two-location updates, which must stay whole.
            const std::string key = std::to_string(w) + "_" + std::to_string(i);
            // Even numbers go to "a" alone, odd ones to "a" and "b" in one PATCH. Writer 2 at i =
            // 5 sends {"a/2_5":5,"b/2_5":5}, so the parity in a key tells later whether a "b" half
            // must exist.
            HttpReply r = i % 2 == 0 ? c.request("PUT", "/load/a/" + key + ".json", std::to_string(i))
                                     : c.request("PATCH", "/load.json",
                                                 "{\"a/" + key + "\":" + std::to_string(i) + ",\"b/" + key +
                                                     "\":" + std::to_string(i) + "}");
            if (r.status != 200)
                return;  // the server is gone
            std::lock_guard lock(mutex);
            acked[static_cast<std::size_t>(w)].push_back(i);
            // Equality makes this fire once, while the waiter tests for >= because the writers
            // keep counting past 600 before it gets the lock.
            if (++total == kKillAfter)
                enough.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back(writer, w);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(enough.wait_for(lock, 60s, [&] { return total >= kKillAfter; }));
    }
    // The kill has to come before the joins, as the writers stop only when the server stops
    // answering. It also lands while requests are in flight, which is the case under test.
    server_->kill9();
    for (auto& t : threads)
        t.join();

    start();
    const json load = get("/load.json");
    ASSERT_TRUE(load.is_object()) << load.dump();
    for (int w = 0; w < kWriters; ++w) {
        // The writers have been joined, so the lists can be read here without the mutex.
        for (int i : acked[static_cast<std::size_t>(w)]) {
            const std::string key = std::to_string(w) + "_" + std::to_string(i);
            ASSERT_TRUE(load["a"].contains(key)) << "acknowledged write " << key << " lost";
            EXPECT_EQ(load["a"][key], i);
            if (i % 2 == 1) {
                EXPECT_EQ(load["b"][key], i);
            }
        }
    }
    // Updates are whole: no "a" half of an update without its "b" half.
    if (load.contains("b")) {
        // This loop and the next go over everything that survived, not just the acknowledged
        // writes: an update cut off by the kill may be present or absent, but not by half.
        for (auto it = load["b"].begin(); it != load["b"].end(); ++it)
            EXPECT_TRUE(load["a"].contains(it.key()));
    }
    for (auto it = load["a"].begin(); it != load["a"].end(); ++it) {
        // The number after the underscore gives the kind of write back: "2_5" yields 5, which is
        // odd, so it came from an update and needs its "b" half.
        const int i = std::stoi(it.key().substr(it.key().find('_') + 1));
        if (i % 2 == 1) {
            EXPECT_TRUE(load["b"].contains(it.key())) << "torn update " << it.key();
        }
    }
    // Recovery must leave a database that still takes writes, not just one that can be read.
    EXPECT_EQ(put("/after.json", "1").status, 200);
}

TEST_F(ServerTest, RestartKeepsDataAndStreamsStartFromIt) {
    start();
    ASSERT_EQ(put("/users/7.json", R"({"name":"Ana","coins":5})").status, 200);
    EXPECT_EQ(server_->stop(), 0);
    start();
    auto stream = openStream(port(), "/users/7.json");
    ASSERT_TRUE(stream->connected());
    // A new stream opens with the current value as its first event, so data from before the
    // restart arrives without any new write. The path "/" is relative to the streamed location.
    auto first = stream->nextEvent(5s);
    ASSERT_TRUE(first);
    EXPECT_EQ(parse(first->data), json::parse(R"({"path":"/","data":{"name":"Ana","coins":5}})"));
}

TEST_F(ServerTest, StreamsSendKeepAlives) {
    start({"--keepalive", "50"});
    auto stream = openStream(port(), "/x.json");
    ASSERT_TRUE(stream->connected());
    // This initial event has to be taken off first. Nothing is written during the test, so the
    // next event can only be a keep-alive.
    ASSERT_TRUE(stream->nextEvent(5s));  // the first put
    auto e = stream->nextEvent(5s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->event, "keep-alive");
    EXPECT_EQ(e->data, "null");
}

TEST_F(ServerTest, ManyStreamsAtOneLocationAllSeeEachWrite) {
    start();
    std::vector<std::unique_ptr<Connection>> streams;
    for (int i = 0; i < 50; ++i) {
        streams.push_back(openStream(port(), "/room.json"));
        ASSERT_TRUE(streams.back()->connected());
        // Taking each stream's initial event now means that the next one it delivers is the write
        // below.
        ASSERT_TRUE(streams.back()->nextEvent(5s));
    }
    // Destroying the Connection closes its socket and leaves a null slot, which the loop below
    // skips.
    streams[3].reset();  // one goes away; the others must not notice
    ASSERT_EQ(put("/room/turn.json", "\"p1\"").status, 200);
    for (auto& s : streams) {
        if (!s)
            continue;
        auto e = s->nextEvent(5s);
        ASSERT_TRUE(e);
        // Event paths are relative to the streamed location, so a write to /room/turn arrives at a
        // stream on /room as "/turn".
        EXPECT_EQ(parse(e->data), json::parse(R"({"path":"/turn","data":"p1"})"));
    }
}

// Readers that fall behind are dropped, also while an event is on its way to
// them; the server goes on serving the others.
TEST_F(ServerTest, SlowStreamReadersAreDroppedAndTheServerGoesOn) {
    start({"--stream-backlog", "4096"});
    std::vector<std::unique_ptr<Connection>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(openStream(port(), "/list.json"));
        // From here on nobody reads these sockets until waitClosed(), which is what makes them
        // slow.
        ASSERT_TRUE(slow.back()->nextEvent(5s));
    }
    const std::string big = "\"" + std::string(30000, 'x') + "\"";
    // Each stream is owed about 12 MB (400 values of 30,002 bytes) against a backlog limit of
    // 4096. The volume matters because the kernel's socket buffers swallow part of it before the
    // server sees any backlog. Every PUT must still succeed, so slow readers may not block
    // writers.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(put("/list/" + std::to_string(i % 50) + ".json", big).status, 200) << "write " << i;
    // waitClosed() reads whatever was already on its way before it sees the close, so leftover
    // events don't count as an open stream.
    for (auto& s : slow)
        EXPECT_TRUE(s->waitClosed(10s)) << "a reader this far behind is dropped";
    EXPECT_EQ(get("/list/7.json"), json(std::string(30000, 'x')));
    ASSERT_EQ(put("/small.json", "1").status, 200);
    auto fresh = openStream(port(), "/small.json");
    ASSERT_TRUE(fresh->nextEvent(5s)) << "new streams are served";
}

// One request sent byte for byte, with the status it must get and a piece of text that the error
// message must contain. The raw form allows requests that Connection::request() can't build.
struct RawCase {
    const char* name;
    std::string bytes;
    int status;
    const char* error;
};

class MalformedRequest : public ServerTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(MalformedRequest, IsAnsweredWithAClearErrorAndWritesNothing) {
    // The low body limit lets the size cases go over it by a single byte.
    start({"--max-body", "1000"});
    const RawCase& c = GetParam();
    Connection conn(port());
    ASSERT_TRUE(conn.sendRaw(c.bytes));
    HttpReply reply = conn.readReply();
    EXPECT_EQ(reply.status, c.status) << reply.body;
    const json body = parse(reply.body);
    ASSERT_TRUE(body.is_object() && body["error"].is_string()) << reply.body;
    EXPECT_NE(body["error"].get<std::string>().find(c.error), std::string::npos) << body["error"];
    // The refused request must leave the whole database empty, and the write after it shows that
    // the server still works. Both use connections of their own, whatever became of the first one.
    EXPECT_EQ(get("/.json"), json(nullptr));
    EXPECT_EQ(put("/alive.json", "true").status, 200);
}

// The length is computed from the body, so the framing is right and only the content or its size
// can be the reason for a refusal.
std::string putWithBody(const std::string& body) {
    return "PUT /a.json HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// body_over_limit sends 1001 bytes against the limit of 1000. declared_length_over_limit sends no
// body at all, so the server has to refuse on the header alone; waiting for the body would leave
// readReply() with nothing. deep_json is just 200 bytes, which leaves its nesting as the reason.
// The lambda turns each name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRequest,
    ::testing::Values(
        RawCase{"garbage_request_line", "HELLO THERE\r\n\r\n", 400, "Bad request"},
        RawCase{"bad_header", "GET /a.json HTTP/1.1\r\nNo colon here\r\n\r\n", 400, "Bad request"},
        RawCase{"body_over_limit", putWithBody(std::string(1001, '1')), 413, "too large"},
        RawCase{"declared_length_over_limit",
                "PUT /a.json HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n", 413, "too large"},
        RawCase{"huge_headers", "GET /a.json HTTP/1.1\r\nX-Big: " + std::string(70000, 'x') + "\r\n\r\n", 431,
                "too large"},
        RawCase{"bad_json", putWithBody("{\"a\":"), 400, "couldn't parse JSON"},
        RawCase{"deep_json", putWithBody(std::string(100, '[') + std::string(100, ']')), 400,
                "nested deeper"},
        RawCase{"bad_key_in_body", putWithBody("{\"a#\":1}"), 400, "Invalid key"},
        RawCase{"bad_chunked_body",
                "PUT /a.json HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400,
                "Bad request"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerTest, CutConnectionsWriteNothing) {
    start();
    {
        Connection c(port());
        // The header promises 100 bytes and 11 follow. Leaving the block destroys the connection,
        // so the server sees the end of input in the middle of the body.
        ASSERT_TRUE(
            c.sendRaw("PUT /cut.json HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"partial\":"));
    }  // closed mid-body
    {
        Connection c(port());
        ASSERT_TRUE(c.sendRaw("PATCH /cut.json HTTP/1.1\r\nHost: x\r\nContent-Len"));
    }  // closed mid-header
    {
        auto stream = openStream(port(), "/cut.json");
        ASSERT_TRUE(stream->connected());
    }  // a stream closed at once
    EXPECT_EQ(get("/.json"), json(nullptr));
    EXPECT_EQ(put("/cut.json", "1").status, 200);
}

TEST_F(ServerTest, SlowClientsAreCutOffAndDoNotHoldUpOthers) {
    start({"--request-timeout", "300"});
    Connection slow(port());
    // Two of the ten promised bytes are sent and the connection stays open. "12" would be valid
    // JSON by itself, so the null read at the end shows that a partial body was not stored.
    ASSERT_TRUE(slow.sendRaw("PUT /slow.json HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n12"));
    // Others are served while the slow one dawdles.
    EXPECT_EQ(put("/fast.json", "1").status, 200);
    EXPECT_TRUE(slow.waitClosed(10s));
    EXPECT_EQ(get("/slow.json"), json(nullptr));
}

TEST_F(ServerTest, ConnectionsOverTheLimitAreRefused) {
    start({"--max-connections", "3"});
    std::vector<std::unique_ptr<Connection>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<Connection>(port()));
        // A finished connect() doesn't prove that the server has accepted the connection, as the
        // kernel completes it first. A full round trip does, so all three are counted before the
        // fourth arrives.
        ASSERT_EQ(open.back()->request("GET", "/.json").status, 200);  // accepted and counted
    }
    Connection extra(port());
    // Nothing is sent on this connection: the refusal comes unasked, as soon as the server sees
    // one connection too many.
    HttpReply refused = extra.readReply();
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(refused.body.find("Too many connections"), std::string::npos);
    open.pop_back();
    // Room again once one leaves: the server notices the close asynchronously.
    bool served = false;
    // Each attempt opens a new connection and may be refused like the one above, so the test
    // retries up to 200 times instead of expecting room at once.
    for (int attempt = 0; attempt < 200 && !served; ++attempt)
        served = httpRequest(port(), "GET", "/.json").status == 200;
    EXPECT_TRUE(served);
}

TEST_F(ServerTest, TimeStatusAndStaticPages) {
    TempDir pictures;
    fs::create_directories(fs::path(pictures.path()) / "beads");
    // These streams are temporaries, closed at the end of their statements, so the contents are on
    // disk before the server starts.
    std::ofstream(fs::path(pictures.path()) / "beads" / "b.png") << "PNGDATA";
    std::ofstream(fs::path(dir_.path()) / "secret.txt") << "secret";
    // The link sits inside the static folder and has a picture's name, but leads to a file in the
    // data folder. The server must judge by where it leads.
    fs::create_symlink(fs::path(dir_.path()) / "secret.txt", fs::path(pictures.path()) / "link.png");
    start({"--static", pictures.path()});

    HttpReply time = httpRequest(port(), "GET", "/time");
    ASSERT_EQ(time.status, 200);
    const json t = parse(time.body);
    EXPECT_TRUE(std::regex_match(t["datetime"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}[+-]\d\d:\d\d)")))
        << t.dump();
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The server's clock and the test's are the same machine's, so five seconds only has to cover
    // the time between the two readings.
    EXPECT_LE(std::abs(t["unixtime"].get<long long>() - now), 5);

    HttpReply status = httpRequest(port(), "GET", "/");
    EXPECT_EQ(status.status, 200);
    EXPECT_NE(status.body.find("tavu-db 0.1.0"), std::string::npos);
    // The connection asking for this page is counted too, hence 1 and not 0.
    EXPECT_NE(status.body.find("connections: 1"), std::string::npos);

    HttpReply picture = httpRequest(port(), "GET", "/static/beads/b.png");
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body, "PNGDATA");
    EXPECT_EQ(picture.header("Content-Type"), "image/png");
    // The client sends targets unchanged, so the dots and percent escapes reach the server as
    // written. The list also covers folders and a missing file: all of them must get the same 404,
    // with nothing of the secret in the body.
    for (const char* escape : {"/static/../secret.txt", "/static/beads/../../secret.txt",
                               "/static/%2e%2e/secret.txt", "/static/link.png", "/static/", "/static/beads",
                               "/static/missing.png", "/static/beads%2f..%2f..%2fsecret.txt"}) {
        HttpReply r = httpRequest(port(), "GET", escape);
        EXPECT_EQ(r.status, 404) << escape;
        EXPECT_EQ(r.body.find("secret"), std::string::npos) << escape;
    }
}

TEST_F(ServerTest, SeedDataFillsAnEmptyDatabaseOnce) {
    start({"--seed", TAVU_DB_SEED_DIR, "--rules", TAVU_DB_RULES});
    const json settings = get("/settings.json");
    ASSERT_TRUE(settings.is_object()) << settings.dump();
    EXPECT_EQ(settings["isOnlineReal"], true);
    ASSERT_GE(settings["city"].size(), 3u);
    for (const auto& city : settings["city"]) {
        EXPECT_GT(city["entryAmt"].get<int>(), 0);
        EXPECT_GT(city["winAmt"].get<int>(), city["entryAmt"].get<int>());
        EXPECT_GE(city["penaltyAmt"].get<int>(), 0);
    }
    EXPECT_EQ(settings["bead"].size(), 28u);
    EXPECT_EQ(settings["board"].size(), 2u);
    // Picture addresses point at this server, and it serves them.
    const std::string url = settings["bead"][0]["url"];
    // The port is known only once the server runs, so the seeded addresses must have been filled
    // in with it at start-up.
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port());
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    HttpReply picture = httpRequest(port(), "GET", url.substr(prefix.size()));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.header("Content-Type"), "image/png");
    // A PNG file starts with one non-ASCII byte followed by the letters "PNG", so the comparison
    // begins at offset 1.
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");

    // The tournament list is read ordered by "order"; the leaderboard by "coins".
    const json tournaments = get("/tournaments.json?orderBy=%22order%22");
    ASSERT_GE(tournaments.size(), 2u);
    for (const auto& [key, t] : tournaments.items()) {
        EXPECT_GE(t["levels"].size(), 2u) << key;
        EXPECT_TRUE(t["levels"][0]["innerLevel"].is_array()) << key;
    }
    // The shipped rules: the leaderboard needs a signed-in caller, settings change only with an operator's
    // token.
    EXPECT_EQ(httpRequest(port(), "GET", "/users.json?orderBy=%22coins%22&limitToLast=100").status, 401);
    std::string admin, err;
    // This runs against the folder while the server is using it, so printing the token must work
    // beside a running server, unlike --export.
    ASSERT_EQ(runTavuDb({"--data", dir_.path(), "--admin-token"}, &admin, &err), 0) << err;
    // The printed token ends in a newline, which would break the request line once the token is
    // put into a query string.
    admin.erase(admin.find_last_not_of('\n') + 1);
    EXPECT_EQ(
        httpRequest(port(), "GET", "/users.json?orderBy=%22coins%22&limitToLast=100&auth=" + admin).status,
        200);
    EXPECT_EQ(put("/settings/isOnlineReal.json", "false").status, 401);
    ASSERT_EQ(put("/settings/isOnlineReal.json?auth=" + admin, "false").status, 200);
    EXPECT_EQ(server_->stop(), 0);
    // Started with the same seed folder but on data that is no longer empty. The seed holds true
    // for this setting, so reading false shows that seeding did not run again over the operator's
    // change.
    start({"--seed", TAVU_DB_SEED_DIR});
    EXPECT_EQ(get("/settings/isOnlineReal.json"), json(false));
}

TEST_F(ServerTest, ImportAndExportForOperators) {
    TempDir files;
    const std::string input = (fs::path(files.path()) / "in.json").string();
    std::ofstream(input) << R"({"t1": {"id": 1, "levels": [{"lvl_id": 1}]}})";
    std::string out, err;
    // The commands run before any server is started because they need the folder to themselves.
    // Import takes "/tournaments" and export "tournaments/t1", so the leading slash is optional.
    // Exporting to "-" puts the JSON in out.
    ASSERT_EQ(runTavuDb({"--data", dir_.path(), "--import", input, "--at", "/tournaments"}, &out, &err), 0)
        << err;
    ASSERT_EQ(runTavuDb({"--data", dir_.path(), "--export", "-", "--at", "tournaments/t1"}, &out, &err), 0)
        << err;
    EXPECT_EQ(parse(out), json::parse(R"({"id": 1, "levels": [{"lvl_id": 1}]})"));

    // Reopening the file truncates it. The import must fail as a whole: the read after start()
    // still finds what the first import stored.
    std::ofstream(input) << "{broken";
    EXPECT_EQ(runTavuDb({"--data", dir_.path(), "--import", input}, &out, &err), 1);
    EXPECT_NE(err.find("couldn't parse JSON"), std::string::npos) << err;

    // A running server holds the folder: operators get a clear refusal.
    start();
    EXPECT_EQ(get("/tournaments/t1/id.json"), json(1));
    EXPECT_EQ(runTavuDb({"--data", dir_.path(), "--export", "-"}, &out, &err), 1);
    EXPECT_NE(err.find("in use by another tavu-db"), std::string::npos) << err;
}

TEST(TavuDbCommandLine, RejectsBadArguments) {
    std::string out, err;
    // Exit code 2 stands for a bad command line, whereas the failed import and export above give
    // 1.
    EXPECT_EQ(runTavuDb({"--bogus"}, &out, &err), 2);
    EXPECT_NE(err.find("unknown option --bogus"), std::string::npos);
    // 70000 is above 65535, the highest port number; the next call leaves the option's value out
    // altogether.
    EXPECT_EQ(runTavuDb({"--port", "70000"}, &out, &err), 2);
    EXPECT_EQ(runTavuDb({"--port"}, &out, &err), 2);
    EXPECT_EQ(runTavuDb({"--help"}, &out, &err), 0);
    EXPECT_NE(out.find("--max-connections"), std::string::npos);
}

}  // namespace
}  // namespace tavudb::test

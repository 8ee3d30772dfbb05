// The protocol scenarios, replayed twice: against the request handler in-process
// (no sockets) and against a real tavu-db over loopback.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <map>

#include "support/http_client.h"
#include "support/nats_cluster.h"
#include "support/scenario.h"
#include "support/test_server.h"
#include "tavudb/handler.h"

namespace tavudb::test {
namespace {

// Reads the scenarios' own rules file, named by a build macro. ServerTarget passes the same path
// to its server, so both targets judge requests by the same rules.
std::string readRules() {
    std::ifstream in(TAVU_DB_SCENARIO_RULES);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each request is a plain function call and events arrive during the write that causes them, so a
// failure here points at the handler or the database rather than at the network.
class HandlerTarget : public ScenarioTarget {
public:
    // The rules and the database have to be ready before the handler is built from them. The
    // checks are EXPECT because GoogleTest's fatal assertions can't be used in a constructor.
    HandlerTarget() {
        auto rules = Rules::parse(readRules());
        EXPECT_TRUE(rules.ok());
        if (rules)
            rules_ = std::move(rules).value();
        DatabaseOptions options;
        options.dir = dir_.path();
        auto db = Database::open(options);
        EXPECT_TRUE(db.ok());
        db_ = std::move(db).value();
        handler_ = std::make_unique<RequestHandler>(*db_, rules_, policy_, stats_, HandlerOptions{});
    }

    TargetReply request(const std::string& method, const std::string& path, const std::string& body,
                        const std::vector<std::pair<std::string, std::string>>& headers) override {
        Request request{method, path, headers, body};
        Response r = handler_->handle(request);
        TargetReply reply{r.status, r.body, {}};
        // Only the ETag is carried over, matched by its exact spelling; without one, the reply's
        // etag keeps its initial value.
        for (const auto& [k, v] : r.headers)
            if (k == "ETag")
                reply.etag = v;
        return reply;
    }

    bool listen(const std::string& name, const std::string& path) override {
        Response r = handler_->handle(Request{"GET", path, {{"Accept", "text/event-stream"}}, {}});
        // A reply without a stream means the handler refused to listen, and no queue is created
        // for the name.
        if (!r.stream)
            return false;
        // The callback keeps this reference. That works because a std::map does not move its
        // elements when other streams are added.
        auto& queue = streams_[name];
        // Queued before the listener is registered, so the starting snapshot comes ahead of any
        // change.
        queue.push_back(TargetEvent{"put", r.stream->initial});
        db_->tree().listen(r.stream->path, [&queue](const Event& e) {
            queue.push_back(TargetEvent{e.kind == EventKind::Put ? "put" : "patch", *e.payload});
        });
        return true;
    }

    std::optional<TargetEvent> nextEvent(const std::string& name) override {
        auto& queue = streams_[name];
        if (queue.empty())
            return std::nullopt;  // synchronous: everything has arrived
        TargetEvent e = queue.front();
        queue.pop_front();
        return e;
    }

private:
    // Declared before db_ and so destroyed after it: the directory object outlives the database
    // opened in it.
    TempDir dir_;
    Rules rules_;
    AllowAll policy_;
    ServerStats stats_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<RequestHandler> handler_;
    std::map<std::string, std::deque<TargetEvent>> streams_;
};

// A real server's event streams, opened by name.
class StreamingTarget : public ScenarioTarget {
public:
    // Returns nothing for a name that was never opened, or when the connection yields no event.
    std::optional<TargetEvent> nextEvent(const std::string& name) override {
        auto it = streams_.find(name);
        if (it == streams_.end())
            return std::nullopt;
        for (;;) {
            // The wait applies to each call, so a keep-alive starts another five seconds.
            auto e = it->second->nextEvent(std::chrono::seconds(5));
            if (!e)
                return std::nullopt;
            // Keep-alives depend on timing and are no part of a scenario, so they are skipped.
            if (e->event == "keep-alive")
                continue;
            return TargetEvent{e->event, e->data};
        }
    }

protected:
    // The port is a parameter so that a subclass decides which server streams. A failed connection
    // is not stored; reusing a name replaces the earlier stream.
    bool listenOn(unsigned short port, const std::string& name, const std::string& path) {
        auto stream = openStream(port, path);
        if (!stream->connected())
            return false;
        streams_[name] = std::move(stream);
        return true;
    }

private:
    std::map<std::string, std::unique_ptr<Connection>> streams_;
};

class ServerTarget : public StreamingTarget {
public:
    // Relies on the member order below: the directory must exist before the server starts in it,
    // and the server must have a port before the client connects.
    ServerTarget() : server_(dir_.path(), {"--rules", TAVU_DB_SCENARIO_RULES}), client_(server_.port()) {
        EXPECT_TRUE(server_.running()) << server_.output();
    }

    TargetReply request(const std::string& method, const std::string& path, const std::string& body,
                        const std::vector<std::pair<std::string, std::string>>& headers) override {
        HttpReply r = client_.request(method, path, body, headers);
        return TargetReply{r.status, r.body, r.header("ETag")};
    }

    bool listen(const std::string& name, const std::string& path) override {
        return listenOn(server_.port(), name, path);
    }

private:
    TempDir dir_;
    TestServer server_;
    Connection client_;
};

// Two front-ends of one cluster: writes through the first, reads and streams
// through the second. Each scenario has a stream of its own on one shared set
// of NATS servers.
class ClusterTarget : public StreamingTarget {
public:
    // The two servers share a stream name but have separate directories, so data can pass between
    // them only through the cluster.
    ClusterTarget(const NatsCluster& nats, const std::string& stream)
        : writer_(writerDir_.path(), nats.frontEndArgs({"--cluster-stream", stream})),
          reader_(readerDir_.path(), nats.frontEndArgs({"--cluster-stream", stream})),
          writes_(writer_.port()),
          reads_(reader_.port()) {
        EXPECT_TRUE(writer_.running()) << writer_.output();
        EXPECT_TRUE(reader_.running()) << reader_.output();
    }

    TargetReply request(const std::string& method, const std::string& path, const std::string& body,
                        const std::vector<std::pair<std::string, std::string>>& headers) override {
        // A GET goes to the other server, so it shows a write only if the write has been passed
        // on.
        HttpReply r = (method == "GET" ? reads_ : writes_).request(method, path, body, headers);
        return TargetReply{r.status, r.body, r.header("ETag")};
    }

    bool listen(const std::string& name, const std::string& path) override {
        return listenOn(reader_.port(), name, path);
    }

private:
    TempDir writerDir_, readerDir_;
    TestServer writer_, reader_;
    Connection writes_, reads_;
};

// The three fixtures exist so that one scenario list can be instantiated separately for each
// target.
class HandlerScenario : public ::testing::TestWithParam<Scenario> {};
class ClusterScenario : public ::testing::TestWithParam<Scenario> {
protected:
    // The NATS servers are started once for all scenarios, not once per test.
    static void SetUpTestSuite() { nats_ = new NatsCluster(); }
    static void TearDownTestSuite() {
        delete nats_;
        nats_ = nullptr;
    }
    static NatsCluster* nats_;
};
NatsCluster* ClusterScenario::nats_ = nullptr;
class ServerScenario : public ::testing::TestWithParam<Scenario> {};

// A new target for each scenario means an empty directory and database, so nothing carries over.
TEST_P(HandlerScenario, Replays) {
    HandlerTarget target;
    runScenario(GetParam(), target);
}

TEST_P(ServerScenario, Replays) {
    ServerTarget target;
    runScenario(GetParam(), target);
}

TEST_P(ClusterScenario, Replays) {
    // Stops before any front-end is started when the NATS servers are not ready, and reports why.
    ASSERT_TRUE(nats_->ready()) << nats_->problem();
    // Static, so successive tests get "scenario1", "scenario2" and so on, and none sees the data
    // of an earlier one.
    static int count = 0;
    ClusterTarget target(*nats_, "scenario" + std::to_string(++count));
    runScenario(GetParam(), target);
}

// All three instantiations take the same list and naming function, so a scenario can be compared
// by name across the targets.
INSTANTIATE_TEST_SUITE_P(Protocol, HandlerScenario, ::testing::ValuesIn(protocolScenarios()),
                         [](const auto& info) { return scenarioName(info.param); });
INSTANTIATE_TEST_SUITE_P(Protocol, ServerScenario, ::testing::ValuesIn(protocolScenarios()),
                         [](const auto& info) { return scenarioName(info.param); });
INSTANTIATE_TEST_SUITE_P(Protocol, ClusterScenario, ::testing::ValuesIn(protocolScenarios()),
                         [](const auto& info) { return scenarioName(info.param); });

}  // namespace
}  // namespace tavudb::test

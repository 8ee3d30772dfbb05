// A real server on loopback whose clock the tests move: an open event stream
// whose token expires gets "auth_revoked" and is closed, whether a change or
// the stream's own timer comes first.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <filesystem>
#include <thread>

#include "server.h"
#include "support/http_client.h"
#include "support/test_server.h"
#include "tavudb/auth.h"

namespace tavudb {
namespace {

using namespace std::chrono_literals;

// The server runs on thread_ in real time, while tokens age only by clock_. Reverse destruction
// takes server_ down before the io_context and the handler it was given.
class StreamExpiryTest : public ::testing::Test {
protected:
    // Each test calls this first, with the keep-alive interval that suits it. Port 0 lets the
    // system choose, and start() reports the port actually bound before the thread begins to run
    // the loop.
    void start(std::chrono::milliseconds keepAlive) {
        DatabaseOptions dbOptions;
        dbOptions.dir = dir_.path();
        db_ = Database::open(dbOptions).value();
        rules_ =
            RuleSet::parse(R"({"rules": {"rooms": {".read": "auth != null", ".write": "auth != null"}}})")
                .value();
        policy_ = std::make_unique<SecurityPolicy>(signer_, rules_, db_->tree());
        handler_ = std::make_unique<RequestHandler>(*db_, indexes_, *policy_, stats_, HandlerOptions{});
        ServerOptions options;
        options.port = 0;
        options.keepAliveInterval = keepAlive;
        server_ = std::make_unique<Server>(io_, *handler_, stats_, options);
        port_ = server_->start().value();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~StreamExpiryTest() override {
        // The thread is not joinable if start() never got as far as creating it, and joining it
        // then would throw.
        if (!thread_.joinable())
            return;
        boost::asio::post(io_, [this] { server_->stop(); });
        io_.stop();
        thread_.join();
    }

    // The lifetime counts from the clock's present time, so token(60) made after an advance is
    // fresh while an earlier one has expired.
    std::string token(std::int64_t lifetimeSeconds) const {
        TokenClaims claims;
        claims.uid = "alice";
        claims.provider = "guest";
        return signer_.issue(claims, lifetimeSeconds);
    }
    // Skips keep-alives; nullopt when the stream ends first.
    std::optional<test::SseEvent> nextEvent(test::Connection& stream) {
        // The ten seconds are real time and begin again after each keep-alive.
        while (auto e = stream.nextEvent(10s))
            if (e->event != "keep-alive")
                return e;
        return std::nullopt;
    }

    test::TempDir dir_;
    ManualTime clock_;
    TokenSigner signer_{"a-test-secret-of-enough-length-0123456789", clock_};
    std::unique_ptr<Database> db_;
    RuleSet rules_;
    Rules indexes_;
    ServerStats stats_;
    std::unique_ptr<SecurityPolicy> policy_;
    std::unique_ptr<RequestHandler> handler_;
    boost::asio::io_context io_;
    std::unique_ptr<Server> server_;
    unsigned short port_ = 0;
    std::thread thread_;
};

TEST_F(StreamExpiryTest, AChangeAfterExpiryRevokesTheStream) {
    // With 30 seconds between keep-alives, longer than the ten-second wait for an event, the
    // revocation has to be set off by the change and not by the timer.
    start(30s);
    auto stream = test::openStream(port_, "/rooms.json?auth=" + token(60));
    ASSERT_TRUE(stream->connected());
    auto first = nextEvent(*stream);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->event, "put");

    ASSERT_EQ(test::httpRequest(port_, "PUT", "/rooms/a.json?auth=" + token(60), "1").status, 200);
    auto change = nextEvent(*stream);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->event, "put") << "still valid: the change arrives";

    // One second past the end of the stream's token. The PUT below signs a new token at the moved
    // time, so the write succeeds and only the stream is out of date.
    clock_.advance(61s);
    ASSERT_EQ(test::httpRequest(port_, "PUT", "/rooms/a.json?auth=" + token(60), "2").status, 200);
    auto revoked = nextEvent(*stream);
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->event, "auth_revoked");
    EXPECT_TRUE(stream->waitClosed(10s));
}

TEST_F(StreamExpiryTest, AQuietStreamIsRevokedByItsOwnTimer) {
    // No write follows in this test, so the stream's own timer must notice the expiry; 20 ms makes
    // it fire soon in real time.
    start(20ms);
    auto stream = test::openStream(port_, "/rooms.json?auth=" + token(60));
    ASSERT_TRUE(stream->connected());
    ASSERT_TRUE(nextEvent(*stream));
    // Exactly the token's lifetime, which already counts as expired.
    clock_.advance(60s);
    auto revoked = nextEvent(*stream);
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->event, "auth_revoked");
    EXPECT_TRUE(stream->waitClosed(10s));
}

TEST_F(StreamExpiryTest, ExpiredTokensCannotOpenAStream) {
    start(30s);
    const std::string shortLived = token(10);
    clock_.advance(10s);
    EXPECT_EQ(test::httpRequest(port_, "GET", "/rooms.json?auth=" + shortLived, {},
                                {{"Accept", "text/event-stream"}})
                  .status,
              401);
    // With no token at all the status is the same, here because the rule for rooms demands a
    // signed-in caller.
    EXPECT_EQ(test::httpRequest(port_, "GET", "/rooms.json", {}, {{"Accept", "text/event-stream"}}).status,
              401);
}

}  // namespace
}  // namespace tavudb

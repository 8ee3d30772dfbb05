// The /auth endpoints and the access policy, driven through the request
// handler in-process: guest binding, refresh, social sign-in against a fake
// provider on loopback, and what signed-in and anonymous callers may do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "fake_provider.h"
#include "support/test_server.h"
#include "tavudb/auth.h"

namespace tavudb {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The default secret of guest(). Tests that write their JSON bodies out in full repeat this text
// literally, and searching the accounts file for kSecretA proves something only while the copies
// agree.
const char* kSecretA = "secret-of-device-A-0001";
const char* kSecretB = "secret-of-device-B-0002";

std::string userRecord(const std::string& uid, int coins) {
    return R"({"id": ")" + uid + R"(", "name": "Nia", "coins": )" + std::to_string(coins) +
           R"(, "cash": 10, "loginType": 1})";
}

// Gives each test its own directory and a clock that moves only when the test advances it. open()
// leaves signer_ alone, so tokens issued before a simulated restart still verify after it.
class AuthTest : public ::testing::Test {
protected:
    AuthTest() { open(); }

    // Doubles as a restart: a second call discards the account store, policy, auth service and
    // handler and builds them anew, while the database, the rules and the signer carry on. Without
    // a provider, social sign-in is answered with 501.
    void open(ProviderClient* provider = nullptr) {
        // Users go before what they use: handler_ refers to auth_ and policy_, and auth_ to
        // accounts_. The old store is also gone before the same file is opened again below.
        handler_.reset();
        auth_.reset();
        policy_.reset();
        accounts_.reset();
        accounts_ = AccountStore::open(accountsPath()).value();
        if (!db_) {
            DatabaseOptions options;
            options.dir = (fs::path(dir_.path()) / "db").string();
            db_ = Database::open(options).value();
            auto rules = RuleSet::parse(readFile(TAVU_DB_SHIPPED_RULES));
            ASSERT_TRUE(rules.ok()) << rules.error().message;
            rules_ = std::move(rules).value();
        }
        policy_ = std::make_unique<SecurityPolicy>(signer_, rules_, db_->tree());
        auth_ = std::make_unique<AuthService>(signer_, *accounts_, provider, AuthOptions{});
        HandlerOptions options;
        options.routes = [this](const Request& r, std::string_view path) { return auth_->handle(r, path); };
        handler_ = std::make_unique<RequestHandler>(*db_, indexes_, *policy_, stats_, options);
    }
    std::string accountsPath() const { return (fs::path(dir_.path()) / "accounts.log").string(); }

    Response request(const std::string& method, const std::string& target, const std::string& body = {},
                     std::vector<std::pair<std::string, std::string>> headers = {}) {
        Response r = handler_->handle(Request{method, target, std::move(headers), body});
        if (r.deferred) {  // a social sign-in: wait for the worker's answer
            std::promise<Response> answer;
            auto later = answer.get_future();
            // The callback refers to the local promise, so this function must not return before it
            // has run. A ten-second timeout is only recorded as a failure; get() then goes on
            // blocking until the answer comes.
            r.deferred([&answer](Response done) { answer.set_value(std::move(done)); });
            EXPECT_EQ(later.wait_for(10s), std::future_status::ready);
            return later.get();
        }
        return r;
    }
    // Parses the body whatever the status, because errors are JSON objects too and callers look
    // into their "error" member. A wrong status is recorded without ending the test.
    Value post(const std::string& endpoint, const std::string& body, int expectedStatus = 200) {
        Response r = request("POST", endpoint, body);
        EXPECT_EQ(r.status, expectedStatus) << endpoint << " " << body << " -> " << r.body;
        return Value::parse(r.body);
    }
    // A guest's id token.
    std::string guest(const std::string& deviceId, const std::string& secret = kSecretA) {
        return post("/auth/guest",
                    R"({"deviceId": ")" + deviceId + R"(", "deviceSecret": ")" + secret + "\"}")["idToken"];
    }
    // body is raw JSON text, so "900" is a number and "false" a boolean. An empty token leaves the
    // auth parameter out altogether, which makes the caller anonymous and not one with a bad
    // token.
    int put(const std::string& path, const std::string& body, const std::string& token = {}) {
        return request("PUT", path + ".json" + (token.empty() ? "" : "?auth=" + token), body).status;
    }
    int get(const std::string& path, const std::string& token = {}) {
        return request("GET", path + ".json" + (token.empty() ? "" : "?auth=" + token)).status;
    }

    // Members are destroyed in reverse order, so the directory object outlives the store and the
    // database that keep files in it, and clock_ exists before signer_ is built on it.
    test::TempDir dir_;
    ManualTime clock_;
    TokenSigner signer_{"a-test-secret-of-enough-length-0123456789", clock_};
    std::unique_ptr<AccountStore> accounts_;
    std::unique_ptr<Database> db_;
    RuleSet rules_;
    Rules indexes_;
    ServerStats stats_;
    std::unique_ptr<SecurityPolicy> policy_;
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<RequestHandler> handler_;
};

TEST_F(AuthTest, GuestSignInBindsTheDeviceToItsFirstSecret) {
    Value first =
        post("/auth/guest", R"({"deviceId": "device-1", "deviceSecret": "secret-of-device-A-0001"})");
    EXPECT_EQ(first["uid"], "device-1");
    EXPECT_EQ(first["expiresIn"], 3600);
    EXPECT_EQ(first["isNewUser"], true);
    EXPECT_EQ(signer_.verify(first["idToken"].get<std::string>())->uid, "device-1");

    Value again =
        post("/auth/guest", R"({"deviceId": "device-1", "deviceSecret": "secret-of-device-A-0001"})");
    EXPECT_EQ(again["isNewUser"], false);
    // A second device claiming the same identifier with its own secret.
    Value refused =
        post("/auth/guest", R"({"deviceId": "device-1", "deviceSecret": "secret-of-device-B-0002"})", 401);
    EXPECT_EQ(refused["error"], "This device identifier is bound to another device secret");

    // The binding survives a restart, and the secret is kept only hashed.
    open();
    post("/auth/guest", R"({"deviceId": "device-1", "deviceSecret": "secret-of-device-B-0002"})", 401);
    EXPECT_EQ(post("/auth/guest",
                   R"({"deviceId": "device-1", "deviceSecret": "secret-of-device-A-0001"})")["isNewUser"],
              false);
    const std::string stored = readFile(accountsPath());
    // Finding the device id shows that the file was read and holds the account; without that, the
    // missing secret below could just mean an empty string.
    EXPECT_NE(stored.find("device-1"), std::string::npos);
    EXPECT_EQ(stored.find(kSecretA), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(accountsPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AuthTest, ATornLastAccountLineIsDroppedOnOpen) {
    guest("device-1");
    { std::ofstream(accountsPath(), std::ios::app) << R"({"uid": "device-2", "sa)"; }
    // The inner block above closed its stream, so the half line, which has no newline, is on disk
    // before the store reads the file.
    open();
    EXPECT_EQ(post("/auth/guest",
                   R"({"deviceId": "device-2", "deviceSecret": "secret-of-device-B-0002"})")["isNewUser"],
              true);
    // Checks that the new account's line was not glued onto the leftover half. Had the torn text
    // stayed, the append would have continued it as one broken line, and device-2 would be new
    // again.
    open();
    EXPECT_EQ(post("/auth/guest",
                   R"({"deviceId": "device-2", "deviceSecret": "secret-of-device-B-0002"})")["isNewUser"],
              false);
    EXPECT_EQ(post("/auth/guest",
                   R"({"deviceId": "device-1", "deviceSecret": "secret-of-device-A-0001"})")["isNewUser"],
              false);
}

TEST_F(AuthTest, BadSignInRequestsGetClearErrors) {
    struct Case {
        const char* method;
        const char* target;
        const char* body;
        int status;
    };
    // The 400 cases are bodies that are not JSON or not an object, and fields that are missing, of
    // the wrong type, empty, too short or holding a slash. A device id becomes a key under /users,
    // where "a/b" would be two path segments. The 501 comes from the fixture having no provider.
    for (const Case& c :
         {Case{"POST", "/auth/guest", "not json", 400}, Case{"POST", "/auth/guest", "[1]", 400},
          Case{"POST", "/auth/guest", R"({"deviceId": "d"})", 400},
          Case{"POST", "/auth/guest", R"({"deviceId": 5, "deviceSecret": "secret-of-device-A-0001"})", 400},
          Case{"POST", "/auth/guest", R"({"deviceId": "a/b", "deviceSecret": "secret-of-device-A-0001"})",
               400},
          Case{"POST", "/auth/guest", R"({"deviceId": "", "deviceSecret": "secret-of-device-A-0001"})", 400},
          Case{"POST", "/auth/guest", R"({"deviceId": "d", "deviceSecret": "short"})", 400},
          Case{"GET", "/auth/guest", "", 405}, Case{"POST", "/auth/nothing", "{}", 404},
          Case{"POST", "/auth/refresh", R"({"refreshToken": "x.y.z"})", 401},
          Case{"POST", "/auth/refresh", "{}", 400},
          Case{"POST", "/auth/social", R"({"providerId": "facebook.com", "accessToken": "t"})", 501}}) {
        Response r = request(c.method, c.target, c.body);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target << " " << c.body;
        EXPECT_TRUE(Value::parse(r.body).contains("error")) << r.body;
    }
}

TEST_F(AuthTest, RefreshKeepsALongSessionSignedIn) {
    Value signIn =
        post("/auth/guest", R"({"deviceId": "device-1", "deviceSecret": "secret-of-device-A-0001"})");
    const std::string first = signIn["idToken"];
    const std::string refreshToken = signIn["refreshToken"];
    ASSERT_EQ(put("/users/device-1", userRecord("device-1", 1000), first), 200);

    // At 50 minutes the first token has 10 left and is exchanged for a fresh one. After 20 more,
    // at minute 70, the first is 10 minutes past its end and the second only 20 minutes old.
    clock_.advance(50min);
    Value refreshed = post("/auth/refresh", R"({"refreshToken": ")" + refreshToken + "\"}");
    EXPECT_EQ(refreshed["uid"], "device-1");
    const std::string second = refreshed["idToken"];
    clock_.advance(20min);
    EXPECT_EQ(put("/users/device-1/coins", "900", first), 401) << "the first token has expired";
    EXPECT_EQ(put("/users/device-1/coins", "900", second), 200);

    // Refresh tokens are not id tokens and the other way round.
    EXPECT_EQ(get("/users", refreshToken), 401);
    // This token was accepted for a write just above, so the refusal comes from its kind and not
    // from its age.
    post("/auth/refresh", R"({"refreshToken": ")" + second + "\"}", 401);
}

TEST_F(AuthTest, SignedInClientsChangeOnlyTheirOwnAccount) {
    const std::string alice = guest("alice", kSecretA), bob = guest("bob", kSecretB);
    ASSERT_EQ(put("/users/alice", userRecord("alice", 1000), alice), 200);
    ASSERT_EQ(put("/users/bob", userRecord("bob", 1000), bob), 200);

    EXPECT_EQ(put("/users/alice/coins", "999999", bob), 401);
    EXPECT_EQ(put("/users/alice", userRecord("alice", 0), bob), 401);
    EXPECT_EQ(
        request("PATCH", "/.json?auth=" + bob, R"({"users/alice/coins": 0, "users/bob/coins": 5})").status,
        401);
    EXPECT_EQ(request("DELETE", "/users/alice.json?auth=" + bob).status, 401);
    EXPECT_EQ(request("POST", "/users.json?auth=" + bob, userRecord("x", 1)).status, 401);
    // Being the owner is not enough: the rules also judge the value, and a negative balance is
    // refused.
    EXPECT_EQ(put("/users/bob/coins", "-1", bob), 401);
    EXPECT_EQ(request("PATCH", "/users/bob.json?auth=" + bob, R"({"coins": 1500, "name": "Bea"})").status, 200);
    // Reads the tree directly, past the policy, to show that the refused writes left alice's 1000
    // in place and that bob's PATCH took effect.
    EXPECT_EQ(db_->tree().find(Path::parse("/users/alice/coins").value())->get<int>(), 1000);
    EXPECT_EQ(db_->tree().find(Path::parse("/users/bob/coins").value())->get<int>(), 1500);

    // Server values resolve before the rules see them.
    EXPECT_EQ(put("/users/bob/coins", R"({".sv": {"increment": -2000}})", bob), 401);
    EXPECT_EQ(put("/users/bob/coins", R"({".sv": {"increment": 10}})", bob), 200);

    EXPECT_EQ(get("/users", bob), 200);
    EXPECT_EQ(get("/users/alice", bob), 200);
}

TEST_F(AuthTest, AnonymousCallersReadOnlyTheOperatorsNodes) {
    // This test writes nothing beforehand, so the 200 speaks of access alone and not of data being
    // there.
    EXPECT_EQ(get("/settings"), 200);
    EXPECT_EQ(get("/tournaments"), 200);
    for (const char* path :
         {"/users", "/users/alice", "/waiting_room_101", "/gaming_room", "/game_messages", "/quiz", "/"})
        EXPECT_EQ(get(path), 401) << path;
    EXPECT_EQ(put("/users/alice", userRecord("alice", 1)), 401);
    EXPECT_EQ(put("/settings/isOnlineReal", "false"), 401);
    Response stream = request("GET", "/users.json", {}, {{"Accept", "text/event-stream"}});
    EXPECT_EQ(stream.status, 401);
    EXPECT_FALSE(stream.stream.has_value());
}

TEST_F(AuthTest, ExpiredAndForgedTokensAreRefused) {
    const std::string token = guest("alice");
    std::string forged = token;
    // Picks a letter that is sure to differ from the one it replaces. /settings is open to
    // anonymous callers, so the 401 also shows that a bad token is refused outright and not
    // treated as no token.
    forged[forged.size() / 2] = forged[forged.size() / 2] == 'a' ? 'b' : 'a';
    Response bad = request("GET", "/settings.json?auth=" + forged);
    EXPECT_EQ(bad.status, 401);
    EXPECT_EQ(Value::parse(bad.body)["error"], "Could not parse auth token.");
    clock_.advance(3601s);
    Response expired = request("GET", "/settings.json?auth=" + token);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(Value::parse(expired.body)["error"], "Auth token is expired");
}

TEST_F(AuthTest, StreamsAreRevokedOnceTheTokenExpires) {
    const std::string token = guest("alice");
    Response r = request("GET", "/users.json?auth=" + token, {}, {{"Accept", "text/event-stream"}});
    ASSERT_TRUE(r.stream.has_value()) << r.body;
    // The token lasts 3600 seconds: with one second left the stream goes on, and at exactly 3600
    // it is revoked with no time remaining. The verdict follows the clock at each call.
    EXPECT_EQ(handler_->checkStream(r.stream->auth, r.stream->path), StreamVerdict::Continue);
    EXPECT_EQ(handler_->authExpiresIn(r.stream->auth), std::chrono::milliseconds(3600s));
    clock_.advance(3599s);
    EXPECT_EQ(handler_->checkStream(r.stream->auth, r.stream->path), StreamVerdict::Continue);
    clock_.advance(1s);
    EXPECT_EQ(handler_->checkStream(r.stream->auth, r.stream->path), StreamVerdict::AuthRevoked);
    EXPECT_EQ(handler_->authExpiresIn(r.stream->auth), std::chrono::milliseconds(0));
}

TEST_F(AuthTest, AdminTokensBypassTheRules) {
    TokenClaims claims;
    claims.uid = "admin";
    claims.admin = true;
    const std::string admin = signer_.issue(claims, 3600);
    EXPECT_EQ(put("/settings/isOnlineReal", "false", admin), 200);
    EXPECT_EQ(get("/", admin), 200);
    EXPECT_EQ(put("/users/alice/coins", "-5", admin), 200);
}

// The base constructor has already opened everything without a provider; this one opens it again
// with a client for the fake, whose port is known only once provider_ has been built.
class SocialTest : public AuthTest {
protected:
    SocialTest()
        : provider_({{"good-token", R"({"id": "10001", "name": "Fay Book"})"},
                     {"same-person", R"({"id": "10001", "name": "Fay Book"})"},
                     {"other-person", R"({"id": 20002, "name": "Gus"})"},
                     {"no-id", R"({"name": "Nobody"})"}}) {
        client_ = HttpProviderClient::create(provider_.url() + "/v1/", 5s).value();
        open(client_.get());
    }
    Value social(const std::string& token, int status = 200) {
        return post("/auth/social", R"({"providerId": "facebook.com", "accessToken": ")" + token + "\"}",
                    status);
    }

    test::FakeProvider provider_;
    std::unique_ptr<HttpProviderClient> client_;
};

TEST_F(SocialTest, SignsInTheProvidersAccountUnderItsOwnUserId) {
    Value first = social("good-token");
    const std::string uid = first["uid"];
    EXPECT_EQ(uid.size(), 28u);
    EXPECT_EQ(first["displayName"], "Fay Book");
    EXPECT_EQ(first["providerId"], "facebook.com");
    EXPECT_EQ(first["isNewUser"], true);
    // A different access token for the same provider id, 10001, must lead to the same uid: the
    // account hangs on the person, not on the token.
    Value again = social("same-person");
    EXPECT_EQ(again["uid"], uid);
    EXPECT_EQ(again["isNewUser"], false);
    const std::string other = social("other-person")["uid"];
    EXPECT_NE(other, uid);

    // The social account owns its record like any other.
    const std::string token = first["idToken"];
    EXPECT_EQ(put("/users/" + uid, userRecord(uid, 2500), token), 200);
    EXPECT_EQ(put("/users/" + other + "/coins", "1", token), 401);
    // A guest cannot take over a social account's id.
    post("/auth/guest", R"({"deviceId": ")" + uid + R"(", "deviceSecret": "secret-of-device-A-0001"})", 401);
    open(client_.get());
    EXPECT_EQ(social("good-token")["uid"], uid);
}

TEST_F(SocialTest, RefusedOrMissingProviderAnswersAreErrors) {
    social("made-up", 401);
    social("no-id", 502);
    post("/auth/social", R"({"providerId": "elsewhere.example", "accessToken": "good-token"})", 400);
    post("/auth/social", R"({"providerId": "facebook.com"})", 400);
    // The two are the social() calls above; an unknown provider or a missing access token is
    // turned down before a call goes out.
    const int asked = provider_.requests();
    EXPECT_EQ(asked, 2) << "bad requests never reach the provider";

    // Port 1 on loopback is taken to have no listener. The token is one the fake knows, so the 502
    // comes from the failed connection alone.
    auto unreachable = HttpProviderClient::create("http://127.0.0.1:1", 5s).value();
    open(unreachable.get());
    social("good-token", 502);
    // A base URL needs an http or https scheme, a host, a numeric port if a colon announces one,
    // and a closed bracket around an IPv6 address. A query is refused too; the lookup brings its
    // own.
    for (const char* bad : {"ftp://example.com", "http://", "http://host:", "http://host:12a", "http://[::1",
                            "http://[::1]x", "http://ho st/", "https://host/path?query", "graph.example.com"})
        EXPECT_FALSE(HttpProviderClient::create(bad, 5s).ok()) << bad;
    for (const char* good :
         {"https://graph.example.com", "https://graph.example.com/v2.0/", "http://[::1]:8080/x"})
        EXPECT_TRUE(HttpProviderClient::create(good, 5s).ok()) << good;
}

}  // namespace
}  // namespace tavudb

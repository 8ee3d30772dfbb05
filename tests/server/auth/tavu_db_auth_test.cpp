// tavu-db itself with the shipped rules: guest and social sign-in over HTTP,
// what signed-in and anonymous clients may do, operators' tokens, and rules
// that keep the server from starting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fake_provider.h"
#include "support/http_client.h"
#include "support/test_server.h"

namespace tavudb::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Runs tavu-db as a process on a temporary folder and checks over HTTP what its sign-in endpoints
// and rules allow. The fixture's sign-in calls return an ID token, which later reads and writes
// carry in the `auth` query parameter, and a refusal shows up as status 401. start() has to come
// first, because the request helpers take their port from the server it creates. The rules test
// uses no fixture: it runs the program to its exit and looks at the exit code and the error text.
class TavuDbAuthTest : public ::testing::Test {
protected:
    // A failed ASSERT here only leaves start(), not the calling test, and it is allowed because
    // the function returns void.
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--rules", TAVU_DB_SHIPPED_RULES, "--seed", TAVU_DB_SEED_DIR};
        args.insert(args.end(), extra.begin(), extra.end());
        server_ = std::make_unique<TestServer>(dir_.path(), args);
        ASSERT_TRUE(server_->running()) << server_->output();
    }
    json post(const std::string& target, const std::string& body, int status = 200) {
        HttpReply r = httpRequest(server_->port(), "POST", target, body);
        EXPECT_EQ(r.status, status) << target << " " << r.body;
        // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
        // throwing, so refusals can be posted too.
        return json::parse(r.body, nullptr, false);
    }
    int put(const std::string& path, const std::string& body, const std::string& token = {}) {
        // The helper adds `.json` and the token itself, so `path` must carry neither a suffix nor
        // a query; the leaderboard query therefore calls httpRequest() directly.
        return httpRequest(server_->port(), "PUT", path + ".json" + (token.empty() ? "" : "?auth=" + token),
                           body)
            .status;
    }
    HttpReply get(const std::string& path, const std::string& token = {}) {
        return httpRequest(server_->port(), "GET", path + ".json" + (token.empty() ? "" : "?auth=" + token));
    }
    std::string guest(const std::string& id, const std::string& secret) {
        // Converting a missing `idToken` to a string throws, so a failed sign-in ends the test
        // here instead of passing on an empty token.
        return post("/auth/guest", json{{"deviceId", id}, {"deviceSecret", secret}}.dump())["idToken"];
    }
    static std::string record(const std::string& uid, int coins) {
        return json{{"id", uid},  {"name", "Nia"},    {"coins", coins},
                    {"cash", 10}, {"avaterId", 101}, {"loginType", 1}}
            .dump();
    }

    // Declared before the server, so it is destroyed after it and the folder outlives the process
    // using it.
    TempDir dir_;
    std::unique_ptr<TestServer> server_;
};

TEST_F(TavuDbAuthTest, SignedInPlayersOwnTheirRecordsAndNothingElse) {
    start();
    const std::string alice = guest("device-alice", "alice-local-secret-1234");
    const std::string bob = guest("device-bob", "bob-local-secret-567890");
    ASSERT_EQ(put("/users/device-alice", record("device-alice", 1000), alice), 200);
    ASSERT_EQ(put("/users/device-bob", record("device-bob", 1000), bob), 200);

    EXPECT_EQ(put("/users/device-alice/coins", "0", bob), 401);
    EXPECT_EQ(put("/users/device-alice/cash", "0", bob), 401);
    EXPECT_EQ(put("/users/device-bob/coins", "1200", bob), 200);
    // Reading the balance back shows that the refused write of 0 left the stored 1000 alone.
    EXPECT_EQ(json::parse(get("/users/device-alice/coins", bob).body), 1000);
    // The leaderboard query needs the index the rules declare.
    HttpReply board = get("/users", bob);
    EXPECT_EQ(board.status, 200);
    EXPECT_EQ(
        httpRequest(server_->port(), "GET", "/users.json?orderBy=%22coins%22&limitToLast=100&auth=" + bob)
            .status,
        200);

    // Another device with the same identifier and a secret of its own.
    post("/auth/guest", R"({"deviceId": "device-alice", "deviceSecret": "somebody-elses-secret"})", 401);

    // Not signed in: the operators' nodes only.
    EXPECT_EQ(get("/settings").status, 200);
    EXPECT_EQ(get("/tournaments").status, 200);
    EXPECT_EQ(get("/users").status, 401);
    EXPECT_EQ(get("/users/device-alice").status, 401);
    EXPECT_EQ(put("/users/device-alice/coins", "0"), 401);
    EXPECT_EQ(put("/settings/isOnlineReal", "false", alice), 401);
    // Bob's valid token got 200 on this same path, so the 401 comes from the altered token.
    EXPECT_EQ(get("/users", "forged." + alice).status, 401);
}

TEST_F(TavuDbAuthTest, TheSecretStaysPrivateAndOperatorsGetAToken) {
    start();
    const std::string secretFile = (fs::path(dir_.path()) / "auth-secret").string();
    struct stat st {};
    ASSERT_EQ(::stat(secretFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(secretFile);
    std::stringstream secret;
    secret << in.rdbuf();
    // An empty secret file would fail here as well, because an empty string is found at position
    // 0.
    EXPECT_EQ(server_->output().find(secret.str()), std::string::npos);

    std::string token, err;
    ASSERT_EQ(runTavuDb({"--data", dir_.path(), "--admin-token"}, &token, &err), 0) << err;
    // The token goes into a URL, so the newline printed after it has to go first.
    token.erase(token.find_last_not_of('\n') + 1);
    EXPECT_EQ(put("/settings/isOnlineReal", "false", token), 200);
    EXPECT_EQ(get("/", token).status, 200);
}

TEST_F(TavuDbAuthTest, SocialSignInAsksTheConfiguredProvider) {
    FakeProvider provider(
        std::map<std::string, std::string>{{"fb-access-token", R"({"id": "7777", "name": "Fay Book"})"}});
    start({"--social-provider", provider.url()});
    json signIn = post("/auth/social", R"({"providerId": "facebook.com", "accessToken": "fb-access-token"})");
    const std::string uid = signIn["uid"];
    EXPECT_EQ(signIn["displayName"], "Fay Book");
    EXPECT_EQ(put("/users/" + uid, record(uid, 2500), signIn["idToken"]), 200);
    EXPECT_EQ(
        post("/auth/social", R"({"providerId": "facebook.com", "accessToken": "fb-access-token"})")["uid"],
        uid);
    post("/auth/social", R"({"providerId": "facebook.com", "accessToken": "stolen"})", 401);
    // Two accepted sign-ins and the refused one make three: each attempt asks the provider, even
    // for a token it has already confirmed.
    EXPECT_EQ(provider.requests(), 3);

    json refreshed = post("/auth/refresh", json{{"refreshToken", signIn["refreshToken"]}}.dump());
    EXPECT_EQ(refreshed["uid"], uid);
}

TEST(TavuDbRules, BadRulesKeepTheServerFromStarting) {
    TempDir dir;
    const std::string file = (fs::path(dir.path()) / "rules.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server reads it. `users` is a literal key with no `$uid` level around it, which leaves the
    // variable unbound; its `$` is the 37th character of the third line.
    std::ofstream(file) << "{\n  \"rules\": {\n    \"users\": {\".read\": \"auth.uid == $uid\"}\n  }\n}\n";
    std::string out, err;
    EXPECT_EQ(runTavuDb({"--port", "0", "--data", dir.path(), "--rules", file}, &out, &err), 1);
    EXPECT_NE(err.find("line 3, column 37: unknown variable $uid"), std::string::npos) << err;
    EXPECT_EQ(out.find("listening"), std::string::npos);
}

}  // namespace
}  // namespace tavudb::test

#pragma once

// A real tavu-db on loopback with the game's rules and seed, and the verbs the
// service tests need: sign a device in, read or write as the operators (the
// admin token), and pump the event loop and the engine.

#include "engine/Engine.h"
#include "platform/rtdb/Database.h"

#include "support/http_client.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tavu::testing {

class GameServer {
public:
    GameServer() { start(); }

    void start() {
        server_ = std::make_unique<tavudb::test::TestServer>(
            data_.path(), std::vector<std::string>{"--rules", TAVU_GAME_RULES, "--seed", TAVU_GAME_SEED});
    }
    bool running() const { return server_ && server_->running(); }
    void kill() { server_->kill9(); }
    unsigned short port() const { return server_->port(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }
    std::string output() const { return server_->output(); }

    // A client with quick reconnection, signed in as `deviceId` when given.
    std::unique_ptr<rtdb::Database> client(const std::string& deviceId = {}) {
        rtdb::ConnectionConfig config;
        config.serverUrl = url();
        rtdb::DatabaseOptions quick;
        quick.reconnectMinDelay = std::chrono::milliseconds(20);
        quick.reconnectMaxDelay = std::chrono::milliseconds(200);
        auto db = rtdb::Database::connect(config, quick);
        if (!deviceId.empty())
            db->setAuthToken(signIn(deviceId));
        return db;
    }

    std::string signIn(const std::string& deviceId) {
        const auto reply = tavudb::test::httpRequest(
            port(), "POST", "/auth/guest",
            R"({"deviceId":")" + deviceId + R"(","deviceSecret":"a-device-secret-0123456789"})");
        EXPECT_EQ(reply.status, 200) << reply.body;
        return nlohmann::json::parse(reply.body, nullptr, false).value("idToken", "");
    }

    std::string adminToken() {
        if (admin_.empty()) {
            tavudb::test::runTavuDb({"--admin-token", "--data", data_.path()}, &admin_);
            while (!admin_.empty() && (admin_.back() == '\n' || admin_.back() == '\r'))
                admin_.pop_back();
        }
        return admin_;
    }

    // As the operators; `body` empty for a read.
    tavudb::test::HttpReply admin(const std::string& method, const std::string& path, const std::string& body = {}) {
        return tavudb::test::httpRequest(port(), method, "/" + path + ".json?auth=" + adminToken(), body);
    }
    nlohmann::json value(const std::string& path) {
        const auto reply = admin("GET", path);
        return nlohmann::json::parse(reply.body.empty() ? "null" : reply.body, nullptr, false);
    }

private:
    tavudb::test::TempDir data_;
    std::unique_ptr<tavudb::test::TestServer> server_;
    std::string admin_;
};

// Game time passes in frames of 1/60 s; replies and events run in between.
inline void runGame(engine::Engine& engine, double seconds) {
    const int frames = int(seconds * 60 + 0.5);
    for (int i = 0; i <= frames; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (i < frames)
            engine.advance(1.0 / 60.0);
    }
}

// Waits on the network without moving game time.
inline bool waitFor(engine::Engine& engine, const std::function<bool()>& done, int timeoutMs = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        engine.advance(0.0);
    }
    return done();
}

}  // namespace tavu::testing

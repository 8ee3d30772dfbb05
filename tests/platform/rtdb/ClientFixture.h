#pragma once

// Test support for the database client: a server to talk to (the tree engine
// in-process, or a real tavu-db child process on loopback), clients with quick
// reconnection, and verbs that wait on the event loop with a bound.

#include "platform/rtdb/Database.h"
#include "platform/rtdb/InProcessTransport.h"

#include "support/test_server.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavu::rtdb::test {

enum class BackendKind { InProcess, Http };

inline DatabaseOptions quickOptions() {
    DatabaseOptions o;
    o.reconnectMinDelay = std::chrono::milliseconds(20);
    o.reconnectMaxDelay = std::chrono::milliseconds(200);
    return o;
}

// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Lets already-posted work run (replies, events), without waiting for more.
inline void settle(int rounds = 20) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool ready() const = 0;
    virtual std::unique_ptr<Database> client(DatabaseOptions options = quickOptions()) = 0;
    // The server goes away (killed) and comes back (same address and data).
    virtual void stop() = 0;
    virtual void restart() = 0;
    virtual std::string describe() const = 0;
};

class InProcessBackend final : public Backend {
public:
    bool ready() const override { return true; }
    std::unique_ptr<Database> client(DatabaseOptions options) override {
        return Database::inProcess(server, options);
    }
    void stop() override { server.setReachable(false); }
    void restart() override { server.setReachable(true); }
    std::string describe() const override { return "in-process"; }
    InProcessServer server;
};

class HttpBackend final : public Backend {
public:
    explicit HttpBackend(std::vector<std::string> extraArgs = {}) : extra_(std::move(extraArgs)) {
        extra_.insert(extra_.begin(), {"--rules", TAVU_RTDB_TEST_RULES});
        server_ = std::make_unique<tavudb::test::TestServer>(data_.path(), extra_);
        port_ = server_->port();
    }
    bool ready() const override { return port_ != 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::unique_ptr<Database> client(DatabaseOptions options) override {
        ConnectionConfig config;
        config.serverUrl = url();
        return Database::connect(config, options);
    }
    void stop() override { server_->kill9(); }
    void restart() override {
        auto args = extra_;
        args.insert(args.end(), {"--port", std::to_string(port_)});
        server_ = std::make_unique<tavudb::test::TestServer>(data_.path(), args);
    }
    std::string describe() const override { return "tavu-db " + url() + "\n" + server_->output(); }

private:
    tavudb::test::TempDir data_;
    std::vector<std::string> extra_;
    std::unique_ptr<tavudb::test::TestServer> server_;
    unsigned short port_ = 0;
};

inline std::unique_ptr<Backend> makeBackend(BackendKind kind) {
    if (kind == BackendKind::InProcess)
        return std::make_unique<InProcessBackend>();
    return std::make_unique<HttpBackend>();
}

// Child events in the order they arrived, as "added 0", "changed 1", "removed 2".
struct ChildLog {
    std::vector<std::string> events;
    std::vector<nlohmann::json> values;
    ChildListener listener() {
        ChildListener l;
        l.added = [this](const DataSnapshot& s, const std::string&) { note("added", s); };
        l.changed = [this](const DataSnapshot& s, const std::string&) { note("changed", s); };
        l.removed = [this](const DataSnapshot& s) { note("removed", s); };
        return l;
    }
    void note(const char* what, const DataSnapshot& s) {
        events.push_back(std::string(what) + " " + s.key());
        values.push_back(s.value());
    }
};

// Verbs that wait for their completion.
inline DataSnapshot read(const DatabaseReference& ref, std::string* error = nullptr) {
    bool done = false;
    DataSnapshot out;
    ref.get([&](const DatabaseError* e, const DataSnapshot& s) {
        if (e && error)
            *error = e->message;
        out = s;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; })) << "no answer to a read of " << ref.path();
    return out;
}

inline DataSnapshot read(const Query& query) {
    bool done = false;
    DataSnapshot out;
    query.get([&](const DatabaseError* e, const DataSnapshot& s) {
        EXPECT_EQ(e, nullptr) << (e ? e->message : "");
        out = s;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return out;
}

// Returns the error text, empty on success.
inline std::string write(const DatabaseReference& ref, const nlohmann::json& value) {
    bool done = false;
    std::string error;
    ref.setValue(value, [&](const DatabaseError* e) {
        if (e)
            error = e->message;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; })) << "no completion for a write at " << ref.path();
    return error;
}

// The message append: whatever is there that is not a list becomes a new list.
inline TransactionHandler appendTo(nlohmann::json element) {
    return [element](MutableData& data) {
        nlohmann::json list = data.value().is_array() ? data.value() : nlohmann::json::array();
        list.push_back(element);
        data.setValue(list);
        return TransactionDecision::Commit;
    };
}

}  // namespace tavu::rtdb::test

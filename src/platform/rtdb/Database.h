#pragma once

// The game's realtime-database client.
//
//   auto db = tavu::rtdb::Database::connect(config);          // or inProcess(server)
//   db->setPersistenceEnabled(profileFolder + "/rtdb.sqlite");  // first, if wanted
//   auto root = db->root();
//   root.child("users").child(id).child("coins").setValue(120);
//   root.child("settings").get([](const DatabaseError* error, const DataSnapshot& s) { ... });
//   auto handle = root.child("game_messages/r1/p2/messageData").addChildListener({.added = ...});
//   handle.remove();
//
// Every completion and listener callback runs later on the thread that owns the
// Database (the Qt event loop), never inside the call that caused it.
// Transaction handlers run there too, and may run more than once.
//
// Writes apply to the local mirror at once and raise their events, then go to
// the server one after another in the order they were made; a write the server
// refuses is undone locally (with the events that undo it) and its completion
// gets the error. While the server cannot be reached, writes wait and reads are
// answered from the mirror.

#include "platform/rtdb/Config.h"
#include "platform/rtdb/Snapshot.h"

#include <tavudb/path.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavu::rtdb {

class InProcessServer;
class Repository;
class Transport;

struct DatabaseError {
    // Codes of failures that are not an HTTP status from the server.
    static constexpr int kOffline = -4;        // no server, and nothing in the mirror
    static constexpr int kInvalid = -10;       // a bad path or value, refused before sending
    static constexpr int kMaxRetries = -8;     // a transaction kept losing its races
    static constexpr int kHandlerFailed = -9;  // a transaction handler threw

    int code = 0;  // the HTTP status, or one of the codes above
    std::string message;
};

// nullptr on success.
using CompletionCallback = std::function<void(const DatabaseError* error)>;
using ReadCallback = std::function<void(const DatabaseError* error, const DataSnapshot& snapshot)>;

enum class TransactionDecision { Commit, Abort };
enum class TransactionOutcome { Committed, Aborted, Failed };
using TransactionHandler = std::function<TransactionDecision(MutableData& data)>;
// `snapshot` is the committed value, or the last value the handler saw.
using TransactionCallback =
    std::function<void(TransactionOutcome outcome, const DatabaseError* error, const DataSnapshot& snapshot)>;

using ValueListener = std::function<void(const DataSnapshot& snapshot)>;
struct ChildListener {
    // `previousKey` is the key of the child before this one ("" for the first).
    std::function<void(const DataSnapshot& child, const std::string& previousKey)> added;
    std::function<void(const DataSnapshot& child, const std::string& previousKey)> changed;
    std::function<void(const DataSnapshot& child)> removed;
};
// Called instead of further events when the server refuses the listener.
using CancelListener = std::function<void(const DatabaseError& error)>;

// Removes the listener it was returned for; copies refer to the same
// listener, and removing twice is harmless.
class ListenerHandle {
public:
    ListenerHandle() = default;
    void remove();
    bool active() const;

private:
    friend class DatabaseReference;
    ListenerHandle(std::weak_ptr<Repository> repo, std::uint64_t id) : repo_(std::move(repo)), id_(id) {}
    std::weak_ptr<Repository> repo_;
    std::uint64_t id_ = 0;
};

// An ordered one-shot read: children ordered by a child's value (or by key or
// by value), optionally limited to the first or last N.
class Query {
public:
    Query orderByChild(std::string_view childPath) const;
    Query orderByKey() const;
    Query orderByValue() const;
    Query limitToFirst(std::size_t n) const;
    Query limitToLast(std::size_t n) const;
    // Only the keys of the children, each with the value true (or the value
    // itself when it is not an object or array); no order or limit with it.
    Query shallow() const;
    // The snapshot's children() come in the query's order.
    void get(ReadCallback done) const;

private:
    friend class DatabaseReference;
    std::weak_ptr<Repository> repo_;
    std::optional<tavudb::Path> path_;
    std::string order_;  // JSON text of the orderBy parameter
    std::optional<std::size_t> first_, last_;
    bool shallow_ = false;
};

// A location in the tree. Cheap to copy. A reference made with a bad key is
// invalid: every operation on it reports DatabaseError::kInvalid.
class DatabaseReference {
public:
    DatabaseReference() = default;

    bool valid() const { return path_.has_value(); }
    // The last key ("" for the root) and the location as "a/b".
    std::string key() const;
    std::string path() const;
    DatabaseReference child(std::string_view relativePath) const;
    DatabaseReference parent() const;
    DatabaseReference root() const;
    // A child with a new key made on this device: chronological, 20 characters,
    // unique across devices. Nothing is written.
    DatabaseReference push() const;

    void get(ReadCallback done) const;
    void setValue(const nlohmann::json& value, CompletionCallback done = {}) const;
    // `jsonText` is parsed first; text that is not JSON fails the completion.
    void setRawJsonValue(std::string_view jsonText, CompletionCallback done = {}) const;
    void removeValue(CompletionCallback done = {}) const;
    // Keys are paths relative to this location ("users/u1/name"); all of them
    // are written at once or none is. None may contain another.
    void updateChildren(const std::map<std::string, nlohmann::json>& values,
                        CompletionCallback done = {}) const;

    // Runs `handler` on the current value (first the mirror's, again on the
    // server's when the two differ) and commits what it leaves unless it aborts.
    void runTransaction(TransactionHandler handler, TransactionCallback done = {}) const;

    ListenerHandle addValueListener(ValueListener listener, CancelListener cancelled = {}) const;
    ListenerHandle addChildListener(ChildListener listener, CancelListener cancelled = {}) const;

    // Keeps this location synchronised even without listeners. On the root it
    // means: every location this device reads or listens to stays synchronised.
    void keepSynced(bool keep) const;

    Query orderByChild(std::string_view childPath) const { return query().orderByChild(childPath); }
    Query orderByKey() const { return query().orderByKey(); }
    Query orderByValue() const { return query().orderByValue(); }
    Query limitToLast(std::size_t n) const { return query().limitToLast(n); }
    Query limitToFirst(std::size_t n) const { return query().limitToFirst(n); }
    Query shallow() const { return query().shallow(); }

    friend bool operator==(const DatabaseReference& a, const DatabaseReference& b) {
        return a.path_ == b.path_;
    }

private:
    friend class Database;
    DatabaseReference(std::weak_ptr<Repository> repo, std::optional<tavudb::Path> path)
        : repo_(std::move(repo)), path_(std::move(path)) {}
    Query query() const;

    std::weak_ptr<Repository> repo_;
    std::optional<tavudb::Path> path_;
};

struct DatabaseOptions {
    // Reconnection: the first wait after the server is lost, the longest wait,
    // and the factor between successive waits.
    static constexpr std::chrono::milliseconds kReconnectMinDelay{1000};
    static constexpr std::chrono::milliseconds kReconnectMaxDelay{30000};
    static constexpr double kReconnectMultiplier = 1.3;
    // Locations kept synchronised because they were read (root keep-synced):
    // the oldest of them stops being synchronised beyond this many.
    static constexpr std::size_t kMaxReadSyncedLocations = 32;

    std::chrono::milliseconds reconnectMinDelay = kReconnectMinDelay;
    std::chrono::milliseconds reconnectMaxDelay = kReconnectMaxDelay;
};

class Database {
public:
    // The HTTP client of `config.serverUrl`.
    static std::unique_ptr<Database> connect(const ConnectionConfig& config, DatabaseOptions options = {});
    // A client of a tree in this process (`server` must outlive the client).
    static std::unique_ptr<Database> inProcess(InProcessServer& server, DatabaseOptions options = {});
    Database(std::unique_ptr<Transport> transport, DatabaseOptions options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    DatabaseReference root() const;
    DatabaseReference reference(std::string_view path) const;

    // Keeps the mirror and the unsent writes in the SQLite file `file` and loads
    // what an earlier run left there (its unsent writes are sent again). Call it
    // before any other use. False, with `error` set, when the file cannot be used;
    // the client then works without persistence.
    bool setPersistenceEnabled(const std::string& file, std::string* error = nullptr);

    // Stops and restarts talking to the server (writes wait meanwhile).
    void goOffline();
    void goOnline();
    bool connected() const;
    // Signs the client in as the holder of `token` (sent as auth=; empty: as
    // nobody) from now on; open listeners are streamed again with it. Call it
    // again with a fresh token before the old one expires.
    void setAuthToken(const std::string& token);
    // Writes made here that the server has not confirmed yet.
    std::size_t pendingWriteCount() const;

private:
    std::shared_ptr<Repository> repo_;
};

}  // namespace tavu::rtdb

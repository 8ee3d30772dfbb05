#pragma once

// The client's core behind Database and DatabaseReference: it owns the
// connection, the mirror (SyncTree), the pending writes (WriteTree), the
// offline cache and the event queue, and turns each operation into local
// events first and server traffic second.

#include "platform/rtdb/Connection.h"
#include "platform/rtdb/Database.h"
#include "platform/rtdb/PersistentCache.h"
#include "platform/rtdb/SyncTree.h"
#include "platform/rtdb/WriteTree.h"

#include <tavudb/push_id.h>

#include <QObject>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavu::rtdb {

struct TransactionState {
    // Runs of the handler after which the transaction gives up.
    static constexpr int kMaxRuns = 25;

    TransactionHandler handler;
    TransactionCallback done;
    std::optional<Value> input;  // what the handler last ran on
    int runs = 0;
};

class Repository final : public std::enable_shared_from_this<Repository>, public Connection::Delegate {
public:
    Repository(std::unique_ptr<Transport> transport, DatabaseOptions options);
    ~Repository() override;

    bool enablePersistence(const std::string& file, std::string* error);

    void set(const Path& path, const Value& raw, CompletionCallback done);
    // `children`: locations relative to `base` and their values.
    void update(const Path& base, const std::vector<std::pair<Path, Value>>& children,
                CompletionCallback done);
    void get(const Path& path, ReadCallback done);
    void query(const Path& path, QueryParams params, ReadCallback done);
    void transaction(const Path& path, TransactionHandler handler, TransactionCallback done);
    ListenerId listen(const Path& path, bool children, ValueListener onValue, ChildListener onChild,
                      CancelListener onCancel);
    void unlisten(ListenerId id);
    bool listening(ListenerId id) const;
    void keepSynced(const Path& path, bool keep);
    std::string pushKey();

    // Hands a completion for an operation refused before it started to the
    // event queue, so it too runs later.
    void raiseError(CompletionCallback done, DatabaseError error);
    void raiseError(ReadCallback done, DatabaseError error);
    void raiseError(TransactionCallback done, DatabaseError error);

    void goOffline() { connection_->goOffline(); }
    void goOnline() { connection_->goOnline(); }
    void setAuthToken(const std::string& token) { connection_->setAuthToken(token); }
    bool connected() const { return connection_->state() == Connection::State::Connected; }
    std::size_t pendingWriteCount() const;

private:
    // Connection::Delegate
    void streamOpening(const Path& root) override;
    void streamEvent(const Path& root, const std::string& event, const std::string& data) override;
    void streamLost(const Path& root) override;
    void streamRefused(const Path& root, const DatabaseError& error) override;
    void connectionResumed() override;

    // The event queue: raised events run later, in order, from the event loop.
    void raise(std::vector<RaisedEvent> events);
    void raise(RaisedEvent event);
    void drain();

    void addWrite(PendingWrite write);
    void pump();
    void sendWrite(PendingWrite& write);
    void sendConditional(WriteId id, const std::string& etag);
    void onServerValueForTransaction(WriteId id, const Value& value, const std::string& etag);
    void onWriteReply(WriteId id, const Reply& reply);
    void acknowledge(PendingWrite& write, const Reply& reply);
    void reject(WriteId id, const DatabaseError& error);
    // Runs a transaction's handler on `input`; false when the transaction ended
    // there (aborted or failed; its completion is raised).
    bool runHandler(PendingWrite& write, const Value& input);
    void endTransaction(WriteId id);
    void settleAcknowledged(const Path& changed);
    // A read from the server: `answer` makes the snapshot of the server's value,
    // `offline` answers from this device's copy when the server is not reached.
    void fetch(Request request, ReadCallback done, std::function<void(const ReadCallback&)> offline,
               std::function<DataSnapshot(Value)> answer);
    bool coveredByStream(const Path& path) const;
    bool awaitingStream(const Path& path) const;

    void updateStreams();
    void noteRead(const Path& path);
    void markDirty(const Path& changed);
    void flushDirty();

    DatabaseOptions options_;
    std::unique_ptr<Connection> connection_;
    SyncTree sync_;
    WriteTree writes_;
    std::unique_ptr<PersistentCache> disk_;
    QObject context_;  // queued calls die with the repository

    std::deque<RaisedEvent> queue_;
    bool drainPosted_ = false;

    std::vector<Path> keepSynced_;
    bool keepReadSynced_ = false;  // keep-synced on the root
    std::deque<Path> readSynced_;
    std::vector<Path> desiredRoots_;

    bool inFlight_ = false;
    std::uint64_t ackCounter_ = 0;
    std::map<std::string, std::uint64_t> streamOpenedAt_;
    std::map<std::string, std::pair<std::string, Value>> etags_;  // by path: ETag and the value it is for
    std::set<std::string> dirtyRoots_;
    bool flushPosted_ = false;
    tavudb::PushIdGenerator pushIds_;
};

}  // namespace tavu::rtdb

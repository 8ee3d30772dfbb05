// A durable tree: the tree engine over a write-ahead log. Every write is logged
// before it is applied to the tree; its events and its acknowledgement wait
// until the log has it on disk. Single-threaded: call it from one thread (the
// log's writer thread only reports back through `post`).
//
// Replicated (no folder: a cluster log holds the writes elsewhere): writes go to
// the tree at once but their events wait in a pending batch, which the owner
// either commits at the sequence number the log gave it or discards, putting
// the tree back as it was; records from the log are applied with applyRecord().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tavudb/push_id.h"
#include "tavudb/tree.h"
#include "tavudb/wal.h"

namespace tavudb {

struct DatabaseOptions {
    std::string dir;
    // Group commit on a writer thread; needs `post`. Off: every write syncs inline.
    bool background = false;
    // Runs a function on the database's thread (for example asio::post).
    std::function<void(std::function<void()>)> post;
    // Log bytes after which a snapshot replaces the older log.
    std::uint64_t snapshotBytes = 64ull << 20;
    // No folder and no log: see the replicated mode above.
    bool replicated = false;
};

class Database {
public:
    static Result<std::unique_ptr<Database>> open(DatabaseOptions options);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const Tree& tree() const { return tree_; }
    Tree& tree() { return tree_; }
    // True when the folder held no data at all when opened.
    bool wasEmpty() const { return wasEmpty_; }

    // Sets the value at `path` from the client's `raw` value (null removes).
    // With `ifMatch`, fails with 412 unless it is the current value's ETag.
    // Returns the write's sequence number, for whenDurable().
    Result<std::uint64_t> set(const Path& path, const Value& raw,
                              const std::optional<std::string>& ifMatch = {});
    // Multi-location update: `raw` is an object of relative paths to values,
    // applied all at once or not at all.
    Result<std::uint64_t> update(const Path& base, const Value& raw);
    // A new push key below `path`.
    std::string pushKey();

    // The newest write; a read waits for it so it never shows an unlogged write.
    std::uint64_t lastSeq() const;
    // Calls `done(true)` once every write up to `seq` is on disk, `done(false)`
    // if the disk failed. Runs at once when that is already known.
    void whenDurable(std::uint64_t seq, std::function<void(bool ok)> done);
    // A disk failure stops all further requests.
    bool failed() const { return failed_; }

    // Blocks until everything written so far is on disk and reported.
    void flush();

    std::int64_t nowMs() const;

    // --- Replicated mode ---
    // The log record of the pending writes (a JSON array of operations), and about its size.
    bool hasPending() const { return !pending_.ops.empty(); }
    std::string pendingRecord() const;
    std::size_t pendingBytes() const { return pending_.bytes; }
    // The pending writes are in the log at `seq`: their events go out.
    void commitPending(std::uint64_t seq);
    // The pending writes were refused: the tree goes back to the last applied record.
    void discardPending();
    // Applies a record of the log (no writes may be pending) and sends its events.
    Status applyRecord(std::uint64_t seq, std::string_view record);
    // Replaces the whole tree with a snapshot holding every record up to `seq`.
    Status loadSnapshot(std::uint64_t seq, std::string_view text);
    std::string snapshotText() const;
    std::uint64_t appliedSeq() const { return appliedSeq_; }

private:
    explicit Database(DatabaseOptions options);
    void onDurable(std::uint64_t seq, bool ok);
    void afterWrite(std::uint64_t seq, std::vector<Event> events, std::size_t bytes);
    Result<std::vector<Event>> applyOperation(const Value& op);
    std::uint64_t logWrite(Value op, std::vector<std::pair<Path, Value>> before,
                           const std::function<std::vector<Event>()>& apply);

    struct Pending {
        std::vector<std::string> ops;  // as logged
        std::vector<std::pair<Path, Value>> before;  // to put back, in order of writing
        std::vector<Event> events;
        std::size_t bytes = 0;
    };

    DatabaseOptions options_;
    Tree tree_;
    std::unique_ptr<WriteAheadLog> log_;
    PushIdGenerator pushIds_;
    std::deque<std::pair<std::uint64_t, std::function<void(bool)>>> waiters_;
    std::uint64_t durableSeq_ = 0;
    std::uint64_t bytesSinceSnapshot_ = 0;
    bool failed_ = false;
    bool wasEmpty_ = false;
    Pending pending_;
    std::uint64_t appliedSeq_ = 0;
};

}  // namespace tavudb

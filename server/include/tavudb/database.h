// A durable tree: the tree engine over a write-ahead log. Every write is logged
// before it is applied to the tree; its events and its acknowledgement wait
// until the log has it on disk. Single-threaded: call it from one thread (the
// log's writer thread only reports back through `post`).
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
    std::uint64_t lastSeq() const { return log_->lastSeq(); }
    // Calls `done(true)` once every write up to `seq` is on disk, `done(false)`
    // if the disk failed. Runs at once when that is already known.
    void whenDurable(std::uint64_t seq, std::function<void(bool ok)> done);
    // A disk failure stops all further requests.
    bool failed() const { return failed_; }

    // Blocks until everything written so far is on disk and reported.
    void flush();

    std::int64_t nowMs() const;

private:
    explicit Database(DatabaseOptions options);
    void onDurable(std::uint64_t seq, bool ok);
    void afterWrite(std::uint64_t seq, std::vector<Event> events, std::size_t bytes);

    DatabaseOptions options_;
    Tree tree_;
    std::unique_ptr<WriteAheadLog> log_;
    PushIdGenerator pushIds_;
    std::deque<std::pair<std::uint64_t, std::function<void(bool)>>> waiters_;
    std::uint64_t durableSeq_ = 0;
    std::uint64_t bytesSinceSnapshot_ = 0;
    bool failed_ = false;
    bool wasEmpty_ = false;
};

}  // namespace tavudb

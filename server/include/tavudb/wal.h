// The write-ahead log of a data folder: checksummed records in segment files,
// made durable in groups (one fsync for every record queued meanwhile), and
// snapshots of the whole tree after which older segments are deleted.
//
// Folder layout: "snapshot" (the last complete snapshot), "wal-<seq>.log"
// (records from <seq> on, 16 hex digits) and "LOCK" (held while open).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tavudb/result.h"

namespace tavudb {

// What a data folder held when it was opened.
struct RecoveredLog {
    std::uint64_t snapshotSeq = 0;
    std::string snapshot;                                        // empty when there is none
    std::vector<std::pair<std::uint64_t, std::string>> records;  // after the snapshot, in order
    std::uint64_t discardedBytes = 0;                            // torn tail dropped from the last segment
};

class WriteAheadLog {
public:
    // Called once records up to `seq` are on disk (ok) or the disk failed (!ok).
    // With a background writer it runs on the writer thread.
    using DurableFn = std::function<void(std::uint64_t seq, bool ok)>;

    // Opens (creating) `dir`, locks it against a second process, reads what it
    // holds into `recovered` and cuts off a torn tail. `background` runs writes
    // on a writer thread with group commit; otherwise append() writes and syncs
    // before it returns.
    static Result<std::unique_ptr<WriteAheadLog>> open(const std::string& dir, bool background,
                                                       DurableFn onDurable, RecoveredLog& recovered);
    ~WriteAheadLog();  // writes what is queued, then stops
    WriteAheadLog(const WriteAheadLog&) = delete;
    WriteAheadLog& operator=(const WriteAheadLog&) = delete;

    // Queues one record and returns its sequence number (1, 2, ...).
    std::uint64_t append(std::string payload);
    // Queues a snapshot holding every record up to `seq`, in order with the records.
    void snapshot(std::uint64_t seq, std::string text);
    // Blocks until everything queued so far is written.
    void flush();

    std::uint64_t lastSeq() const { return lastSeq_; }
    const std::string& dir() const { return dir_; }

private:
    struct Item {
        bool isSnapshot = false;
        std::uint64_t seq = 0;
        std::string data;
    };
    WriteAheadLog(std::string dir, int lockFd, bool background, DurableFn onDurable);
    Status openSegment(std::uint64_t firstSeq);
    void process(std::vector<Item>& batch);
    bool writeAndSync(const std::string& bytes);
    bool writeSnapshot(const Item& item);
    void run();

    const std::string dir_;
    const int lockFd_;
    const bool background_;
    DurableFn onDurable_;
    std::uint64_t lastSeq_ = 0;  // appender's side

    // Writer's side.
    int segmentFd_ = -1;
    bool failed_ = false;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Item> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace tavudb

/*
 * Stores numbered records in segment files and replaces old segments by a snapshot of the whole
 * state. append() and snapshot() wrap their input in items that process() writes, either directly
 * in the calling thread or in the writer thread that takes them from queue_. Records that reach
 * process() together share one sync, after which onDurable_ reports the last number. Opening locks
 * the folder, reads the snapshot and the segments, cuts a torn end and continues behind the last
 * record. mutex_ guards queue_, busy_ and stopping_; a write error sets failed_, and from then on
 * nothing more is written.
 */
#include "tavudb/wal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/crc.hpp>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tavudb {
namespace fs = std::filesystem;
namespace {

// Written by writeSnapshot() and compared by readSnapshot(); a change here makes existing
// snapshots unreadable.
constexpr char kSnapshotMagic[8] = {'T', 'A', 'V', 'U', 'S', 'N', 'P', '1'};
constexpr std::size_t kRecordHeader = 16;  // length, crc, seq
// A length field above this is taken for garbage when reading, and the log ends there.
constexpr std::uint32_t kMaxRecordBytes = 1u << 30;

// Lowest byte first on every machine, so 0x01020304 becomes 04 03 02 01. getLE() is the
// counterpart.
void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint64_t getLE(const char* p, int bytes) {
    std::uint64_t v = 0;
    // Starts at the highest byte. The cast keeps a byte of 0x80 or more from being sign-extended
    // into the upper bits.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// The sequence number is part of the checksum, so a record whose number was damaged fails the
// check just like one with a damaged payload.
std::uint32_t crcOf(std::uint64_t seq, std::string_view payload) {
    boost::crc_32_type crc;
    std::string seqBytes;
    putU64(seqBytes, seq);
    crc.process_bytes(seqBytes.data(), seqBytes.size());
    crc.process_bytes(payload.data(), payload.size());
    return crc.checksum();
}

// The payload "{}" with number 5 gives 18 bytes: length 2 in four bytes, the checksum in four, the
// number in eight, then the two characters.
std::string encodeRecord(std::uint64_t seq, const std::string& payload) {
    std::string out;
    out.reserve(kRecordHeader + payload.size());
    putU32(out, static_cast<std::uint32_t>(payload.size()));
    putU32(out, crcOf(seq, payload));
    putU64(out, seq);
    out += payload;
    return out;
}

Result<std::string> readFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error{500, "cannot read " + path.string() + ": " + std::strerror(errno)};
    std::string out;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the call before any data arrived; this is no error, so it tries
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return Error{500, "cannot read " + path.string() + ": " + std::strerror(errno)};
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

// write() may take fewer bytes than offered, so the loop goes on from where it stopped. On failure
// part of the data may already be in the file.
bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Syncing a file does not make its name durable. The folder needs its own fsync after a file is
// created or renamed, or a crash could lose the entry.
bool syncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Sixteen hex digits padded with zeros: number 26 gives wal-000000000000001a.log. listSegments()
// depends on exactly this shape.
std::string segmentName(std::uint64_t firstSeq) {
    char name[32];
    std::snprintf(name, sizeof name, "wal-%016llx.log", static_cast<unsigned long long>(firstSeq));
    return name;
}

// Segments of `dir` by first sequence number.
std::vector<std::pair<std::uint64_t, fs::path>> listSegments(const std::string& dir) {
    std::vector<std::pair<std::uint64_t, fs::path>> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // 24 characters are the 4 of the prefix, 16 digits and the 4 of the suffix. Other files in
        // the folder, such as LOCK and snapshot, are passed over.
        if (name.size() != 24 || name.rfind("wal-", 0) != 0 || name.substr(20) != ".log")
            continue;
        out.emplace_back(std::stoull(name.substr(4, 16), nullptr, 16), entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A missing snapshot is normal and leaves recovered unchanged. Since writeSnapshot() renames only
// finished files into place, a snapshot that fails any check is an error and is not skipped.
Status readSnapshot(const std::string& dir, RecoveredLog& recovered) {
    const fs::path path = fs::path(dir) / "snapshot";
    std::error_code ec;
    if (!fs::exists(path, ec))
        return Status::success();
    auto bytes = readFile(path);
    if (!bytes)
        return bytes.error();
    const std::string& b = *bytes;
    // Magic, sequence number, text length and checksum, 28 bytes in all. The size is tested before
    // the fields are read.
    const std::size_t header = 8 + 8 + 8 + 4;
    if (b.size() < header || std::memcmp(b.data(), kSnapshotMagic, 8) != 0)
        return Error{500, "snapshot " + path.string() + " is damaged (bad header)"};
    const std::uint64_t seq = getLE(b.data() + 8, 8);
    const std::uint64_t length = getLE(b.data() + 16, 8);
    const auto crc = static_cast<std::uint32_t>(getLE(b.data() + 24, 4));
    // The length must match exactly; extra bytes behind the text are refused too.
    if (b.size() - header != length)
        return Error{500, "snapshot " + path.string() + " is damaged (bad length)"};
    std::string_view text(b.data() + header, length);
    if (crcOf(seq, text) != crc)
        return Error{500, "snapshot " + path.string() + " is damaged (bad checksum)"};
    recovered.snapshotSeq = seq;
    recovered.snapshot.assign(text);
    return Status::success();
}

// Reads the records of every segment. A bad record ends the log: in the last
// segment it is a torn write, cut off here; anywhere else the folder is damaged.
Status readSegments(const std::string& dir, RecoveredLog& recovered, std::uint64_t& lastSeq) {
    const auto segments = listSegments(dir);
    std::uint64_t expected = 0;  // 0: accept the first record's number
    for (std::size_t s = 0; s < segments.size(); ++s) {
        auto bytes = readFile(segments[s].second);
        if (!bytes)
            return bytes.error();
        const std::string& b = *bytes;
        std::size_t at = 0;
        bool torn = false;
        while (at < b.size()) {
            if (b.size() - at < kRecordHeader) {
                torn = true;
                break;
            }
            const auto length = static_cast<std::uint32_t>(getLE(b.data() + at, 4));
            const auto crc = static_cast<std::uint32_t>(getLE(b.data() + at + 4, 4));
            const std::uint64_t seq = getLE(b.data() + at + 8, 8);
            // The subtraction cannot wrap around, because the check above has made sure that a
            // full header is present.
            if (length > kMaxRecordBytes || b.size() - at - kRecordHeader < length) {
                torn = true;
                break;
            }
            std::string_view payload(b.data() + at + kRecordHeader, length);
            // Numbers must rise by one, also across segment borders, since expected is not reset
            // between files. Zero is refused because append() starts counting at 1.
            if (crcOf(seq, payload) != crc || (expected != 0 && seq != expected) || seq == 0) {
                torn = true;
                break;
            }
            expected = seq + 1;
            lastSeq = seq;
            // Records covered by the snapshot can still be here if a crash came after the snapshot
            // was renamed but before the old segments were removed. They are checked but not
            // handed out.
            if (seq > recovered.snapshotSeq)
                recovered.records.emplace_back(seq, std::string(payload));
            at += kRecordHeader + length;
        }
        if (!torn)
            continue;
        if (s + 1 != segments.size())
            return Error{500, "log segment " + segments[s].second.string() + " is damaged at byte " +
                                  std::to_string(at)};
        // at stands behind the last good record. In a file of 50 bytes with records of 18 and 20,
        // the remaining 12 cannot hold a header, so the file is cut to 38 and 12 bytes are counted
        // as discarded.
        recovered.discardedBytes = b.size() - at;
        int fd = ::open(segments[s].second.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(at)) != 0 || ::fsync(fd) != 0) {
            if (fd >= 0)
                ::close(fd);
            return Error{500, "cannot cut the torn end of " + segments[s].second.string()};
        }
        ::close(fd);
    }
    // After a snapshot the segments may hold no records at all. With a snapshot at 40 and an empty
    // segment this gives 40, so the next record becomes 41 and no number is used twice.
    lastSeq = std::max(lastSeq, recovered.snapshotSeq);
    return Status::success();
}

}  // namespace

Result<std::unique_ptr<WriteAheadLog>> WriteAheadLog::open(const std::string& dir, bool background,
                                                           DurableFn onDurable, RecoveredLog& recovered) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return Error{500, "cannot create the data folder " + dir + ": " + ec.message()};
    const std::string lockPath = (fs::path(dir) / "LOCK").string();
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0)
        return Error{500, "cannot open " + lockPath + ": " + std::strerror(errno)};
    // Does not wait: if another process holds the lock, opening fails at once. The lock lasts as
    // long as lockFd stays open.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd);
        return Error{500, "the data folder " + dir + " is in use by another tavu-db"};
    }
    // From here on the object owns lockFd, so each error return below releases the lock through
    // the destructor.
    std::unique_ptr<WriteAheadLog> log(new WriteAheadLog(dir, lockFd, background, std::move(onDurable)));
    if (Status s = readSnapshot(dir, recovered); !s)
        return s.error();
    std::uint64_t lastSeq = 0;
    if (Status s = readSegments(dir, recovered, lastSeq); !s)
        return s.error();
    // Left over from a snapshot that was interrupted before its rename. It was never valid, and a
    // failed removal does no harm because the next snapshot truncates the file.
    fs::remove(fs::path(dir) / "snapshot.tmp", ec);
    log->lastSeq_ = lastSeq;
    if (Status s = log->openSegment(lastSeq + 1); !s)
        return s.error();
    // Started last, because run() uses the segment opened above.
    if (background)
        log->writer_ = std::thread([raw = log.get()] { raw->run(); });
    return log;
}

WriteAheadLog::WriteAheadLog(std::string dir, int lockFd, bool background, DurableFn onDurable)
    : dir_(std::move(dir)), lockFd_(lockFd), background_(background), onDurable_(std::move(onDurable)) {}

// Items still queued are written before the thread ends, since run() leaves its loop only with an
// empty queue. The files are closed after the join, when nobody writes to them any more.
WriteAheadLog::~WriteAheadLog() {
    if (writer_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }
    if (segmentFd_ >= 0)
        ::close(segmentFd_);
    ::close(lockFd_);
}

// The old segment is closed only after the new one exists and its folder entry is synced; on
// failure the old one stays in use. An existing file of the same name is continued, not emptied.
Status WriteAheadLog::openSegment(std::uint64_t firstSeq) {
    const std::string path = (fs::path(dir_) / segmentName(firstSeq)).string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || !syncDir(dir_)) {
        if (fd >= 0)
            ::close(fd);
        return Error{500, "cannot create the log segment " + path + ": " + std::strerror(errno)};
    }
    if (segmentFd_ >= 0)
        ::close(segmentFd_);
    segmentFd_ = fd;
    return Status::success();
}

// In background mode this returns before the record is on disk, otherwise after onDurable_ has
// been called. lastSeq_ is raised outside the mutex, so calls have to come from one thread at a
// time.
std::uint64_t WriteAheadLog::append(std::string payload) {
    const std::uint64_t seq = ++lastSeq_;
    Item item{false, seq, encodeRecord(seq, payload)};
    if (!background_) {
        std::vector<Item> batch;
        batch.push_back(std::move(item));
        process(batch);
        return seq;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
    }
    wake_.notify_one();
    return seq;
}

// text must contain the effect of all records up to seq, and seq must be the last number appended:
// segments that start at or below it are deleted whole. The item takes its place in the queue
// behind those records.
void WriteAheadLog::snapshot(std::uint64_t seq, std::string text) {
    Item item{true, seq, std::move(text)};
    if (!background_) {
        std::vector<Item> batch;
        batch.push_back(std::move(item));
        process(batch);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
    }
    wake_.notify_one();
}

void WriteAheadLog::flush() {
    if (!background_)
        return;
    std::unique_lock lock(mutex_);
    // An empty queue alone is not enough, because run() takes the items out before it writes them;
    // busy_ covers that time.
    idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void WriteAheadLog::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // A stop request is obeyed only when no work is left.
        if (queue_.empty() && stopping_)
            break;
        std::vector<Item> batch;
        // Takes everything that is waiting. What arrives during a slow sync forms the next batch,
        // so many small writes share one sync.
        batch.swap(queue_);
        busy_ = true;
        // The disk work runs without the mutex, so append() does not have to wait for it.
        lock.unlock();
        process(batch);
        lock.lock();
        busy_ = false;
        if (queue_.empty())
            idle_.notify_all();
    }
}

bool WriteAheadLog::writeAndSync(const std::string& bytes) {
    if (bytes.empty())
        return true;
    // fdatasync also stores the new file size, without which the appended bytes could not be read
    // back.
    return writeAll(segmentFd_, bytes.data(), bytes.size()) && ::fdatasync(segmentFd_) == 0;
}

// The text goes to a temporary file, is synced and only then renamed, so a crash leaves either the
// old snapshot or the complete new one under the final name.
bool WriteAheadLog::writeSnapshot(const Item& item) {
    const std::string tmp = (fs::path(dir_) / "snapshot.tmp").string();
    const std::string final = (fs::path(dir_) / "snapshot").string();
    std::string header(kSnapshotMagic, 8);
    putU64(header, item.seq);
    putU64(header, item.data.size());
    putU32(header, crcOf(item.seq, item.data));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, header.data(), header.size()) &&
                         writeAll(fd, item.data.data(), item.data.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(tmp.c_str(), final.c_str()) != 0 || !syncDir(dir_))
        return false;
    // Later records go to a new segment; the older ones are all in the snapshot.
    const auto old = listSegments(dir_);
    if (!openSegment(item.seq + 1))
        return false;
    std::error_code ec;
    // The segment in use can itself be named item.seq + 1, as when a snapshot directly follows
    // opening. The comparison spares it, and openSegment() has simply reopened it.
    for (const auto& [first, path] : old)
        if (first <= item.seq)
            fs::remove(path, ec);
    return true;
}

// Records are gathered until a snapshot or the end of the batch. For records 5 and 6, a snapshot
// at 6 and record 7, it syncs 5 and 6, reports 6, writes the snapshot, then puts 7 into the new
// segment and reports 7.
void WriteAheadLog::process(std::vector<Item>& batch) {
    std::string bytes;
    std::uint64_t last = 0;
    auto commit = [&] {
        if (last == 0)
            return;
        // After one failed write nothing more is attempted, because a later record behind a
        // damaged one would be unreadable. Each further group is still reported, with false, so
        // that waiting callers get an answer.
        if (!failed_ && !writeAndSync(bytes))
            failed_ = true;
        onDurable_(last, !failed_);
        bytes.clear();
        last = 0;
    };
    for (const Item& item : batch) {
        if (!item.isSnapshot) {
            bytes += item.data;
            last = item.seq;
            continue;
        }
        // The records before the snapshot must be in the old segment before writeSnapshot()
        // switches to a new one.
        commit();
        // A failed snapshot loses nothing: the log it would replace stays.
        if (!failed_)
            writeSnapshot(item);
    }
    commit();
}

}  // namespace tavudb

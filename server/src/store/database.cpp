/*
 * Keeps a JSON tree in memory and makes its writes durable in one of two ways. With its own log, a
 * write is checked, appended, applied to the tree, and its events are held back until the log
 * reports the record as stored. In replicated mode log_ stays null: writes change the tree at once
 * and gather in pending_ until commitPending() publishes their events or discardPending() undoes
 * them. Opening a database with its own log rebuilds the tree from the snapshot and the records
 * after it. Once failed_ is set, set() and update() refuse to work.
 */
#include "tavudb/database.h"

#include <cassert>
#include <chrono>

namespace tavudb {
namespace {

// Compact text on one line. The replace handler puts U+FFFD in place of invalid UTF-8, where the
// default handler would throw in the middle of a write.
std::string dumpStored(const Value& v) {
    return v.dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace

Database::Database(DatabaseOptions options) : options_(std::move(options)) {}

Database::~Database() {
    // Closing the log joins its writer thread, which may still call the durability callback. That
    // callback uses options_, so the log has to go before the other members do.
    log_.reset();
}

std::uint64_t Database::lastSeq() const {
    return log_ ? log_->lastSeq() : appliedSeq_;
}

std::int64_t Database::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Result<std::unique_ptr<Database>> Database::open(DatabaseOptions options) {
    // No folder is touched here; the state arrives later through loadSnapshot() and applyRecord().
    if (options.replicated) {
        std::unique_ptr<Database> db(new Database(std::move(options)));
        db->wasEmpty_ = true;
        return db;
    }
    assert((!options.background || options.post) && "a background log reports through post");
    std::unique_ptr<Database> db(new Database(std::move(options)));
    // The callbacks keep this plain pointer. It stays valid when db is returned, because moving
    // the unique_ptr does not move the Database.
    Database* raw = db.get();
    WriteAheadLog::DurableFn onDurable;
    if (raw->options_.background) {
        // Runs on the log's writer thread. Database::onDurable() changes waiters_, durableSeq_ and
        // failed_ without a lock, so the call is handed to post instead of being made here.
        onDurable = [raw](std::uint64_t seq, bool ok) {
            raw->options_.post([raw, seq, ok] { raw->onDurable(seq, ok); });
        };
    } else {
        onDurable = [raw](std::uint64_t seq, bool ok) { raw->onDurable(seq, ok); };
    }
    RecoveredLog recovered;
    auto log =
        WriteAheadLog::open(raw->options_.dir, raw->options_.background, std::move(onDurable), recovered);
    if (!log)
        return log.error();
    raw->log_ = std::move(log).value();

    if (!recovered.snapshot.empty()) {
        auto root = parseJson(recovered.snapshot);
        if (!root)
            return Error{500, "the snapshot in " + raw->options_.dir + " holds no valid JSON"};
        raw->tree_.set(Path(), std::move(root).value());
    }
    // The log delivers only records newer than the snapshot, in ascending order. Their events are
    // dropped, and a single record that cannot be applied makes the whole open fail.
    for (const auto& [seq, payload] : recovered.records) {
        auto op = parseJson(payload);
        auto applied = op ? raw->applyOperation(*op) : Result<std::vector<Event>>(op.error());
        if (!applied)
            return Error{500, "log record " + std::to_string(seq) + " in " + raw->options_.dir + ": " +
                                  applied.error().message};
    }
    // Everything recovered was read from disk, so it counts as durable from the start.
    raw->durableSeq_ = raw->log_->lastSeq();
    raw->wasEmpty_ = recovered.snapshot.empty() && raw->log_->lastSeq() == 0;
    // Start from a compact folder: the replayed log goes into a fresh snapshot.
    if (!recovered.records.empty()) {
        raw->log_->snapshot(raw->log_->lastSeq(), dumpStored(raw->tree_.root()));
        raw->log_->flush();
    }
    return db;
}

// Replays one logged operation. Values go into the tree as they stand, without normalize(),
// because set() and update() log the normalized result; doing it again could give other values, as
// the clock has moved on.
Result<std::vector<Event>> Database::applyOperation(const Value& op) {
    // The is_object() test has to come first, because value() throws on any other kind of JSON.
    auto path = op.is_object() ? Path::parse(op.value("path", std::string())) : Result<Path>(Error{});
    if (!path)
        return Error{500, "the record is not understood"};
    const std::string kind = op.value("op", std::string());
    if (kind == "set" && op.contains("value"))
        return tree_.set(*path, op["value"]);
    if (kind == "update" && op.contains("values") && op["values"].is_object()) {
        std::vector<UpdateEntry> entries;
        for (auto it = op["values"].begin(); it != op["values"].end(); ++it) {
            auto rel = Path::parse(it.key());
            if (!rel || rel->isRoot())
                return Error{500, "the record has a bad path"};
            entries.push_back(UpdateEntry{std::move(rel).value(), it.value()});
        }
        if (!checkUpdatePaths(entries))
            return Error{500, "the record overlaps itself"};
        return tree_.update(*path, std::move(entries));
    }
    return Error{500, "the record has an unknown operation"};
}

// The common end of set() and update(). The operation is already validated; before holds the old
// values and is filled only in replicated mode, and apply performs the change on the tree and
// returns its events.
std::uint64_t Database::logWrite(Value op, std::vector<std::pair<Path, Value>> before,
                                 const std::function<std::vector<Event>()>& apply) {
    std::string payload = dumpStored(op);
    const std::size_t bytes = payload.size();
    if (options_.replicated) {
        // The extra byte stands for the separator that pendingRecord() adds: two operations of 10
        // and 12 bytes count as 24.
        pending_.bytes += bytes + 1;
        pending_.ops.push_back(std::move(payload));
        for (auto& b : before)
            pending_.before.push_back(std::move(b));
        auto events = apply();
        pending_.events.insert(pending_.events.end(), std::make_move_iterator(events.begin()),
                               std::make_move_iterator(events.end()));
        // The write has no number of its own until its batch is committed, so this is the number
        // of the last applied record.
        return appliedSeq_;
    }
    const std::uint64_t seq = log_->append(std::move(payload));
    // Without a background writer, append() has already called onDurable() by now, so the events
    // go out inside this call.
    afterWrite(seq, apply(), bytes);
    return seq;
}

// Joins the stored operation texts into one JSON array, the form that applyRecord() reads. With
// nothing pending the result is "[]".
std::string Database::pendingRecord() const {
    std::string record = "[";
    for (const auto& op : pending_.ops) {
        if (record.size() > 1)
            record += ',';
        record += op;
    }
    return record + "]";
}

void Database::commitPending(std::uint64_t seq) {
    assert(seq > appliedSeq_ && "the log gives each record a new number");
    appliedSeq_ = seq;
    // The batch is moved out before the dispatch, so a listener that writes during it adds to a
    // fresh batch. The tree already holds the changes; only the events were waiting.
    Pending done = std::move(pending_);
    pending_ = Pending{};
    tree_.dispatch(done.events);
}

void Database::discardPending() {
    // Undoes the newest write first. If a path went from 1 to 2 and then to 3, the saved values
    // are 1 and 2; walking backwards sets 2 and then 1, while walking forwards would end at 2.
    for (auto it = pending_.before.rbegin(); it != pending_.before.rend(); ++it)
        tree_.set(it->first, std::move(it->second));
    pending_ = Pending{};
}

Status Database::applyRecord(std::uint64_t seq, std::string_view record) {
    assert(pending_.ops.empty() && "a record of the log lands on the applied state only");
    auto ops = parseJson(record);
    if (!ops || !ops->is_array())
        return Error{500, "log record " + std::to_string(seq) + " is not understood"};
    std::vector<Event> events;
    for (const auto& op : *ops) {
        auto applied = applyOperation(op);
        if (!applied) {
            // Earlier operations of the same record may already be in the tree, so the state
            // matches no record number any more and further writes are blocked.
            failed_ = true;
            return Error{500, "log record " + std::to_string(seq) + ": " + applied.error().message};
        }
        events.insert(events.end(), std::make_move_iterator(applied->begin()),
                      std::make_move_iterator(applied->end()));
    }
    // The number moves on only after all operations have been applied, and before the dispatch, so
    // listeners see a complete record and its number.
    appliedSeq_ = seq;
    tree_.dispatch(events);
    return {};
}

Status Database::loadSnapshot(std::uint64_t seq, std::string_view text) {
    assert(pending_.ops.empty() && "a snapshot replaces the applied state only");
    auto root = parseJson(text);
    if (!root)
        return Error{500, "the snapshot at " + std::to_string(seq) + " holds no valid JSON"};
    appliedSeq_ = seq;
    // Replaces the tree from the root and publishes the resulting events. Invalid JSON returns
    // earlier and leaves tree and number unchanged.
    tree_.dispatch(tree_.set(Path(), std::move(root).value()));
    return {};
}

std::string Database::snapshotText() const {
    return dumpStored(tree_.root());
}

Result<std::uint64_t> Database::set(const Path& path, const Value& raw,
                                    const std::optional<std::string>& ifMatch) {
    if (failed_)
        return Error{500, "Storage failure: the database cannot write to its disk"};
    const Value* current = tree_.find(path);
    // The tag is compared before the value is even normalized, so a mismatch changes nothing. For
    // a missing path current is null and etagOf() receives that null.
    if (ifMatch && *ifMatch != etagOf(current))
        return Error{412, "ETag mismatch"};
    auto value = normalize(raw, path.depth(), current, WriteContext{nowMs()});
    if (!value)
        return value.error();
    Value op = Value::object();
    op["op"] = "set";
    op["path"] = path.toString();
    op["value"] = *value;
    std::vector<std::pair<Path, Value>> before;
    // Copies the old value while current still points at it; the tree changes only later, inside
    // logWrite(). A path that held nothing is saved as null.
    if (options_.replicated)
        before.emplace_back(path, current ? *current : Value());
    return logWrite(std::move(op), std::move(before),
                    [&] { return tree_.set(path, std::move(value).value()); });
}

Result<std::uint64_t> Database::update(const Path& base, const Value& raw) {
    if (failed_)
        return Error{500, "Storage failure: the database cannot write to its disk"};
    if (!raw.is_object())
        return badRequest("Invalid data; an update needs an object");
    std::vector<UpdateEntry> entries;
    const WriteContext context{nowMs()};
    // All entries are checked and normalized against the unchanged tree before anything is logged,
    // so one bad key rejects the update as a whole.
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        auto rel = Path::parse(it.key());
        if (!rel)
            return rel.error();
        if (rel->isRoot())
            return badRequest("Invalid data; an update key must name a child");
        Path full = base.join(*rel);
        if (full.depth() > kMaxDepth)
            return badRequest("Path is too deep: at most " + std::to_string(kMaxDepth) + " levels");
        auto value = normalize(it.value(), full.depth(), tree_.find(full), context);
        if (!value)
            return value.error();
        entries.push_back(UpdateEntry{std::move(rel).value(), std::move(value).value()});
    }
    if (Status s = checkUpdatePaths(entries); !s)
        return s.error();
    // An empty update writes no record and answers with the latest existing number.
    if (entries.empty())
        return lastSeq();  // nothing to change
    Value op = Value::object();
    op["op"] = "update";
    op["path"] = base.toString();
    Value values = Value::object();
    for (const auto& e : entries)
        values[e.path.toKeyString()] = e.value;
    op["values"] = std::move(values);
    std::vector<std::pair<Path, Value>> before;
    if (options_.replicated) {
        for (const auto& e : entries) {
            Path full = base.join(e.path);
            const Value* now = tree_.find(full);
            before.emplace_back(std::move(full), now ? *now : Value());
        }
    }
    return logWrite(std::move(op), std::move(before),
                    [&] { return tree_.update(base, std::move(entries)); });
}

std::string Database::pushKey() {
    return pushIds_.next(nowMs());
}

void Database::afterWrite(std::uint64_t seq, std::vector<Event> events, std::size_t bytes) {
    // Listeners hear of a write only once it is stored; if storage fails, the events are dropped.
    if (!events.empty()) {
        whenDurable(seq, [this, events = std::move(events)](bool ok) {
            if (ok)
                tree_.dispatch(events);
        });
    }
    bytesSinceSnapshot_ += bytes;
    if (bytesSinceSnapshot_ >= options_.snapshotBytes) {
        bytesSinceSnapshot_ = 0;
        // The tree already contains write seq at this point, so the text and its number agree.
        // bytesSinceSnapshot_ counts payload bytes, without the record headers.
        log_->snapshot(seq, dumpStored(tree_.root()));
    }
}

// May call done before it returns: with false after a failure, with true if seq is already
// durable. Without a log the answer depends on whether seq has been applied. Otherwise the
// callback waits, and callers have to come in ascending seq order, because onDurable() looks only
// at the front of the queue.
void Database::whenDurable(std::uint64_t seq, std::function<void(bool ok)> done) {
    if (failed_)
        return done(false);
    if (!log_)
        return done(seq <= appliedSeq_);
    if (seq <= durableSeq_)
        return done(true);
    waiters_.emplace_back(seq, std::move(done));
}

// One report covers all earlier numbers: with waiters for 5, 7 and 9, a report of 7 releases 5 and
// 7. A failure is permanent and releases every waiter with false.
void Database::onDurable(std::uint64_t seq, bool ok) {
    if (!ok)
        failed_ = true;
    else
        durableSeq_ = std::max(durableSeq_, seq);
    while (!waiters_.empty() && (failed_ || waiters_.front().first <= durableSeq_)) {
        auto done = std::move(waiters_.front().second);
        // Removed before the call, since done may itself add a waiter or write again.
        waiters_.pop_front();
        done(!failed_);
    }
}

void Database::flush() {
    if (log_)
        log_->flush();
}

}  // namespace tavudb

/*
 * Joins a local mirror of server values (sync_), a queue of local writes laid over it (writes_)
 * and the connection to the server. A write is shown to listeners at once, sent by pump() one at a
 * time, and taken off the queue when the mirror has caught up or the server refuses it. Stream
 * events update the mirror, and reads are answered from it when it is fresh or the server can't be
 * reached. Listener events and completions go through one queue that drain() empties from the
 * event loop, so they don't run inside the call that caused them. With persistence on, streamed
 * roots and unsent plain writes are also kept on disk.
 */
#include "platform/rtdb/Repository.h"

#include <tavudb/query.h>
#include <tavudb/tree.h>

#include <QDateTime>
#include <QDebug>
#include <QMetaObject>

#include <algorithm>

namespace tavu::rtdb {
namespace {

tavudb::WriteContext writeContext() {
    return tavudb::WriteContext{QDateTime::currentMSecsSinceEpoch()};
}

// The snapshot key of a location is its last path segment; the root has none and gets an empty
// key.
std::string keyOf(const Path& path) {
    return path.isRoot() ? std::string() : path.back();
}

// The server's error text: {"error": "..."} or the body itself.
std::string errorText(const Reply& reply) {
    // Looks for the text in a fixed order: an "error" string in a JSON body, then the transport's
    // own error, then the raw body. A body of {"error": "Permission denied"} gives just Permission
    // denied.
    auto parsed = tavudb::parseJson(reply.body);
    if (parsed && parsed->is_object() && parsed->contains("error") && (*parsed)["error"].is_string())
        return (*parsed)["error"].get<std::string>();
    return reply.error.empty() ? reply.body : reply.error;
}

// The stored form of a reply's JSON body at `path`; none when it is not JSON.
std::optional<Value> parseBody(const std::string& body, const Path& path) {
    // A body of null parses to a null value, which is not the same as no result: the location is
    // known to be empty. No result also covers JSON that normalize refuses.
    auto parsed = tavudb::parseJson(body);
    if (!parsed)
        return std::nullopt;
    auto normal = tavudb::normalize(*parsed, path.depth(), nullptr, writeContext());
    if (!normal)
        return std::nullopt;
    return std::move(normal).value();
}

// The keys of `result` in the order of the query's orderBy parameter.
std::vector<std::string> orderedKeys(const Value& result, const QueryParams& params) {
    // The orderBy parameter is itself JSON text, so a child name arrives in quotes. With orderBy
    // "n" and the result {"a":{"n":2},"b":{"n":1}}, the keys start as a, b and are sorted to b, a.
    // For $key, a parameter that is not a JSON string, or a child name that is no valid path, the
    // object's own key order is kept.
    std::vector<std::string> keys;
    if (!result.is_object())
        return keys;
    for (auto it = result.begin(); it != result.end(); ++it)
        keys.push_back(it.key());
    std::string order;
    for (const auto& [name, value] : params)
        if (name == "orderBy")
            order = value;
    auto parsed = tavudb::parseJson(order);
    if (!parsed || !parsed->is_string() || *parsed == "$key")
        return keys;
    const std::string by = parsed->get<std::string>();
    std::optional<Path> child;
    if (by != "$value") {
        auto p = Path::parse(by);
        if (!p)
            return keys;
        child = *p;
    }
    auto sortValue = [&](const std::string& key) -> const Value* {
        const Value& v = result.at(key);
        return child ? tavudb::findIn(&v, *child) : &v;
    };
    // Equal sort values fall back to key order, so the order is fully determined by the data.
    std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
        const int c = tavudb::compareValues(sortValue(a), sortValue(b));
        return c != 0 ? c < 0 : tavudb::keyLess(a, b);
    });
    return keys;
}

}  // namespace

// The connection is built from options_, so options_ must stay declared before connection_ in the
// class.
Repository::Repository(std::unique_ptr<Transport> transport, DatabaseOptions options)
    : options_(options), connection_(std::make_unique<Connection>(std::move(transport), *this, options_)) {}

// A flush still queued on context_ would be dropped with it, so dirty roots are written out here.
// The connection holds a reference to this repository and goes next, while the other members still
// exist.
Repository::~Repository() {
    flushDirty();
    connection_.reset();
}

// --- the event queue ---

void Repository::raise(std::vector<RaisedEvent> events) {
    // Events are appended and at most one drain is posted for them. Three calls in the same event
    // loop turn give one drain that delivers all their events in the order raised.
    for (auto& e : events)
        queue_.push_back(std::move(e));
    if (queue_.empty() || drainPosted_)
        return;
    drainPosted_ = true;
    QMetaObject::invokeMethod(
        &context_, [this] { drain(); }, Qt::QueuedConnection);
}

void Repository::raise(RaisedEvent event) {
    std::vector<RaisedEvent> one;
    one.push_back(std::move(event));
    raise(std::move(one));
}

void Repository::drain() {
    // Cleared before the loop, so that an event raised by a callback can post another drain.
    // Usually this loop has already delivered it, and the extra drain finds an empty queue.
    drainPosted_ = false;
    // Keep this alive while callbacks run: one of them may drop the last Database.
    auto self = shared_from_this();
    while (!queue_.empty()) {
        // The event leaves the queue before it runs. A callback that spins a nested event loop may
        // enter drain() again, and must not find the same event there.
        auto event = std::move(queue_.front());
        queue_.pop_front();
        event();
    }
}

// The callback gets a pointer to the copy of the error held by the queued event, so the pointer is
// good only during the call. Without a callback nothing is queued. The two overloads below work
// the same way.
void Repository::raiseError(CompletionCallback done, DatabaseError error) {
    if (done)
        raise([done = std::move(done), error] { done(&error); });
}
void Repository::raiseError(ReadCallback done, DatabaseError error) {
    if (done)
        raise([done = std::move(done), error] { done(&error, DataSnapshot()); });
}
void Repository::raiseError(TransactionCallback done, DatabaseError error) {
    if (done)
        raise([done = std::move(done), error] { done(TransactionOutcome::Failed, &error, DataSnapshot()); });
}

// --- persistence ---

bool Repository::enablePersistence(const std::string& file, std::string* error) {
    auto disk = PersistentCache::open(file, error);
    if (!disk)
        return false;
    std::vector<std::string> problems;
    auto roots = disk->loadRoots(&problems);
    // Shallow roots go first, because applying a value replaces all that lies below it. With /a
    // and /a/b both stored, /a/b is laid over /a; the other way round its own copy would be lost.
    std::sort(roots.begin(), roots.end(),
              [](const auto& a, const auto& b) { return a.first.depth() < b.first.depth(); });
    for (auto& [root, value] : roots) {
        sync_.addRoot(root, false);
        sync_.applyServer(root, std::move(value));
    }
    for (auto& stored : disk->loadWrites(&problems)) {
        PendingWrite w;
        w.id = stored.id;
        w.path = stored.path;
        w.merge = stored.merge;
        // Marks that a row exists on disk, which acknowledge() and reject() then delete. Restored
        // writes have no completion callback, since that ended with the earlier run.
        w.persisted = true;
        if (!w.merge) {
            w.value = std::move(stored.value);
        } else if (stored.value.is_object()) {
            // A merge is stored as one object keyed by paths relative to its base, as addWrite()
            // builds it. Here the keys are joined to the base again; one that is no valid path is
            // left out.
            for (auto it = stored.value.begin(); it != stored.value.end(); ++it)
                if (auto rel = Path::parse(it.key()))
                    w.children.emplace_back(w.path.join(*rel), it.value());
        }
        writes_.add(std::move(w));
    }
    for (const auto& p : problems)
        qWarning().noquote() << "rtdb:" << QString::fromStdString(p);
    // From here on the other methods see persistence as enabled: a null disk_ makes them skip all
    // disk work. The pump is queued, so no restored write is sent from inside this call.
    disk_ = std::move(disk);
    QMetaObject::invokeMethod(
        &context_, [this] { pump(); }, Qt::QueuedConnection);
    return true;
}

void Repository::markDirty(const Path& changed) {
    if (!disk_)
        return;
    // What is saved is a whole root, even when only a small part below it changed. The set holds
    // each root once, so a hundred events under one root before the flush cost one row write.
    for (const auto& root : sync_.roots())
        if (related(root, changed))
            dirtyRoots_.insert(root.toKeyString());
    if (dirtyRoots_.empty() || flushPosted_)
        return;
    flushPosted_ = true;
    QMetaObject::invokeMethod(
        &context_, [this] { flushDirty(); }, Qt::QueuedConnection);
}

void Repository::flushDirty() {
    flushPosted_ = false;
    if (!disk_)
        return;
    // Saves the mirror's server value, not the visible one: unsent writes have their own table,
    // and would otherwise be taken for server data after a restart.
    for (const auto& key : dirtyRoots_) {
        auto root = Path::parse(key);
        if (root)
            disk_->saveRoot(*root, sync_.serverValue(*root));
    }
    dirtyRoots_.clear();
}

// --- writes ---

void Repository::addWrite(PendingWrite write) {
    // Transactions are not stored, because their handler is code and can't be written to disk.
    // After a restart they are gone, while plain writes are sent again.
    if (disk_ && !write.txn) {
        PersistentCache::StoredWrite stored{0, write.path, write.merge, write.value};
        if (write.merge) {
            stored.value = Value::object();
            for (const auto& [path, value] : write.children)
                stored.value[path.relativeTo(write.path).toKeyString()] = value;
        }
        // The queue gives the write its id, so the row can be stored only after the add. The
        // stored copy was made above because the write itself is moved away here.
        PendingWrite& added = writes_.add(std::move(write));
        stored.id = added.id;
        added.persisted = disk_->addWrite(stored);
        raise(sync_.refresh(added.path, writes_));
    } else {
        PendingWrite& added = writes_.add(std::move(write));
        raise(sync_.refresh(added.path, writes_));
    }
    pump();
}

void Repository::set(const Path& path, const Value& raw, CompletionCallback done) {
    // The value is normalized against what is visible here, unsent writes included, so two writes
    // in a row build on each other even while offline.
    const auto current = sync_.visible(path, writes_);
    auto value = tavudb::normalize(raw, path.depth(), current ? &*current : nullptr, writeContext());
    if (!value)
        return raiseError(std::move(done), DatabaseError{DatabaseError::kInvalid, value.error().message});
    PendingWrite w;
    w.path = path;
    w.value = std::move(value).value();
    w.done = std::move(done);
    addWrite(std::move(w));
}

void Repository::update(const Path& base, const std::vector<std::pair<Path, Value>>& children,
                        CompletionCallback done) {
    // All children are checked before anything is queued, so one bad child refuses the whole
    // update and nothing of it is shown or sent. The callback already sits in w.done, which is why
    // the error paths take it from there.
    PendingWrite w;
    w.path = base;
    w.merge = true;
    w.done = std::move(done);
    std::vector<tavudb::UpdateEntry> check;
    for (const auto& [rel, raw] : children) {
        const Path at = base.join(rel);
        if (at.depth() > tavudb::kMaxDepth)
            return raiseError(std::move(w.done), DatabaseError{DatabaseError::kInvalid, "Path is too deep"});
        const auto current = sync_.visible(at, writes_);
        auto value = tavudb::normalize(raw, at.depth(), current ? &*current : nullptr, writeContext());
        if (!value)
            return raiseError(std::move(w.done),
                              DatabaseError{DatabaseError::kInvalid, value.error().message});
        check.push_back({rel, *value});
        w.children.emplace_back(at, std::move(value).value());
    }
    if (auto status = tavudb::checkUpdatePaths(check); !status)
        return raiseError(std::move(w.done), DatabaseError{DatabaseError::kInvalid, status.error().message});
    // An update without children succeeds without a request, but its completion still goes through
    // the event queue.
    if (w.children.empty()) {
        if (w.done)
            raise([done = std::move(w.done)] { done(nullptr); });
        return;
    }
    addWrite(std::move(w));
}

void Repository::transaction(const Path& path, TransactionHandler handler, TransactionCallback done) {
    auto txn = std::make_shared<TransactionState>();
    txn->handler = std::move(handler);
    txn->done = std::move(done);
    // The handler never runs inside the caller's own call.
    std::weak_ptr<Repository> weak = weak_from_this();
    QMetaObject::invokeMethod(
        &context_,
        [this, path, txn] {
            PendingWrite w;
            w.path = path;
            w.txn = txn;
            // Stays hidden until the handler has produced a value. When the mirror has no value
            // here, that happens only after sendWrite() has fetched one.
            w.visible = false;
            // First on the mirror's value, when the mirror has one.
            if (auto local = sync_.visible(path, writes_); local && !runHandler(w, *local))
                return;
            addWrite(std::move(w));
        },
        Qt::QueuedConnection);
}

// Runs the handler on one input and stores its result in the write. False means that the
// transaction is over and its completion, if it has one, is already raised; the caller must then
// drop the write without reporting again. The input is kept, so that a later server value can be
// compared with what the handler saw.
bool Repository::runHandler(PendingWrite& write, const Value& input) {
    auto& txn = *write.txn;
    txn.input = input;
    ++txn.runs;
    const DataSnapshot seen(keyOf(write.path), input);
    auto fail = [&](DatabaseError error) {
        if (txn.done)
            raise([done = txn.done, error, seen] { done(TransactionOutcome::Failed, &error, seen); });
        return false;
    };
    // Counts the run on the local value too. The handler is called at most kMaxRuns times, and the
    // next attempt fails here without calling it.
    if (txn.runs > TransactionState::kMaxRuns)
        return fail(DatabaseError{DatabaseError::kMaxRetries,
                                  "The transaction lost too many races for its location"});
    // The handler edits a rendered copy, so nothing it does to the data changes the recorded
    // input.
    MutableData data{nlohmann::json(tavudb::render(input))};
    TransactionDecision decision = TransactionDecision::Abort;
    try {
        decision = txn.handler(data);
    } catch (const std::exception& e) {
        return fail(DatabaseError{DatabaseError::kHandlerFailed,
                                  std::string("The transaction handler failed: ") + e.what()});
    } catch (...) {
        return fail(DatabaseError{DatabaseError::kHandlerFailed, "The transaction handler failed"});
    }
    if (decision == TransactionDecision::Abort) {
        if (txn.done)
            raise([done = txn.done, seen] { done(TransactionOutcome::Aborted, nullptr, seen); });
        return false;
    }
    auto value = tavudb::normalize(Value(data.value()), write.path.depth(), &input, writeContext());
    if (!value)
        return fail(DatabaseError{DatabaseError::kInvalid, value.error().message});
    write.value = std::move(value).value();
    write.visible = true;
    return true;
}

void Repository::endTransaction(WriteId id) {
    // Removes the write and recomputes the view, because a value from an earlier handler run may
    // still be on show.
    PendingWrite* w = writes_.find(id);
    if (!w)
        return;
    const Path path = w->path;
    writes_.remove(id);
    raise(sync_.refresh(path, writes_));
}

// Writes go out one at a time, in order. A write under a stream that is still
// opening waits for the stream's first value: once the stream is live, every
// later write comes back on it as an event of its own, which is how a
// confirmed write knows that the mirror has caught up with it.
void Repository::pump() {
    if (inFlight_ || !connection_->canSend())
        return;
    for (auto& [id, w] : writes_.all()) {
        // Confirmed writes stay in the queue until the mirror shows them, but must not be sent
        // again.
        if (w.acked)
            continue;
        // Returns rather than trying a later write, since overtaking would break the sending
        // order.
        if (awaitingStream(w.path))
            return;
        sendWrite(w);
        return;
    }
}

// True while a stream is wanted for the location but the mirror there is not fresh, which includes
// the time after a stream was lost.
bool Repository::awaitingStream(const Path& path) const {
    return coveredByStream(path) && !sync_.fresh(path);
}

void Repository::sendWrite(PendingWrite& write) {
    inFlight_ = true;
    write.inFlight = true;
    // A write may be sent more than once, when an earlier attempt did not reach the server. Each
    // attempt starts with a clean mark, which streamOpening() sets if a stream opens while it is
    // in flight.
    write.sentBeforeStream = false;
    std::weak_ptr<Repository> weak = weak_from_this();
    const WriteId id = write.id;
    if (write.txn) {
        // If the last known server value is the one the handler saw, its etag is used and the GET
        // is saved. Should the value be out of date, the server answers 412 and the handler runs
        // again.
        auto cached = etags_.find(write.path.toKeyString());
        if (write.txn->input && cached != etags_.end() && cached->second.second == *write.txn->input)
            return sendConditional(id, cached->second.first);
        Request get{Method::Get, write.path, {}, {}, true, std::nullopt};
        connection_->send(std::move(get), [weak, this, id, path = write.path](Reply reply) {
            if (!weak.lock())
                return;
            // Failures of the GET take the same path as failures of a PUT: an unreachable server
            // leaves the transaction queued, and an error status rejects it.
            if (!reply.ok())
                return onWriteReply(id, reply);
            auto value = parseBody(reply.body, path);
            if (!value)
                return onWriteReply(id, Reply{502, {}, {}, "The server sent a value that is not JSON"});
            onServerValueForTransaction(id, *value, reply.etag);
        });
        return;
    }
    Request put;
    put.path = write.path;
    // A PUT asks for the etag of what it stored, which acknowledge() keeps for a later transaction
    // at the same place. A PATCH does not.
    put.wantEtag = !write.merge;
    if (!write.merge) {
        put.method = Method::Put;
        put.body = write.value.is_null() ? "null" : tavudb::toText(write.value);
    } else {
        put.method = Method::Patch;
        // The keys are paths relative to the base, so one request can change places several levels
        // down and leave their siblings alone.
        Value body = Value::object();
        for (const auto& [path, value] : write.children)
            body[path.relativeTo(write.path).toKeyString()] = tavudb::render(value);
        put.body = body.dump(-1, ' ', false, Value::error_handler_t::replace);
    }
    connection_->send(std::move(put), [weak, this, id](Reply reply) {
        if (weak.lock())
            onWriteReply(id, reply);
    });
}

// Goes on with a transaction once a server value and its etag are known, from the GET or from a
// 412. Say the handler saw 5 and made 6, but the server holds 7: it runs again on 7, makes 8, and
// 8 is sent on condition that the value is still 7. inFlight_ stays true through all rounds, so no
// other write gets in between.
void Repository::onServerValueForTransaction(WriteId id, const Value& value, const std::string& etag) {
    PendingWrite* w = writes_.find(id);
    if (!w) {
        inFlight_ = false;
        return pump();
    }
    etags_[w->path.toKeyString()] = {etag, value};
    // When the handler already ran on this very value its result still holds, and is sent without
    // another run.
    if (!w->txn->input || *w->txn->input != value) {
        // The handler saw something else: run it again on the server's value.
        if (!runHandler(*w, value)) {
            // Cleared before the pump, which would otherwise return at once and leave the writes
            // behind this one waiting.
            inFlight_ = false;
            endTransaction(id);
            return pump();
        }
        w->shownByServer = false;  // a new value: the stream has not shown it yet
        raise(sync_.refresh(w->path, writes_));
    }
    sendConditional(id, etag);
}

void Repository::sendConditional(WriteId id, const std::string& etag) {
    PendingWrite* w = writes_.find(id);
    Request put{Method::Put, w->path, {}, w->value.is_null() ? "null" : tavudb::toText(w->value), true, etag};
    std::weak_ptr<Repository> weak = weak_from_this();
    connection_->send(std::move(put), [weak, this, id](Reply reply) {
        if (weak.lock())
            onWriteReply(id, reply);
    });
}

void Repository::onWriteReply(WriteId id, const Reply& reply) {
    PendingWrite* w = writes_.find(id);
    if (!w) {
        inFlight_ = false;
        return pump();
    }
    // The write keeps its place at the head of the queue. There is no pump here, as it would retry
    // at once against a dead server; connectionResumed() starts the sending again.
    if (!reply.reached()) {
        // Sent again once the server is back.
        inFlight_ = false;
        w->inFlight = false;
        return;
    }
    // The body of a 412 holds the current value, so the next round needs no GET. A body that can't
    // be parsed falls through and the transaction is rejected with status 412.
    if (w->txn && reply.status == 412) {
        auto value = parseBody(reply.body, w->path);
        if (value)
            return onServerValueForTransaction(id, *value, reply.etag);
    }
    inFlight_ = false;
    w->inFlight = false;
    // Either branch may remove the write from the queue, so w must not be used after this.
    if (reply.ok())
        acknowledge(*w, reply);
    else
        reject(id, DatabaseError{reply.status, errorText(reply)});
    pump();
}

void Repository::acknowledge(PendingWrite& write, const Reply& reply) {
    // The row goes as soon as the server confirms, even if the write still covers the mirror for a
    // while. Left there, it would be sent again after a restart.
    if (disk_ && write.persisted)
        disk_->removeWrite(write.id);
    write.persisted = false;
    if (!write.merge && !reply.etag.empty())
        if (auto value = parseBody(reply.body, write.path))
            etags_[write.path.toKeyString()] = {reply.etag, *value};
    write.acked = true;
    // Stamps number the confirmations. streamOpening() notes the counter, and the stream's first
    // value can then be told to include the writes with stamps up to that number.
    write.ackStamp = ++ackCounter_;
    if (write.txn) {
        if (write.txn->done)
            raise([done = write.txn->done, snapshot = DataSnapshot(keyOf(write.path), write.value)] {
                done(TransactionOutcome::Committed, nullptr, snapshot);
            });
    } else if (write.done) {
        raise([done = std::move(write.done)] { done(nullptr); });
    }
    settleAcknowledged(write.path);
}

void Repository::reject(WriteId id, const DatabaseError& error) {
    PendingWrite* w = writes_.find(id);
    if (!w)
        return;
    qWarning().noquote() << "rtdb: the server refused a write at"
                         << QString::fromStdString(w->path.toString()) << ":"
                         << QString::fromStdString(error.message);
    // A refused write must leave the disk as well, or each restart would send it again.
    if (disk_ && w->persisted)
        disk_->removeWrite(id);
    // These are taken out first, because removing the write destroys it and w with it.
    const Path path = w->path;
    auto done = std::move(w->done);
    auto txn = w->txn;
    const Value seen = txn && txn->input ? *txn->input : Value();
    writes_.remove(id);
    // Undo it locally first, so the corrective events come before the completion.
    raise(sync_.refresh(path, writes_));
    if (txn && txn->done) {
        raise([done = txn->done, error, snapshot = DataSnapshot(keyOf(path), seen)] {
            done(TransactionOutcome::Failed, &error, snapshot);
        });
    } else if (done) {
        raise([done = std::move(done), error] { done(&error); });
    }
}

bool Repository::coveredByStream(const Path& path) const {
    return std::any_of(desiredRoots_.begin(), desiredRoots_.end(),
                       [&](const Path& root) { return root.contains(path); });
}

// A confirmed write stays laid over the mirror until the mirror shows it (the
// stream's event for it may come after the reply), so the view never flickers
// back to the older value. The event may also come before the reply, and
// later writes of others may follow it before the reply: a sent write that the
// mirror has shown once counts as shown from then on, or it would hide those
// later changes for good.
void Repository::settleAcknowledged(const Path& changed) {
    // The ids are collected first and removed in a second loop, since removal would upset the
    // iteration. The caller may pass the path of a write that is removed there, as acknowledge()
    // does, so the second loop must not read `changed`.
    std::vector<WriteId> settled;
    for (auto& [id, w] : writes_.all()) {
        if (!(w.acked || w.inFlight) || !related(w.path, changed))
            continue;
        bool shown = true;
        // With no stream and no fresh copy, no event will come that could show the write, so there
        // is nothing to wait for.
        if (!coveredByStream(w.path) && !sync_.fresh(w.path)) {
            shown = true;
        } else if (!w.merge) {
            shown = sync_.fresh(w.path) && sync_.serverValue(w.path) == w.value;
        } else {
            // A merge counts as shown only when all its children match, because they may reach the
            // mirror in separate events.
            shown = sync_.fresh(w.path);
            for (const auto& [path, value] : w.children)
                shown = shown && sync_.serverValue(path) == value;
        }
        // Example: 5 is in flight, the stream shows 5 and then someone else's 6, and only then the
        // reply comes. The mirror no longer equals 5, but this mark lets the write go and 6
        // appear. A hidden transaction has no handler result to compare yet and is left out.
        if (shown && w.inFlight && w.visible)
            w.shownByServer = true;
        // Sent before the stream opened, the write may be in the stream's first
        // value already, under later changes of others, or still to come as an
        // event: which one can't be told, and the mirror is current from here.
        const bool straddled = w.sentBeforeStream && sync_.fresh(w.path);
        if (w.acked && (shown || w.shownByServer || straddled))
            settled.push_back(id);
    }
    for (WriteId id : settled) {
        const PendingWrite& w = *writes_.find(id);
        const Path path = w.path;
        // Where no stream keeps the mirror current, the confirmed write is the
        // newest server value this device knows: it goes into the mirror, or
        // a later look there would show what was there before it.
        if (!coveredByStream(path)) {
            if (!w.merge)
                sync_.applyServer(path, w.value);
            else
                for (const auto& [child, value] : w.children)
                    sync_.applyServer(child, value);
        }
        writes_.remove(id);
        raise(sync_.refresh(path, writes_));
    }
}

// Confirmed writes still laid over the mirror don't count, so zero means that the server has
// answered for everything, not that the queue is empty.
std::size_t Repository::pendingWriteCount() const {
    std::size_t n = 0;
    for (const auto& [id, w] : writes_.all())
        if (!w.acked)
            ++n;
    return n;
}

// --- reads ---

void Repository::get(const Path& path, ReadCallback done) {
    // Counted as a read even if it fails later, so the location may get a stream of its own.
    noteRead(path);
    auto answerLocally = [this, path](const ReadCallback& done) {
        if (auto local = sync_.visible(path, writes_)) {
            raise([done, snapshot = DataSnapshot(keyOf(path), *local)] { done(nullptr, snapshot); });
            return;
        }
        raiseError(done, DatabaseError{DatabaseError::kOffline,
                                       "The client is offline and has no copy of " + path.toString()});
    };
    // A fresh mirror answers without a request. If nothing can be sent, an older copy is good
    // enough, and kOffline is reported only when there is no copy at all.
    if (sync_.fresh(path) || !connection_->canSend())
        return answerLocally(done);
    fetch(Request{Method::Get, path, {}, {}, false, std::nullopt}, std::move(done), answerLocally,
          [this, path](Value value) {
              // Writes not yet confirmed are part of what this device sees.
              return DataSnapshot(keyOf(path), writes_.overlay(path, std::move(value)));
          });
}

// Sends a read and turns its reply into one completion. If the server is not reached, `offline`
// answers from the mirror; an error status is reported as it is; a good body goes through
// `answer`, which builds the snapshot. The weak pointer makes a reply that comes after the
// repository's end do nothing.
void Repository::fetch(Request request, ReadCallback done, std::function<void(const ReadCallback&)> offline,
                       std::function<DataSnapshot(Value)> answer) {
    std::weak_ptr<Repository> weak = weak_from_this();
    const Path path = request.path;
    connection_->send(std::move(request), [weak, this, path, done = std::move(done), offline = std::move(offline),
                                           answer = std::move(answer)](Reply reply) {
        if (!weak.lock())
            return;
        if (!reply.reached())
            return offline(done);
        if (!reply.ok())
            return raiseError(done, DatabaseError{reply.status, errorText(reply)});
        auto value = parseBody(reply.body, path);
        if (!value)
            return raiseError(done, DatabaseError{502, "The server sent a value that is not JSON"});
        raise([done, snapshot = answer(std::move(*value))] { done(nullptr, snapshot); });
    });
}

void Repository::query(const Path& path, QueryParams params, ReadCallback done) {
    auto answerLocally = [this, path, params](const ReadCallback& done) {
        auto local = sync_.visible(path, writes_);
        if (!local)
            return raiseError(done,
                              DatabaseError{DatabaseError::kOffline,
                                            "The client is offline and has no copy of " + path.toString()});
        // Offline, the same parameters that would go to the server are applied to the local copy,
        // so both ways filter by the same query.
        std::multimap<std::string, std::string> map(params.begin(), params.end());
        auto query = tavudb::Query::fromParameters(map);
        if (!query)
            return raiseError(done, DatabaseError{DatabaseError::kInvalid, query.error().message});
        Value result = query->apply(local->is_null() ? nullptr : &*local);
        // The object does not keep the query's order, so the sorted keys travel beside it in the
        // snapshot.
        DataSnapshot snapshot(keyOf(path), result, orderedKeys(result, params));
        raise([done, snapshot] { done(nullptr, snapshot); });
    };
    if (sync_.fresh(path) || !connection_->canSend())
        return answerLocally(done);
    fetch(Request{Method::Get, path, params, {}, false, std::nullopt}, std::move(done), answerLocally,
          [path, params](Value value) { return DataSnapshot(keyOf(path), value, orderedKeys(value, params)); });
}

// --- listeners and synchronised locations ---

ListenerId Repository::listen(const Path& path, bool children, ValueListener onValue, ChildListener onChild,
                              CancelListener onCancel) {
    Registration r;
    r.path = path;
    r.children = children;
    r.onValue = std::move(onValue);
    r.onChild = std::move(onChild);
    r.onCancel = std::move(onCancel);
    // Registered before the streams are updated, because updateStreams() derives the wanted
    // streams from the registered listeners.
    auto added = sync_.add(std::move(r));
    noteRead(path);
    updateStreams();
    // Served from the mirror at once when it knows the location.
    raise(sync_.refresh(path, writes_, added->id));
    // The events above are only queued, so the caller has this id before the first callback runs.
    return added->id;
}

void Repository::unlisten(ListenerId id) {
    if (!sync_.remove(id))
        return;
    updateStreams();
}

bool Repository::listening(ListenerId id) const {
    return sync_.has(id);
}

void Repository::keepSynced(const Path& path, bool keep) {
    // For the root this is a switch and not a location: it turns the syncing of recently read
    // places on or off and does not stream the whole database. Turning it off also forgets the
    // places collected so far.
    if (path.isRoot()) {
        keepReadSynced_ = keep;
        if (!keep)
            readSynced_.clear();
    } else {
        auto it = std::find(keepSynced_.begin(), keepSynced_.end(), path);
        if (keep && it == keepSynced_.end())
            keepSynced_.push_back(path);
        if (!keep && it != keepSynced_.end())
            keepSynced_.erase(it);
    }
    updateStreams();
}

void Repository::noteRead(const Path& path) {
    if (!keepReadSynced_ || path.isRoot())
        return;
    // The list runs from the oldest read to the newest. With a, b, c stored, reading a again gives
    // b, c, a; when the list is over its limit, b is the first to go.
    auto it = std::find(readSynced_.begin(), readSynced_.end(), path);
    if (it != readSynced_.end())
        readSynced_.erase(it);
    readSynced_.push_back(path);
    while (readSynced_.size() > DatabaseOptions::kMaxReadSyncedLocations)
        readSynced_.pop_front();
    updateStreams();
}

void Repository::updateStreams() {
    // Listeners, locations kept by request and recent reads all ask for streams. If they want /a,
    // /a/b, /a and /c, the result is /a and /c: /a/b lies inside /a, and the second /a is already
    // in the list.
    std::vector<Path> wanted = sync_.listenedPaths();
    wanted.insert(wanted.end(), keepSynced_.begin(), keepSynced_.end());
    wanted.insert(wanted.end(), readSynced_.begin(), readSynced_.end());
    // One stream per location not already inside another.
    std::vector<Path> cover;
    for (const auto& p : wanted) {
        bool inside = false;
        // Equal paths must not count as one inside the other, or a location wanted twice would get
        // no stream at all.
        for (const auto& q : wanted)
            if (!(p == q) && q.contains(p))
                inside = true;
        if (!inside && std::find(cover.begin(), cover.end(), p) == cover.end())
            cover.push_back(p);
    }
    // A location no longer streamed is no longer kept current.
    for (const auto& root : desiredRoots_)
        if (std::find(cover.begin(), cover.end(), root) == cover.end())
            sync_.setRootFresh(root, false);
    // Must be set before the pump below, which asks coveredByStream() whether a write has to wait.
    desiredRoots_ = cover;
    connection_->setStreams(cover);
    pump();  // a write waiting for a stream no longer wanted goes now
}

void Repository::streamOpening(const Path& root) {
    // The server may or may not have applied the writes in flight when it takes the stream's first
    // value. They are marked, so that settleAcknowledged() doesn't wait for an event that may
    // never come.
    streamOpenedAt_[root.toKeyString()] = ackCounter_;
    for (auto& [id, w] : writes_.all())
        if (w.inFlight && root.contains(w.path))
            w.sentBeforeStream = true;
}

// Applies one stream event to the mirror, then lets go of writes the mirror now shows, and only
// then raises what changed in the view. In the other order, listeners could miss a change that a
// settled write was hiding.
void Repository::streamEvent(const Path& root, const std::string& event, const std::string& data) {
    if (event == "keep-alive")
        return;
    if (event == "cancel" || event == "auth_revoked") {
        streamRefused(root, DatabaseError{401, data});
        return;
    }
    if (event != "put" && event != "patch")
        return;
    auto payload = tavudb::parseJson(data);
    if (!payload || !payload->is_object() || !payload->contains("path") || !(*payload)["path"].is_string()) {
        qWarning().noquote() << "rtdb: ignored a stream event that is not {path, data}:"
                             << QString::fromStdString(data.substr(0, 200));
        return;
    }
    auto rel = Path::parse((*payload)["path"].get<std::string>());
    if (!rel)
        return;
    // The event's path is relative to the stream's root: for a stream on /rooms, the path /r1/name
    // changes /rooms/r1/name.
    const Path at = root.join(*rel);
    const Value& body = (*payload)["data"];
    // Worked out before the root is marked fresh below. A put of the whole root is a first value
    // each time the root is not fresh, so also when a lost stream has opened again.
    const bool first = rel->isRoot() && event == "put" && !sync_.fresh(root);
    if (event == "put") {
        auto value = tavudb::normalize(body, at.depth(), nullptr, writeContext());
        if (!value) {
            qWarning().noquote() << "rtdb: ignored a stream value:"
                                 << QString::fromStdString(value.error().message);
            return;
        }
        sync_.applyServer(at, std::move(value).value());
    } else {
        if (!body.is_object())
            return;
        // A patch replaces only the places it names. A key or value that can't be used is skipped,
        // and the rest still applies.
        for (auto it = body.begin(); it != body.end(); ++it) {
            auto child = Path::parse(it.key());
            if (!child)
                continue;
            const Path to = at.join(*child);
            auto value = tavudb::normalize(it.value(), to.depth(), nullptr, writeContext());
            if (value)
                sync_.applyServer(to, std::move(value).value());
        }
    }
    if (first) {
        sync_.addRoot(root, true);
        sync_.setRootFresh(root, true);
        // The stream's first value includes every write confirmed before it opened.
        const auto openedAt = streamOpenedAt_[root.toKeyString()];
        std::vector<WriteId> shown;
        // If the counter stood at 2 when the stream opened, confirmed writes 1 and 2 are dropped
        // here even if the mirror shows other values, as those are newer. Write 3 was confirmed
        // later and is left to settleAcknowledged().
        for (const auto& [id, w] : writes_.all())
            if (w.acked && w.ackStamp <= openedAt && root.contains(w.path))
                shown.push_back(id);
        for (WriteId id : shown)
            writes_.remove(id);
    }
    markDirty(at);
    settleAcknowledged(at);
    raise(sync_.refresh(at, writes_));
    // The root is fresh now, so writes that awaitingStream() held back can go out.
    if (first)
        pump();
}

void Repository::streamLost(const Path& root) {
    // The values stay in the mirror for offline reads; they just no longer count as current.
    // Writes below this root wait until the stream has delivered a first value again.
    sync_.setRootFresh(root, false);
}

void Repository::streamRefused(const Path& root, const DatabaseError& error) {
    qWarning().noquote() << "rtdb: the server refused to stream" << QString::fromStdString(root.toString())
                         << ":" << QString::fromStdString(error.message);
    sync_.setRootFresh(root, false);
    raise(sync_.cancel(root, error));
    // Locations inside the refused root are forgotten, or updateStreams() would ask for the same
    // stream again. Once it is no longer wanted, writes that waited for it are sent.
    keepSynced_.erase(std::remove_if(keepSynced_.begin(), keepSynced_.end(),
                                     [&](const Path& p) { return root.contains(p); }),
                      keepSynced_.end());
    readSynced_.erase(std::remove_if(readSynced_.begin(), readSynced_.end(),
                                     [&](const Path& p) { return root.contains(p); }),
                      readSynced_.end());
    updateStreams();
}

void Repository::connectionResumed() {
    // Starts the queue again after an unreachable server, beginning with the first write not yet
    // confirmed.
    pump();
}

std::string Repository::pushKey() {
    return pushIds_.next(QDateTime::currentMSecsSinceEpoch());
}

}  // namespace tavu::rtdb

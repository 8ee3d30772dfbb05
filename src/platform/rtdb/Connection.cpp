/*
 * Keeps a set of event streams open over a transport and tracks whether the server can be reached.
 * Replies and stream events feed succeeded() and lost(), which move the shared state, tell the
 * delegate, and start or reset the retry delay. The retry timer leads to reconnect(), which
 * reopens the closed streams. Going offline by hand suspends this cycle until goOnline().
 */
#include "platform/rtdb/Connection.h"

#include <QMetaObject>

#include <algorithm>
#include <set>

namespace tavu::rtdb {

Connection::Connection(std::unique_ptr<Transport> transport, Delegate& delegate,
                       const DatabaseOptions& options)
    : transport_(std::move(transport)),
      delegate_(delegate),
      options_(options),
      delay_(options.reconnectMinDelay) {
    retry_.setSingleShot(true);
    QObject::connect(&retry_, &QTimer::timeout, &context_, [this] { reconnect(); });
}

Connection::~Connection() {
    for (auto& [key, entry] : streams_)
        if (entry.open)
            transport_->closeStream(entry.id);
}

void Connection::send(Request request, ReplyHandler done) {
    if (!canSend()) {
        // The offline reply is queued, so `done` never runs inside send(), and the caller sees the
        // same order as with a real request. Tying it to `context_` drops the call if this object
        // is destroyed first.
        QMetaObject::invokeMethod(
            &context_,
            [done = std::move(done)] {
                done(Reply{0, {}, {}, "The client is offline"});
            },
            Qt::QueuedConnection);
        return;
    }
    transport_->send(std::move(request), [this, done = std::move(done)](Reply reply) {
        // The state is updated before `done` runs, so a handler that sends again sees the new
        // state.
        if (reply.reached())
            succeeded();
        else
            lost();
        done(std::move(reply));
    });
}

void Connection::setStreams(const std::vector<tavudb::Path>& roots) {
    std::set<std::string> wanted;
    for (const auto& root : roots)
        wanted.insert(root.toKeyString());
    for (auto it = streams_.begin(); it != streams_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.open)
            transport_->closeStream(it->second.id);
        it = streams_.erase(it);
    }
    for (const auto& root : roots) {
        // A root already present keeps its running stream, and a duplicate in `roots` adds
        // nothing. While sending is impossible the entry stays closed until reconnect() opens it.
        auto [it, added] = streams_.try_emplace(root.toKeyString(), StreamEntry{root, 0, false});
        if (added && canSend())
            open(it->second);
    }
}

void Connection::open(StreamEntry& entry) {
    // The callbacks hold a copy of the path, not the entry, because setStreams() may erase the
    // entry before they run.
    const tavudb::Path path = entry.path;
    delegate_.streamOpening(path);
    entry.open = true;
    StreamCallbacks callbacks;
    callbacks.onEvent = [this, path](const std::string& event, const std::string& data) {
        succeeded();
        delegate_.streamEvent(path, event, data);
    };
    callbacks.onClosed = [this, path](int status, const std::string& error) {
        auto it = streams_.find(path.toKeyString());
        if (it == streams_.end())
            return;
        it->second.open = false;
        // Status 0 means the connection dropped, so the entry stays for reconnect(). Any other
        // status is a refusal, and erasing the entry prevents it from being retried.
        if (status == 0) {
            delegate_.streamLost(path);
            lost();
            return;
        }
        streams_.erase(it);
        delegate_.streamRefused(path, DatabaseError{status, error});
    };
    entry.id = transport_->openStream(path, std::move(callbacks));
}

void Connection::succeeded() {
    if (state_ == State::Connected)
        return;
    state_ = State::Connected;
    delay_ = options_.reconnectMinDelay;
    delegate_.connectionResumed();
}

void Connection::lost() {
    // One outage can fail many requests and streams; only the first report closes streams and
    // schedules a retry.
    if (state_ == State::Disconnected)
        return;
    state_ = State::Disconnected;
    for (auto& [key, entry] : streams_) {
        if (!entry.open)
            continue;
        transport_->closeStream(entry.id);
        entry.open = false;
        delegate_.streamLost(entry.path);
    }
    if (manualOffline_)
        return;
    retry_.start(delay_);
    const auto next = std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
        static_cast<double>(delay_.count()) * DatabaseOptions::kReconnectMultiplier));
    // The delay grows by at least 1 ms up to the maximum. A delay of 0 would stay 0 under
    // multiplication alone, but here becomes 1.
    delay_ = std::min(std::max(next, delay_ + std::chrono::milliseconds(1)), options_.reconnectMaxDelay);
}

void Connection::reconnect() {
    if (manualOffline_ || state_ != State::Disconnected)
        return;
    state_ = State::Connecting;
    for (auto& [key, entry] : streams_)
        if (!entry.open)
            open(entry);
    // With no failure during opening, the delegate is told now, before any server reply;
    // succeeded() tells it again on the first one.
    if (state_ == State::Connecting)
        delegate_.connectionResumed();
}

void Connection::goOffline() {
    // Set before lost(), which would otherwise start the retry timer. The explicit stop covers a
    // timer already running, since lost() returns early when disconnected.
    manualOffline_ = true;
    retry_.stop();
    lost();
}

void Connection::setAuthToken(const std::string& token) {
    // The transport gets the token first, so the streams reopened below use it. Closed streams
    // pick it up when they are next opened.
    transport_->setAuthToken(token);
    for (auto& [key, entry] : streams_) {
        if (!entry.open)
            continue;
        transport_->closeStream(entry.id);
        entry.open = false;
        delegate_.streamLost(entry.path);
        open(entry);
    }
}

void Connection::goOnline() {
    if (!manualOffline_)
        return;
    manualOffline_ = false;
    // A deliberate return starts with the shortest delay and tries at once, whatever delay earlier
    // failures had built up.
    delay_ = options_.reconnectMinDelay;
    reconnect();
}

}  // namespace tavu::rtdb

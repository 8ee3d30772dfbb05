/*
 * Plays the database server inside the process: requests are applied to a tree at once, and the
 * answers are delivered later through the event loop, as a network would. The server part checks
 * and applies requests and keeps the list of streams. The transport part gives each stream a
 * listener on the tree and queues its events. Because everything goes through one queue, a
 * stream's starting value comes before its changes. The transport uses the server by reference, up
 * to and including its destructor.
 */
#include "platform/rtdb/InProcessTransport.h"

#include <tavudb/query.h>
#include <tavudb/value.h>

#include <QDateTime>
#include <QMetaObject>

namespace tavu::rtdb {
namespace {

std::string textOrNull(const tavudb::Value* v) {
    return v ? tavudb::toText(*v) : std::string("null");
}

// Builds the error as a JSON object with an error member, the shape HttpTransport looks for in a
// refused stream. Invalid UTF-8 in the message is replaced, since dumping would otherwise throw.
Reply errorReply(int status, const std::string& message) {
    tavudb::Value body = tavudb::Value::object();
    body["error"] = message;
    return Reply{status, body.dump(-1, ' ', false, tavudb::Value::error_handler_t::replace), {}, message};
}

}  // namespace

// Going down ends each stream and forgets it. Coming back restores none of them, so clients have
// to open theirs again.
void InProcessServer::setReachable(bool reachable) {
    reachable_ = reachable;
    if (reachable)
        return;
    // The map is emptied before the loop, so a callback that adds or removes a stream does not
    // change what is being iterated.
    auto streams = std::move(streams_);
    streams_.clear();
    for (auto& [id, stream] : streams) {
        tree_.unlisten(stream.listener);
        if (stream.endUnreachable)
            stream.endUnreachable();
    }
}

std::uint64_t InProcessServer::addStream(Stream stream) {
    const auto id = nextStream_++;
    streams_.emplace(id, std::move(stream));
    return id;
}

// An id that setReachable(false) has already dropped is simply not found.
void InProcessServer::removeStream(std::uint64_t id) {
    auto it = streams_.find(id);
    if (it == streams_.end())
        return;
    tree_.unlisten(it->second.listener);
    streams_.erase(it);
}

// Answers one request completely before returning. Reads end early; a write passes the write rule,
// JSON parsing, the ETag condition and normalisation, in that order, and each refusal returns
// before the tree is touched.
Reply InProcessServer::handle(const Request& request) {
    if (!reachable_)
        return Reply{0, {}, {}, "Server unreachable"};
    // Null when nothing is stored there. The pointer is used only up to the write; afterwards the
    // node is looked up again.
    const tavudb::Value* current = tree_.find(request.path);
    if (request.method == Method::Get) {
        Reply reply{200, {}, {}, {}};
        if (request.wantEtag)
            reply.etag = tavudb::etagOf(current);
        if (request.params.empty()) {
            reply.body = textOrNull(current);
            return reply;
        }
        std::multimap<std::string, std::string> params(request.params.begin(), request.params.end());
        auto query = tavudb::Query::fromParameters(params);
        if (!query)
            return errorReply(query.error().status, query.error().message);
        reply.body = tavudb::toText(query->apply(current));
        return reply;
    }

    // Stays null for Delete, which then runs through the same code as a Put of null.
    tavudb::Value raw;
    if (writeRule_ && !writeRule_(request.path))
        return errorReply(401, "Permission denied");
    if (request.method != Method::Delete) {
        auto parsed = tavudb::parseJson(request.body);
        if (!parsed)
            return errorReply(400, parsed.error().message);
        raw = std::move(parsed).value();
    }
    // The 412 reply brings the present value and its tag, so the caller can try again without
    // another read.
    if (request.ifMatch && *request.ifMatch != tavudb::etagOf(current)) {
        Reply reply{412, textOrNull(current), tavudb::etagOf(current), "ETag mismatch"};
        return reply;
    }
    // One clock reading serves the whole request, so all entries of an update are normalised with
    // the same time.
    const tavudb::WriteContext context{QDateTime::currentMSecsSinceEpoch()};
    std::vector<tavudb::Event> events;
    std::string body;
    if (request.method == Method::Patch) {
        if (!raw.is_object())
            return errorReply(400, "Invalid data; an update needs an object");
        // Every entry is checked and normalised before tree_.update runs, so one bad key or value
        // refuses the update as a whole. The write rule is asked for each target as well as for
        // the request's own path.
        std::vector<tavudb::UpdateEntry> entries;
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            auto rel = tavudb::Path::parse(it.key());
            if (!rel)
                return errorReply(400, rel.error().message);
            const auto at = request.path.join(*rel);
            if (writeRule_ && !writeRule_(at))
                return errorReply(401, "Permission denied");
            auto value = tavudb::normalize(it.value(), at.depth(), tree_.find(at), context);
            if (!value)
                return errorReply(value.error().status, value.error().message);
            entries.push_back({*rel, std::move(value).value()});
        }
        if (auto status = tavudb::checkUpdatePaths(entries); !status)
            return errorReply(status.error().status, status.error().message);
        events = tree_.update(request.path, std::move(entries));
        // The reply shows what the tree now holds, which normalisation may have made different
        // from what was sent; a removed child appears as null. Parsing the keys again cannot fail,
        // since the first loop accepted them.
        tavudb::Value written = tavudb::Value::object();
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            auto rel = tavudb::Path::parse(it.key());
            const auto* now = tree_.find(request.path.join(rel.value()));
            written[it.key()] = now ? *now : tavudb::Value();
        }
        body = tavudb::toText(written);
    } else {
        auto value = tavudb::normalize(raw, request.path.depth(), current, context);
        if (!value)
            return errorReply(value.error().status, value.error().message);
        events = tree_.set(request.path, std::move(value).value());
        body = textOrNull(tree_.find(request.path));
    }
    // Dispatched only after the write is complete, and before send() queues the reply.
    tree_.dispatch(events);
    Reply reply{200, std::move(body), {}, {}};
    if (request.wantEtag || request.ifMatch)
        reply.etag = tavudb::etagOf(tree_.find(request.path));
    return reply;
}

// Client side of one stream. open turns false as soon as the server drops the stream or the client
// closes it, and tells whether serverId still has to be removed from the server.
struct InProcessTransport::OpenStream {
    std::uint64_t serverId = 0;
    bool open = true;
    StreamCallbacks callbacks;
};

InProcessTransport::InProcessTransport(InProcessServer& server) : server_(server) {}

// The listeners on the server's tree capture this transport, so they must be gone before it is.
InProcessTransport::~InProcessTransport() {
    for (auto& [id, stream] : streams_)
        if (stream->open)
            server_.removeStream(stream->serverId);
}

// Queued calls run in the order they were posted, and those still waiting are discarded when
// context_ is destroyed.
void InProcessTransport::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(&context_, std::move(fn), Qt::QueuedConnection);
}

void InProcessTransport::send(Request request, ReplyHandler done) {
    // Handled at once (the tree is here), answered later, like a network reply.
    Reply reply = server_.handle(request);
    post([done = std::move(done), reply = std::move(reply)]() mutable { done(std::move(reply)); });
}

// No callback runs inside this call, so the caller has the id before the first event or closure
// arrives.
StreamId InProcessTransport::openStream(const tavudb::Path& path, StreamCallbacks callbacks) {
    static StreamId nextId = 1;
    const StreamId id = nextId++;
    auto stream = std::make_shared<OpenStream>();
    stream->callbacks = std::move(callbacks);
    streams_.emplace(id, stream);
    std::weak_ptr<OpenStream> weak = stream;
    if (!server_.reachable()) {
        stream->open = false;
        post([weak] {
            if (auto s = weak.lock())
                s->callbacks.onClosed(0, "Server unreachable");
        });
        return id;
    }
    const tavudb::Value* node = server_.tree().find(path);
    // The text is made now, so later changes cannot alter it; they follow as events of their own.
    // A location with no data starts with {"path":"/","data":null}.
    const std::string initial = "{\"path\":\"/\",\"data\":" + textOrNull(node) + "}";
    post([weak, initial] {
        if (auto s = weak.lock(); s && s->open)
            s->callbacks.onEvent("put", initial);
    });
    InProcessServer::Stream entry;
    entry.listener = server_.tree().listen(path, [this, weak](const tavudb::Event& e) {
        const char* name = e.kind == tavudb::EventKind::Put ? "put" : "patch";
        post([weak, name, payload = e.payload] {
            if (auto s = weak.lock(); s && s->open)
                s->callbacks.onEvent(name, *payload);
        });
    });
    // open is cleared at once, so events still waiting in the queue are dropped, while the closure
    // is queued and does not depend on open.
    entry.endUnreachable = [this, weak] {
        if (auto s = weak.lock())
            s->open = false;
        post([weak] {
            if (auto s = weak.lock())
                s->callbacks.onClosed(0, "Server unreachable");
        });
    };
    stream->serverId = server_.addStream(std::move(entry));
    return id;
}

// Erasing the entry releases the stream, so calls already queued for it find their weak pointer
// empty and do nothing.
void InProcessTransport::closeStream(StreamId id) {
    auto it = streams_.find(id);
    if (it == streams_.end())
        return;
    if (it->second->open)
        server_.removeStream(it->second->serverId);
    it->second->open = false;
    it->second->callbacks = {};
    streams_.erase(it);
}

}  // namespace tavu::rtdb

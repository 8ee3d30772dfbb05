#pragma once

// The database protocol served from a tree engine in this process: for tests
// and for a game that plays offline only. Several clients may share one
// InProcessServer, like several phones sharing one server.

#include "platform/rtdb/Transport.h"

#include <tavudb/tree.h>

#include <QObject>

#include <map>
#include <memory>

namespace tavu::rtdb {

class InProcessServer {
public:
    InProcessServer() = default;
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    tavudb::Tree& tree() { return tree_; }

    // An unreachable server refuses every request with status 0 and ends every
    // open stream, like a server whose machine went away; reachable again, it
    // accepts new requests and streams.
    void setReachable(bool reachable);
    bool reachable() const { return reachable_; }

    // Writes at or below a location for which `allowed` says false are refused
    // with 401 "Permission denied", like a rule of the hosted service.
    void setWriteRule(std::function<bool(const tavudb::Path&)> allowed) { writeRule_ = std::move(allowed); }

    // The protocol's answer to one request (synchronous; the transport posts it).
    Reply handle(const Request& request);

    // Stream bookkeeping for InProcessTransport.
    struct Stream {
        tavudb::ListenerId listener = 0;
        std::function<void()> endUnreachable;
    };
    std::uint64_t addStream(Stream stream);
    void removeStream(std::uint64_t id);

private:
    tavudb::Tree tree_;
    bool reachable_ = true;
    std::function<bool(const tavudb::Path&)> writeRule_;
    std::map<std::uint64_t, Stream> streams_;
    std::uint64_t nextStream_ = 1;
};

class InProcessTransport final : public Transport {
public:
    // `server` must outlive the transport.
    explicit InProcessTransport(InProcessServer& server);
    ~InProcessTransport() override;

    void send(Request request, ReplyHandler done) override;
    StreamId openStream(const tavudb::Path& path, StreamCallbacks callbacks) override;
    void closeStream(StreamId id) override;

private:
    struct OpenStream;
    void post(std::function<void()> fn);

    InProcessServer& server_;
    QObject context_;  // queued calls die with the transport
    std::map<StreamId, std::shared_ptr<OpenStream>> streams_;
};

}  // namespace tavu::rtdb

#pragma once

// The wire beneath the database client: the REST operations and the event
// streams of the realtime database protocol, as text. Two implementations:
// HttpTransport (a server URL) and InProcessTransport (the tree engine linked
// in). Everything is asynchronous: replies and stream callbacks are delivered
// later on the thread that owns the transport (the Qt event loop), never
// inside the call that started them.

#include <tavudb/path.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavu::rtdb {

// A reply. `status` is the HTTP status; 0 means the server could not be
// reached (refused, reset, timed out), which is retried later, unlike a
// status the server chose.
struct Reply {
    int status = 0;
    std::string body;
    std::string etag;   // when asked for (ETag requests and conditional writes)
    std::string error;  // a readable reason when status is not 2xx
    bool reached() const { return status != 0; }
    bool ok() const { return status >= 200 && status < 300; }
};

enum class Method { Get, Put, Patch, Delete };

// Decoded query parameters, e.g. {"orderBy", "\"coins\""}, {"limitToLast", "100"}.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct Request {
    Method method = Method::Get;
    tavudb::Path path;
    QueryParams params;
    std::string body;                    // JSON text for PUT and PATCH
    bool wantEtag = false;               // X-Firebase-ETag: true
    std::optional<std::string> ifMatch;  // conditional PUT
};

using ReplyHandler = std::function<void(Reply)>;

using StreamId = std::uint64_t;

struct StreamCallbacks {
    // `event` is "put", "patch", "keep-alive", "cancel" or "auth_revoked";
    // `data` the event's data line (JSON text).
    std::function<void(const std::string& event, const std::string& data)> onEvent;
    // The stream ended by itself: `status` 0 when the server went away, else the
    // status with which the server refused it. Not called after closeStream().
    std::function<void(int status, const std::string& error)> onClosed;
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual void send(Request request, ReplyHandler done) = 0;
    virtual StreamId openStream(const tavudb::Path& path, StreamCallbacks callbacks) = 0;
    virtual void closeStream(StreamId id) = 0;
    // Requests and streams opened from now on carry `token` as auth= (none
    // when empty). Transports without sign-in ignore it.
    virtual void setAuthToken(const std::string& token) { (void)token; }
};

}  // namespace tavu::rtdb

// The HTTP protocol of tavu-db as a function from request to response, with no
// socket in sight: routing, the REST operations, queries, ETags, the time and
// status pages and static files. The server's connections feed it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavudb/access.h"
#include "tavudb/database.h"
#include "tavudb/rules.h"

namespace tavudb {

struct Request {
    std::string method;  // "GET", "PUT", ...
    std::string target;  // path and query, still URL-encoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of a header (case-insensitive name), empty when absent.
    std::string header(std::string_view name) const;
};

// A request for an event stream: the connection listens at `path` and sends
// the events; `initial` is the first put's payload.
struct StreamStart {
    Path path;
    AuthContext auth;
    std::string initial;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Send only once every write up to this sequence number is on disk.
    std::uint64_t afterSeq = 0;
    std::optional<StreamStart> stream;
    // An answer that comes later: the connection calls this with a function that
    // sends the response (from any thread, exactly once).
    std::function<void(std::function<void(Response)> send)> deferred;
};

// What the server shares with the status page.
struct ServerStats {
    std::size_t connections = 0;
    std::size_t streams = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// Orders the requests that touch the tree when other processes write to it too
// (a cluster of front-ends on one log). `run` computes the answer on the
// database's thread when the tree is ready for it; `send` delivers that answer
// and is called exactly once, on the database's thread.
class Sequencer {
public:
    virtual ~Sequencer() = default;
    // A read or a stream start: runs on a tree that holds every write
    // acknowledged anywhere before the request arrived.
    virtual void read(std::function<Response()> run, std::function<void(Response)> send) = 0;
    // A write of about `bytes`: runs in order with the other writes; its answer
    // goes out once the log holds what it wrote (or refused it).
    virtual void write(std::function<Response()> run, std::size_t bytes, std::function<void(Response)> send) = 0;
};

struct HandlerOptions {
    std::size_t maxBodyBytes = 16u << 20;
    std::string staticDir;  // empty: no static files
    std::string version = "0.1.0";
    // More endpoints outside the tree (such as /auth/): an answer, or nullopt
    // to go on with the usual routes. `path` is the target without its query.
    std::function<std::optional<Response>(const Request&, std::string_view path)> routes;
    // Set in a cluster: every database request goes through it (must outlive the handler).
    Sequencer* sequencer = nullptr;
};

// What a stream should do before it sends its next event.
enum class StreamVerdict { Continue, Cancel, AuthRevoked };

class RequestHandler {
public:
    // `db`, `rules`, `policy` and `stats` must outlive the handler.
    RequestHandler(Database& db, const Rules& rules, const AccessPolicy& policy, const ServerStats& stats,
                   HandlerOptions options);

    Response handle(const Request& request);

    // Asked by a stream before each event and keep-alive.
    StreamVerdict checkStream(const AuthContext& auth, const Path& path) const;
    // Time left until the token of `auth` expires (nullopt: it never does).
    std::optional<std::chrono::milliseconds> authExpiresIn(const AuthContext& auth) const;

    Database& database() { return db_; }

private:
    struct WriteCall {
        std::string method;
        Path target;
        Value body;
        std::optional<std::string> ifMatch;
        AuthContext auth;
        bool pretty = false, silent = false, wantEtag = false;
    };
    Response write(const WriteCall& call);
    Response database(const Request& request, std::string method, std::string_view path,
                      const std::multimap<std::string, std::string>& params);
    Response read(const Request& request, const Path& path,
                  const std::multimap<std::string, std::string>& params, const AuthContext& auth);
    Response statusPage() const;
    Response timePage() const;
    Response staticFile(std::string_view rest) const;

    Database& db_;
    const Rules& rules_;
    const AccessPolicy& policy_;
    const ServerStats& stats_;
    HandlerOptions options_;
};

// An error response {"error": message}.
Response errorResponse(int status, const std::string& message);

// Percent-decoding; false on a bad escape. `plusIsSpace` for query strings.
bool urlDecode(std::string_view in, std::string& out, bool plusIsSpace);

}  // namespace tavudb

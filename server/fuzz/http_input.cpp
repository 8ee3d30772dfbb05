/*
 * Feeds the input to Beast's request parser, copies a complete message into a Request and lets the
 * handler answer it. A bad status, an unparsable JSON body or a malformed first stream event
 * aborts the run, while input that never becomes a whole request is dropped silently. One database
 * and handler serve the whole process, and the tree is cleared before each input. Listeners on
 * that database check event payloads while the handler runs.
 */
#include "http_input.h"

#include <unistd.h>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <memory>

#include "finding.h"
#include "tavudb/handler.h"

namespace tavudb::fuzz {
namespace {

namespace http = boost::beast::http;

bool isJson(const std::string& text) {
    // With exceptions off, bad text yields a discarded value instead of throwing.
    return !Value::parse(text, nullptr, false).is_discarded();
}

struct World {
    World() {
        std::error_code ec;
        // /dev/shm is memory-backed on Linux, which matters because this database syncs every
        // write inline.
        const auto base = std::filesystem::exists("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                  : std::filesystem::temp_directory_path();
        // The process id keeps parallel fuzzers apart; a folder left by an earlier process with
        // the same id is removed before opening.
        dir = (base / ("tavudb-fuzz-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir, ec);
        DatabaseOptions options;
        options.dir = dir;
        options.snapshotBytes = 1u << 20;
        auto opened = Database::open(options);
        require(opened.ok(), "cannot open the fuzz database");
        db = std::move(opened).value();
        auto parsed =
            Rules::parse(R"({"rules":{"a":{".indexOn":["b","c/d",".value"]},"$x":{".indexOn":"n"}}})");
        require(parsed.ok(), "bad fuzz rules");
        rules = std::move(parsed).value();
        handler = std::make_unique<RequestHandler>(*db, rules, policy, stats, HandlerOptions{});
        db->tree().listen(Path(),
                          [](const Event& e) { require(isJson(*e.payload), "event payload is not JSON"); });
        db->tree().listen(Path::parse("a/b").value(),
                          [](const Event& e) { require(isJson(*e.payload), "event payload is not JSON"); });
    }
    ~World() {
        // The handler was built on *db, so it goes first, and the folder goes once the database is
        // closed.
        handler.reset();
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    std::unique_ptr<Database> db;
    Rules rules;
    AllowAll policy;
    ServerStats stats;
    std::unique_ptr<RequestHandler> handler;
};

// Built on the first input and destroyed at normal exit; an abort skips the destructor and leaves
// the folder behind.
World& world() {
    static World w;
    return w;
}

}  // namespace

void runHttpInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    // Every input starts from an empty tree, so findings replay alone.
    w.db->set(Path(), Value());

    http::request_parser<http::string_body> parser;
    parser.body_limit(1 << 16);
    parser.header_limit(1 << 14);
    parser.eager(true);
    boost::beast::error_code ec;
    std::size_t at = 0;
    while (at < size && !parser.is_done()) {
        const std::size_t used = parser.put(boost::asio::buffer(data + at, size - at), ec);
        // Running out of bytes is not a parse failure; put_eof below decides whether the message
        // can end here.
        if (ec == http::error::need_more)
            break;
        if (ec)
            return;  // the connection would answer 400 or 413
        // Without this, a call that consumes nothing would repeat forever.
        if (used == 0)
            break;
        at += used;
    }
    if (!parser.is_done()) {
        parser.put_eof(ec);
        if (ec || !parser.is_done())
            return;
    }
    auto& req = parser.get();
    Request request;
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    for (const auto& field : req)
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.body = req.body();

    const Response r = w.handler->handle(request);
    static const int allowed[] = {200, 204, 400, 401, 404, 405, 412, 413, 500};
    require(std::find(std::begin(allowed), std::end(allowed), r.status) != std::end(allowed),
            "unexpected status");
    // Matching only the prefix also covers types with parameters, such as a charset.
    if (r.contentType.rfind("application/json", 0) == 0)
        require(isJson(r.body), "JSON answer does not parse");
    if (r.stream)
        require(isJson(r.stream->initial), "first stream event does not parse");
}

}  // namespace tavudb::fuzz

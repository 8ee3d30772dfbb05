/*
 * Turns a parsed HTTP request into a Response. handle() checks the size, decodes the query string,
 * settles the method and sends paths ending in .json to database(), the rest to a few GET pages.
 * database() does the checks that need no tree; read() and write() then apply the rules and touch
 * the tree. With a sequencer configured, those two run later, from closures in Response::deferred,
 * so the closures own copies of what they need. Answers taken from the tree carry in afterSeq the
 * write number they reflect.
 */
#include "tavudb/handler.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tavudb/query.h"

namespace tavudb {
namespace fs = std::filesystem;
namespace {

// The casts matter: std::tolower() is undefined for a negative char, which bytes above 127 are
// where char is signed.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

Response jsonResponse(int status, std::string body) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

std::string textOrNull(const Value* v, bool pretty) {
    return v ? toText(*v, pretty) : std::string("null");
}

// Lets a client send the tag with or without quotes: "abc" in quotes and a bare abc both give abc.
// A single quote character is too short to be a pair and stays.
std::string unquoteEtag(std::string tag) {
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"')
        tag = tag.substr(1, tag.size() - 2);
    return tag;
}

std::string contentTypeOf(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".webp")
        return "image/webp";
    if (ext == ".svg")
        return "image/svg+xml";
    if (ext == ".json")
        return "application/json";
    if (ext == ".txt")
        return "text/plain; charset=utf-8";
    if (ext == ".html")
        return "text/html; charset=utf-8";
    return "application/octet-stream";
}

// 32 MiB. staticFile() loads a file whole into memory, so this bounds what one request can take.
constexpr std::size_t kMaxStaticBytes = 32u << 20;

}  // namespace

// Returns the first match. A missing header and one with an empty value look the same to callers.
std::string Request::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name))
            return v;
    return {};
}

// Returns false at a % without two hex digits after it, and out then holds only the part decoded
// so far. "a%20b" gives "a b"; "a%2" fails. plusIsSpace is for query strings, since a + in a path
// stands for itself.
bool urlDecode(std::string_view in, std::string& out, bool plusIsSpace) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '%') {
            if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
                return false;
            out += static_cast<char>(std::stoi(std::string(in.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return true;
}

Response errorResponse(int status, const std::string& message) {
    Value body = Value::object();
    body["error"] = message;
    // The message may hold bytes from the request that are not valid UTF-8. With the default
    // handler dump() would throw on them; replace puts a substitute character there.
    return jsonResponse(status, body.dump(-1, ' ', false, Value::error_handler_t::replace));
}

RequestHandler::RequestHandler(Database& db, const Rules& rules, const AccessPolicy& policy,
                               const ServerStats& stats, HandlerOptions options)
    : db_(db), rules_(rules), policy_(policy), stats_(stats), options_(std::move(options)) {}

Response RequestHandler::handle(const Request& request) {
    if (request.body.size() > options_.maxBodyBytes)
        return errorResponse(
            413, "Request body too large: at most " + std::to_string(options_.maxBodyBytes) + " bytes");
    const std::string_view target = request.target;
    const std::size_t q = target.find('?');
    const std::string_view rawPath = target.substr(0, q);
    std::multimap<std::string, std::string> params;
    if (q != std::string_view::npos) {
        std::string_view query = target.substr(q + 1);
        // Cuts one pair off the front per round. "a=1&&b" gives a with "1", skips the empty pair
        // and gives b with an empty value. Repeated names are all kept, as params is a multimap.
        while (!query.empty()) {
            const std::size_t amp = query.find('&');
            const std::string_view pair = query.substr(0, amp);
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
            if (pair.empty())
                continue;
            const std::size_t eq = pair.find('=');
            std::string name, value;
            if (!urlDecode(pair.substr(0, eq), name, true) ||
                !urlDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), value,
                           true))
                return errorResponse(400, "Bad query string: invalid percent-encoding");
            params.emplace(std::move(name), std::move(value));
        }
    }

    std::string method = request.method;
    std::string override = request.header("X-HTTP-Method-Override");
    if (override.empty()) {
        if (auto it = params.find("x-http-method-override"); it != params.end())
            override = it->second;
    }
    // Only a POST can be turned into another method; on anything else the override is ignored. The
    // header goes before the query parameter, and "patch" works as well as "PATCH".
    if (!override.empty() && method == "POST") {
        std::transform(override.begin(), override.end(), override.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        method = override;
    }

    // A browser's preflight asks before the real request, so it is answered before any path or
    // token is looked at. The content type is cleared because a 204 has no body.
    if (method == "OPTIONS") {
        Response r;
        r.status = 204;
        r.contentType.clear();
        r.headers = {{"Access-Control-Allow-Methods", "GET, PUT, POST, PATCH, DELETE, OPTIONS"},
                     {"Access-Control-Allow-Headers", "Content-Type, X-Firebase-ETag, If-Match"},
                     {"Access-Control-Max-Age", "3600"}};
        return r;
    }
    // The hook comes before the built-in paths and can take over any of them. It gets the request
    // as sent, so an overridden method shows there as POST, and a path that is still
    // percent-encoded.
    if (options_.routes)
        if (auto routed = options_.routes(request, rawPath))
            return std::move(*routed);
    // The suffix is cut before decoding: "/a/b.json" reaches database() as "/a/b", and "/.json" as
    // "/", the root.
    if (rawPath.size() >= 5 && rawPath.substr(rawPath.size() - 5) == ".json")
        return database(request, method, rawPath.substr(0, rawPath.size() - 5), params);
    if (method != "GET")
        return errorResponse(405, "Method not allowed");
    if (rawPath == "/" || rawPath.empty())
        return statusPage();
    if (rawPath == "/time")
        return timePage();
    if (rawPath.rfind("/static/", 0) == 0)
        return staticFile(rawPath.substr(8));
    return errorResponse(404, "Not found: database paths end in .json");
}

Response RequestHandler::database(const Request& request, std::string method, std::string_view rawPath,
                                  const std::multimap<std::string, std::string>& params) {
    // Checked first, so reads are refused too once the database has failed.
    if (db_.failed())
        return errorResponse(500, "Storage failure: the database cannot write to its disk");
    std::string decoded;
    if (!urlDecode(rawPath, decoded, false))
        return errorResponse(400, "Invalid path: bad percent-encoding");
    auto path = Path::parse(decoded);
    if (!path)
        return errorResponse(400, path.error().message);

    std::string token;
    if (auto it = params.find("auth"); it != params.end())
        token = it->second;
    auto auth = policy_.authenticate(token);
    if (!auth)
        return errorResponse(401, auth.error().message);

    // An unknown value is refused here, before any write happens; read() and write() can rely on
    // it being absent, "pretty" or "silent".
    auto print = params.find("print");
    if (print != params.end() && print->second != "pretty" && print->second != "silent")
        return errorResponse(400, "print must be \"pretty\" or \"silent\"");
    const bool pretty = print != params.end() && print->second == "pretty";
    const bool silent = print != params.end() && print->second == "silent";
    const bool wantEtag = iequals(request.header("X-Firebase-ETag"), "true");
    std::optional<std::string> ifMatch;
    if (std::string m = request.header("if-match"); !m.empty())
        ifMatch = unquoteEtag(m);

    if (method == "GET") {
        if (!options_.sequencer)
            return read(request, *path, params, *auth);
        Response later;
        // The closure runs after this call may have returned, so it copies the request, path,
        // parameters and auth instead of referring to them. It keeps only a pointer to the
        // handler, which has to outlive it. Rules and tree are looked at when the sequencer runs
        // read(), not now.
        later.deferred = [this, request, path = *path, params, auth = *auth](std::function<void(Response)> send) {
            options_.sequencer->read([this, request, path, params, auth] { return read(request, path, params, auth); },
                                     std::move(send));
        };
        return later;
    }

    if (ifMatch && method != "PUT" && method != "DELETE")
        return errorResponse(400, "if-match is only supported on PUT and DELETE");

    // DELETE leaves this null, and write() passes it to set() like the body of a PUT.
    Value body;
    if (method == "PUT" || method == "PATCH" || method == "POST") {
        auto parsed = parseJson(request.body);
        if (!parsed)
            return errorResponse(400, parsed.error().message);
        body = std::move(parsed).value();
    } else if (method != "DELETE") {
        return errorResponse(405, "Method not allowed");
    }

    // A POST becomes a write to a new child. The key is made here, once, so the permission check,
    // the write and the name in the answer all use the same one. The depth is checked afterwards
    // because the child adds a level.
    Path target = *path;
    if (method == "POST")
        target = target.child(db_.pushKey());
    if (target.depth() > kMaxDepth)
        return errorResponse(400, "Path is too deep");
    if (method == "PATCH") {
        if (!body.is_object())
            return errorResponse(400, "Invalid data; an update needs an object");
        // Keys of an update are paths of their own, relative to target. Each is parsed here, so
        // write() can dereference its parse result without a check; dropping this loop would break
        // that.
        for (auto it = body.begin(); it != body.end(); ++it)
            if (auto rel = Path::parse(it.key()); !rel)
                return errorResponse(400, rel.error().message);
    }

    WriteCall call{method, std::move(target), std::move(body), ifMatch, *auth, pretty, silent, wantEtag};
    if (!options_.sequencer)
        return write(call);
    Response later;
    // The body size is captured separately because the sequencer takes it beside the job, and the
    // request itself is not kept.
    later.deferred = [this, call = std::move(call), bytes = request.body.size()](std::function<void(Response)> send) {
        options_.sequencer->write([this, call] { return write(call); }, bytes, std::move(send));
    };
    return later;
}

// Everything of a write that reads the tree: the rules, the ETag and the write.
Response RequestHandler::write(const WriteCall& call) {
    const std::string& method = call.method;
    const Path& target = call.target;
    const Value& body = call.body;
    const std::optional<std::string>& ifMatch = call.ifMatch;
    const bool pretty = call.pretty;
    if (method == "PATCH") {
        // Every key is checked before update() is called, so one refused key rejects the whole
        // request with nothing written.
        for (auto it = body.begin(); it != body.end(); ++it) {
            auto rel = Path::parse(it.key());
            if (!policy_.canWrite(call.auth, target.join(*rel), &it.value()))
                return errorResponse(401, "Permission denied");
        }
    } else if (!policy_.canWrite(call.auth, target, method == "DELETE" ? nullptr : &body)) {
        return errorResponse(401, "Permission denied");
    }

    // Only set() takes the expected ETag: database() has already turned away if-match on PATCH and
    // POST, so it is empty for a POST here.
    auto seq = method == "PATCH" ? db_.update(target, body) : db_.set(target, body, ifMatch);
    if (!seq) {
        // A failed if-match answers with the current value and its ETag even if the client did not
        // ask for one, so it can retry without another read. afterSeq is set because this answer,
        // too, shows the state of the tree.
        if (seq.error().status == 412) {
            const Value* current = db_.tree().find(target);
            Response r = jsonResponse(412, textOrNull(current, pretty));
            r.headers.emplace_back("ETag", etagOf(current));
            r.afterSeq = db_.lastSeq();
            return r;
        }
        return errorResponse(seq.error().status, seq.error().message);
    }

    Response r;
    r.afterSeq = *seq;
    // Looked up after the write, so the tag belongs to the new value and fits the client's next
    // if-match.
    if (call.wantEtag || ifMatch)
        r.headers.emplace_back("ETag", etagOf(db_.tree().find(target)));
    if (call.silent) {
        r.status = 204;
        r.contentType.clear();
        return r;
    }
    if (method == "POST") {
        Value name = Value::object();
        name["name"] = target.back();
        r.body = name.dump();
    } else if (method == "PATCH") {
        // Values are read back from the tree, not echoed from the body, so the answer shows what
        // is stored now. A key with nothing at its path gives null.
        Value written = Value::object();
        for (auto it = body.begin(); it != body.end(); ++it) {
            auto rel = Path::parse(it.key());
            const Value* now = rel ? db_.tree().find(target.join(rel.value())) : nullptr;
            written[it.key()] = now ? *now : Value();
        }
        r.body = toText(written, pretty);
    } else {
        r.body = textOrNull(db_.tree().find(target), pretty);
    }
    return r;
}

Response RequestHandler::read(const Request& request, const Path& path,
                              const std::multimap<std::string, std::string>& params,
                              const AuthContext& auth) {
    // Permission comes first, so a client that may not read the path gets 401 and learns nothing
    // about its query or indexes.
    if (!policy_.canRead(auth, path))
        return errorResponse(401, "Permission denied");
    auto query = Query::fromParameters(params);
    if (!query)
        return errorResponse(400, query.error().message);
    if (Status s = query->checkIndexed(rules_, path); !s)
        return errorResponse(400, s.error().message);
    const Value* node = db_.tree().find(path);

    if (request.header("Accept").find("text/event-stream") != std::string::npos) {
        if (!query->isEmpty())
            return errorResponse(400, "Queries are not supported on event streams");
        Response r;
        r.contentType = "text/event-stream";
        r.afterSeq = db_.lastSeq();
        // The first event holds the whole node, with path "/" relative to the stream's own path.
        // It is never pretty-printed: line breaks would split the event's data line. The node and
        // afterSeq are taken in the same call, so the snapshot and its number belong together.
        r.stream = StreamStart{path, auth, "{\"path\":\"/\",\"data\":" + textOrNull(node, false) + "}"};
        return r;
    }

    auto print = params.find("print");
    const bool pretty = print != params.end() && print->second == "pretty";
    Response r;
    r.afterSeq = db_.lastSeq();
    if (iequals(request.header("X-Firebase-ETag"), "true"))
        r.headers.emplace_back("ETag", etagOf(node));
    if (print != params.end() && print->second == "silent") {
        r.status = 204;
        r.contentType.clear();
        return r;
    }
    if (query->isEmpty()) {
        r.body = textOrNull(node, pretty);
    } else {
        r.body = toText(query->apply(node), pretty);
    }
    return r;
}

// Expiry is tested before the rules, so an expired token gives AuthRevoked even where the rules
// would refuse as well. The token counts as expired from the very millisecond in expiresMs.
StreamVerdict RequestHandler::checkStream(const AuthContext& auth, const Path& path) const {
    if (auth.expiresMs && policy_.nowMs() >= *auth.expiresMs)
        return StreamVerdict::AuthRevoked;
    if (!policy_.canRead(auth, path))
        return StreamVerdict::Cancel;
    return StreamVerdict::Continue;
}

std::optional<std::chrono::milliseconds> RequestHandler::authExpiresIn(const AuthContext& auth) const {
    if (!auth.expiresMs)
        return std::nullopt;
    // Clamped so that a caller can use it as a delay: with expiry at 5000 and the clock at 7000
    // the result is 0, not -2000. nullopt means the auth has no expiry.
    return std::chrono::milliseconds(std::max<std::int64_t>(0, *auth.expiresMs - policy_.nowMs()));
}

Response RequestHandler::statusPage() const {
    const auto uptime =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - stats_.started)
            .count();
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>tavu-db</title></head><body>\n"
         << "<h1>tavu-db " << options_.version << "</h1>\n<ul>\n"
         << "<li>uptime: " << uptime << " s</li>\n"
         << "<li>connections: " << stats_.connections << "</li>\n"
         << "<li>event streams: " << stats_.streams << "</li>\n"
         << "<li>last write: " << db_.lastSeq() << "</li>\n"
         << "</ul>\n</body></html>\n";
    Response r;
    r.contentType = "text/html; charset=utf-8";
    r.body = html.str();
    return r;
}

Response RequestHandler::timePage() const {
    const std::int64_t ms = db_.nowMs();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[64], zone[16];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);  // +0200
    std::string offset = zone;
    // strftime gives "+0200", while the answer wants "+02:00": the first three characters, a
    // colon, the rest. Any other length is left as it is.
    if (offset.size() == 5)
        offset = offset.substr(0, 3) + ":" + offset.substr(3);
    char fraction[16];
    // The clock has milliseconds but six digits are printed: 7 ms becomes 7000 and so ".007000".
    // Both dates share this fraction.
    std::snprintf(fraction, sizeof fraction, ".%06d", static_cast<int>((ms % 1000) * 1000));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char utcDate[64];
    std::strftime(utcDate, sizeof utcDate, "%Y-%m-%dT%H:%M:%S", &utc);

    Value body = Value::object();
    body["datetime"] = std::string(date) + fraction + offset;
    body["unixtime"] = static_cast<std::int64_t>(seconds);
    body["utc_datetime"] = std::string(utcDate) + fraction + "+00:00";
    body["utc_offset"] = offset;
    return jsonResponse(200, body.dump());
}

Response RequestHandler::staticFile(std::string_view rest) const {
    if (options_.staticDir.empty())
        return errorResponse(404, "Not found");
    std::string decoded;
    if (!urlDecode(rest, decoded, false))
        return errorResponse(400, "Invalid path: bad percent-encoding");
    fs::path rel;
    std::size_t start = 0;
    // Splits after decoding, so an encoded "%2e%2e" is seen as ".." and refused like a plain one.
    // Empty segments are refused as well, which makes "a//b", "a/" and an empty path answer 404.
    while (start <= decoded.size()) {
        std::size_t end = decoded.find('/', start);
        if (end == std::string::npos)
            end = decoded.size();
        const std::string segment = decoded.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string::npos ||
            segment.find('\0') != std::string::npos)
            return errorResponse(404, "Not found");
        rel /= segment;
        start = end + 1;
    }
    // canonical() resolves symbolic links and fails for a path that does not exist. The root is
    // resolved too, or the comparison below would fail whenever staticDir is itself reached
    // through a link.
    std::error_code ec;
    const fs::path root = fs::canonical(options_.staticDir, ec);
    if (ec)
        return errorResponse(404, "Not found");
    const fs::path file = fs::canonical(root / rel, ec);
    if (ec || !fs::is_regular_file(file, ec))
        return errorResponse(404, "Not found");
    // Symbolic links must not lead out of the folder either.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // The comparison goes by path component, and rootEnd reaches the end only if all of the root's
    // match. For the root /srv/www, the file /srv/www2/x differs at the third name, where a
    // comparison of plain text would accept it.
    if (rootEnd != root.end())
        return errorResponse(404, "Not found");
    (void)fileIt;
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxStaticBytes)
        return errorResponse(404, "Not found");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // Fails as well if the file has become shorter since its size was taken, so no answer is sent
    // with a tail of zero bytes.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return errorResponse(500, "Cannot read the file");
    Response r;
    // Taken from the resolved file, so a link named a.txt that leads to b.png is sent as
    // image/png.
    r.contentType = contentTypeOf(file);
    r.headers.emplace_back("Cache-Control", "public, max-age=3600");
    r.body = std::move(bytes);
    return r;
}

}  // namespace tavudb

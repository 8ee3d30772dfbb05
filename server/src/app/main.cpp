// tavu-db: Tavu's realtime JSON database server.
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "server.h"
#include "tavudb/cluster.h"
#include "tavudb/database.h"
#include "tavudb/handler.h"
#include "tavudb/auth.h"
#include "tavudb/rules.h"
#include "tavudb/rules_eval.h"

namespace fs = std::filesystem;
using namespace tavudb;

namespace {

// Turns the command line into one of three runs: printing an admin token, importing or exporting
// JSON in a data folder, or serving the database until SIGINT or SIGTERM. The options are read
// first and checked together, and the one-shot runs return before any server object exists. The
// serving run builds its objects in dependency order, since later ones hold references or pointers
// to earlier ones: database, optional cluster, signer and accounts, access policy, request
// handler, then the server. Exit status 2 means a bad argument, 1 a failure while working, 0
// success.
constexpr const char* kVersion = "0.1.0";

// Printed to standard output for --help and to standard error after a bad argument. The defaults
// are written out by hand, so they must change together with those in Options: 67108864 here is
// 64ull << 20 there.
const char* kUsage =
    "Usage: tavu-db [options]\n"
    "       tavu-db --import FILE [--at PATH] [--data DIR]\n"
    "       tavu-db --export FILE|- [--at PATH] [--data DIR]\n"
    "       tavu-db --admin-token [--data DIR]\n"
    "\n"
    "Serves Tavu's realtime JSON database over HTTP (REST and event streams).\n"
    "\n"
    "  --bind ADDR            address to listen on (default 127.0.0.1)\n"
    "  --port N               port (default 9000; 0 picks a free one, printed at start)\n"
    "  --data DIR             data folder (default $XDG_DATA_HOME/tavu-db or ~/.local/share/tavu-db)\n"
    "  --static DIR           folder served under /static/\n"
    "  --rules FILE           security rules: .read, .write, .validate, .indexOn (none: all denied)\n"
    "  --token-lifetime S     seconds a sign-in token stays valid (default 3600)\n"
    "  --social-provider URL  graph service that checks social access tokens (GET URL/me); none: no social "
    "sign-in\n"
    "  --admin-token          print an operator's token that bypasses the rules (valid 1 hour) and exit\n"
    "  --seed DIR             operator data loaded into an empty database: NAME.json goes to /NAME\n"
    "  --no-seed              start an empty database empty\n"
    "  --public-url URL       this server's address as clients reach it (replaces ${BASE_URL} in seed data)\n"
    "  --max-body BYTES       largest request body (default 16777216)\n"
    "  --max-connections N    most open connections (default 10000)\n"
    "  --request-timeout MS   time allowed to send one request (default 30000)\n"
    "  --keepalive MS         time between keep-alive events on streams (default 30000)\n"
    "  --stream-backlog BYTES unsent event bytes before a slow stream reader is dropped (default 8388608)\n"
    "  --snapshot-bytes N     log size after which a snapshot compacts it (default 67108864)\n"
    "  --auth-secret FILE     the token signing key (default DATA/auth-secret; made if missing, mode 0600)\n"
    "  --cluster URLS         keep the log in a NATS JetStream cluster: nats://HOST:PORT[,nats://HOST:PORT...];\n"
    "                         every front-end given the same URLS, stream, rules and --auth-secret file\n"
    "                         serves the same database\n"
    "  --cluster-stream NAME  the JetStream stream of the log (default tavu)\n"
    "  --cluster-token-file FILE  the NATS servers' authorization token, read from FILE\n"
    "  --cluster-replicas N   replicas of the stream when this front-end creates it (default 3)\n"
    "  --cluster-timeout MS   time a write may wait for JetStream before it fails with 503 (default 5000)\n"
    "  --import FILE          store the JSON of FILE at --at PATH (default /) and exit\n"
    "  --export FILE          write the JSON at --at PATH to FILE (- for standard output) and exit\n"
    "  --version, --help\n";

// An environment variable that is set but empty counts as unset. With neither variable usable the
// result is relative, so the data then lands in the folder the process was started from.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "tavu-db").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "tavu-db").string();
    return "tavu-db-data";
}

std::string defaultIfExists(const char* path) {
    // The error_code overload keeps exists() from throwing. A path that is missing or cannot be
    // examined gives an empty string, which the options use for "none".
    std::error_code ec;
    return fs::exists(path, ec) ? std::string(path) : std::string();
}

// An empty file is a success with an empty `out`; callers that need content must check for it, as
// the token file code in main does.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// Building an Options already reads the environment and the file system for its defaults;
// parseArguments then overwrites them in argument order, so the last of a repeated option wins. An
// empty string in the file, folder and address fields generally means the feature is off or a
// fallback applies.
struct Options {
    ServerOptions server;
    std::string data = defaultDataDir();
    std::string staticDir = defaultIfExists(TAVUDB_DEFAULT_STATIC);
    std::string rulesFile = defaultIfExists(TAVUDB_DEFAULT_RULES);
    std::string seedDir = defaultIfExists(TAVUDB_DEFAULT_SEED);
    std::string publicUrl;
    std::string importFile, exportFile, at = "/";
    std::uint64_t snapshotBytes = 64ull << 20;
    std::int64_t tokenLifetime = 3600;
    std::string socialProvider;
    std::string secretFile;
    bool adminToken = false;
    std::vector<std::string> cluster;
    std::string clusterStream = "tavu";
    std::string clusterTokenFile;
    int clusterReplicas = 3;
    std::int64_t clusterTimeoutMs = 5000;
};

// Fixed, and independent of --token-lifetime; the usage text promises the same hour.
constexpr std::int64_t kAdminTokenSeconds = 3600;

// Worked out after parsing instead of as a default in Options, so that it follows --data wherever
// that option stands on the command line.
std::string secretPath(const Options& o) {
    if (!o.secretFile.empty())
        return o.secretFile;
    return (fs::path(o.data) / "auth-secret").string();
}

// Signs with the key file a server started with the same options reads, which is why that server
// can accept the token. The database is not opened for this. Only the token goes to standard
// output, so a script can capture it; errors go to standard error.
int printAdminToken(const Options& o) {
    auto secret = loadOrCreateSecret(secretPath(o));
    if (!secret) {
        std::cerr << "tavu-db: " << secret.error().message << "\n";
        return 1;
    }
    // Must outlive the signer, which keeps a reference to it. The issue and expiry times are left
    // out of the claims because issue() fills them in.
    SystemTime clock;
    TokenClaims claims;
    claims.uid = "admin";
    claims.provider = "admin";
    claims.admin = true;
    std::cout << TokenSigner(*secret, clock).issue(claims, kAdminTokenSeconds) << std::endl;
    return 0;
}

bool parseNumber(const std::string& text, unsigned long long& out) {
    // std::stoull alone would accept leading spaces and signs, and would turn "-1" into a huge
    // number, so everything but plain digits is refused first. What remains to catch is overflow:
    // 20 nines throw and give false. `out` changes only on success.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    try {
        out = std::stoull(text);
    } catch (...) {
        return false;
    }
    return true;
}

// Returns an error message, or an empty string.
std::string parseArguments(int argc, char** argv, Options& o, bool& exitNow) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves `i`, captured by reference, past it, so that the loop
        // does not read the value as an option. False means the command line ended.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        // Fails alike for a missing value and for one that is not a number, so each option needs
        // just one message. Ranges are checked by the option itself.
        auto number = [&](unsigned long long& out) -> bool {
            std::string text;
            return value(text) && parseNumber(text, out);
        };
        unsigned long long n = 0;
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            exitNow = true;
            return {};
        } else if (arg == "--version") {
            std::cout << "tavu-db " << kVersion << "\n";
            exitNow = true;
            return {};
        } else if (arg == "--bind") {
            if (!value(o.server.bind))
                return "--bind needs an address";
        } else if (arg == "--port") {
            // The upper bound has to be tested before the cast below, which would wrap 65536 to 0,
            // the value that asks for any free port.
            if (!number(n) || n > 65535)
                return "--port needs a number from 0 to 65535";
            o.server.port = static_cast<unsigned short>(n);
        } else if (arg == "--data") {
            if (!value(o.data))
                return "--data needs a folder";
        } else if (arg == "--static") {
            if (!value(o.staticDir))
                return "--static needs a folder";
        } else if (arg == "--rules") {
            if (!value(o.rulesFile))
                return "--rules needs a file";
        } else if (arg == "--seed") {
            if (!value(o.seedDir))
                return "--seed needs a folder";
        } else if (arg == "--no-seed") {
            // Works by emptying the folder name, so a --seed later on the same command line turns
            // seeding on again.
            o.seedDir.clear();
        } else if (arg == "--public-url") {
            if (!value(o.publicUrl))
                return "--public-url needs an address";
        } else if (arg == "--max-body") {
            if (!number(n) || n == 0)
                return "--max-body needs a positive number of bytes";
            o.server.maxBodyBytes = n;
        } else if (arg == "--max-connections") {
            if (!number(n) || n == 0)
                return "--max-connections needs a positive number";
            o.server.maxConnections = n;
        } else if (arg == "--request-timeout") {
            if (!number(n) || n == 0)
                return "--request-timeout needs a positive number of milliseconds";
            o.server.requestTimeout = std::chrono::milliseconds(n);
        } else if (arg == "--keepalive") {
            if (!number(n) || n == 0)
                return "--keepalive needs a positive number of milliseconds";
            o.server.keepAliveInterval = std::chrono::milliseconds(n);
        } else if (arg == "--stream-backlog") {
            if (!number(n) || n == 0)
                return "--stream-backlog needs a positive number of bytes";
            o.server.maxStreamBacklog = n;
        } else if (arg == "--snapshot-bytes") {
            if (!number(n) || n == 0)
                return "--snapshot-bytes needs a positive number";
            o.snapshotBytes = n;
        } else if (arg == "--token-lifetime") {
            // 30 * 24 * 3600 is 2592000 seconds, the limit named in the message.
            if (!number(n) || n == 0 || n > 30 * 24 * 3600)
                return "--token-lifetime needs a number of seconds from 1 to 2592000";
            o.tokenLifetime = static_cast<std::int64_t>(n);
        } else if (arg == "--social-provider") {
            if (!value(o.socialProvider))
                return "--social-provider needs an address";
        } else if (arg == "--auth-secret") {
            if (!value(o.secretFile))
                return "--auth-secret needs a file";
        } else if (arg == "--cluster") {
            if (!value(text) || text.empty())
                return "--cluster needs nats://HOST:PORT addresses, separated by commas";
            // A repeated --cluster replaces the earlier list and does not add to it.
            o.cluster.clear();
            for (std::size_t at = 0; at <= text.size();) {
                std::size_t comma = text.find(',', at);
                if (comma == std::string::npos)
                    comma = text.size();
                const std::string url = text.substr(at, comma - at);
                if (url.rfind("nats://", 0) != 0 || url.size() <= 7)
                    return "--cluster: " + (url.empty() ? std::string("an empty address") : url) +
                           " is not a nats://HOST:PORT address";
                o.cluster.push_back(url);
                at = comma + 1;
            }
        } else if (arg == "--cluster-stream") {
            if (!value(o.clusterStream) || !isValidStreamName(o.clusterStream))
                return "--cluster-stream needs a name of letters, digits, '-' and '_'";
        } else if (arg == "--cluster-token-file") {
            if (!value(o.clusterTokenFile))
                return "--cluster-token-file needs a file";
        } else if (arg == "--cluster-replicas") {
            if (!number(n) || n == 0 || n > 5)
                return "--cluster-replicas needs a number from 1 to 5";
            o.clusterReplicas = static_cast<int>(n);
        } else if (arg == "--cluster-timeout") {
            if (!number(n) || n == 0)
                return "--cluster-timeout needs a positive number of milliseconds";
            o.clusterTimeoutMs = static_cast<std::int64_t>(n);
        } else if (arg == "--admin-token") {
            o.adminToken = true;
        } else if (arg == "--import") {
            if (!value(o.importFile))
                return "--import needs a file";
        } else if (arg == "--export") {
            if (!value(o.exportFile))
                return "--export needs a file (or -)";
        } else if (arg == "--at") {
            if (!value(o.at))
                return "--at needs a path";
        } else {
            // Reached by stray words too, since no positional arguments exist.
            return "unknown option " + arg;
        }
    }
    // Rules between options wait until the whole line is read, so the order of the options does
    // not matter. --help and --version have returned by now and skip them.
    if (!o.importFile.empty() && !o.exportFile.empty())
        return "--import and --export cannot be used together";
    // A token issued by one front-end has to verify at the others. The fallback key lies in each
    // front-end's own data folder, where the keys would differ.
    if (!o.cluster.empty() && o.secretFile.empty())
        return "--cluster needs --auth-secret FILE: the same signing key file for every front-end";
    if (!o.cluster.empty() && (!o.importFile.empty() || !o.exportFile.empty()))
        return "--import and --export work on a data folder; in a cluster, use the REST API with --admin-token";
    return {};
}

// Works directly on the data folder without a server or access rules. A bad --at is found before
// the database is opened and returns 2, like other argument errors; later failures return 1.
int importOrExport(const Options& o) {
    auto at = Path::parse(o.at);
    if (!at) {
        std::cerr << "tavu-db: --at: " << at.error().message << "\n";
        return 2;
    }
    DatabaseOptions dbOptions;
    dbOptions.dir = o.data;
    dbOptions.snapshotBytes = o.snapshotBytes;
    auto db = Database::open(dbOptions);
    if (!db) {
        std::cerr << "tavu-db: " << db.error().message << "\n";
        return 1;
    }
    if (!o.exportFile.empty()) {
        // The pointer is valid only until the next write to the tree; nothing is written on this
        // branch. An absent location exports as the text null, not as an error.
        const Value* v = (*db)->tree().find(*at);
        const std::string text = (v ? toText(*v, true) : std::string("null")) + "\n";
        if (o.exportFile == "-") {
            std::cout << text << std::flush;
            // Tested after the flush, so a failed write to standard output shows in the exit
            // status. This works for a closed pipe as well, because main ignores SIGPIPE.
            return std::cout ? 0 : 1;
        }
        std::ofstream out(o.exportFile, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the test because buffered bytes may reach the file only now, and a full
        // disk would otherwise go unreported.
        out.close();
        if (!out) {
            std::cerr << "tavu-db: cannot write " << o.exportFile << "\n";
            return 1;
        }
        std::cerr << "tavu-db: exported " << at->toString() << " to " << o.exportFile << "\n";
        return 0;
    }
    std::string text;
    if (!readFile(o.importFile, text)) {
        std::cerr << "tavu-db: cannot read " << o.importFile << "\n";
        return 1;
    }
    auto value = parseJson(text);
    if (!value) {
        std::cerr << "tavu-db: " << o.importFile << ": " << value.error().message << "\n";
        return 1;
    }
    auto seq = (*db)->set(*at, *value);
    if (!seq) {
        std::cerr << "tavu-db: " << o.importFile << ": " << seq.error().message << "\n";
        return 1;
    }
    std::cerr << "tavu-db: imported " << o.importFile << " at " << at->toString() << "\n";
    return 0;
}

// Loads every NAME.json of the seed folder to /NAME of a new database.
bool seed(Database& db, const std::string& dir, const std::string& baseUrl) {
    // A folder that cannot be opened leaves the iterator at its end: no files are found and
    // seeding succeeds with nothing loaded.
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory order is unspecified; sorting loads the files in the same order on every machine.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string text;
        if (!readFile(file.string(), text)) {
            std::cerr << "tavu-db: cannot read seed file " << file << "\n";
            return false;
        }
        // 11 is the length of "${BASE_URL}". The replacement happens in the raw text, before
        // parsing, and the search resumes where the last one was made until none is left.
        for (std::size_t at = text.find("${BASE_URL}"); at != std::string::npos;
             at = text.find("${BASE_URL}", at))
            text.replace(at, 11, baseUrl);
        auto value = parseJson(text);
        // The stem is the file name without ".json": users.json goes to /users. A name such as
        // a.b.json leaves "a.b", which is refused because keys may not contain a dot.
        auto path = Path::parse(file.stem().string());
        if (!value || !path) {
            std::cerr << "tavu-db: seed file " << file << " is not valid JSON or has a bad name\n";
            return false;
        }
        // The first failure ends the seeding; files earlier in the order have already been set by
        // then.
        if (auto seq = db.set(*path, *value); !seq) {
            std::cerr << "tavu-db: seed file " << file << ": " << seq.error().message << "\n";
            return false;
        }
    }
    if (!files.empty())
        std::cout << "tavu-db: loaded " << files.size() << " seed file(s) from " << dir << "\n";
    return true;
}

}  // namespace

// Thousands of open streams need more descriptors than the usual soft limit.
static void raiseFileLimit() {
    // A process may raise its soft limit up to the hard one without privileges. Failure is
    // ignored, and the server then runs with the limit it was given.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Locals are destroyed in reverse order of declaration, and many hold references to earlier ones,
// so moving a declaration can leave a dangling reference at shutdown. The two exceptions are the
// server, which ends with its inner block, and the io_context, which is reset by hand.
int main(int argc, char** argv) {
    // Otherwise writing to a connection the client has closed could kill the whole process;
    // ignored, it becomes an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);
    raiseFileLimit();
    Options o;
    bool exitNow = false;
    if (std::string error = parseArguments(argc, argv, o, exitNow); !error.empty()) {
        std::cerr << "tavu-db: " << error << "\n\n" << kUsage;
        return 2;
    }
    if (exitNow)
        return 0;
    // Tested first, so --admin-token wins when it is given together with --import or --export.
    if (o.adminToken)
        return printAdminToken(o);
    if (!o.importFile.empty() || !o.exportFile.empty())
        return importOrExport(o);

    Rules rules;
    // Denies everything until a rules file replaces it, so without one only admin tokens, which
    // bypass the rules, get at the data.
    RuleSet access;
    if (!o.rulesFile.empty()) {
        std::string text;
        if (!readFile(o.rulesFile, text)) {
            std::cerr << "tavu-db: cannot read the rules file " << o.rulesFile << "\n";
            return 1;
        }
        // The same text is parsed twice: Rules takes the .indexOn entries for queries, RuleSet the
        // .read, .write and .validate expressions. Either one failing stops the start.
        auto parsed = Rules::parse(text);
        if (!parsed) {
            std::cerr << "tavu-db: " << o.rulesFile << ": " << parsed.error().message << "\n";
            return 1;
        }
        rules = std::move(parsed).value();
        auto parsedAccess = RuleSet::parse(text);
        if (!parsedAccess) {
            std::cerr << "tavu-db: " << o.rulesFile << ": " << parsedAccess.error().message << "\n";
            return 1;
        }
        access = std::move(parsedAccess).value();
    }

    // Destroyed before the database: its pending handlers hold connections.
    auto io = std::make_unique<boost::asio::io_context>(1);
    // Hands work from other threads to the one thread that runs io->run(), as the tree has no
    // locking. It holds a raw pointer, so the io_context must exist for as long as anyone may call
    // it.
    auto post = [ioPtr = io.get()](std::function<void()> fn) { boost::asio::post(*ioPtr, std::move(fn)); };
    DatabaseOptions dbOptions;
    dbOptions.dir = o.data;
    // In a cluster the log lives in JetStream, so the local background writer is off and the
    // database is marked as replicated; exactly one of the two flags is set.
    dbOptions.background = o.cluster.empty();
    dbOptions.replicated = !o.cluster.empty();
    dbOptions.snapshotBytes = o.snapshotBytes;
    dbOptions.post = post;
    std::error_code madeData;
    if (!o.cluster.empty())  // nothing of the database lives there, but the folder is expected
        fs::create_directories(o.data, madeData);
    auto db = Database::open(dbOptions);
    if (!db) {
        std::cerr << "tavu-db: " << db.error().message << "\n";
        return 1;
    }
    // Declared after the database it refers to, so that it is destroyed first. It stays null
    // outside a cluster, and later code tests it for that.
    std::unique_ptr<Cluster> cluster;
    if (!o.cluster.empty()) {
        ClusterOptions clusterOptions;
        clusterOptions.servers = o.cluster;
        clusterOptions.stream = o.clusterStream;
        if (!o.clusterTokenFile.empty()) {
            if (!readFile(o.clusterTokenFile, clusterOptions.token)) {
                std::cerr << "tavu-db: cannot read the token file " << o.clusterTokenFile << "\n";
                return 1;
            }
            // Drops the newline that editors leave at the end of a file. The cast matters because
            // isspace is undefined for negative char values.
            while (!clusterOptions.token.empty() && std::isspace(static_cast<unsigned char>(clusterOptions.token.back())))
                clusterOptions.token.pop_back();
            // Also catches a file of nothing but white space. Stopping here avoids going on
            // without the token the operator asked for.
            if (clusterOptions.token.empty()) {
                std::cerr << "tavu-db: the token file " << o.clusterTokenFile << " is empty\n";
                return 1;
            }
        }
        clusterOptions.replicas = o.clusterReplicas;
        clusterOptions.timeout = std::chrono::milliseconds(o.clusterTimeoutMs);
        clusterOptions.snapshotBytes = o.snapshotBytes;
        clusterOptions.post = post;
        auto opened = Cluster::open(clusterOptions, **db);
        if (!opened) {
            std::cerr << "tavu-db: --cluster: " << opened.error().message << "\n";
            return 1;
        }
        cluster = std::move(opened).value();
    }

    auto secret = loadOrCreateSecret(secretPath(o));
    // In a cluster the accounts come from the cluster, otherwise from a file in the data folder.
    // The explicit Result gives both branches of the conditional one type.
    auto accounts = cluster ? Result<std::unique_ptr<AccountStore>>(AccountStore::shared(cluster->accounts()))
                            : AccountStore::open((fs::path(o.data) / "accounts.log").string());
    if (!secret || !accounts) {
        std::cerr << "tavu-db: " << (!secret ? secret.error().message : accounts.error().message) << "\n";
        return 1;
    }
    // Stays null without --social-provider, and the sign-in service is then given a null pointer.
    std::unique_ptr<HttpProviderClient> provider;
    if (!o.socialProvider.empty()) {
        auto made = HttpProviderClient::create(o.socialProvider, std::chrono::seconds(5));
        if (!made) {
            std::cerr << "tavu-db: --social-provider: " << made.error().message << "\n";
            return 1;
        }
        provider = std::move(made).value();
    }
    SystemTime clock;
    // Shared by the sign-in service, which issues tokens, and the access policy, which checks
    // them, so both use the same key and clock.
    TokenSigner signer(std::move(secret).value(), clock);
    AuthOptions authOptions;
    authOptions.tokenLifetimeSeconds = o.tokenLifetime;
    AuthService auth(signer, **accounts, provider.get(), authOptions);

    ServerStats stats;
    // Given the tree because rule expressions can look at stored data through `root` and `data`.
    SecurityPolicy policy(signer, access, (*db)->tree());
    HandlerOptions handlerOptions;
    // Asked about paths outside the tree; nullopt sends the request on to the usual routes. The
    // capture by reference works because `auth` is declared before the handler and so outlives it.
    handlerOptions.routes = [&auth](const Request& request, std::string_view path) {
        return auth.handle(request, path);
    };
    handlerOptions.maxBodyBytes = o.server.maxBodyBytes;
    handlerOptions.staticDir = o.staticDir;
    handlerOptions.version = kVersion;
    // Null outside a cluster; otherwise every database request is ordered through the cluster.
    handlerOptions.sequencer = cluster.get();
    RequestHandler handler(**db, rules, policy, stats, handlerOptions);
    {
        // The block makes the server go away before the final flush and before the io_context it
        // uses is destroyed.
        Server server(*io, handler, stats, o.server);
        // Comes before seeding because with --port 0 the real port, needed for the seed data's
        // base address, is known only now. Handlers run only inside io->run(), so none runs before
        // the seeding below is done.
        auto port = server.start();
        if (!port) {
            std::cerr << "tavu-db: " << port.error().message << "\n";
            return 1;
        }
        // The wildcard addresses mean "every interface" and are no use in a link, so the loopback
        // address is shown instead.
        const std::string host =
            o.server.bind == "0.0.0.0" || o.server.bind == "::" ? "127.0.0.1" : o.server.bind;
        const std::string url = "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
                                ":" + std::to_string(*port);
        const std::string baseUrl = o.publicUrl.empty() ? url : o.publicUrl;
        if (cluster && !o.seedDir.empty()) {
            // In a cluster it is the cluster, not this process's fresh local database, that
            // decides whether there is anything to seed.
            Status seeded = cluster->seedIfEmpty([&](Database& d) { return seed(d, o.seedDir, baseUrl); });
            if (!seeded) {
                std::cerr << "tavu-db: " << seeded.error().message << "\n";
                return 1;
            }
        } else if (!cluster && (*db)->wasEmpty() && !o.seedDir.empty() && !seed(**db, o.seedDir, baseUrl)) {
            return 1;
        }
        // Printed once the port is open and the seed data is loaded, and flushed at once, so a
        // script can wait for this line and read the chosen port from it.
        std::cout << "tavu-db " << kVersion << " listening on " << url << " (data in " << o.data << ")"
                  << std::endl;

        boost::asio::signal_set signals(*io, SIGINT, SIGTERM);
        // Runs on this thread, inside io->run(). Stopping the server first and the io_context
        // second makes run() return; handlers still pending are not run but destroyed with the
        // io_context.
        signals.async_wait([&](const boost::system::error_code&, int) {
            server.stop();
            io->stop();
        });
        io->run();
        auth.stop();  // social sign-ins under way answer before the connections go
        // After auth.stop(), because in a cluster the accounts that sign-ins use come from this
        // object.
        if (cluster)
            cluster->stop();
    }
    (*db)->flush();
    // The flush above comes first, since finishing queued records may still call `post`, which
    // needs the io_context. Dropping the leftover handlers here happens while the database and the
    // handler they may refer to still exist.
    io.reset();
    std::cout << "tavu-db: stopped" << std::endl;
    return 0;
}

// tavudb_load: a load tool for tavu-db on loopback.
//
// Default mode: starts a server on a free port with a temporary data folder,
// then measures
//   1. memory per idle event stream (server RSS before and after opening them),
//   2. the time from a write's acknowledgement to its event at each subscriber
//      (p50, p99) with every stream listening at the written location,
//   3. sustained acknowledged writes per second (fsync'd, group commit) from
//      several connections while the streams stay open.
//
// --target-url URL: only the REST write load of 3, against a server that is
//   already running at URL (http://127.0.0.1:PORT[/PREFIX]; loopback only).
// --compare-url URL: the same write load against URL, then against a tavu-db
//   started here, in one run; prints both rates and tavu-db's as a ratio.
//
// The write load: N keep-alive connections for S seconds, each alternating a
// PUT of a small object at /bench/load/<conn>/<i % K>.json and a PATCH of
// /bench/load/<conn>/meta.json; only 2xx answers count. Before it, uncounted,
// every connection writes each of its K keys once (so the tree has the same
// size on both servers while measured) and then runs W seconds of the mix.
//
// Usage: tavudb_load [--streams N] [--events N] [--writers N] [--seconds S]
//                    [--warmup W] [--keys K] [--dir PARENT] [--server-cpus LIST]
//                    [--target-url URL | --compare-url URL]
// --server-cpus 0,1 (or 0-1) starts tavu-db on those cores and keeps the load
// tool itself on the others.
// --front-ends N: instead of one server, three nats-server processes with
//   JetStream and N tavu-db front-ends on that cluster. The latency writes go
//   through the first front-end and the streams listen on the others (on the
//   first when N is 1); the write load's connections take the front-ends in
//   turn; the memory per stream is that of the front-ends holding streams.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "support/http_client.h"
#include "support/nats_cluster.h"

extern char** environ;
using Clock = std::chrono::steady_clock;
using tavudb::test::Connection;

namespace {

long rssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

int connectTo(unsigned short port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

double percentile(std::vector<double>& v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// ---- Where the load goes ----

struct Target {
    unsigned short port = 0;
    std::string prefix;  // path prefix, no trailing slash
    std::string host = "127.0.0.1";
};

// Reads the decimal number at `text[at...]`, advancing `at`; nullopt when
// there is none or it exceeds `max`.
std::optional<long> readNumber(const std::string& text, std::size_t& at, long max) {
    const std::size_t from = at;
    long n = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && n <= max)
        n = n * 10 + (text[at++] - '0');
    if (at == from || n > max)
        return std::nullopt;
    return n;
}

// Accepts http://127.0.0.1:PORT[/PREFIX] or http://localhost:PORT[/PREFIX].
std::optional<Target> parseTargetUrl(const std::string& url) {
    Target t;
    std::size_t at = 0;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const std::string start = std::string("http://") + host + ":";
        if (url.rfind(start, 0) == 0) {
            t.host = host;
            at = start.size();
        }
    }
    if (at == 0)
        return std::nullopt;
    const auto port = readNumber(url, at, 65535);
    if (!port || *port == 0)
        return std::nullopt;
    t.port = static_cast<unsigned short>(*port);
    if (at < url.size() && url[at] != '/')
        return std::nullopt;
    t.prefix = url.substr(at);
    if (t.prefix.find_first_of("?# ") != std::string::npos)
        return std::nullopt;
    while (!t.prefix.empty() && t.prefix.back() == '/')
        t.prefix.pop_back();
    return t;
}

// ---- A keep-alive REST client that reads Content-Length and chunked answers ----

class RestClient {
public:
    explicit RestClient(const Target& target) : target_(target) { reconnect(); }
    ~RestClient() { drop(); }
    RestClient(const RestClient&) = delete;
    RestClient& operator=(const RestClient&) = delete;

    // Status of the answer, 0 when none came (the connection is then reopened
    // for the next call).
    int send(const char* method, const std::string& path, const std::string& body) {
        if (fd_ < 0 && !reconnect())
            return 0;
        std::string req;
        req.reserve(160 + body.size());
        req.append(method).append(" ").append(target_.prefix).append(path).append(" HTTP/1.1\r\nHost: ");
        req.append(target_.host).append(":").append(std::to_string(target_.port));
        req.append("\r\nContent-Type: application/json\r\nContent-Length: ")
            .append(std::to_string(body.size()));
        req.append("\r\n\r\n").append(body);
        if (!writeAll(req))
            return fail();
        const int status = readAnswer();
        if (status == 0)
            return fail();
        if (closeAfter_)
            drop();
        return status;
    }

private:
    bool reconnect() {
        drop();
        fd_ = connectTo(target_.port);
        return fd_ >= 0;
    }
    void drop() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        buffer_.clear();
    }
    int fail() {
        drop();
        return 0;
    }
    bool writeAll(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool fill() {
        pollfd p{fd_, POLLIN, 0};
        int r;
        do
            r = ::poll(&p, 1, 10000);
        while (r < 0 && errno == EINTR);
        if (r <= 0)
            return false;
        char buf[16384];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            return false;
        buffer_.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    // Reads up to and including `delim`, returns what came before it.
    std::optional<std::string> readUntil(const char* delim) {
        std::size_t at;
        while ((at = buffer_.find(delim)) == std::string::npos)
            if (!fill())
                return std::nullopt;
        std::string head = buffer_.substr(0, at);
        buffer_.erase(0, at + std::strlen(delim));
        return head;
    }
    bool skip(std::size_t n) {
        while (buffer_.size() < n)
            if (!fill())
                return false;
        buffer_.erase(0, n);
        return true;
    }
    static std::string lower(std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    int readAnswer() {
        const auto head = readUntil("\r\n\r\n");
        if (!head || head->size() < 12 || head->compare(0, 5, "HTTP/") != 0)
            return 0;
        const int status = std::atoi(head->c_str() + 9);
        const std::string h = lower(*head);
        closeAfter_ = h.find("\r\nconnection: close") != std::string::npos;
        if (h.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
            for (;;) {
                const auto sizeLine = readUntil("\r\n");
                if (!sizeLine)
                    return 0;
                const std::size_t size = std::strtoul(sizeLine->c_str(), nullptr, 16);
                if (size == 0) {
                    // Trailers end at an empty line.
                    for (;;) {
                        const auto trailer = readUntil("\r\n");
                        if (!trailer)
                            return 0;
                        if (trailer->empty())
                            return status;
                    }
                }
                if (!skip(size + 2))
                    return 0;
            }
        }
        const std::size_t cl = h.find("\r\ncontent-length:");
        const std::size_t length =
            cl == std::string::npos ? 0 : std::strtoul(h.c_str() + cl + 17, nullptr, 10);
        return skip(length) ? status : 0;
    }

    Target target_;
    int fd_ = -1;
    bool closeAfter_ = false;
    std::string buffer_;
};

// ---- The write load ----

struct WriteLoad {
    int connections = 8;
    int seconds = 5;
    int warmup = 1;
    int keys = 100;  // per connection
    std::vector<unsigned short> ports;  // the connections take these in turn (a cluster's front-ends)
};

// Connection `w`'s server: the target's, or the next front-end's.
Target spread(Target target, const WriteLoad& load, int w) {
    if (!load.ports.empty())
        target.port = load.ports[static_cast<std::size_t>(w) % load.ports.size()];
    return target;
}

struct WriteResult {
    long acked = 0;    // 2xx answers
    long refused = 0;  // other answers
    long lost = 0;     // no answer (connection closed or timed out)
    double elapsed = 0;
    std::vector<double> latencyMs;
    double rate() const { return elapsed > 0 ? static_cast<double>(acked) / elapsed : 0; }
};

std::string keyPath(const std::string& conn, long key) {
    return "/bench/load/" + conn + "/" + std::to_string(key) + ".json";
}
std::string keyValue(const std::string& conn, long i) {
    return "{\"coins\":" + std::to_string(i) + ",\"name\":\"p" + conn + "\"}";
}

// Every connection PUTs each of its keys once; false when a write failed.
bool prefill(const Target& target, const WriteLoad& load) {
    std::atomic<bool> ok{true};
    std::vector<std::thread> pool;
    for (int w = 0; w < load.connections; ++w)
        pool.emplace_back([&, w] {
            RestClient client(spread(target, load, w));
            const std::string conn = std::to_string(w);
            for (long k = 0; k < load.keys && ok; ++k) {
                const int status = client.send("PUT", keyPath(conn, k), keyValue(conn, k));
                if (status < 200 || status >= 300)
                    ok = false;
            }
        });
    for (auto& t : pool)
        t.join();
    return ok;
}

// Runs `load.connections` writers until `seconds` have passed; the mix is the
// same whichever server answers.
WriteResult runWrites(const Target& target, const WriteLoad& load, int seconds, bool keepLatencies) {
    const int connections = load.connections;
    std::vector<WriteResult> parts(static_cast<std::size_t>(connections));
    std::vector<std::thread> pool;
    const auto start = Clock::now();
    const auto stopAt = start + std::chrono::seconds(seconds);
    for (int w = 0; w < connections; ++w)
        pool.emplace_back([&, w] {
            WriteResult& part = parts[static_cast<std::size_t>(w)];
            RestClient client(spread(target, load, w));
            const std::string conn = std::to_string(w);
            // A connection gives up after this many failures in a row (a server
            // that refuses every write, or is gone).
            constexpr int kFailuresInARow = 100;
            int failures = 0;
            for (long i = 0; failures < kFailuresInARow; ++i) {
                const auto t0 = Clock::now();
                if (t0 >= stopAt)
                    break;
                int status;
                if (i % 2 == 0)
                    status = client.send("PUT", keyPath(conn, (i / 2) % load.keys), keyValue(conn, i));
                else
                    status = client.send("PATCH", "/bench/load/" + conn + "/meta.json",
                                         "{\"last\":" + std::to_string(i) + ",\"turn\":\"w\"}");
                if (status >= 200 && status < 300) {
                    ++part.acked;
                    failures = 0;
                    if (keepLatencies)
                        part.latencyMs.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                } else if (status == 0) {
                    ++part.lost;
                    ++failures;
                } else {
                    ++part.refused;
                    ++failures;
                }
            }
        });
    for (auto& t : pool)
        t.join();
    WriteResult total;
    total.elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& p : parts) {
        total.acked += p.acked;
        total.refused += p.refused;
        total.lost += p.lost;
        total.latencyMs.insert(total.latencyMs.end(), p.latencyMs.begin(), p.latencyMs.end());
    }
    return total;
}

WriteResult writeLoad(const Target& target, const WriteLoad& load) {
    if (!prefill(target, load)) {
        WriteResult none;
        none.refused = 1;
        std::fprintf(stderr, "tavudb_load: filling the keys before the load failed\n");
        return none;
    }
    if (load.warmup > 0)
        runWrites(target, load, load.warmup, false);
    return runWrites(target, load, load.seconds, true);
}

void printWrites(const char* who, WriteResult& r, const WriteLoad& load) {
    const double p50 = percentile(r.latencyMs, 0.50), p99 = percentile(r.latencyMs, 0.99);
    std::printf(
        "%s: %ld acknowledged writes in %.2f s from %d connections = %.0f writes/s "
        "(per write p50 %.3f ms, p99 %.3f ms; %ld refused, %ld unanswered)\n",
        who, r.acked, r.elapsed, load.connections, r.rate(), p50, p99, r.refused, r.lost);
}

// ---- Cores ----

// "0,1", "0-3", "0-1,4"; empty when malformed.
std::vector<int> parseCpuList(const std::string& text) {
    std::vector<int> cpus;
    std::size_t at = 0;
    for (;;) {
        const auto first = readNumber(text, at, CPU_SETSIZE - 1);
        if (!first)
            return {};
        auto last = first;
        if (at < text.size() && text[at] == '-') {
            ++at;
            last = readNumber(text, at, CPU_SETSIZE - 1);
            if (!last || *last < *first)
                return {};
        }
        for (long c = *first; c <= *last; ++c)
            cpus.push_back(static_cast<int>(c));
        if (at == text.size())
            return cpus;
        if (text[at++] != ',')
            return {};
    }
}

cpu_set_t cpuSet(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus)
        CPU_SET(c, &set);
    return set;
}

// ---- The tavu-db under test ----

struct Server {
    pid_t pid = -1;
    unsigned short port = 0;
    std::string dir;
};

// Starts tavu-db on a free port with a fresh data folder under `base`. With
// `cpus`, the server runs on those cores only (posix_spawn hands the calling
// thread's affinity to the child).
std::optional<Server> startServer(const std::string& base, const std::vector<int>& cpus,
                                  const std::vector<std::string>& extraArgs = {}) {
    std::string dirTemplate = base + "/tavudb-load-XXXXXX";
    if (!::mkdtemp(dirTemplate.data()))
        return std::nullopt;
    Server server;
    server.dir = dirTemplate;
    // A private throwaway database: rules open to every read and write.
    const std::string rulesFile = server.dir + "/rules.json", dataDir = server.dir + "/data";
    std::ofstream(rulesFile) << R"({"rules": {".read": true, ".write": true}})"
                             << "\n";
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string binary = TAVU_DB_BINARY;
    std::vector<std::string> args{
        binary,  "--port", "0", "--data", dataDir, "--rules", rulesFile, "--no-seed", "--max-connections",
        "100000"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argvServer;
    for (auto& s : args)
        argvServer.push_back(s.data());
    argvServer.push_back(nullptr);
    cpu_set_t own;
    const bool pin = !cpus.empty() && ::sched_getaffinity(0, sizeof own, &own) == 0;
    if (pin) {
        const cpu_set_t wanted = cpuSet(cpus);
        ::sched_setaffinity(0, sizeof wanted, &wanted);
    }
    const int spawned =
        posix_spawn(&server.pid, binary.c_str(), &actions, nullptr, argvServer.data(), environ);
    if (pin)
        ::sched_setaffinity(0, sizeof own, &own);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string banner;
    const std::string ready = "listening on http://127.0.0.1:";
    std::optional<long> port;
    char buf[512];
    auto giveUp = [&] {
        ::close(out[0]);
        ::kill(server.pid, SIGTERM);
        ::waitpid(server.pid, nullptr, 0);
    };
    while (!port) {
        pollfd p{out[0], POLLIN, 0};
        const ssize_t n = ::poll(&p, 1, 30000) == 1 ? ::read(out[0], buf, sizeof buf) : -1;
        if (n <= 0) {
            giveUp();
            return std::nullopt;
        }
        banner.append(buf, static_cast<std::size_t>(n));
        // The port is complete once something other than a digit follows it.
        const std::size_t found = banner.find(ready);
        if (found == std::string::npos ||
            banner.find_first_not_of("0123456789", found + ready.size()) == std::string::npos)
            continue;
        std::size_t at = found + ready.size();
        port = readNumber(banner, at, 65535);
        if (!port || *port == 0) {
            giveUp();
            return std::nullopt;
        }
    }
    ::close(out[0]);
    server.port = static_cast<unsigned short>(*port);
    return server;
}

void stopServer(const Server& server) {
    ::kill(server.pid, SIGTERM);
    ::waitpid(server.pid, nullptr, 0);
    std::error_code ec;
    std::filesystem::remove_all(server.dir, ec);
}

long rssKb(const std::vector<Server>& servers) {
    long total = 0;
    for (const auto& s : servers)
        total += rssKb(s.pid);
    return total;
}

// Stages 1 and 2: idle stream memory, then ack-to-event latency: the writes go
// to `writeTo`, the streams are spread over `listeners`. The streams are left
// open in `fds` for the throughput stage.
void measureStreams(const Server& writeTo, const std::vector<Server>& listeners, int streams, int events,
                    std::vector<int>& fds) {
    const unsigned short port = writeTo.port;
    // 1. Idle streams.
    {
        Connection warm(port);
        warm.request("PUT", "/bench/room.json", "{\"v\":{\"seq\":-1}}");
    }
    const long before = rssKb(listeners);
    int epfd = ::epoll_create1(EPOLL_CLOEXEC);
    for (int i = 0; i < streams; ++i) {
        int fd = connectTo(listeners[static_cast<std::size_t>(i) % listeners.size()].port);
        if (fd < 0) {
            std::printf("could open only %d streams\n", i);
            break;
        }
        const std::string req =
            "GET /bench/room.json HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n";
        if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) < 0) {
            ::close(fd);
            break;
        }
        fds.push_back(fd);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u32 = static_cast<std::uint32_t>(fds.size() - 1);
        ::epoll_ctl(epfd, EPOLL_CTL_ADD, fd, &ev);
    }
    // Wait until every stream has its first event.
    std::vector<std::string> buffers(fds.size());
    std::vector<int> lastSeq(fds.size(), -2);
    std::unordered_map<int, Clock::time_point> ack, sent;
    std::vector<std::vector<Clock::time_point>> received(fds.size());
    std::mutex ackMutex;
    auto pump = [&](int timeoutMs) -> int {
        epoll_event evs[256];
        const int n = ::epoll_wait(epfd, evs, 256, timeoutMs);
        const auto now = Clock::now();
        for (int k = 0; k < n; ++k) {
            const std::uint32_t s = evs[k].data.u32;
            char data[65536];
            const ssize_t got = ::recv(fds[s], data, sizeof data, 0);
            if (got <= 0)
                continue;
            auto& b = buffers[s];
            b.append(data, static_cast<std::size_t>(got));
            std::size_t at;
            while ((at = b.find("\n\n")) != std::string::npos) {
                const std::string block = b.substr(0, at);
                b.erase(0, at + 2);
                const std::size_t q = block.find("\"seq\":");
                if (q == std::string::npos)
                    continue;
                const int seq = std::atoi(block.c_str() + q + 6);
                lastSeq[s] = seq;
                if (seq >= 0) {
                    if (received[s].size() <= static_cast<std::size_t>(seq))
                        received[s].resize(static_cast<std::size_t>(seq) + 1);
                    received[s][static_cast<std::size_t>(seq)] = now;
                }
            }
        }
        return n;
    };
    const auto openDeadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < openDeadline &&
           std::any_of(lastSeq.begin(), lastSeq.end(), [](int s) { return s < -1; }))
        pump(100);
    const long after = rssKb(listeners);
    std::printf(
        "open streams: %zu on %zu server(s); their RSS %ld kB -> %ld kB: %.1f kB per idle stream\n", fds.size(),
        listeners.size(), before,
        after,
        static_cast<double>(after - before) / static_cast<double>(std::max<std::size_t>(1, fds.size())));

    // 2. Ack-to-event latency: one write at a time, every stream listening.
    // The next write waits until every stream has the last one (or 1 s has
    // passed): a front-end fanning out to its streams is not flooded by
    // another front-end's writes, so this measures latency, not a backlog.
    std::atomic<bool> writing{true};
    std::atomic<int> everywhere{-1};  // the newest write every stream has
    std::thread writer([&] {
        Connection c(port);
        for (int i = 0; i < events; ++i) {
            for (auto until = Clock::now() + std::chrono::seconds(1); everywhere < i - 1 && Clock::now() < until;)
                std::this_thread::yield();
            {
                std::lock_guard lock(ackMutex);
                sent[i] = Clock::now();
            }
            auto r = c.request("PUT", "/bench/room/v.json", "{\"seq\":" + std::to_string(i) + "}");
            const auto t = Clock::now();
            if (r.status != 200)
                break;
            std::lock_guard lock(ackMutex);
            ack[i] = t;
        }
        writing = false;
    });
    const auto latencyDeadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < latencyDeadline &&
           (writing || std::any_of(lastSeq.begin(), lastSeq.end(), [&](int s) { return s < events - 1; }))) {
        pump(100);
        everywhere = lastSeq.empty() ? events : *std::min_element(lastSeq.begin(), lastSeq.end());
    }
    writer.join();
    ::close(epfd);
    std::vector<double> latencies, fromSend;
    std::size_t missing = 0;
    for (std::size_t s = 0; s < fds.size(); ++s)
        for (int i = 0; i < events; ++i) {
            if (received[s].size() <= static_cast<std::size_t>(i) ||
                received[s][static_cast<std::size_t>(i)] == Clock::time_point{}) {
                ++missing;
                continue;
            }
            const auto at = received[s][static_cast<std::size_t>(i)];
            latencies.push_back(std::chrono::duration<double, std::milli>(at - ack[i]).count());
            fromSend.push_back(std::chrono::duration<double, std::milli>(at - sent[i]).count());
        }
    // Negative values: the event reached a subscriber before the writer read its answer.
    const double p50 = percentile(latencies, 0.50), p99 = percentile(latencies, 0.99);
    std::printf(
        "ack -> event over %zu deliveries (%d writes x %zu streams, %zu missing): p50 %.3f ms, p99 %.3f ms\n",
        latencies.size(), events, fds.size(), missing, p50, p99);
    std::printf("write sent -> event (includes the fsync): p50 %.3f ms, p99 %.3f ms\n",
                percentile(fromSend, 0.5), percentile(fromSend, 0.99));
}

// The same three stages on `count` front-ends of a fresh three-server cluster.
int runCluster(const std::string& base, int count, int streams, int events, WriteLoad load) {
    tavudb::test::NatsCluster nats;
    if (!nats.ready()) {
        std::fprintf(stderr, "tavudb_load: %s\n", nats.problem().c_str());
        return 1;
    }
    std::vector<Server> fronts;
    for (int i = 0; i < count; ++i) {
        auto s = startServer(base, {}, nats.frontEndArgs({"--cluster-stream", "bench"}));
        if (!s) {
            std::fprintf(stderr, "tavudb_load: could not start front-end %d\n", i + 1);
            for (const auto& f : fronts)
                stopServer(f);
            return 1;
        }
        fronts.push_back(*s);
        load.ports.push_back(s->port);
    }
    std::printf("cluster: 3 NATS servers (JetStream, 3 replicas), %d tavu-db front-end(s)\n", count);
    const std::vector<Server> listeners =
        count == 1 ? fronts : std::vector<Server>(fronts.begin() + 1, fronts.end());
    std::vector<int> fds;
    measureStreams(fronts.front(), listeners, streams, events, fds);
    Target first;
    first.port = fronts.front().port;
    WriteResult mine = writeLoad(first, load);
    printWrites("sustained over every front-end, streams open (each write on a JetStream quorum before its ack)",
                mine, load);
    for (int fd : fds)
        ::close(fd);
    for (const auto& f : fronts)
        stopServer(f);
    return mine.acked > 0 ? 0 : 1;
}

int usage(const char* why) {
    std::fprintf(
        stderr,
        "tavudb_load: %s\n"
        "usage: tavudb_load [--streams N] [--events N] [--writers N] [--seconds S] [--warmup W] [--keys K]\n"
        "                   [--dir PARENT] [--server-cpus LIST] [--front-ends N]\n"
        "                   [--target-url URL | --compare-url URL]\n"
        "URL: http://127.0.0.1:PORT[/PREFIX] (loopback only)\n",
        why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int streams = 1000, events = 200, frontEnds = 0;
    WriteLoad load;
    std::string base = "/tmp", targetUrl, compareUrl, cpuText;
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage(("no value after " + a).c_str());
        const std::string v = argv[i + 1];
        const int n = std::atoi(v.c_str());
        if (a == "--streams")
            streams = n;
        else if (a == "--events")
            events = n;
        else if (a == "--writers")
            load.connections = n;
        else if (a == "--seconds")
            load.seconds = n;
        else if (a == "--warmup")
            load.warmup = n;
        else if (a == "--keys")
            load.keys = n;
        else if (a == "--dir")
            base = v;
        else if (a == "--target-url")
            targetUrl = v;
        else if (a == "--compare-url")
            compareUrl = v;
        else if (a == "--server-cpus")
            cpuText = v;
        else if (a == "--front-ends")
            frontEnds = n;
        else
            return usage(("unknown option " + a).c_str());
    }
    if (load.connections < 1 || load.seconds < 1 || load.warmup < 0 || load.keys < 1 || streams < 0 ||
        events < 0 || frontEnds < 0)
        return usage("counts must be positive");
    if (frontEnds > 0 && (!targetUrl.empty() || !compareUrl.empty() || !cpuText.empty()))
        return usage("--front-ends runs its own cluster: no --target-url, --compare-url or --server-cpus");
    if (!targetUrl.empty() && !compareUrl.empty())
        return usage("--target-url and --compare-url exclude each other");
    std::optional<Target> other;
    if (!targetUrl.empty() || !compareUrl.empty()) {
        other = parseTargetUrl(targetUrl.empty() ? compareUrl : targetUrl);
        if (!other)
            return usage("the URL must be http://127.0.0.1:PORT[/PREFIX] or http://localhost:PORT[/PREFIX]");
    }
    std::vector<int> cpus;
    if (!cpuText.empty()) {
        cpus = parseCpuList(cpuText);
        if (cpus.empty())
            return usage("--server-cpus takes a list such as 0,1 or 0-3");
    }

    std::signal(SIGPIPE, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    std::printf(
        "write load: %d connections, %d s (after filling %d keys each and %d s warm-up), "
        "alternating PUT and PATCH of small objects\n",
        load.connections, load.seconds, load.keys, load.warmup);
    std::optional<WriteResult> otherResult;
    if (other) {
        otherResult = writeLoad(*other, load);
        printWrites(("server at " + (targetUrl.empty() ? compareUrl : targetUrl)).c_str(), *otherResult,
                    load);
        std::fflush(stdout);
        if (!targetUrl.empty())
            return otherResult->acked > 0 && otherResult->refused == 0 ? 0 : 1;
    }

    if (frontEnds > 0)
        return runCluster(base, frontEnds, streams, events, load);

    const auto server = startServer(base, cpus);
    if (!server) {
        std::fprintf(stderr, "tavudb_load: could not start %s\n", TAVU_DB_BINARY);
        return 1;
    }
    if (!cpus.empty()) {
        // The load tool keeps off the server's cores when any others are left.
        cpu_set_t rest;
        CPU_ZERO(&rest);
        const cpu_set_t serverSet = cpuSet(cpus);
        const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
        for (int c = 0; c < online && c < CPU_SETSIZE; ++c)
            if (!CPU_ISSET(c, &serverSet))
                CPU_SET(c, &rest);
        if (CPU_COUNT(&rest) > 0)
            ::sched_setaffinity(0, sizeof rest, &rest);
        std::printf("tavu-db on cores %s, load tool on the other %d\n", cpuText.c_str(), CPU_COUNT(&rest));
    }
    std::printf("tavu-db on port %u, data in %s\n", server->port, server->dir.c_str());
    Target own;
    own.port = server->port;

    int rc = 0;
    if (otherResult) {
        WriteResult mine = writeLoad(own, load);
        printWrites("tavu-db (each write on disk before its ack)", mine, load);
        if (otherResult->rate() > 0)
            std::printf("ratio: tavu-db / other = %.2f (%.0f / %.0f writes/s)\n",
                        mine.rate() / otherResult->rate(), mine.rate(), otherResult->rate());
        rc = mine.acked > 0 && mine.refused == 0 && otherResult->acked > 0 && otherResult->refused == 0 ? 0
                                                                                                        : 1;
    } else {
        std::vector<int> fds;
        measureStreams(*server, {*server}, streams, events, fds);
        // 3. Throughput: concurrent writers, distinct locations, streams still open.
        WriteResult mine = writeLoad(own, load);
        printWrites("sustained, streams open (each write on disk before its ack)", mine, load);
        for (int fd : fds)
            ::close(fd);
    }
    stopServer(*server);
    return rc;
}

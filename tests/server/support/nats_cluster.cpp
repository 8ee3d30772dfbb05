/*
 * Starts a group of nats-server processes on loopback and keeps it usable through kills and
 * restarts. The constructor writes the key and token files, then makes up to three attempts at
 * writing configs, starting the processes and polling their monitoring pages. A node's pid is the
 * shared state: a positive value is a process still to be reaped, -1 means none is running. A
 * restart reuses the node's last config, so its ports and store folder carry over.
 */
#include "support/nats_cluster.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/http_client.h"

namespace tavudb::test {
namespace {

// The servers take clients with this token only.
constexpr const char* kToken = "a-test-cluster-nats-token";

// Binds to port 0, which lets the kernel choose, and asks getsockname for the result. The port is
// not reserved once the socket is closed. Returns 0 when either call fails.
unsigned short freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    unsigned short port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Polls `ready` every few milliseconds until it holds or `timeout` passes.
template <typename Fn>
bool pollUntil(std::chrono::milliseconds timeout, Fn ready) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

NatsCluster::NatsCluster(int servers) : nodes_(static_cast<std::size_t>(servers)) {
    if (!*natsServerPath()) {
        problem_ = "nats-server is not installed (scripts/bootstrap installs it)";
        return;
    }
    keyFile_ = (std::filesystem::path(dir_.path()) / "auth-secret").string();
    {
        std::ofstream key(keyFile_);
        key << "a-test-cluster-signing-key-of-some-length\n";
    }
    std::filesystem::permissions(keyFile_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    tokenFile_ = (std::filesystem::path(dir_.path()) / "nats-token").string();
    {
        std::ofstream token(tokenFile_);
        token << kToken << "\n";
    }
    // A free port may be taken by another test before a server binds it: then
    // that server exits, and the cluster starts again on other ports.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
        // Servers of a failed attempt must be gone first, because configure() overwrites their
        // ports and config paths. On the first pass each pid is -1 and kill9() does nothing.
        for (std::size_t i = 0; i < nodes_.size(); ++i)
            kill9(static_cast<int>(i));
        configure(attempt);
        bool started = true;
        // After one failure no further server is started; those already running are killed by the
        // next attempt or the destructor.
        for (auto& n : nodes_)
            started = started && start(n);
        ready_ = started && waitHealthy();
    }
    if (!ready_ && problem_.empty())
        problem_ = "JetStream did not become healthy";
}

void NatsCluster::configure(int attempt) {
    // All ports are chosen before a config is written, since each config lists the route ports of
    // the whole cluster.
    for (auto& n : nodes_) {
        n.port = freePort();
        n.routePort = freePort();
        n.monitorPort = freePort();
    }
    std::string routes;
    for (const auto& n : nodes_)
        routes += (routes.empty() ? "" : ", ") + std::string("nats://127.0.0.1:") + std::to_string(n.routePort);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        const std::string name = "n" + std::to_string(i + 1);
        // Each attempt has its own folders, try0/n1 and then try1/n1, so it does not pick up
        // JetStream data of the one before.
        const std::filesystem::path dir =
            std::filesystem::path(dir_.path()) / ("try" + std::to_string(attempt)) / name;
        std::filesystem::create_directories(dir);
        n.config = (dir / "nats.conf").string();
        std::ofstream conf(n.config);
        conf << "server_name: " << name << "\nlisten: 127.0.0.1:" << n.port << "\nhttp: 127.0.0.1:"
             << n.monitorPort << "\nmax_payload: 8MB\nlog_file: \"" << (dir / "nats.log").string()
             << "\"\nauthorization { token: \"" << kToken << "\" }\n"
             << "jetstream { store_dir: \"" << (dir / "js").string() << "\" }\n"
             << "cluster { name: tavu, listen: 127.0.0.1:" << n.routePort << ", routes: [" << routes << "] }\n";
    }
}

// Runs before the members are destroyed, so the servers are dead when dir_ removes their stores
// and logs.
NatsCluster::~NatsCluster() {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        kill9(static_cast<int>(i));
}

bool NatsCluster::start(Node& n) {
    int out = -1, err = -1;
    n.pid = spawnProcess(natsServerPath(), {"-c", n.config}, &out, &err);
    ::close(out);  // it logs to its file
    ::close(err);
    if (n.pid < 0) {
        problem_ = "cannot start nats-server";
        return false;
    }
    return true;
}

bool NatsCluster::healthy(const Node& n) const {
    return httpRequest(n.monitorPort, "GET", "/healthz").status == 200;
}

bool NatsCluster::waitHealthy(std::chrono::milliseconds timeout) {
    bool exited = false;
    const bool healthyAll = pollUntil(timeout, [&] {
        // With WNOHANG, waitpid returns 0 while the server lives and its pid once it has exited.
        // Servers stopped by kill9() have pid -1 and are passed over, so a deliberate kill is not
        // taken for an exit.
        for (auto& n : nodes_)
            if (n.pid > 0 && ::waitpid(n.pid, nullptr, WNOHANG) == n.pid) {
                n.pid = -1;  // reaped: nothing left to kill
                exited = true;
            }
        // Returning true only ends the polling early; `!exited` below turns it into a failure.
        if (exited)
            return true;
        for (const auto& n : nodes_)
            if (n.pid > 0 && !healthy(n))
                return false;
        return true;
    });
    return healthyAll && !exited;
}

std::uint64_t NatsCluster::firstLogSeq(const std::string& name) const {
    for (const auto& n : nodes_) {
        if (n.pid <= 0)
            continue;
        // An empty or broken answer parses to a discarded value, for which is_object() is false,
        // and the next server is asked.
        auto page = nlohmann::json::parse(httpRequest(n.monitorPort, "GET", "/jsz?streams=true").body, nullptr, false);
        if (!page.is_object() || !page["account_details"].is_array())
            continue;
        for (const auto& account : page["account_details"])
            for (const auto& stream : account.value("stream_detail", nlohmann::json::array()))
                if (stream.value("name", "") == name)
                    return stream["state"].value("first_seq", std::uint64_t(0));
    }
    return 0;
}

std::string NatsCluster::urls() const {
    std::string list;
    for (const auto& n : nodes_)
        list += (list.empty() ? "" : ",") + std::string("nats://127.0.0.1:") + std::to_string(n.port);
    return list;
}

std::vector<std::string> NatsCluster::frontEndArgs(std::vector<std::string> extra) const {
    std::vector<std::string> args{"--cluster",         urls(),     "--auth-secret",        keyFile_,
                                  "--cluster-timeout", "1500",     "--cluster-token-file", tokenFile_};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Waiting reaps the process, so it is gone when this returns and restart() can use its ports
// again. An index out of range throws from at().
void NatsCluster::kill9(int server) {
    Node& n = nodes_.at(static_cast<std::size_t>(server));
    if (n.pid <= 0)
        return;
    ::kill(n.pid, SIGKILL);
    ::waitpid(n.pid, nullptr, 0);
    n.pid = -1;
}

// Refuses a server that is still running. Only this server's health is polled, not that of the
// whole cluster.
bool NatsCluster::restart(int server) {
    Node& n = nodes_.at(static_cast<std::size_t>(server));
    if (n.pid > 0 || !start(n))
        return false;
    return pollUntil(std::chrono::seconds(30), [&] { return healthy(n); });
}

}  // namespace tavudb::test

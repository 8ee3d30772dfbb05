// tavudb_load: a load tool for tavu-db on loopback. It starts a server on a
// free port with a temporary data folder, then measures
//   1. memory per idle event stream (server RSS before and after opening them),
//   2. the time from a write's acknowledgement to its event at each subscriber
//      (p50, p99) with every stream listening at the written location,
//   3. sustained acknowledged writes per second (fsync'd, group commit) from
//      several connections while the streams stay open.
// Usage: tavudb_load [--streams N] [--events N] [--writers N] [--seconds S] [--dir PARENT]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "support/http_client.h"

extern char** environ;
using Clock = std::chrono::steady_clock;
using tavudb::test::Connection;

namespace {

long rssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int connectTo(unsigned short port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  int streams = 1000, events = 200, writers = 8, seconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const int n = std::atoi(argv[i + 1]);
    if (a == "--streams") streams = n;
    else if (a == "--events") events = n;
    else if (a == "--writers") writers = n;
    else if (a == "--seconds") seconds = n;
  }
  std::signal(SIGPIPE, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);

  // The server, on a free port, with data in a fresh folder.
  std::string base = "/tmp";
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--dir") base = argv[i + 1];
  std::string dirTemplate = base + "/tavudb-load-XXXXXX";
  if (!::mkdtemp(dirTemplate.data())) return 1;
  const std::string dir = dirTemplate;
  int out[2];
  if (::pipe(out) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::string binary = TAVU_DB_BINARY;
  std::vector<std::string> args{binary, "--port", "0", "--data", dir, "--no-seed", "--max-connections", "100000"};
  std::vector<char*> argvServer;
  for (auto& s : args) argvServer.push_back(s.data());
  argvServer.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argvServer.data(), environ) != 0) return 1;
  ::close(out[1]);
  std::string banner;
  std::smatch m;
  const std::regex ready("listening on http://127\\.0\\.0\\.1:([0-9]+)");
  char buf[512];
  while (!std::regex_search(banner, m, ready)) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) return 1;
    banner.append(buf, static_cast<std::size_t>(n));
  }
  const auto port = static_cast<unsigned short>(std::stoi(m[1]));
  std::printf("tavu-db on port %u, data in %s\n", port, dir.c_str());

  // 1. Idle streams.
  { Connection warm(port); warm.request("PUT", "/bench/room.json", "{\"v\":{\"seq\":-1}}"); }
  const long before = rssKb(pid);
  std::vector<int> fds;
  int epfd = ::epoll_create1(EPOLL_CLOEXEC);
  for (int i = 0; i < streams; ++i) {
    int fd = connectTo(port);
    if (fd < 0) {
      std::printf("could open only %d streams\n", i);
      break;
    }
    const std::string req = "GET /bench/room.json HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n";
    if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) < 0) return 1;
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
      if (got <= 0) continue;
      auto& b = buffers[s];
      b.append(data, static_cast<std::size_t>(got));
      std::size_t at;
      while ((at = b.find("\n\n")) != std::string::npos) {
        const std::string block = b.substr(0, at);
        b.erase(0, at + 2);
        const std::size_t q = block.find("\"seq\":");
        if (q == std::string::npos) continue;
        const int seq = std::atoi(block.c_str() + q + 6);
        lastSeq[s] = seq;
        if (seq >= 0) {
          if (received[s].size() <= static_cast<std::size_t>(seq)) received[s].resize(static_cast<std::size_t>(seq) + 1);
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
  const long after = rssKb(pid);
  std::printf("open streams: %zu; server RSS %ld kB -> %ld kB: %.1f kB per idle stream\n", fds.size(), before, after,
              static_cast<double>(after - before) / static_cast<double>(std::max<std::size_t>(1, fds.size())));

  // 2. Ack-to-event latency: one write at a time, every stream listening.
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    Connection c(port);
    for (int i = 0; i < events; ++i) {
      {
        std::lock_guard lock(ackMutex);
        sent[i] = Clock::now();
      }
      auto r = c.request("PUT", "/bench/room/v.json", "{\"seq\":" + std::to_string(i) + "}");
      const auto t = Clock::now();
      if (r.status != 200) break;
      std::lock_guard lock(ackMutex);
      ack[i] = t;
    }
    writing = false;
  });
  const auto latencyDeadline = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < latencyDeadline &&
         (writing || std::any_of(lastSeq.begin(), lastSeq.end(), [&](int s) { return s < events - 1; })))
    pump(100);
  writer.join();
  std::vector<double> latencies, fromSend;
  std::size_t missing = 0;
  for (std::size_t s = 0; s < fds.size(); ++s)
    for (int i = 0; i < events; ++i) {
      if (received[s].size() <= static_cast<std::size_t>(i) || received[s][static_cast<std::size_t>(i)] == Clock::time_point{}) {
        ++missing;
        continue;
      }
      const auto at = received[s][static_cast<std::size_t>(i)];
      latencies.push_back(std::chrono::duration<double, std::milli>(at - ack[i]).count());
      fromSend.push_back(std::chrono::duration<double, std::milli>(at - sent[i]).count());
    }
  // Negative values: the event reached a subscriber before the writer read its answer.
  const double p50 = percentile(latencies, 0.50), p99 = percentile(latencies, 0.99);
  std::printf("ack -> event over %zu deliveries (%d writes x %zu streams, %zu missing): p50 %.3f ms, p99 %.3f ms\n",
              latencies.size(), events, fds.size(), missing, p50, p99);
  std::printf("write sent -> event (includes the fsync): p50 %.3f ms, p99 %.3f ms\n", percentile(fromSend, 0.5),
              percentile(fromSend, 0.99));

  // 3. Throughput: concurrent writers, distinct locations, streams still open.
  std::atomic<long> acked{0};
  std::vector<std::thread> pool;
  const auto stopAt = Clock::now() + std::chrono::seconds(seconds);
  for (int w = 0; w < writers; ++w)
    pool.emplace_back([&, w] {
      Connection c(port);
      for (long i = 0; Clock::now() < stopAt; ++i) {
        auto r = c.request("PUT", "/bench/load/" + std::to_string(w) + "/" + std::to_string(i % 1000) + ".json",
                           "{\"coins\":" + std::to_string(i) + "}");
        if (r.status != 200) break;
        ++acked;
      }
    });
  for (auto& t : pool) t.join();
  std::printf("sustained: %ld acknowledged writes in %d s from %d connections = %.0f writes/s (each on disk before its ack)\n",
              acked.load(), seconds, writers, static_cast<double>(acked.load()) / seconds);

  for (int fd : fds) ::close(fd);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}

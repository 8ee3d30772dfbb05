/*
 * Runs tavu-db as a child process with its output on pipes. Both users launch through
 * spawnProcess(): TestServer reads the port from the server's output and keeps the process until
 * it is stopped, while runTavuDb() collects both outputs and waits for the exit. A positive pid_
 * is a child still to be waited for, and a port_ of zero means no usable server.
 */
#include "test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

extern char** environ;

namespace tavudb::test {
namespace {

}  // namespace

pid_t spawnProcess(const std::string& binary, const std::vector<std::string>& args, int* outFd, int* errFd) {
    int out[2], err[2];
    // Close-on-exec keeps the raw pipe ends out of the child; the dup2 actions below leave it only
    // descriptors 1 and 2.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    std::string program = binary;
    argv.push_back(program.data());
    // argv needs writable char pointers, so they point into local copies that outlive the
    // posix_spawn call.
    std::vector<std::string> copy = args;
    for (auto& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    // The parent must give up its write ends, or reading the pipes would not reach end of file
    // after the child exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    *outFd = out[0];
    *errFd = err[0];
    return pid;
}

namespace {

pid_t spawn(const std::vector<std::string>& args, int* outFd, int* errFd) {
    return spawnProcess(TAVU_DB_BINARY, args, outFd, errFd);
}

std::string drain(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<std::size_t>(n));
    return s;
}

}  // namespace

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tavudb-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place; if it fails, path_ stays empty and the
    // destructor removes nothing.
    if (::mkdtemp(templ.data()))
        path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ec);
}

TestServer::TestServer(const std::string& dataDir, std::vector<std::string> extraArgs) {
    // Open rules unless the test names its own (a later --rules wins).
    std::vector<std::string> args{
        "--port", "0", "--data", dataDir, "--no-seed", "--rules", TAVU_DB_SCENARIO_RULES};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int errFd = -1;
    pid_ = spawn(args, &outFd_, &errFd);
    if (pid_ < 0)
        return;
    // stderr is read only if the server dies: merge it into the output then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    static const std::regex ready("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{outFd_, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            continue;
        char buf[1024];
        ssize_t n = ::read(outFd_, buf, sizeof buf);
        if (n <= 0)
            break;
        output_.append(buf, static_cast<std::size_t>(n));
        std::smatch m;
        // The line break is required because a read can end inside the number: with ":80" now and
        // "81\n" next, port 80 would be taken.
        if (std::regex_search(output_, m, ready) &&
            output_.find('\n', static_cast<std::size_t>(m.position())) != std::string::npos) {
            port_ = static_cast<unsigned short>(std::stoi(m[1]));
            break;
        }
    }
    if (port_ == 0) {
        ::kill(pid_, SIGKILL);
        // drain() reads to end of file, which a live server would hold back, so the kill has to
        // come first.
        output_ += drain(errFd);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ::close(errFd);  // the server's later complaints go nowhere; writes to it are ignored
}

TestServer::~TestServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        ::close(outFd_);
}

void TestServer::kill9() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Clearing the pid keeps the destructor from signalling a process number that the system may
    // have reused.
    pid_ = -1;
    port_ = 0;
}

int TestServer::stop() {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    port_ = 0;
    // A death by signal is reported as 128 plus its number, so SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int runTavuDb(const std::vector<std::string>& args, std::string* out, std::string* err) {
    int outFd = -1, errFd = -1;
    pid_t pid = spawn(args, &outFd, &errFd);
    if (pid < 0)
        return -1;
    // Read both pipes to their ends; the outputs here are small.
    std::string o, e;
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    // Both pipes are polled together, since a child blocked on one full pipe would not close the
    // other. The loop also ends after 30 seconds without output.
    while (open > 0 && ::poll(fds, 2, 30000) > 0) {
        for (auto& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            ssize_t n = ::read(f.fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(f.fd);
                // poll ignores negative descriptors, so a finished pipe drops out of the set.
                f.fd = -1;
                --open;
            } else {
                (f.fd == outFd ? o : e).append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out)
        *out = o;
    if (err)
        *err = e;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tavudb::test

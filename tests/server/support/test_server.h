// Starts a real tavu-db as a child process on a free loopback port with its own
// temporary data folder, and stops it (gently, or with SIGKILL).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavudb::test {

// Where the build put the server and where the checkout keeps its data, read
// from one generated source: a path compiled into every test's command line
// would make each checkout compile the tests anew instead of reusing the
// compiler cache.
const char* tavuDbBinaryPath();
const char* scenariosPath();
const char* scenarioRulesPath();
const char* regressionsPath();
const char* seedDirPath();
const char* shippedRulesPath();

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class TestServer {
public:
    // Starts tavu-db with --port 0 --data `dataDir` --no-seed, the open rules of
    // the protocol scenarios and `extraArgs` (which may pass --seed DIR or
    // --rules FILE instead).
    TestServer(const std::string& dataDir, std::vector<std::string> extraArgs = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool running() const { return port_ != 0; }
    unsigned short port() const { return port_; }
    // What the server printed before it was ready (for failure messages).
    const std::string& output() const { return output_; }

    void kill9();
    // SIGTERM and wait; returns the exit status.
    int stop();

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    unsigned short port_ = 0;
    std::string output_;
};

// Starts `binary` with `args`, its standard output and error on the two pipes
// returned; -1 on failure.
pid_t spawnProcess(const std::string& binary, const std::vector<std::string>& args, int* outFd, int* errFd);

// Runs tavu-db to completion with `args`; returns the exit code, fills `out`/`err`.
int runTavuDb(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr);

}  // namespace tavudb::test

#define TAVU_DB_BINARY (::tavudb::test::tavuDbBinaryPath())
#define TAVU_DB_SCENARIOS (::tavudb::test::scenariosPath())
#define TAVU_DB_SCENARIO_RULES (::tavudb::test::scenarioRulesPath())
#define TAVU_DB_REGRESSIONS (::tavudb::test::regressionsPath())
#define TAVU_DB_SEED_DIR (::tavudb::test::seedDirPath())
#define TAVU_DB_RULES (::tavudb::test::shippedRulesPath())

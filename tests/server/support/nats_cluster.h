// Three real nats-server processes with JetStream on free loopback ports, in a
// temporary folder, routed into one cluster and taking clients with a token
// only; and the arguments that make a tavu-db a front-end of it. Servers can be killed and started again on the
// same ports and store folders. Readiness is polled, never slept for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_server.h"

namespace tavudb::test {

// Where nats-server is ("" when the build found none).
const char* natsServerPath();

class NatsCluster {
public:
    explicit NatsCluster(int servers = 3);
    ~NatsCluster();
    NatsCluster(const NatsCluster&) = delete;
    NatsCluster& operator=(const NatsCluster&) = delete;

    // Every server answers and JetStream has its leader.
    bool ready() const { return ready_; }
    // What went wrong while starting (for failure messages).
    const std::string& problem() const { return problem_; }
    // "nats://127.0.0.1:P1,nats://127.0.0.1:P2,..."
    std::string urls() const;
    // --cluster, the NATS token file, the shared signing key and short
    // timeouts for a tavu-db front-end, then `extra`.
    std::vector<std::string> frontEndArgs(std::vector<std::string> extra = {}) const;

    void kill9(int server);
    // Starts a killed server again; true once it answers and JetStream is up.
    bool restart(int server);
    // The first sequence the stream `name` still holds (0 when unknown), as a
    // running server's monitoring page reports it.
    std::uint64_t firstLogSeq(const std::string& name) const;
    // Waits until every running server reports JetStream healthy; false at
    // once when one of them exits.
    bool waitHealthy(std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    struct Node {
        pid_t pid = -1;
        unsigned short port = 0, routePort = 0, monitorPort = 0;
        std::string config;
    };
    void configure(int attempt);  // new ports and config files
    bool start(Node& node);
    bool healthy(const Node& node) const;

    TempDir dir_;
    std::vector<Node> nodes_;
    std::string keyFile_, tokenFile_;
    bool ready_ = false;
    std::string problem_;
};

}  // namespace tavudb::test

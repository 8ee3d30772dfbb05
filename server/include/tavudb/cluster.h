// Cluster mode: the write log of a replicated Database is a JetStream stream
// that several front-ends share. Each front-end applies the stream in order to
// its own tree and serves reads and streams from it; writes are appended to the
// stream and answered once JetStream has stored them on a quorum.
//
// Writes are evaluated against the tree at applied sequence S and published
// with "expected last sequence S": a record lands only on the state it was
// evaluated on. When another front-end got there first, the batch is taken back
// from the tree, the front-end catches up and evaluates it again. Writes that
// arrive while a publish is under way go out together in the next record.
// Reads wait until the tree holds the stream's last sequence as JetStream
// reported it after the read arrived.
//
// Stream layout: "<stream>" holds subject "<stream>.log" (records: JSON arrays
// of operations) and republishes each stored record to "<stream>.applied";
// "<stream>-snapshots" holds snapshots of the tree as chunks under
// "<stream>.snapshot.<id>" and their heads under "<stream>.snapshot-head";
// the key-value bucket "<stream>-accounts" holds the sign-in accounts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavudb/auth.h"
#include "tavudb/database.h"
#include "tavudb/handler.h"

namespace tavudb {

struct ClusterOptions {
    std::vector<std::string> servers;  // nats://HOST:PORT
    std::string stream = "tavu";
    // The NATS servers' authorization token (empty: none).
    std::string token;
    int replicas = 3;
    // How long a publish or a request to JetStream may take before it fails.
    std::chrono::milliseconds timeout{5000};
    // How long open() keeps trying to reach JetStream and its stream.
    std::chrono::milliseconds startTimeout{30000};
    // Log bytes after which the front-end that wrote them stores a snapshot.
    std::uint64_t snapshotBytes = 64ull << 20;
    // Runs a function on the database's thread (for example asio::post).
    std::function<void(std::function<void()>)> post;
};

// "tavu", "game-1": letters, digits, '-' and '_' (a JetStream stream name that
// is also a subject token).
bool isValidStreamName(const std::string& name);

class Cluster : public Sequencer {
public:
    // Connects, creates the streams if they are missing and brings `db` (opened
    // replicated, empty) up to the stream's last record, from the newest
    // snapshot on. Blocks. `db` must outlive the cluster.
    static Result<std::unique_ptr<Cluster>> open(ClusterOptions options, Database& db);
    ~Cluster() override;
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    // True when the stream had never held a record when opened.
    bool wasEmpty() const;
    // Runs `fill` (writes to the database) and stores its writes as the
    // stream's first record, unless another front-end wrote one first (then
    // they are dropped and that front-end's data is applied). Blocks; call it
    // before serving.
    Status seedIfEmpty(const std::function<bool(Database&)>& fill);

    // The accounts every front-end shares (valid while the cluster is).
    AccountLedger& accounts();

    // Sequencer: called on the database's thread only.
    void read(std::function<Response()> run, std::function<void(Response)> send) override;
    void write(std::function<Response()> run, std::size_t bytes, std::function<void(Response)> send) override;

    // Stops the worker threads; writes still waiting get 503. On the database's thread.
    void stop();

    struct Impl;

private:
    explicit Cluster(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavudb

// What tavu-db asks of JetStream, over Debian's NATS C client: one connection
// that reconnects on its own, streams, publishes with an expected last
// sequence, messages by sequence, purges and one plain subscription. Every call
// blocks for at most the timeout given to connect(); safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavudb/result.h"

namespace tavudb::cluster {

struct StreamSpec {
    std::string name;
    std::vector<std::string> subjects;
    int replicas = 3;
    // Each stored message is also sent to `republishTo` (empty: not at all).
    std::string republishFrom, republishTo;
};

struct PublishResult {
    enum class Outcome { Stored, WrongLastSequence, Failed };
    Outcome outcome = Outcome::Failed;
    std::uint64_t seq = 0;
    std::string error;
};

struct StreamState {
    std::uint64_t firstSeq = 0;
    std::uint64_t lastSeq = 0;
    // Every replica is up and holds every message the leader has.
    bool replicasCurrent = false;
};

struct StoredMessage {
    std::uint64_t seq = 0;
    std::string data;
};

class JetStream {
public:
    // Called with each message of the subscription and its stream sequence
    // (0 if it carries none), on a thread of the client library.
    using MessageFn = std::function<void(std::uint64_t seq, std::string data)>;

    // Connects to any of `servers` (with `token`, unless empty), trying until
    // `connectFor` has passed. `onReconnect` runs (on a library thread) after
    // each reconnection.
    static Result<std::unique_ptr<JetStream>> connect(const std::vector<std::string>& servers,
                                                      const std::string& token, std::chrono::milliseconds timeout,
                                                      std::chrono::milliseconds connectFor,
                                                      std::function<void()> onReconnect);
    ~JetStream();
    JetStream(const JetStream&) = delete;
    JetStream& operator=(const JetStream&) = delete;

    // Creates the stream unless it exists already.
    Status ensureStream(const StreamSpec& spec);
    // Appends `data` at `subject`. With `expectLastSeq`, only if the stream's
    // last sequence is that number (0: only if `subject` has no message yet).
    // With `msgId`, a message with the same id stored in the last two minutes
    // is not stored again: its sequence is the answer. `wait` (0: the
    // connection's timeout) bounds the wait for JetStream's answer.
    PublishResult publish(const std::string& subject, const std::string& data,
                          std::optional<std::uint64_t> expectLastSeq = std::nullopt, const std::string& msgId = {},
                          std::chrono::milliseconds wait = {});
    // Appends `data` at `subject` only if the newest message at `subject` is
    // the stream's message `lastSubjectSeq` (0: only if `subject` has none).
    PublishResult publishAfter(const std::string& subject, const std::string& data, std::uint64_t lastSubjectSeq);
    Result<StreamState> state(const std::string& stream);
    // The message at `seq`, or nullopt when the stream no longer holds it.
    Result<std::optional<StoredMessage>> get(const std::string& stream, std::uint64_t seq);
    // The newest message at `subject`, or nullopt when there is none.
    Result<std::optional<StoredMessage>> last(const std::string& stream, const std::string& subject);
    // Removes the messages before `beforeSeq` (of `subject` only, unless empty).
    Status purge(const std::string& stream, const std::string& subject, std::uint64_t beforeSeq);
    // Delivers every message sent to `subject` to `onMessage` from now on.
    Status subscribe(const std::string& subject, MessageFn onMessage);
    // Opens the key-value bucket `name`, creating it if it is missing.
    Status ensureBucket(const std::string& name, int replicas);
    // The value of `key` in the bucket, or nullopt when it has none.
    Result<std::optional<std::string>> bucketGet(const std::string& key);
    // Stores `value` at `key` unless it has a value already (then false).
    Result<bool> bucketCreate(const std::string& key, const std::string& value);
    // The largest message the servers take.
    std::size_t maxPayload() const;

    struct Handles;

private:
    explicit JetStream(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> h_;
};

}  // namespace tavudb::cluster

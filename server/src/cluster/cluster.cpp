/*
 * Keeps the trees of several front-ends in step through one JetStream log. A batch of writes runs
 * on the local tree, is published as one record that names the sequence the tree stood at, and is
 * committed once the stream has stored it. A reader thread follows the log and passes records and
 * barrier answers through options.post to the database's thread, where settle() applies them,
 * answers reads and starts the next batch. Two workers do the slow publishing and the snapshots
 * that let the log be shortened. open() must bring the tree up to the log before these threads
 * start, and stop() joins them before the state they share goes away.
 */
#include "tavudb/cluster.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "jetstream.h"

namespace tavudb {
namespace cluster {

constexpr auto kCheckInterval = std::chrono::seconds(1);  // a lost republish is found this late at most
constexpr std::size_t kPayloadMargin = 4096;              // headers and framing of one message
constexpr auto kRetryPause = std::chrono::milliseconds(50);  // between questions JetStream could not answer

void warn(const std::string& text) {
    std::cerr << "tavu-db: cluster: " << text << std::endl;
}

Response unavailable(const std::string& why) {
    return errorResponse(503, "Service unavailable: the cluster cannot store writes now (" + why + ")");
}

// One thread running the functions given to it, in order.
class Worker {
public:
    Worker() : thread_([this] { run(); }) {}
    ~Worker() { stop(); }
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
        wake_.notify_one();
    }
    // Waits for the function now running, if there is one, but drops those still queued. A second
    // call finds nothing to join. It must not be called from a posted function, because a thread
    // cannot join itself.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Tested before the queue is looked at, so a stop wins over waiting work.
            if (stopping_)
                return;
            auto fn = std::move(queue_.front());
            queue_.pop_front();
            // The function runs without the lock, so post() does not block behind a publish that
            // may take seconds.
            lock.unlock();
            fn();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    // Declared last: run() starts in the constructor and needs the mutex, the queue and the flag
    // to exist already.
    std::thread thread_;
};

// What the log holds from some sequence on: a record, or a snapshot that
// replaces everything up to its sequence.
struct Delivery {
    // For a snapshot this is the last log sequence it covers, so the next record to apply is seq +
    // 1.
    std::uint64_t seq = 0;
    std::string data;
    bool snapshot = false;
};

// Stream and subject names derived from one stream name. For "main" the log is "main" with subject
// "main.log", and the snapshots go to "main-snapshots" under "main.snapshot-head" and
// "main.snapshot.<id>".
struct Names {
    std::string log, logSubject, applied, snapshots, snapshotHead, snapshotChunks, accounts;
    explicit Names(const std::string& stream)
        : log(stream),
          logSubject(stream + ".log"),
          applied(stream + ".applied"),
          snapshots(stream + "-snapshots"),
          snapshotHead(stream + ".snapshot-head"),
          snapshotChunks(stream + ".snapshot"),
          accounts(stream + "-accounts") {}
};

// The newest snapshot, or nullopt when none was ever stored.
Result<std::optional<Delivery>> loadSnapshot(JetStream& js, const Names& names) {
    auto head = js.last(names.snapshots, names.snapshotHead);
    if (!head)
        return head.error();
    if (!*head)
        return std::optional<Delivery>();
    // The head is the JSON that storeSnapshot() writes: the log sequence, the total bytes, the
    // chunk subject, and the chunks' sequences in the snapshot stream.
    auto parsed = parseJson((*head)->data);
    if (!parsed || !parsed->is_object() || !(*parsed)["seq"].is_number_unsigned() ||
        !(*parsed)["chunks"].is_array())
        return Error{500, "the newest snapshot head of " + names.snapshots + " is not understood"};
    Delivery d;
    d.seq = (*parsed)["seq"].get<std::uint64_t>();
    d.snapshot = true;
    for (const auto& chunk : (*parsed)["chunks"]) {
        // Chunks are fetched one by one by sequence, in the order the head lists them. An entry
        // that is not a number is treated like a missing chunk.
        auto piece = chunk.is_number_unsigned() ? js.get(names.snapshots, chunk.get<std::uint64_t>())
                                                : Result<std::optional<StoredMessage>>(std::nullopt);
        if (!piece)
            return piece.error();
        // This can happen in normal running: another front-end may store a newer snapshot and
        // purge these chunks after the head was read here.
        if (!*piece)
            return Error{503, "a chunk of the snapshot at " + std::to_string(d.seq) + " is missing"};
        d.data += (*piece)->data;
    }
    // The byte count guards against a text put together from the wrong pieces. A head without
    // "bytes" counts as 0, so it passes only with an empty text.
    if (d.data.size() != (*parsed).value("bytes", std::uint64_t(0)))
        return Error{500, "the snapshot at " + std::to_string(d.seq) + " is incomplete"};
    return std::optional<Delivery>(std::move(d));
}

}  // namespace cluster

using namespace cluster;

// Accepts 1 to 64 letters, digits, hyphens and underscores. Dots, spaces and wildcards are refused
// because the name becomes the first token of the NATS subjects.
bool isValidStreamName(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

// The fields of the database's thread have no lock, so they may be touched only there or while
// nothing else runs. What other threads hand to the reader goes through readerMutex.
struct Cluster::Impl {
    // run may be called more than once, after a conflict or when a batch was too large, so it must
    // have no effect beyond the pending changes and its reply.
    struct WriteJob {
        std::function<Response()> run;
        std::function<void(Response)> send;
        std::size_t bytes = 0;
        // Ran on a tree known to be fresh for it: a refusal may be sent as it is.
        bool fresh = false;
        // The applied sequence the reply was computed on. If the tree still stands there later,
        // the reply still holds.
        std::uint64_t ranAt = 0;
        // A refusal is held back until the tree has applied the log up to here.
        std::uint64_t needSeq = 0;
        Response reply;
    };
    struct ReadJob {
        std::function<Response()> run;
        std::function<void(Response)> send;
        std::uint64_t needSeq = 0;
        std::chrono::steady_clock::time_point came = std::chrono::steady_clock::now();
    };

    ClusterOptions options;
    Names names;
    Database& db;
    std::unique_ptr<JetStream> js;
    // Set from the first state of the log that open() manages to read, not from later tries.
    bool wasEmpty = false;
    // Limits both a log record and one chunk of a snapshot. open() replaces it with a value taken
    // from the server's payload limit.
    std::size_t maxRecord = 1u << 20;

    // --- The database's thread ---
    std::deque<WriteJob> writes;        // waiting for a batch
    std::vector<WriteJob> batch;        // being published
    // While this is true the batch's pending changes are on the tree, so nothing else may be
    // applied to it or read from it.
    bool publishing = false;
    // With 41 here, a refusal by the stream means that record 42 belongs to another front-end.
    std::uint64_t batchBase = 0;        // the applied sequence the batch was evaluated on
    std::size_t batchLimit = 0;         // 1 after a batch too large for one message
    std::deque<Delivery> remote;        // from the log, not applied yet
    std::vector<ReadJob> readsWaiting;  // need a barrier asked after they came
    std::vector<ReadJob> readsAsked;
    std::vector<ReadJob> readsReady;
    // Refused writes take the same path as reads: waiting for a barrier, asked, then ready once
    // the needed sequence is applied.
    std::vector<WriteJob> refusedWaiting, refusedAsked, refusedReady;
    bool catchUpWaiting = false, catchUpAsked = false;
    // No batch starts before the applied sequence reaches this. It is raised after a lost race for
    // the next sequence.
    std::uint64_t catchUpTo = 0;
    // Only one barrier is on its way at a time. Later requests gather in the waiting lists and
    // share the next one.
    bool barrierAsked = false;
    std::uint64_t bytesSinceSnapshot = 0;
    bool stopped = false;
    // Message ids of this front-end's records: a random prefix and a count.
    std::string recordPrefix;
    std::uint64_t recordCount = 0;

    // --- The reader thread: follows the log ---
    std::mutex readerMutex;
    std::condition_variable readerWake;
    std::deque<StoredMessage> live;  // republished records
    int barriersWanted = 0;
    bool checkWanted = true;  // look for records missed while not subscribed
    bool readerStopping = false;
    std::uint64_t fetched = 0;  // reader's own: records delivered up to here
    std::thread reader;

    std::unique_ptr<Worker> publisher, snapshotter;

    // Passes account lookups straight to the key-value bucket, past the log and the tree. js is
    // set at the end of open(), so the ledger cannot be used before that.
    struct Ledger final : AccountLedger {
        JetStream* js = nullptr;
        Result<std::optional<std::string>> get(const std::string& key) override { return js->bucketGet(key); }
        Result<bool> create(const std::string& key, const std::string& value) override {
            return js->bucketCreate(key, value);
        }
    } ledger;

    Impl(ClusterOptions o, Database& d) : options(std::move(o)), names(options.stream), db(d) {
        // The prefix keeps ids apart between front-ends and between runs. JetStream drops a
        // message whose id it has seen recently, so a repeated id would lose a write.
        std::random_device random;
        recordPrefix = std::to_string(random()) + std::to_string(random()) + "-";
    }

    // ---------------------------------------------------------------- reader

    void readerLoop() {
        // Each round takes the wishes out under the lock, talks to JetStream without it, and posts
        // the result. The subscription callback therefore does not wait for a network call.
        std::unique_lock lock(readerMutex);
        for (;;) {
            // False means that the interval passed with nothing wanted, which then leads to a
            // check of its own.
            const bool woken = readerWake.wait_for(lock, kCheckInterval, [&] {
                return readerStopping || !live.empty() || barriersWanted > 0 || checkWanted;
            });
            if (readerStopping)
                return;
            std::deque<StoredMessage> messages = std::move(live);
            live.clear();
            // Taken before the stream is asked below, so the answer is newer than the requests
            // behind these barriers. One that comes later raises the count again and gets another
            // round.
            const int barriers = std::exchange(barriersWanted, 0);
            const bool check = std::exchange(checkWanted, false) || barriers > 0 || !woken;
            lock.unlock();

            std::vector<Delivery> out;
            for (auto& m : messages) {
                // fill() may have fetched this record before its republished copy was handled.
                if (m.seq <= fetched)
                    continue;
                // With fetched at 7 and a live record 10, fill() gets 8 and 9 first, so the tree
                // sees no gap.
                if (m.seq > fetched + 1 && !fill(m.seq - 1, out))
                    break;  // the next check fetches the rest
                out.push_back(Delivery{m.seq, std::move(m.data), false});
                fetched = m.seq;
            }
            std::optional<std::uint64_t> last;
            if (check) {
                // last is set only when the records up to it were fetched too. A barrier thus
                // names no sequence that this front-end has yet to find.
                auto st = js->state(names.log);
                if (st && fill(st->lastSeq, out))
                    last = st->lastSeq;
                else if (barriers > 0)  // asked again at once: not faster than this
                    std::this_thread::sleep_for(kRetryPause);
            }
            // Records and barrier travel in one function, records first, so the waiting reads can
            // usually be served as soon as the barrier is handled.
            if (!out.empty() || barriers > 0)
                options.post([this, out = std::move(out), barriers, last]() mutable {
                    onDelivered(std::move(out));
                    if (barriers > 0)
                        onBarrier(last);
                });
            lock.lock();
        }
    }

    // Fetches the records after `fetched` up to `target`; a purged stretch is
    // replaced by the newest snapshot.
    bool fill(std::uint64_t target, std::vector<Delivery>& out) {
        // On failure, out keeps what was fetched and fetched has already moved past it, so the
        // caller must still use out or those records are lost to the tree.
        while (fetched < target) {
            auto m = js->get(names.log, fetched + 1);
            if (!m)
                return false;
            if (*m) {
                out.push_back(Delivery{fetched + 1, std::move((*m)->data), false});
                ++fetched;
                continue;
            }
            auto snap = loadSnapshot(*js, names);
            // A snapshot at or below fetched would not move the loop forward. With fetched at 4,
            // record 5 purged and a snapshot at 20, the loop goes on with record 21.
            if (!snap || !*snap || (*snap)->seq <= fetched) {
                warn("record " + std::to_string(fetched + 1) + " is gone and no snapshot covers it");
                return false;
            }
            fetched = (*snap)->seq;
            out.push_back(std::move(**snap));
        }
        return true;
    }

    void onLive(std::uint64_t seq, std::string data) {
        std::lock_guard lock(readerMutex);
        live.push_back(StoredMessage{seq, std::move(data)});
        readerWake.notify_one();
    }

    // Only sets a flag, so a call made before the reader thread exists is kept for its first
    // round.
    void wantCheck() {
        std::lock_guard lock(readerMutex);
        checkWanted = true;
        readerWake.notify_one();
    }

    // ------------------------------------------------------ database's thread

    void askBarrier() {
        // A request that comes while a barrier is out must not join it: the stream may have been
        // asked before a write that this request has to see.
        if (barrierAsked || stopped)
            return;
        if (readsWaiting.empty() && refusedWaiting.empty() && !catchUpWaiting)
            return;
        barrierAsked = true;
        readsAsked = std::move(readsWaiting);
        readsWaiting.clear();
        refusedAsked = std::move(refusedWaiting);
        refusedWaiting.clear();
        catchUpAsked = std::exchange(catchUpWaiting, false);
        std::lock_guard lock(readerMutex);
        ++barriersWanted;
        readerWake.notify_one();
    }

    // JetStream's last sequence as it was after the asked requests came
    // (nullopt: it could not be asked).
    void onBarrier(std::optional<std::uint64_t> last) {
        barrierAsked = false;
        // While JetStream elects a leader it cannot be asked: reads ask again
        // for a while, then are served from what this front-end has.
        const auto patience = 2 * options.timeout;
        const auto now = std::chrono::steady_clock::now();
        // With an answer, a read waits until the tree has reached that sequence. With a timeout of
        // 5 s, a read without an answer asks again until it is 10 s old, and then gets needSeq 0,
        // which is met at once.
        for (auto& r : readsAsked) {
            if (!last && now - r.came < patience) {
                readsWaiting.push_back(std::move(r));
                continue;
            }
            r.needSeq = last.value_or(0);
            readsReady.push_back(std::move(r));
        }
        readsAsked.clear();
        // Refusals do not ask again. Without an answer they are ready at once, and settle() sends
        // them or runs them anew.
        for (auto& w : refusedAsked) {
            w.needSeq = last.value_or(0);
            refusedReady.push_back(std::move(w));
        }
        refusedAsked.clear();
        if (std::exchange(catchUpAsked, false)) {
            if (last) {
                catchUpTo = std::max(catchUpTo, *last);
            } else {
                // Dropping the mark lets later writes try again instead of waiting for a sequence
                // nobody can confirm. The publish still names its base, so a stale tree cannot
                // slip a record in.
                catchUpTo = 0;
                failWrites("the log cannot be reached");
            }
        }
        // Takes up the reads put back above and whatever came in the meantime. The reader's pause
        // keeps this cycle from spinning.
        askBarrier();
        settle();
    }

    void onDelivered(std::vector<Delivery> out) {
        for (auto& d : out)
            remote.push_back(std::move(d));
        settle();
    }

    void failWrites(const std::string& why) {
        // The queue is emptied before the replies go out, so a callback that adds a write does not
        // change the list being walked.
        std::deque<WriteJob> failed = std::move(writes);
        writes.clear();
        for (auto& w : failed)
            w.send(unavailable(why));
    }

    // Applies what came from the log and answers what waited for it; then the
    // next batch of writes. Nothing happens while a batch is on the tree.
    void settle() {
        // A foreign record applied over pending changes would mix the two. What arrives now stays
        // in remote until onPublished() calls this again.
        if (publishing || stopped)
            return;
        while (!remote.empty()) {
            Delivery d = std::move(remote.front());
            remote.pop_front();
            // This front-end's own records come back through the log as well. commitPending() has
            // already counted them, so they are skipped here, as are duplicates.
            if (d.seq <= db.appliedSeq())
                continue;
            if (d.snapshot) {
                if (Status s = db.loadSnapshot(d.seq, d.data); !s)
                    warn(s.error().message);
                bytesSinceSnapshot = 0;
                continue;
            }
            if (d.seq != db.appliedSeq() + 1)
                warn("record " + std::to_string(d.seq) + " skips ahead of " + std::to_string(db.appliedSeq()));
            if (Status s = db.applyRecord(d.seq, d.data); !s) {
                warn(s.error().message);
                continue;
            }
            noteLogBytes(d.data.size(), false);
        }
        const std::uint64_t applied = db.appliedSeq();
        auto ready = [applied](const auto& job) { return job.needSeq <= applied; };
        // Jobs still waiting move to the front and ready ones to the back, each group in its old
        // order. With 9 applied, needs of 8, 12 and 9 become 12, then 8 and 9 to serve.
        auto readsNow = std::stable_partition(readsReady.begin(), readsReady.end(),
                                              [&](const ReadJob& r) { return !ready(r); });
        std::vector<ReadJob> serve(std::make_move_iterator(readsNow), std::make_move_iterator(readsReady.end()));
        readsReady.erase(readsNow, readsReady.end());
        for (auto& r : serve)
            r.send(r.run());

        auto refusedNow = std::stable_partition(refusedReady.begin(), refusedReady.end(),
                                                [&](const WriteJob& w) { return !ready(w); });
        std::vector<WriteJob> again(std::make_move_iterator(refusedNow),
                                    std::make_move_iterator(refusedReady.end()));
        refusedReady.erase(refusedNow, refusedReady.end());
        // Walking backwards while pushing to the front keeps the order of arrival: refusals A and
        // B with C in the queue give A, B, C.
        for (auto it = again.rbegin(); it != again.rend(); ++it) {
            if (it->ranAt == applied) {
                it->send(std::move(it->reply));  // nothing changed since it was refused
            } else {
                // The tree now holds what the barrier asked for, so a second refusal may be sent
                // without another barrier. Otherwise a refused write could circle for as long as
                // others keep writing.
                it->fresh = true;
                writes.push_front(std::move(*it));
            }
        }
        if (applied >= catchUpTo) {
            startBatch();
        } else if (!writes.empty() && !catchUpAsked) {
            // A race was lost and the winner's record is not here yet, so the stream is asked how
            // far the log goes.
            catchUpWaiting = true;
            askBarrier();
        }
    }

    void startBatch() {
        // Goes round again when a batch changed nothing or was too large, and ends once a record
        // is with the publisher or no write is left.
        while (!writes.empty() && !publishing && !stopped) {
            const std::uint64_t base = db.appliedSeq();
            std::vector<WriteJob> jobs;
            std::size_t bytes = 0;
            // The first write is taken whatever its size, others only up to half of maxRecord,
            // because the record's real size is known only after running them. With a limit of
            // 1048576, writes of 300000 and 200000 bytes go together and one of 100000 waits.
            while (!writes.empty() &&
                   (jobs.empty() || (bytes + writes.front().bytes <= maxRecord / 2 &&
                                     (batchLimit == 0 || jobs.size() < batchLimit)))) {
                bytes += writes.front().bytes;
                jobs.push_back(std::move(writes.front()));
                writes.pop_front();
            }
            batchLimit = 0;
            // The jobs run one after another on the same tree, and their changes form a single
            // record. The replies are held back until the outcome is known.
            for (auto& job : jobs) {
                job.reply = job.run();
                job.ranAt = base;
            }
            if (!db.hasPending()) {
                // Only refusals (or writes that change nothing): they read the
                // tree, so they need it as fresh as a read does.
                for (auto& job : jobs) {
                    if (job.fresh)
                        job.send(std::move(job.reply));
                    else
                        refusedWaiting.push_back(std::move(job));
                }
                askBarrier();
                continue;
            }
            std::string record = db.pendingRecord();
            if (record.size() > maxRecord) {
                // The changes leave the tree before anything is tried again. A single write that
                // is too large can never fit, but several are put back in order and the first is
                // tried alone.
                db.discardPending();
                if (jobs.size() == 1) {
                    jobs.front().send(errorResponse(
                        413, "Write too large for the cluster's log: at most " + std::to_string(maxRecord) +
                                 " bytes of JSON"));
                } else {
                    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
                        writes.push_front(std::move(*it));
                    batchLimit = 1;
                }
                continue;
            }
            // Set before the record is handed over. From here until onPublished() the tree stays
            // as it is.
            publishing = true;
            batchBase = base;
            batch = std::move(jobs);
            const std::string msgId = recordPrefix + std::to_string(++recordCount);
            publisher->post([this, record = std::move(record), base, msgId] {
                PublishResult r = publishRecord(record, base, msgId);
                // The outcome returns to the database's thread, because commit, discard and the
                // job lists belong there.
                options.post([this, r, size = record.size()] { onPublished(r, size); });
            });
        }
    }

    // On the publisher thread. A leader election after a NATS server failed
    // takes a few seconds: the record is offered again (the same message id,
    // so it is stored at most once) until the timeout has passed.
    PublishResult publishRecord(const std::string& record, std::uint64_t base, const std::string& msgId) {
        const auto deadline = std::chrono::steady_clock::now() + options.timeout;
        // A quarter of the timeout, but at least 100 ms: 5000 ms gives tries of 1250 ms.
        const auto attempt = std::max(options.timeout / 4, std::chrono::milliseconds(100));
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            PublishResult r = js->publish(names.logSubject, record, base, msgId,
                                          std::max(std::min(attempt, left), std::chrono::milliseconds(1)));
            // Once no more than one attempt's time was left, this was the last try. If each try
            // uses its full time, 5000 ms is cut to 3700, 2400 and 1100, and the fourth result is
            // returned whatever it is.
            if (r.outcome != PublishResult::Outcome::Failed || left <= attempt)
                return r;
            std::this_thread::sleep_for(kRetryPause);
        }
    }

    void onPublished(const PublishResult& r, std::size_t size) {
        publishing = false;
        std::vector<WriteJob> jobs = std::move(batch);
        batch.clear();
        switch (r.outcome) {
            case PublishResult::Outcome::Stored:
                // Committed before the replies, so the local tree already holds the write when its
                // client hears of it.
                db.commitPending(r.seq);
                // The record was stored right after its base, so the tree was the newest when the
                // jobs ran. Refusals that shared the batch are therefore as good as fresh and need
                // no barrier.
                for (auto& job : jobs)
                    job.send(std::move(job.reply));
                noteLogBytes(size, true);
                break;
            case PublishResult::Outcome::WrongLastSequence:
                // Another front-end wrote first: catch up and evaluate again.
                db.discardPending();
                // Put back in their old order, ahead of newer writes. They lose their fresh mark
                // because the tree they ran on was behind the log.
                for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
                    it->fresh = false;
                    writes.push_front(std::move(*it));
                }
                // The record that came first is usually here already (its
                // copy on the applied subject left before this refusal); the
                // stream is asked only when it is not.
                catchUpTo = std::max(catchUpTo, batchBase + 1);
                break;
            case PublishResult::Outcome::Failed:
                db.discardPending();
                for (auto& job : jobs)
                    job.send(unavailable(r.error));
                break;
        }
        // Applies what arrived during the publish and then starts the next batch.
        settle();
    }

    // ------------------------------------------------------------- snapshots

    void noteLogBytes(std::size_t bytes, bool own) {
        // Counts records of other front-ends too. With a limit of 1000, records of 400, 400 and
        // 300 bytes cross it at the third, and only the writer of that one takes the snapshot. The
        // count restarts at 0, not at 100.
        bytesSinceSnapshot += bytes;
        if (bytesSinceSnapshot < options.snapshotBytes)
            return;
        bytesSinceSnapshot = 0;
        // The front-end whose record crossed the line stores the snapshot.
        if (own)
            snapshotter->post([this, seq = db.appliedSeq(), text = db.snapshotText()] { storeSnapshot(seq, text); });
    }

    // On the snapshot thread: chunks, then the head naming them; then, once
    // every replica holds it, the older snapshot and the log it covers go.
    // Two front-ends may take a snapshot at once: a head is stored only over
    // the head its front-end read first, so the newest head always covers the
    // log that was purged, and the loser takes its chunks back.
    void storeSnapshot(std::uint64_t seq, const std::string& text) {
        auto previous = js->last(names.snapshots, names.snapshotHead);
        if (!previous)
            return warn("the snapshot at " + std::to_string(seq) + " was not stored: " + previous.error().message);
        std::string previousChunks;
        std::uint64_t previousHead = 0;
        if (*previous) {
            // The head's sequence in the snapshot stream, not in the log. 0 stands for no head so
            // far, and publishAfter() compares against this value.
            previousHead = (*previous)->seq;
            if (auto p = parseJson((*previous)->data); p && p->is_object()) {
                previousChunks = p->value("subject", std::string());
                if (p->value("seq", std::uint64_t(0)) >= seq)
                    return;  // another front-end has stored a newer one
            }
        }
        static thread_local std::mt19937_64 random{std::random_device{}()};
        // The random part keeps the chunks of two front-ends apart even at the same log sequence,
        // so abandon() purges only its own.
        const std::string subject = names.snapshotChunks + "." + std::to_string(seq) + "-" +
                                    std::to_string(random() % 1000000000);
        Value head = Value::object();
        head["seq"] = seq;
        head["bytes"] = text.size();
        head["subject"] = subject;
        head["chunks"] = Value::array();
        auto abandon = [&](const std::string& why) {
            js->purge(names.snapshots, subject, 0);
            warn("the snapshot at " + std::to_string(seq) + " was not stored: " + why);
        };
        // The text is cut by size alone, so a chunk is not valid JSON by itself. A text of two and
        // a half times maxRecord gives three chunks.
        for (std::size_t at = 0; at < text.size(); at += maxRecord) {
            PublishResult r = js->publish(subject, text.substr(at, maxRecord));
            if (r.outcome != PublishResult::Outcome::Stored)
                return abandon(r.error);
            head["chunks"].push_back(r.seq);
        }
        // The head goes out after all chunks are stored, so a front-end that finds it does not
        // look for chunks still on their way.
        PublishResult stored = js->publishAfter(names.snapshotHead, head.dump(), previousHead);
        if (stored.outcome == PublishResult::Outcome::WrongLastSequence)
            return abandon("another front-end stored one at the same time");
        if (stored.outcome != PublishResult::Outcome::Stored)
            return abandon(stored.error);
        // Waits about 5 s at most for the replicas, plus the time the questions take.
        for (int attempt = 0; attempt < 50; ++attempt) {
            auto st = js->state(names.snapshots);
            // Purging earlier could leave a replica that takes over with neither the old records
            // nor the snapshot replacing them.
            if (st && st->replicasCurrent) {
                if (!previousChunks.empty() && previousChunks != subject)
                    js->purge(names.snapshots, previousChunks, 0);
                js->purge(names.snapshots, names.snapshotHead, stored.seq);
                // The bound itself is kept: for a snapshot at 120, records up to 120 go and 121
                // stays, which is the one fill() asks for next.
                if (Status s = js->purge(names.log, "", seq + 1); !s)
                    warn(s.error().message);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        warn("the snapshot at " + std::to_string(seq) + " is not on every replica yet: the log stays whole");
    }
};

Cluster::Cluster(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Cluster::~Cluster() {
    // The threads hold plain pointers into impl_, so they must be joined before it is destroyed.
    stop();
}

AccountLedger& Cluster::accounts() {
    return impl_->ledger;
}

bool Cluster::wasEmpty() const {
    return impl_->wasEmpty;
}

Result<std::unique_ptr<Cluster>> Cluster::open(ClusterOptions options, Database& db) {
    assert(options.post && "the cluster reports through post");
    auto impl = std::make_unique<Impl>(std::move(options), db);
    // Stays valid when impl moves into the Cluster, since only the owning pointer moves. The
    // callbacks and threads below rely on that.
    Impl* raw = impl.get();
    const auto deadline = std::chrono::steady_clock::now() + raw->options.startTimeout;
    auto js = JetStream::connect(raw->options.servers, raw->options.token, raw->options.timeout,
                                 raw->options.startTimeout,
                                 [raw] { raw->wantCheck(); });
    if (!js)
        return js.error();
    raw->js = std::move(js).value();
    // A payload limit of 1048576 gives records of up to 1044480 bytes. Limits of 8192 or less are
    // used whole, as the margin would take half or more of them.
    raw->maxRecord = raw->js->maxPayload() > kPayloadMargin * 2 ? raw->js->maxPayload() - kPayloadMargin
                                                               : raw->js->maxPayload();

    // Stored records are republished on the applied subject, which is what the subscription below
    // listens to.
    const cluster::StreamSpec logSpec{raw->names.log, {raw->names.logSubject}, raw->options.replicas,
                                      raw->names.logSubject, raw->names.applied};
    const cluster::StreamSpec snapshotSpec{
        raw->names.snapshots, {raw->names.snapshotHead, raw->names.snapshotChunks + ".>"}, raw->options.replicas,
        {}, {}};
    // A new cluster elects its JetStream leaders for a few seconds after
    // start, each new stream its own: every step is tried again until then.
    bool snapshotLoaded = false, stateSeen = false;
    for (;;) {
        // s keeps the first failure and the later steps are skipped. The steps run again in each
        // round, so they must accept streams that already exist.
        Status s = raw->js->ensureStream(logSpec);
        if (s)
            s = raw->js->ensureStream(snapshotSpec);
        if (s)
            s = raw->js->ensureBucket(raw->names.accounts, raw->options.replicas);
        Result<cluster::StreamState> state = s ? raw->js->state(raw->names.log) : Result<cluster::StreamState>(s.error());
        // Only the first answer counts: another front-end may fill the log between two rounds.
        if (state && !std::exchange(stateSeen, true))
            raw->wasEmpty = state->lastSeq == 0;
        if (state && !snapshotLoaded) {
            // The newest snapshot, then the log after it.
            auto snap = loadSnapshot(*raw->js, raw->names);
            if (snap && *snap) {
                if (Status loaded = db.loadSnapshot((*snap)->seq, (*snap)->data); !loaded)
                    return loaded.error();
                // fill() then starts right after the snapshot. Without one, fetched stays 0 and
                // the log is read from record 1.
                raw->fetched = (*snap)->seq;
            }
            // Also true when no snapshot was ever stored. Only a failed read is tried again.
            snapshotLoaded = snap.ok();
            if (!snap)
                s = snap.error();
        }
        if (state && snapshotLoaded) {
            std::vector<Delivery> records;
            const bool complete = raw->fill(state->lastSeq, records);
            // Applied even when fill() stopped early, because fetched has moved past these records
            // and the next round will not bring them again.
            for (auto& d : records) {
                Status applied = d.snapshot ? db.loadSnapshot(d.seq, d.data) : db.applyRecord(d.seq, d.data);
                if (!applied)
                    return applied.error();
            }
            if (complete)
                break;
            s = Error{503, "cannot read the log of " + raw->names.log};
        }
        if (!state && s)
            s = state.error();
        if (std::chrono::steady_clock::now() >= deadline)
            return s.error();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    // Records stored between the last fill() and this subscription are not lost: checkWanted
    // starts out true, so the reader's first round fetches them.
    if (Status s = raw->js->subscribe(raw->names.applied,
                                      [raw](std::uint64_t seq, std::string data) { raw->onLive(seq, std::move(data)); });
        !s)
        return s.error();
    raw->ledger.js = raw->js.get();
    raw->publisher = std::make_unique<Worker>();
    raw->snapshotter = std::make_unique<Worker>();
    // Started last, because the reader uses fetched without a lock and open() has to be done with
    // it.
    raw->reader = std::thread([raw] { raw->readerLoop(); });
    return std::unique_ptr<Cluster>(new Cluster(std::move(impl)));
}

// Publishes on the calling thread and blocks until the outcome is known. It changes the tree
// directly, so no batch may be pending at the same time.
Status Cluster::seedIfEmpty(const std::function<bool(Database&)>& fill) {
    Impl& c = *impl_;
    if (!c.wasEmpty || c.db.appliedSeq() != 0)
        return {};
    if (!fill(c.db)) {
        c.db.discardPending();
        return Error{500, "the seed data could not be written"};
    }
    if (!c.db.hasPending())
        return {};
    // Naming 0 as the last sequence lets only one front-end's seed into an empty log.
    PublishResult r = c.js->publish(c.names.logSubject, c.db.pendingRecord(), 0);
    if (r.outcome == PublishResult::Outcome::Stored) {
        c.db.commitPending(r.seq);
        return {};
    }
    c.db.discardPending();  // another front-end seeded first; its records come in
    if (r.outcome == PublishResult::Outcome::Failed)
        return Error{503, "cannot store the seed data: " + r.error};
    return {};
}

// Served once the tree holds what the log held after the read came, so it sees writes stored
// earlier through other front-ends. onBarrier() gives this up when the log stays out of reach.
void Cluster::read(std::function<Response()> run, std::function<void(Response)> send) {
    Impl& c = *impl_;
    c.readsWaiting.push_back(Impl::ReadJob{std::move(run), std::move(send)});
    c.askBarrier();
}

void Cluster::write(std::function<Response()> run, std::size_t bytes, std::function<void(Response)> send) {
    Impl& c = *impl_;
    if (c.stopped)
        return send(unavailable("the front-end is stopping"));
    Impl::WriteJob job;
    job.run = std::move(run);
    job.send = std::move(send);
    job.bytes = bytes;
    c.writes.push_back(std::move(job));
    // Goes through settle() so that records already received are applied first. During a publish
    // the write just waits and joins a later batch.
    c.settle();
}

void Cluster::stop() {
    Impl& c = *impl_;
    if (c.stopped)
        return;
    // Set first, so functions already posted find settle() and askBarrier() doing nothing.
    c.stopped = true;
    {
        std::lock_guard lock(c.readerMutex);
        c.readerStopping = true;
        c.readerWake.notify_one();
    }
    if (c.reader.joinable())
        c.reader.join();
    // Waits for a publish under way, which may take about options.timeout.
    if (c.publisher)
        c.publisher->stop();
    if (c.snapshotter)
        c.snapshotter->stop();
    // Comes after the joins, so no worker is running any more when the queued writes are refused.
    c.failWrites("the front-end is stopping");
}

}  // namespace tavudb

/*
 * Puts blocking calls over the NATS C client and turns its status codes into results or errors
 * with HTTP-style numbers. connect() fills one Handles object step by step and hands it to the
 * JetStream object, whose methods work through it; the library's callbacks get the same pointer as
 * their closure. ensureBucket() has to succeed before bucketGet() and bucketCreate(), which use
 * the bucket handle it stores. Both publishing methods only fill in options and share sendWith(),
 * which sorts the outcome.
 */
#include "jetstream.h"

#include <nats/nats.h>

#include <cstdlib>
#include <thread>

namespace tavudb::cluster {

// Owns what the library hands out. A null pointer means that step has not been done, so the
// destructor also cleans up after a connect() that returns early with an error.
struct JetStream::Handles {
    natsOptions* options = nullptr;
    natsConnection* connection = nullptr;
    jsCtx* js = nullptr;
    natsSubscription* subscription = nullptr;
    kvStore* bucket = nullptr;
    MessageFn onMessage;
    std::function<void()> onReconnect;
    std::int64_t timeoutMs = 2000;

    ~Handles() {
        // Teardown goes from the dependent objects to what they rest on: subscription, bucket and
        // JetStream context use the connection, so it is closed after them, and the options go
        // last.
        if (subscription) {
            natsSubscription_Unsubscribe(subscription);
            natsSubscription_Destroy(subscription);
        }
        kvStore_Destroy(bucket);
        jsCtx_Destroy(js);
        if (connection) {
            natsConnection_Close(connection);
            natsConnection_Destroy(connection);
        }
        natsOptions_Destroy(options);
    }
};

namespace {

std::string describe(natsStatus s, jsErrCode code) {
    // Not nats_GetLastError(): it keeps the text of an older failure on this thread.
    std::string text = natsStatus_GetText(s);
    if (code != 0)
        text += " (JetStream error " + std::to_string(static_cast<int>(code)) + ")";
    return text;
}

void onReconnected(natsConnection*, void* closure) {
    auto* h = static_cast<JetStream::Handles*>(closure);
    if (h->onReconnect)
        h->onReconnect();
}

// The library passes ownership of msg to this callback, so it has to be destroyed here. The header
// value points into msg, so it and the payload are read out before that; the handler gets its own
// copy.
void onMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
    auto* h = static_cast<JetStream::Handles*>(closure);
    std::uint64_t seq = 0;
    const char* value = nullptr;
    // Republished messages carry their stream sequence as decimal text in this header: "42"
    // becomes 42. Text that is no number gives 0.
    if (natsMsgHeader_Get(msg, "Nats-Sequence", &value) == NATS_OK && value)
        seq = std::strtoull(value, nullptr, 10);
    std::string data(natsMsg_GetData(msg) ? natsMsg_GetData(msg) : "",
                     static_cast<std::size_t>(natsMsg_GetDataLength(msg)));
    natsMsg_Destroy(msg);
    h->onMessage(seq, std::move(data));
}

StoredMessage stored(natsMsg* msg, std::uint64_t seq) {
    StoredMessage m;
    m.seq = seq;
    if (const char* data = natsMsg_GetData(msg))
        m.data.assign(data, static_cast<std::size_t>(natsMsg_GetDataLength(msg)));
    return m;
}

}  // namespace

JetStream::JetStream(std::unique_ptr<Handles> handles) : h_(std::move(handles)) {}
JetStream::~JetStream() = default;

Result<std::unique_ptr<JetStream>> JetStream::connect(const std::vector<std::string>& servers,
                                                      const std::string& token, std::chrono::milliseconds timeout,
                                                      std::chrono::milliseconds connectFor,
                                                      std::function<void()> onReconnect) {
    auto h = std::make_unique<Handles>();
    h->timeoutMs = timeout.count();
    h->onReconnect = std::move(onReconnect);
    std::vector<const char*> urls;
    for (const auto& s : servers)
        urls.push_back(s.c_str());
    natsStatus s = natsOptions_Create(&h->options);
    if (s == NATS_OK)
        s = natsOptions_SetServers(h->options, urls.data(), static_cast<int>(urls.size()));
    if (s == NATS_OK)
        s = natsOptions_SetTimeout(h->options, h->timeoutMs);
    if (s == NATS_OK)
        s = natsOptions_SetMaxReconnect(h->options, -1);  // a front-end outlives any server
    if (s == NATS_OK)
        s = natsOptions_SetReconnectWait(h->options, 100);
    // The raw pointer stays valid after the return: moving the unique_ptr into the JetStream
    // object does not move the Handles it points to. Copying or reallocating Handles would leave
    // this callback and the subscription's with a dangling closure.
    if (s == NATS_OK)
        s = natsOptions_SetReconnectedCB(h->options, onReconnected, h.get());
    if (s == NATS_OK && !token.empty())
        s = natsOptions_SetToken(h->options, token.c_str());
    if (s != NATS_OK)
        return Error{500, "cannot set up the NATS client: " + describe(s, jsErrCode(0))};

    // The deadline is checked after an attempt, so there is one try even when connectFor is 0, and
    // the last try may run past the deadline. A refused token ends the loop at once, since the
    // same token would be sent again.
    const auto deadline = std::chrono::steady_clock::now() + connectFor;
    for (;;) {
        s = natsConnection_Connect(&h->connection, h->options);
        if (s == NATS_OK || s == NATS_CONNECTION_AUTH_FAILED || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (s == NATS_CONNECTION_AUTH_FAILED)
        return Error{401, "the NATS servers refused the token (--cluster-token-file)"};
    if (s != NATS_OK)
        return Error{503, "cannot reach the NATS servers: " + describe(s, jsErrCode(0))};
    jsOptions jo;
    jsOptions_Init(&jo);
    jo.Wait = h->timeoutMs;
    if ((s = natsConnection_JetStream(&h->js, h->connection, &jo)) != NATS_OK)
        return Error{500, "cannot use JetStream: " + describe(s, jsErrCode(0))};
    return std::unique_ptr<JetStream>(new JetStream(std::move(h)));
}

Status JetStream::ensureStream(const StreamSpec& spec) {
    std::vector<const char*> subjects;
    for (const auto& s : spec.subjects)
        subjects.push_back(s.c_str());
    jsStreamConfig config;
    jsStreamConfig_Init(&config);
    config.Name = spec.name.c_str();
    config.Subjects = subjects.data();
    config.SubjectsLen = static_cast<int>(subjects.size());
    config.Storage = js_FileStorage;
    config.Replicas = spec.replicas;
    config.AllowRollup = false;
    // Declared outside the if because config keeps only a pointer to it, which has to stay valid
    // until js_AddStream() returns. The same goes for the strings borrowed from spec.
    jsRePublish republish{};
    if (!spec.republishTo.empty()) {
        republish.Source = spec.republishFrom.c_str();
        republish.Destination = spec.republishTo.c_str();
        config.RePublish = &republish;
    }
    jsStreamInfo* info = nullptr;
    jsErrCode code = jsErrCode(0);
    natsStatus s = js_AddStream(&info, h_->js, &config, nullptr, &code);
    jsStreamInfo_Destroy(info);
    // A stream of that name with other settings also counts as success: its replicas, subjects and
    // republishing stay as they are, and spec is not applied.
    if (s == NATS_OK || code == JSStreamNameExistErr)
        return {};
    return Error{503, "cannot create the stream " + spec.name + ": " + describe(s, code)};
}

namespace {

// Shared end of publish() and publishAfter(). A failed expectation comes back as WrongLastSequence
// with no error text, so callers can tell a lost race from a fault. Failed does not prove that
// nothing was stored: the wait may have run out after the server took the message.
PublishResult sendWith(JetStream::Handles& h, const std::string& subject, const std::string& data,
                       jsPubOptions& po) {
    jsPubAck* ack = nullptr;
    jsErrCode code = jsErrCode(0);
    natsStatus s = js_Publish(&ack, h.js, subject.c_str(), data.data(), static_cast<int>(data.size()), &po,
                              &code);
    PublishResult r;
    if (s == NATS_OK && ack) {
        r.outcome = PublishResult::Outcome::Stored;
        r.seq = ack->Sequence;
    } else if (code == JSStreamWrongLastSequenceErr) {
        r.outcome = PublishResult::Outcome::WrongLastSequence;
    } else {
        r.error = describe(s, code);
    }
    jsPubAck_Destroy(ack);
    return r;
}

}  // namespace

PublishResult JetStream::publish(const std::string& subject, const std::string& data,
                                 std::optional<std::uint64_t> expectLastSeq, const std::string& msgId,
                                 std::chrono::milliseconds wait) {
    jsPubOptions po;
    jsPubOptions_Init(&po);
    po.MaxWait = wait.count() > 0 ? wait.count() : h_->timeoutMs;
    if (!msgId.empty())
        po.MsgId = msgId.c_str();
    // The library reads ExpectLastSeq 0 as no expectation at all, so an expected 0 has to go
    // through ExpectNoMessage instead.
    if (expectLastSeq) {
        if (*expectLastSeq == 0)
            po.ExpectNoMessage = true;
        else
            po.ExpectLastSeq = *expectLastSeq;
    }
    return sendWith(*h_, subject, data, po);
}

PublishResult JetStream::publishAfter(const std::string& subject, const std::string& data,
                                      std::uint64_t lastSubjectSeq) {
    jsPubOptions po;
    jsPubOptions_Init(&po);
    po.MaxWait = h_->timeoutMs;
    // 0 needs ExpectNoMessage as in publish(). Here other subjects may have moved the stream on: 7
    // still matches in a stream that is at 20, if 7 is the newest message at this subject.
    if (lastSubjectSeq == 0)
        po.ExpectNoMessage = true;
    else
        po.ExpectLastSubjectSeq = lastSubjectSeq;
    return sendWith(*h_, subject, data, po);
}

Result<StreamState> JetStream::state(const std::string& stream) {
    jsStreamInfo* info = nullptr;
    jsErrCode code = jsErrCode(0);
    natsStatus s = js_GetStreamInfo(&info, h_->js, stream.c_str(), nullptr, &code);
    if (s != NATS_OK || !info)
        return Error{503, "cannot read the state of " + stream + ": " + describe(s, code)};
    StreamState st;
    st.firstSeq = info->State.FirstSeq;
    st.lastSeq = info->State.LastSeq;
    st.replicasCurrent = true;
    // Without cluster information the answer stays true. Otherwise one bad peer is enough: with
    // two peers listed, one at Lag 0 and one at Lag 4, the result is false, and so it is while the
    // stream has no leader.
    if (info->Cluster) {
        for (int i = 0; i < info->Cluster->ReplicasLen; ++i) {
            const jsPeerInfo* peer = info->Cluster->Replicas[i];
            if (!peer->Current || peer->Offline || peer->Lag != 0)
                st.replicasCurrent = false;
        }
        if (!info->Cluster->Leader)
            st.replicasCurrent = false;
    }
    jsStreamInfo_Destroy(info);
    return st;
}

Result<std::optional<StoredMessage>> JetStream::get(const std::string& stream, std::uint64_t seq) {
    natsMsg* msg = nullptr;
    jsErrCode code = jsErrCode(0);
    natsStatus s = js_GetMsg(&msg, h_->js, stream.c_str(), seq, nullptr, &code);
    if (s != NATS_OK) {
        if (code == JSNoMessageFoundErr || s == NATS_NOT_FOUND)
            return std::optional<StoredMessage>();
        return Error{503, "cannot read message " + std::to_string(seq) + " of " + stream + ": " +
                              describe(s, code)};
    }
    StoredMessage m = stored(msg, seq);
    natsMsg_Destroy(msg);
    return std::optional<StoredMessage>(std::move(m));
}

Result<std::optional<StoredMessage>> JetStream::last(const std::string& stream, const std::string& subject) {
    natsMsg* msg = nullptr;
    jsErrCode code = jsErrCode(0);
    natsStatus s = js_GetLastMsg(&msg, h_->js, stream.c_str(), subject.c_str(), nullptr, &code);
    if (s != NATS_OK) {
        if (code == JSNoMessageFoundErr || s == NATS_NOT_FOUND)
            return std::optional<StoredMessage>();
        return Error{503, "cannot read the last message of " + stream + ": " + describe(s, code)};
    }
    std::uint64_t seq = 0;
    const char* value = nullptr;
    if (natsMsgHeader_Get(msg, "Nats-Sequence", &value) == NATS_OK && value)
        seq = std::strtoull(value, nullptr, 10);
    StoredMessage m = stored(msg, seq);
    natsMsg_Destroy(msg);
    return std::optional<StoredMessage>(std::move(m));
}

Status JetStream::purge(const std::string& stream, const std::string& subject, std::uint64_t beforeSeq) {
    // Other calls pass no options and use the wait set on the context in connect(); this one
    // passes its own, so it sets the wait again. The sequence bound is exclusive: with beforeSeq
    // 100, message 100 stays and 99 goes.
    jsOptions jo;
    jsOptions_Init(&jo);
    jo.Wait = h_->timeoutMs;
    if (!subject.empty())
        jo.Stream.Purge.Subject = subject.c_str();
    jo.Stream.Purge.Sequence = beforeSeq;
    jsErrCode code = jsErrCode(0);
    natsStatus s = js_PurgeStream(h_->js, stream.c_str(), &jo, &code);
    if (s != NATS_OK)
        return Error{503, "cannot purge " + stream + ": " + describe(s, code)};
    return {};
}

Status JetStream::subscribe(const std::string& subject, MessageFn fn) {
    // Stored before subscribing, because a library thread may call onMessage() as soon as the
    // subscription exists.
    h_->onMessage = std::move(fn);
    natsStatus s = natsConnection_Subscribe(&h_->subscription, h_->connection, subject.c_str(), onMessage,
                                            h_.get());
    // -1 lifts both limits, messages and bytes, so a slow handler costs memory instead of
    // messages.
    if (s == NATS_OK)  // a lost message is fetched again: never drop for a slow reader
        s = natsSubscription_SetPendingLimits(h_->subscription, -1, -1);
    if (s != NATS_OK)
        return Error{503, "cannot subscribe to " + subject + ": " + describe(s, jsErrCode(0))};
    return {};
}

Status JetStream::ensureBucket(const std::string& name, int replicas) {
    // One bucket per object: once it is open, later calls succeed at once whatever name they pass.
    if (h_->bucket)
        return {};
    natsStatus s = js_KeyValue(&h_->bucket, h_->js, name.c_str());
    // Any failure to open leads to an attempt to create, not only a missing bucket; if that fails
    // too, its status is the one reported. History 1 keeps just the newest value of each key.
    if (s != NATS_OK) {
        kvConfig config;
        kvConfig_Init(&config);
        config.Bucket = name.c_str();
        config.History = 1;
        config.Replicas = replicas;
        config.StorageType = js_FileStorage;
        s = js_CreateKeyValue(&h_->bucket, h_->js, &config);
    }
    if (s != NATS_OK) {
        h_->bucket = nullptr;
        return Error{503, "cannot open the bucket " + name + ": " + describe(s, jsErrCode(0))};
    }
    return {};
}

Result<std::optional<std::string>> JetStream::bucketGet(const std::string& key) {
    kvEntry* entry = nullptr;
    natsStatus s = kvStore_Get(&entry, h_->bucket, key.c_str());
    if (s == NATS_NOT_FOUND)
        return std::optional<std::string>();
    if (s != NATS_OK)
        return Error{503, "cannot read the shared accounts: " + describe(s, jsErrCode(0))};
    std::string value(static_cast<const char*>(kvEntry_Value(entry)), static_cast<std::size_t>(kvEntry_ValueLen(entry)));
    kvEntry_Destroy(entry);
    return std::optional<std::string>(std::move(value));
}

Result<bool> JetStream::bucketCreate(const std::string& key, const std::string& value) {
    natsStatus s = kvStore_Create(nullptr, h_->bucket, key.c_str(), value.data(), static_cast<int>(value.size()));
    if (s == NATS_OK)
        return true;
    // The client names no reason: a key that has a value now lost the race.
    auto now = bucketGet(key);
    // When two callers create the same key, one gets true; the other's create fails, finds the
    // value here and returns false. False says only that the key has a value now, not who wrote
    // it.
    if (now && *now)
        return false;
    return Error{503, "cannot store the shared accounts: " + describe(s, jsErrCode(0))};
}

std::size_t JetStream::maxPayload() const {
    // Falls back to 1 MiB (1u << 20 = 1048576 bytes) when the connection reports no positive
    // limit.
    const std::int64_t max = natsConnection_GetMaxPayload(h_->connection);
    return max > 0 ? static_cast<std::size_t>(max) : 1u << 20;
}

}  // namespace tavudb::cluster

// Refused writes, a server that goes away and comes back, the offline cache
// across a restart of the client, and what keep-synced keeps.
#include "ClientFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace tavu::rtdb::test {
namespace {

using nlohmann::json;

// --- a write the server refuses is undone locally ---

struct Refusal {
    // Selects the transport and, with it, the way the refusal is provoked: a path rule in process,
    // a body size limit over HTTP.
    BackendKind kind;
    // Must start with "users/u1/": the listener sits on that node, and the test cuts exactly that
    // prefix off to get the child name.
    std::string refusedPath;
    json refusedValue;
    // Compared with the code of the error handed to the write's callback: 401 for the rule, 413
    // for the oversized body.
    int status;
};

class RefusedWrite : public testing::TestWithParam<Refusal> {};

// One client makes a write that will be refused and then an accepted one to a neighbouring path.
// The listener on the common parent must see the refused value appear and vanish, and undoing it
// must not take the second write along.
TEST_P(RefusedWrite, IsRolledBackWithCorrectiveEventsAndReported) {
    const Refusal& c = GetParam();
    std::unique_ptr<Backend> backend;
    if (c.kind == BackendKind::InProcess) {
        auto in = std::make_unique<InProcessBackend>();
        // The rule refuses this single path, so both writes to users/u1/coins pass.
        in->server.setWriteRule([](const tavudb::Path& p) { return p.toKeyString() != "users/u1/cash"; });
        backend = std::move(in);
    } else {
        // The limit lies between the two sizes used: the 400-character name exceeds 256 bytes by
        // itself, while the bodies 1 and 2 fit easily.
        backend = std::make_unique<HttpBackend>(std::vector<std::string>{"--max-body", "256"});
    }
    ASSERT_TRUE(backend->ready()) << backend->describe();
    auto db = backend->client();
    EXPECT_EQ(write(db->reference("users/u1/coins"), 1), "");
    std::vector<json> seen;
    auto handle =
        db->reference("users/u1").addValueListener([&](const DataSnapshot& s) { seen.push_back(s.value()); });
    // The refused write must wait for the first snapshot. Otherwise the optimistic value could be
    // part of seen[0], and the check on seen[1] would look at the wrong event.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));

    const DatabaseError* got = nullptr;
    DatabaseError error;
    bool refused = false, later = false;
    db->reference(c.refusedPath).setValue(c.refusedValue, [&](const DatabaseError* e) {
        // The error is copied and got points at the copy, so both can be read after the callback
        // has returned. If the callback reports no error, got stays null.
        if (e)
            error = *e, got = &error;
        refused = true;
    });
    db->reference("users/u1/coins").setValue(2, [&](const DatabaseError* e) {
        EXPECT_EQ(e, nullptr) << "the next write still goes through";
        later = true;
    });
    ASSERT_TRUE(waitUntil([&] { return refused && later; }));
    // Gives stray events time to arrive, so that seen.back() is the final state and not one in
    // between.
    settle();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(error.code, c.status);
    EXPECT_FALSE(error.message.empty());
    // Shown at once, undone when refused, and the later write kept.
    ASSERT_GE(seen.size(), 3u);
    // Stripping the nine characters of "users/u1/" from "users/u1/cash" leaves "cash". The exact
    // number of events is left open; only the second and the last snapshot are pinned.
    EXPECT_TRUE(seen[1].contains(c.refusedPath.substr(std::string("users/u1/").size())));
    EXPECT_EQ(seen.back(), json::parse(R"({"coins":2})"));
    EXPECT_EQ(read(db->reference("users/u1")).value(), json::parse(R"({"coins":2})"));
    handle.remove();
}

INSTANTIATE_TEST_SUITE_P(
    Transports, RefusedWrite,
    testing::Values(Refusal{BackendKind::InProcess, "users/u1/cash", 5, 401},
                    Refusal{BackendKind::Http, "users/u1/name", std::string(400, 'x'), 413}),
    [](const auto& info) { return info.param.kind == BackendKind::InProcess ? "InProcess" : "Http"; });

// --- the server goes away while a client writes and another listens ---

class ServerRestart : public testing::TestWithParam<BackendKind> {};

// Writer and listener are separate clients, so each event in the log has to travel through the
// server. The numbers 0 to 9 serve as both key and value, which makes a lost, repeated or
// reordered write visible.
TEST_P(ServerRestart, QueuedWritesArriveOnceInOrderAndListenersResumeWithoutGapsOrDuplicates) {
    auto backend = makeBackend(GetParam());
    ASSERT_TRUE(backend->ready()) << backend->describe();
    auto writer = backend->client();
    auto listener = backend->client();
    ChildLog log;
    auto handle = listener->reference("game_messages/r1/u1/log").addChildListener(log.listener());
    for (int i = 0; i < 4; ++i)
        writer->reference("game_messages/r1/u1/log/" + std::to_string(i)).setValue(i);
    // The first four writes must be both confirmed and seen before the server stops. That fixes
    // the mirror at four children and leaves only writes made during the outage in the queue.
    ASSERT_TRUE(waitUntil([&] { return log.events.size() == 4 && writer->pendingWriteCount() == 0; }));

    backend->stop();
    for (int i = 4; i < 10; ++i)
        writer->reference("game_messages/r1/u1/log/" + std::to_string(i)).setValue(i);
    // Stays empty until the transaction's callback runs, so the wait after the restart can tell
    // "not finished yet" from any outcome.
    std::optional<TransactionOutcome> appended;
    writer->reference("game_messages/r1/u1/messageData")
        .runTransaction(appendTo({{"messageType", 3}}), [&](TransactionOutcome o, const DatabaseError*,
                                                            const DataSnapshot&) { appended = o; });
    // Reads while away come from the mirror.
    const DataSnapshot mirrored = read(listener->reference("game_messages/r1/u1/log"));
    EXPECT_EQ(mirrored.childrenCount(), 4u);
    settle(30);
    // Writes 4 to 9 make six. The check is a lower bound because the transaction is outstanding as
    // well.
    EXPECT_GE(writer->pendingWriteCount(), 6u);

    backend->restart();
    // The wait accepts more than ten events so that a duplicate does not turn into a timeout; the
    // exact comparison below then shows which event was repeated.
    ASSERT_TRUE(waitUntil([&] {
        return log.events.size() >= 10 && writer->pendingWriteCount() == 0 && appended;
    })) << log.events.size()
        << " events, " << writer->pendingWriteCount() << " unsent";
    settle(30);
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back("added " + std::to_string(i));
    // Comparing the whole list covers order, gaps and duplicates together: a second "added 3"
    // after reconnecting would make eleven entries.
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(*appended, TransactionOutcome::Committed);
    // A new client has seen none of these values, so its reads show what reached the server and
    // not what the writer assumed. One element in messageData means the append was applied once.
    auto fresh = backend->client();
    EXPECT_EQ(read(fresh->reference("game_messages/r1/u1/messageData")).value(),
              json::parse(R"([{"messageType":3}])"));
    EXPECT_EQ(read(fresh->reference("game_messages/r1/u1/log")).value(),
              json::parse("[0,1,2,3,4,5,6,7,8,9]"));
    handle.remove();
}

INSTANTIATE_TEST_SUITE_P(Transports, ServerRestart,
                         testing::Values(BackendKind::InProcess, BackendKind::Http), [](const auto& info) {
                             return info.param == BackendKind::InProcess ? "InProcess" : "Http";
                         });

// --- the offline cache across a restart of the client ---

class ClientRestart : public testing::TestWithParam<BackendKind> {};

// The inner block is the first run of the game and the code after it the second; they share
// nothing but the cache file. The server stays away from the middle of the first run until well
// into the second.
TEST_P(ClientRestart, UnsentWritesAreSentAfterTheRestartAndTheMirrorAnswersMeanwhile) {
    auto backend = makeBackend(GetParam());
    ASSERT_TRUE(backend->ready()) << backend->describe();
    // Declared before the second client, so it is destroyed after it and the directory outlives
    // the client using the file in it.
    QTemporaryDir profile;
    const std::string file = (profile.path() + "/rtdb.sqlite").toStdString();
    {
        auto seed = backend->client();
        EXPECT_EQ(write(seed->reference("settings"), json::parse(R"({"adInterval":3,"isOnlineReal":true})")),
                  "");
    }
    {
        auto game = backend->client();
        std::string error;
        ASSERT_TRUE(game->setPersistenceEnabled(file, &error)) << error;
        // Has to precede the read and the listener: syncing the root applies to locations used
        // under it, which is how settings gets kept.
        game->root().keepSynced(true);
        EXPECT_EQ(read(game->reference("settings/adInterval")).value(), 3);
        std::vector<json> seen;
        auto handle = game->reference("settings").addValueListener([&](const DataSnapshot& s) {
            seen.push_back(s.value());
        });
        // The complete settings node must have arrived before the server stops. This client never
        // writes isOnlineReal, yet the second run expects to find it in the cache.
        ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
        backend->stop();
        game->reference("users/u1/coins").setValue(700);
        game->reference("settings/adInterval").setValue(4);
        game->root().updateChildren({{"users/u1/name", "Asha"}, {"users/u1/avaterId", 104}});
        settle(30);
        // Two single writes and one multi-path update make three: the update counts once although
        // it touches two locations.
        EXPECT_EQ(game->pendingWriteCount(), 3u);
        handle.remove();
    }
    // The game starts again while the server is still away.
    auto game = backend->client();
    ASSERT_TRUE(game->setPersistenceEnabled(file));
    std::string error;
    const DataSnapshot settings = read(game->reference("settings"), &error);
    EXPECT_EQ(error, "");
    // The stored adInterval of 3 is overlaid with the unsent write of 4, while isOnlineReal comes
    // unchanged from the mirror.
    EXPECT_EQ(settings.value(), json::parse(R"({"adInterval":4,"isOnlineReal":true})"));
    EXPECT_EQ(game->pendingWriteCount(), 3u);

    backend->restart();
    // The second run issues no write itself, so a queue that drains from three to zero consists of
    // writes restored from the file.
    ASSERT_TRUE(waitUntil([&] { return game->pendingWriteCount() == 0; }));
    auto other = backend->client();
    EXPECT_EQ(read(other->reference("users/u1")).value(),
              json::parse(R"({"avaterId":104,"coins":700,"name":"Asha"})"));
    EXPECT_EQ(read(other->reference("settings/adInterval")).value(), 4);
}

// The client has never read this location, so it cannot tell whether data exists there. A missing
// value without an error would look like a confirmed absence.
TEST_P(ClientRestart, UnknownLocationOfflineIsAnErrorNotAGuess) {
    auto backend = makeBackend(GetParam());
    ASSERT_TRUE(backend->ready());
    auto game = backend->client();
    backend->stop();
    std::string error;
    const DataSnapshot s = read(game->reference("tournaments"), &error);
    EXPECT_FALSE(s.exists());
    EXPECT_NE(error, "");
}

INSTANTIATE_TEST_SUITE_P(Transports, ClientRestart,
                         testing::Values(BackendKind::InProcess, BackendKind::Http), [](const auto& info) {
                             return info.param == BackendKind::InProcess ? "InProcess" : "Http";
                         });

TEST(OfflineCache, AFileThatIsNotADatabaseIsRefusedWithAReason) {
    QTemporaryDir profile;
    const QString path = profile.path() + "/rtdb.sqlite";
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A file of 4096 'x' bytes is long enough to be read but lacks the header that every SQLite
    // database starts with.
    bad.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes to disk before the client opens the same path.
    bad.close();
    InProcessServer server;
    auto db = Database::inProcess(server, quickOptions());
    std::string error;
    EXPECT_FALSE(db->setPersistenceEnabled(path.toStdString(), &error));
    EXPECT_NE(error, "");
    EXPECT_EQ(write(db->reference("a"), 1), "") << "still works without the cache";
}

// --- keep-synced ---

TEST(KeepSynced, OnTheRootKeepsOnlyWhatWasReadOrListenedTo) {
    InProcessServer server;
    auto seed = Database::inProcess(server, quickOptions());
    EXPECT_EQ(
        write(seed->root(), json::parse(R"({"settings":{"a":1},"users":{"u1":{"coins":5},"u2":{"coins":6}},
                                               "tournaments":{"t1":{"order":1}}})")),
        "");
    // Destroying the seeding client drops its connection, so every listener counted from here on
    // belongs to game.
    seed.reset();
    ASSERT_EQ(server.tree().listenerCount(), 0u);

    auto game = Database::inProcess(server, quickOptions());
    game->root().keepSynced(true);
    settle();
    EXPECT_EQ(server.tree().listenerCount(), 0u) << "the root itself is not streamed";
    read(game->reference("settings"));
    std::vector<json> seen;
    auto handle = game->reference("users/u1").addValueListener([&](const DataSnapshot& s) {
        seen.push_back(s.value());
    });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    // One stream comes from the single read of settings, the other from the listener on users/u1.
    // Neither needed its own keepSynced call.
    EXPECT_EQ(server.tree().listenerCount(), 2u);
    handle.remove();
    settle();
    EXPECT_EQ(server.tree().listenerCount(), 2u) << "still synchronised once listened to";

    // Synchronised locations are answered from the mirror while away.
    server.setReachable(false);
    // The child itself was never asked for; its value 5 is taken out of the synchronised parent
    // users/u1.
    EXPECT_EQ(read(game->reference("users/u1/coins")).value(), 5);
    std::string error;
    read(game->reference("users/u2"), &error);
    EXPECT_NE(error, "") << "another account was never downloaded";
}

TEST(KeepSynced, APathStaysCurrentWithoutListeners) {
    InProcessServer server;
    auto game = Database::inProcess(server, quickOptions());
    auto other = Database::inProcess(server, quickOptions());
    game->reference("tournaments").keepSynced(true);
    EXPECT_EQ(write(other->reference("tournaments/t1/order"), 1), "");
    ASSERT_TRUE(waitUntil([&] { return server.tree().listenerCount() == 1u; }));
    // The listener count shows only that the stream is open. The pause lets its data reach the
    // mirror before the connection is cut.
    settle();
    server.setReachable(false);
    EXPECT_EQ(read(game->reference("tournaments")).value(), json::parse(R"({"t1":{"order":1}})"));
    // Syncing is switched off while the server is unreachable, so the count of zero below also
    // shows that reconnecting does not reopen the stream.
    game->reference("tournaments").keepSynced(false);
    server.setReachable(true);
    settle();
    EXPECT_EQ(server.tree().listenerCount(), 0u);
}

}  // namespace
}  // namespace tavu::rtdb::test

namespace tavu::rtdb::test {
namespace {

// After syncing ends, the mirror still holds part of tournaments through the listener on t1. A
// read of the whole node must not take that part for the full answer.
TEST(KeepSynced, ALocationNoLongerSyncedIsReadFromTheServerAgain) {
    InProcessServer server;
    auto game = Database::inProcess(server, quickOptions());
    auto other = Database::inProcess(server, quickOptions());
    EXPECT_EQ(write(other->reference("tournaments/t1/order"), 1), "");
    game->reference("tournaments").keepSynced(true);
    std::vector<json> seen;
    auto handle = game->reference("tournaments/t1").addValueListener([&](const DataSnapshot& s) {
        seen.push_back(s.value());
    });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    game->reference("tournaments").keepSynced(false);
    settle();
    // Written after syncing has stopped, so game receives no event for t2. Answering from the
    // mirror would return t1 alone.
    EXPECT_EQ(write(other->reference("tournaments/t2/order"), 2), "");
    EXPECT_EQ(read(game->reference("tournaments")).value(),
              json::parse(R"({"t1":{"order":1},"t2":{"order":2}})"));
    EXPECT_EQ(write(other->reference("tournaments/t1/order"), 3), "");
    // Two snapshots are expected, order 1 and then order 3: neither the write to t2 nor the read
    // of the parent may trigger this listener.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; })) << "the listener's own stream keeps it current";
    EXPECT_EQ(seen.back(), json::parse(R"({"order":3})"));
    handle.remove();
}

}  // namespace
}  // namespace tavu::rtdb::test

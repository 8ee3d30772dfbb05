// The game manager's search, handshake, messages and rematch against a real
// tavu-db on loopback with the game's rules. The device under test is the
// in-process manager on the engine's test clock; the other side is a second
// database client that plays its part of the protocol by hand.
#include "online/GameManager.h"

#include "cpu/random_source.h"
#include "engine/Engine.h"
#include "match/session/GameSession.h"
#include "online/DatabaseService.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "platform/rtdb/ClientFixture.h"
#include "support/http_client.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace tavu::online {
namespace {

using rtdb::test::waitUntil;

// Runs the manager on two separate clocks: frame() gives the network a few real milliseconds and
// then moves the engine on by one thirtieth of a second, while waitUntil and settle let the
// network answer with game time standing still. A test scripts the random draws, starts a search
// or fills in the match state by hand, and acts as Bob through the peer client. The outcome is
// then read from the manager's fields, the scene names passed to the loader and the nodes on the
// server. SetUp has to register the service, user and session before the manager is used.
constexpr double kFrame = 1.0 / 30.0;

// Draws in the order a test wants them; the range's low end once they run out.
class ScriptedRandom final : public cpu::RandomSource {
public:
    std::deque<int> next;
    int Range(int minInclusive, int maxExclusive) override {
        if (next.empty())
            return minInclusive;
        const int v = next.front();
        next.pop_front();
        // Shows a script that is out of step with the calls: a 38 meant for the substitute's
        // moment would fail here if a Range(0, 2) call took it. The value is still returned, so
        // the test runs on after the failure.
        EXPECT_GE(v, minInclusive);
        EXPECT_LT(v, maxExclusive);
        return v;
    }
};

// A wallet over the own account node that keeps its copy current, as the
// app's wallet does.
class NodeWallet final : public match::IWallet {
public:
    bool HasLoggedUser() const override { return true; }
    std::int64_t HeldCoins() const override {
        return SaveLoadData::GetModel<User>(SHA_PREF::USER_MODEL).value_or(User{}).coins;
    }
    // Changes only the coins of the stored user and saves that copy before the server write, so
    // HeldCoins gives the new amount at once. The id is dereferenced, so a user with an id must
    // already be stored, as SetUp does. Nothing waits for the write, so a test must let the
    // network settle before it reads the node.
    void SetCoins(std::int64_t coins) override {
        User user = SaveLoadData::GetModel<User>(SHA_PREF::USER_MODEL).value_or(User{});
        user.coins = coins;
        SaveLoadData::SetModel(SHA_PREF::USER_MODEL, user);
        DatabaseService::Instance()->root().child("users/" + *user.id + "/coins").setValue(coins);
    }
};

// Records what the manager hands to the match.
struct Receiver final : match::IOnlineCallBack {
    // One text per callback in order of arrival, so comparing a single vector checks both content
    // and order. A move by Bob from 2 to 5 becomes "move 2>5 bob".
    std::vector<std::string> events;
    void OnPlayerMoveCallback(const match::MessageData& m) override {
        events.push_back("move " + std::to_string(m.from) + ">" + std::to_string(m.to) + " " + m.turnMsg);
    }
    void OnPlayerTurnCallback(const std::string& turnMsg) override { events.push_back("turn " + turnMsg); }
    void OnOpponentSkippedCallback() override { events.push_back("skip"); }
};

// Makes an unpaired-looking entry whatever the flag: room, message and opponent ids are empty
// strings and the opponent's bead is -1, so a test of a paired state fills these in itself. The
// default bead 102 differs from the 101 that SetUp stores for this device; the clash of equal
// beads has to be asked for. The time is in seconds, kept as decimal text.
nlohmann::json entry(const std::string& id, int flag, std::int64_t entryTime, int bead = 102) {
    Player p;
    p.playerId = id;
    p.playerName = "Name of " + id;
    p.coins = 5000;
    p.beedID = bead;
    p.boardID = 101;
    p.flag = flag;
    p.entryTime = std::to_string(entryTime);
    p.messageId = p.roomId = p.opponentId = std::string();
    p.opponentBeedID = -1;
    return toDictionary(p);
}

// The form a withdrawn entry takes in the waiting list. Its flag is 2, the same as a paired
// entry's, and it has no entryTime, which the tests use to tell a full replacement from a merge.
nlohmann::json dummy() {
    return {{"isDummyPlayer", "-100"}, {"playerName", "I was Busy , not playing now..."}, {"playerId", "QUIT"},
            {"flag", 2}};
}

class GameManagerTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kNow = 1'800'000'000;
    static constexpr int kCity = 101;
    static constexpr int kFee = 600;

    tavudb::test::TempDir data;
    std::unique_ptr<tavudb::test::TestServer> server;
    std::unique_ptr<ScopedPreferenceStore> store;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<rtdb::Database> peer;  // the other device
    ScriptedRandom random;
    NodeWallet wallet;
    GameManager* gm = nullptr;
    std::vector<QString> loaded;
    // Read by the session's clock lambda. Advancing the engine does not change it, so timestamps
    // written during a test equal kNow however many frames have run.
    std::int64_t now = kNow;

    void SetUp() override {
        server = std::make_unique<tavudb::test::TestServer>(
            data.path(), std::vector<std::string>{"--rules", TAVU_GAME_RULES});
        ASSERT_TRUE(server->running()) << server->output();
        store = std::make_unique<ScopedPreferenceStore>(std::make_shared<prefs::MemoryPreferenceStore>(), "me");
        engine = std::make_unique<engine::Engine>();
        auto& session = match::GameSession::instance();
        // Reset comes before the clock and the wallet are set, so that it cannot undo them.
        session.reset();
        session.wallClockSeconds = [this] { return now; };
        session.setWallet(&wallet);

        online::DatabaseConfig config;
        config.connection.serverUrl = url();
        config.connection.authToken = signIn("me");
        // Built before anything asks for the instance: a first Instance() call without it would
        // create a service on the default local address instead of this test's server.
        new DatabaseService(config);
        User me = makeUser("me", "Ada", 5000);
        SaveLoadData::SetModel(SHA_PREF::USER_MODEL, me);
        SaveLoadData::SetInt(SHA_PREF::BEAD_ID, 101);
        SaveLoadData::SetInt(SHA_PREF::BOARD_ID, 101);
        setSettings(true);
        // Each account node is written by the client signed in for it. The pairing tests depend on
        // Bob's node, since his name and his 3000 coins are what the manager shows for the
        // opponent.
        write(DatabaseService::Instance()->root().child("users/me"), toDictionary(me));

        rtdb::ConnectionConfig peerConfig;
        peerConfig.serverUrl = url();
        peerConfig.authToken = signIn("bob");
        peer = rtdb::Database::connect(peerConfig, rtdb::test::quickOptions());
        write(peer->root().child("users/bob"), toDictionary(makeUser("bob", "Bob", 3000)));

        gm = GameManager::Instance();
        gm->setRandom(&random);
        gm->setSceneLoader([this](const QString& name) { loaded.push_back(name); });
        City city;
        city.id = kCity;
        city.entryAmt = kFee;
        city.winAmt = 2 * kFee;
        city.penaltyAmt = 200;
        gm->selectedCity = city;
    }
    // The peer and the engine go while the server, the session and the preference store still
    // exist. The session is a singleton that outlives the fixture, yet it was given a pointer to
    // the wallet and a lambda over this object, so it is reset before both disappear.
    void TearDown() override {
        peer.reset();
        engine.reset();
        match::GameSession::instance().reset();
        store.reset();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(server->port()); }

    std::string signIn(const std::string& device) {
        const auto reply = tavudb::test::httpRequest(
            server->port(), "POST", "/auth/guest",
            nlohmann::json{{"deviceId", device}, {"deviceSecret", "secret-of-" + device + "-0123456789"}}.dump());
        return nlohmann::json::parse(reply.body, nullptr, false).value("idToken", std::string());
    }
    static User makeUser(const std::string& id, const std::string& name, std::int64_t coins) {
        User u;
        u.id = id;
        u.name = name;
        u.profileImage = std::string();
        u.avaterId = 103;
        u.coins = coins;
        u.cash = 10;
        u.loginType = L_GUEST;
        return u;
    }
    void setSettings(bool real) {
        Settings s;
        s.isOnlineReal = real;
        SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, s);
    }

    // Returns once the server has answered, so a read through the other client sees the value. The
    // ASSERT lines leave only this helper, not the calling test, which carries on with the failure
    // recorded.
    void write(const rtdb::DatabaseReference& ref, const nlohmann::json& value) {
        bool done = false;
        std::string error;
        ref.setValue(value, [&](const rtdb::DatabaseError* e) {
            if (e)
                error = e->message;
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_EQ(error, "") << ref.path();
    }
    nlohmann::json read(const std::string& path) { return rtdb::test::read(peer->root().child(path)).value(); }
    void append(const std::string& path, const MessageData& m) {
        bool done = false;
        // A transaction rather than a read and a write, because the manager may append to the same
        // channel at that moment and one message would be lost. The body can run again on newer
        // data, so it rebuilds the list from d each time. A node that does not exist yet starts as
        // an empty array.
        peer->root().child(path).runTransaction(
            [m](rtdb::MutableData& d) {
                nlohmann::json list = d.value().is_array() ? d.value() : nlohmann::json::array();
                list.push_back(toDictionary(m));
                d.setValue(list);
                return rtdb::TransactionDecision::Commit;
            },
            [&](rtdb::TransactionOutcome, const rtdb::DatabaseError*, const rtdb::DataSnapshot&) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    static MessageData message(int type, const std::string& turn, int from = -1, int to = -1) {
        MessageData m;
        m.messageType = type;
        m.from = from;
        m.to = to;
        m.turnMsg = turn;
        m.customData = std::string();
        m.desc = std::string("test");
        return m;
    }

    // One frame of the game, with whatever the network has answered.
    // The network gets 5 ms of real time per frame (150 ms a game second),
    // enough for a pairing's round trips while other tests share the cores.
    void frame() {
        // The network goes first, so an answer that arrives in this slot is already in place when
        // the frame's timers run.
        QEventLoop wait;
        QTimer::singleShot(5, &wait, &QEventLoop::quit);
        wait.exec();
        engine->advance(kFrame);
    }
    // Frames until `done`, at most `gameSeconds` of game time.
    bool runUntil(const std::function<bool()>& done, double gameSeconds = 60) {
        // The limit is game time: 60 seconds are about 1800 frames, or some nine real seconds at 5
        // ms each. A condition that already holds costs no frame, and the check after the loop
        // covers the last one. Tests also expect false from it, to show that nothing happens over
        // the whole span.
        for (double t = 0; t < gameSeconds; t += kFrame) {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    // Lets the database answer without moving the game clock.
    void settle() { rtdb::test::settle(40); }

    // The waiting clock's reading when the substitute was chosen.
    int substituteClock() {
        // -100 stands for "not chosen yet". The first change signal that finds an opponent stores
        // the clock, and later signals leave it alone. With no substitute within 60 game seconds
        // the expectation fails and -100 is returned.
        int at = -100;
        QObject::connect(gm, &GameManager::changed, gm, [this, &at] {
            if (gm->opponentUser && at == -100)
                at = gm->waitingTime;
        });
        EXPECT_TRUE(runUntil([&] { return at != -100; }, 60));
        return at;
    }
};

TEST_F(GameManagerTest, WithoutRealOnlinePlayTheSubstituteComesEarlyAndNothingIsWritten) {
    setSettings(false);
    for (int moment : {38, 40}) {
        // The draw is the waiting clock's reading at which the substitute must appear, so the same
        // number is expected back below.
        random.next = {moment};
        gm->StartOnlineGameInit();
        EXPECT_EQ(substituteClock(), moment);
        settle();
        EXPECT_TRUE(read("waiting_room_101").is_null()) << "no attempt is made";
        // The test sets this flag itself; the scene is expected to load within two game seconds of
        // it.
        gm->isGameReady = true;
        ASSERT_TRUE(runUntil([&] { return !loaded.empty(); }, 2));
        EXPECT_EQ(loaded.back(), QStringLiteral("OnlineCPUScene"));
        EXPECT_EQ(match::GameSession::instance().gameMode, "onlinecpu");
        EXPECT_EQ(match::GameSession::instance().messaging, nullptr);
        // Emptied so that the second pass waits for its own scene and does not stop at the first
        // one's.
        loaded.clear();
    }
}

TEST_F(GameManagerTest, NobodyWaitingAddsTheEntryThenTheSubstituteLeavesAQuitDummy) {
    // Nine leaves time to join the list first, which must happen within five game seconds.
    random.next = {9};
    gm->StartOnlineGameInit();
    ASSERT_TRUE(runUntil([&] { return gm->isInWaitingRoom; }, 5));
    const auto list = read("waiting_room_101");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["playerId"], "me");
    EXPECT_EQ(list[0]["flag"], 0);
    EXPECT_EQ(substituteClock(), 9);
    // The substitute is chosen on the device, while the change to the list reaches the server
    // later, so this has to wait.
    ASSERT_TRUE(waitUntil([&] { return read("waiting_room_101")[0]["playerId"] == "QUIT"; }));
    const auto after = read("waiting_room_101");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["playerId"], "QUIT");
    EXPECT_EQ(after[0]["isDummyPlayer"], "-100");
    // The entry is replaced as a whole; a merge would leave the old entryTime behind.
    EXPECT_FALSE(after[0].contains("entryTime"));
}

TEST_F(GameManagerTest, TheListIsCleanedToTheNewEntry) {
    // Dummies, an old entry of this device, a stale stranger and something
    // that is not a player: none of them is a waiting stranger.
    write(peer->root().child("waiting_room_101"),
          nlohmann::json::array({dummy(), entry("me", 0, kNow - 100), dummy(), entry("ghost", 0, kNow - 601)}));
    gm->StartOnlineGameInit();
    ASSERT_TRUE(runUntil([&] { return gm->isInWaitingRoom; }, 5));
    const auto list = read("waiting_room_101");
    ASSERT_EQ(list.size(), 1u) << list.dump();
    EXPECT_EQ(list[0]["playerId"], "me");
    // Proves that this device's old entry, stamped kNow - 100, was replaced and not kept. The
    // ghost's entry is dropped at 601 seconds of age, whereas Bob's, 3 seconds old, is paired with
    // in the tests below.
    EXPECT_EQ(list[0]["entryTime"], std::to_string(kNow));
}

TEST_F(GameManagerTest, CancelWhileWaitingLeavesAQuitDummyAndBeforeJoiningWritesNothing) {
    gm->StartOnlineGameInit();
    ASSERT_TRUE(runUntil([&] { return gm->isInWaitingRoom; }, 5));
    gm->PlayerCancelledSearch();
    ASSERT_TRUE(waitUntil([&] { return read("waiting_room_101")[0]["playerId"] == "QUIT"; }));
    // No draw is scripted here, so the moment is the low end of its range, and fifty seconds are
    // meant to run well past it.
    EXPECT_FALSE(runUntil([&] { return gm->opponentUser.has_value(); }, 50)) << "no substitute after a cancel";

    setSettings(false);
    // Writing null removes the node, so the null check at the end shows that the second search
    // left nothing, not even a dummy.
    write(peer->root().child("waiting_room_101"), nullptr);
    gm->StartOnlineGameInit();
    // The condition never holds, so this simply plays two game seconds.
    runUntil([] { return false; }, 2);
    gm->PlayerCancelledSearch();
    runUntil([] { return false; }, 2);
    EXPECT_TRUE(read("waiting_room_101").is_null());
    EXPECT_TRUE(loaded.empty());
}

// Bob waits in the list; this device pairs with him and creates the room.
TEST_F(GameManagerTest, PairsWithTheFirstWaitingStrangerAndCreatesTheRoom) {
    // A paired entry of somebody else stands before Bob: passed by.
    write(peer->root().child("waiting_room_101"),
          nlohmann::json::array({entry("carol", 2, kNow - 5), entry("bob", 0, kNow - 3, /*bead=*/101)}));
    // Bob's device: acknowledges the room once the creator's acknowledgement is in his channel.
    bool bobAcked = false;
    std::string room;
    // The manager makes up the room id, so Bob's side can learn it only from his own entry, once
    // the join has turned its flag from 0 to 2.
    rtdb::ListenerHandle bobList = peer->root().child("waiting_room_101").addChildListener(
        {.changed = [&](const rtdb::DataSnapshot& s, const std::string&) {
            if (s.value().value("playerId", "") == "bob" && s.value().value("flag", 0) == 2)
                room = s.value().value("roomId", "");
        }});
    random.next = {10, 1};  // the substitute moment, then the first mover: 1 picks the opponent
    gm->StartOnlineGameInit();
    ASSERT_TRUE(runUntil([&] { return !room.empty(); }, 20));
    rtdb::ListenerHandle bobAcks = peer->root().child("game_messages/" + room + "/bob/messageData")
                                       .addChildListener({.added = [&](const rtdb::DataSnapshot& s, const std::string&) {
                                           if (s.value().value("messageType", 0) == SERVER_CODE_ACK && !bobAcked) {
                                               // Set before append, which waits on the event loop
                                               // and could let this callback run again; Bob must
                                               // acknowledge only once.
                                               bobAcked = true;
                                               append("game_messages/" + room + "/me/messageData",
                                                      message(SERVER_CODE_ACK, ""));
                                           }
                                       }});
    ASSERT_TRUE(runUntil([&] { return gm->opponentUser.has_value(); }, 12));
    EXPECT_TRUE(bobAcked);
    EXPECT_EQ(gm->masterPlayerID, "bob");
    // 3000 - 600 = 2400.
    EXPECT_EQ(gm->opponentUser->coins, 3000 - kFee) << "the opponent's fee, on this device's copy";
    EXPECT_NE(gm->opponentPlayer->beedID, 101) << "the same bead set is drawn with another bead";

    settle();
    const auto list = read("waiting_room_101");
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[0]["playerId"], "carol");
    EXPECT_EQ(list[1]["flag"], 2);
    EXPECT_EQ(list[1]["opponentId"], "me");
    // Bob's entry names this device's bead as it is stored, 101. The bead drawn to avoid the clash
    // shows only in opponentPlayer on this device.
    EXPECT_EQ(list[1]["opponentBeedID"], 101);
    const auto roomNode = read("gaming_room/" + room);
    // Bob is expected here although this device made the room; he is also the drawn first mover.
    // The device that made the room is named in the channel headers instead.
    EXPECT_EQ(roomNode["creator"], "bob");
    EXPECT_EQ(roomNode["me"]["opponentId"], "bob");
    EXPECT_EQ(roomNode["bob"]["opponentId"], "me");
    EXPECT_EQ(read("room_members/" + room), (nlohmann::json{{"bob", true}, {"me", true}}));
    // The creator's acknowledgement and the turn message.
    ASSERT_TRUE(waitUntil([&] { return read("game_messages/" + room + "/bob/messageData").size() == 2; }));
    const auto channels = read("game_messages/" + room);
    for (const char* who : {"me", "bob"}) {
        EXPECT_EQ(channels[who]["playerId"], "me") << "both headers carry the creator";
        const auto& messages = channels[who]["messageData"];
        // Looked up by type because the turn message shares each channel with an acknowledgement.
        const auto turn = std::find_if(messages.begin(), messages.end(),
                                       [](const auto& m) { return m["messageType"] == SERVER_CODE_TURN_MSG; });
        ASSERT_NE(turn, messages.end()) << who;
        EXPECT_EQ((*turn)["turnMsg"], "bob");
    }

    gm->isGameReady = true;
    ASSERT_TRUE(runUntil([&] { return !loaded.empty(); }, 2));
    EXPECT_EQ(loaded, std::vector<QString>{QStringLiteral("OnlineScene")});
    const auto& session = match::GameSession::instance();
    EXPECT_EQ(session.gameMode, "online");
    EXPECT_EQ(session.playerId, "me");
    EXPECT_EQ(session.opponentUser.id, "bob");
    EXPECT_EQ(session.messaging, gm);
    // The drawn moment was 10, so these fifty seconds carry the game far beyond it.
    EXPECT_FALSE(runUntil([&] { return loaded.size() > 1; }, 50)) << "the clock starts no substitute now";
    bobList.remove();
    bobAcks.remove();
}

// This device waits; Bob's device pairs with it, creates the room and acknowledges.
TEST_F(GameManagerTest, AWaitingDeviceConfirmsAndVacatesItsEntry) {
    random.next = {10};
    gm->StartOnlineGameInit();
    ASSERT_TRUE(runUntil([&] { return gm->isInWaitingRoom; }, 5));
    const std::string room = "R-bob";
    // Bob's join transaction pairs with this device's entry.
    nlohmann::json list = read("waiting_room_101");
    // The changes a creator's join makes to the entry it pairs with: flag 2, one id used for both
    // room and message, and the partner with its bead.
    list[0]["flag"] = 2;
    list[0]["roomId"] = list[0]["messageId"] = room;
    list[0]["opponentId"] = "bob";
    list[0]["opponentBeedID"] = 101;  // the same bead: this device draws another
    write(peer->root().child("waiting_room_101"), list);
    write(peer->root().child("room_members/" + room), {{"bob", true}, {"me", true}});
    MessageModel header;
    header.messageId = header.roomId = room;
    header.playerId = std::string("bob");
    header.timestamp = std::to_string(kNow);
    write(peer->root().child("game_messages/" + room + "/me"), toDictionary(header));
    write(peer->root().child("game_messages/" + room + "/bob"), toDictionary(header));
    // Goes in last, so the list entry, the members and both headers are on the server before the
    // manager can see the acknowledgement.
    append("game_messages/" + room + "/me/messageData", message(SERVER_CODE_ACK, ""));

    ASSERT_TRUE(runUntil([&] { return gm->opponentUser.has_value(); }, 12));
    EXPECT_EQ(gm->opponentUser->name, "Bob");
    EXPECT_EQ(gm->opponentPlayer->opponentId, "me");
    EXPECT_NE(gm->player->opponentBeedID, 101);
    settle();
    const auto acks = read("game_messages/" + room + "/bob/messageData");
    // Only the acknowledgement: the waiting side sends no turn message, as that is the creator's
    // part.
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0]["messageType"], SERVER_CODE_ACK);
    ASSERT_TRUE(waitUntil([&] { return read("waiting_room_101")[0]["playerId"] == "playing..."; }));
    EXPECT_FALSE(read("waiting_room_101")[0].contains("roomId"));
}

TEST_F(GameManagerTest, AStrangerWhoNeverAnswersSendsTheCreatorBackToItsSearch) {
    write(peer->root().child("waiting_room_101"), nlohmann::json::array({entry("bob", 0, kNow - 3)}));
    random.next = {8};
    gm->StartOnlineGameInit();
    // Paired, but not confirmed: Bob's side stays silent throughout this test.
    ASSERT_TRUE(runUntil([&] { return gm->isOnlineGameAvailable; }, 5));
    // Ten checks a second apart, then a new attempt: Bob's entry is paired
    // now and is passed by, so this device waits in the list.
    ASSERT_TRUE(runUntil([&] { return gm->isInWaitingRoom; }, 14));
    EXPECT_FALSE(gm->isOnlineGameAvailable);
    // More than ten game seconds have gone by in checks, yet the clock reads 8 when the substitute
    // comes, so it does not simply count on from the first start.
    EXPECT_EQ(substituteClock(), 8);
    gm->isGameReady = true;
    ASSERT_TRUE(runUntil([&] { return !loaded.empty(); }, 2));
    EXPECT_EQ(loaded, std::vector<QString>{QStringLiteral("OnlineCPUScene")}) << "exactly one match";
}

TEST_F(GameManagerTest, MessagesAreMirroredAndALateListenerGetsThemAllInOrder) {
    // A confirmed match, set up by hand: this device and Bob in room R.
    Player self = parseRecord<Player>(entry("me", 2, kNow));
    self.roomId = self.messageId = std::string("R");
    self.opponentId = std::string("bob");
    // Takes the place of the whole search: the room and the opponent set here decide which
    // channels the manager reads and writes.
    gm->player = self;
    write(peer->root().child("room_members/R"), {{"bob", true}, {"me", true}});
    // During a match a channel is named after its sender: Bob's messages go to R/bob and the
    // manager's to R/me. The handshake's acknowledgements go the other way, into the partner's
    // channel.
    append("game_messages/R/bob/messageData", message(SERVER_CODE_TURN_MSG, "bob"));
    append("game_messages/R/bob/messageData", message(SERVER_CODE_MOVE_MSG, "bob", 2, 5));
    append("game_messages/R/bob/messageData", message(SERVER_CODE_ACK, ""));
    append("game_messages/R/bob/messageData", message(SERVER_CODE_TIMER, "bob"));

    Receiver receiver;
    gm->GetGameMessageListener(&receiver);
    ASSERT_TRUE(waitUntil([&] { return receiver.events.size() >= 3; }));
    settle();
    // Four messages give three events, since the acknowledgement is not passed to the match. Bob's
    // timer message arrives as a skip, and his move keeps its numbers, because mirroring is done
    // on sending.
    EXPECT_EQ(receiver.events, (std::vector<std::string>{"turn bob", "move 2>5 bob", "skip"}));
    EXPECT_EQ(gm->masterPlayerID, "bob");

    // Sent as the opponent sees the board, point p as 8 - p: 6 goes out as from 2, and 3 as to 5.
    gm->SendMoveMessage(match::Beed(6, 3));
    // A bead of -1 is no move and must send nothing, so the channel ends with two messages, not
    // three.
    gm->SendMoveMessage(match::Beed(-1, 3));
    gm->SendTimerCompleteSkipMsg();
    ASSERT_TRUE(waitUntil([&] { return read("game_messages/R/me/messageData").size() == 2; }));
    const auto sent = read("game_messages/R/me/messageData");
    EXPECT_EQ(sent[0]["messageType"], SERVER_CODE_MOVE_MSG);
    EXPECT_EQ(sent[0]["from"], 2);
    EXPECT_EQ(sent[0]["to"], 5);
    EXPECT_EQ(sent[0]["turnMsg"], "me");
    EXPECT_EQ(sent[0]["timestamp"], std::to_string(kNow));
    EXPECT_EQ(sent[1]["messageType"], SERVER_CODE_TIMER);

    gm->RemoveGetGameMessageListener();
    // Removing the listener also deletes the opponent's channel; the append that follows starts a
    // new list, which must reach nobody.
    ASSERT_TRUE(waitUntil([&] { return read("game_messages/R/bob").is_null(); }));
    append("game_messages/R/bob/messageData", message(SERVER_CODE_TIMER, "bob"));
    settle();
    EXPECT_EQ(receiver.events.size(), 3u) << "nothing after the listener is gone";
}

// A device whose connection drops for a few seconds mid-match loses nothing:
// its own messages wait in the client's queue, the opponent's arrive, in
// order, once the stream is back.
TEST_F(GameManagerTest, ADroppedConnectionLosesNoMessage) {
    Player self = parseRecord<Player>(entry("me", 2, kNow));
    self.roomId = self.messageId = std::string("R");
    self.opponentId = std::string("bob");
    gm->player = self;
    write(peer->root().child("room_members/R"), {{"bob", true}, {"me", true}});
    Receiver receiver;
    gm->GetGameMessageListener(&receiver);
    append("game_messages/R/bob/messageData", message(SERVER_CODE_TURN_MSG, "me"));
    ASSERT_TRUE(waitUntil([&] { return receiver.events.size() == 1; }));

    auto& database = DatabaseService::Instance()->database();
    // Only the manager's client goes offline. The peer stays connected, so Bob's two appends
    // complete on the server meanwhile.
    database.goOffline();
    gm->SendMoveMessage(match::Beed(6, 3));
    append("game_messages/R/bob/messageData", message(SERVER_CODE_MOVE_MSG, "bob", 0, 4));
    append("game_messages/R/bob/messageData", message(SERVER_CODE_TIMER, "bob"));
    settle();
    EXPECT_EQ(receiver.events.size(), 1u) << "nothing arrives while the device is away";
    database.goOnline();
    // The longer limit leaves time for the client to connect again.
    ASSERT_TRUE(waitUntil([&] { return receiver.events.size() == 3; }, 8000));
    EXPECT_EQ(receiver.events, (std::vector<std::string>{"turn me", "move 0>4 bob", "skip"}));
    // Exactly one message: the queued move is delivered, and not twice.
    ASSERT_TRUE(waitUntil([&] { return read("game_messages/R/me/messageData").size() == 1; }, 8000));
    EXPECT_EQ(read("game_messages/R/me/messageData")[0]["from"], 2);
}

TEST_F(GameManagerTest, BothReadyPlayAgainPaysTheFeeOnTheCurrentBalanceAndStartsOnlineAgain) {
    Player self = parseRecord<Player>(entry("me", 2, kNow));
    self.roomId = self.messageId = std::string("R");
    self.opponentId = std::string("bob");
    self.opponentBeedID = 102;
    gm->player = self;
    gm->opponentUser = makeUser("bob", "Bob", 3000);
    gm->masterPlayerID = "bob";
    write(peer->root().child("room_members/R"), {{"bob", true}, {"me", true}});
    // The prize of the match just played is already in the balance.
    wallet.SetCoins(5000 + 2 * kFee);

    gm->WaitingForOpponentReady();
    gm->WaitingForPlayerReady();
    // Bob's consent arrives as a flag under his id in the room node; IfPlayersAreReady needs it as
    // well as this device's own.
    write(peer->root().child("gaming_room/R/bob/playAgain"), true);
    ASSERT_TRUE(runUntil([&] { return gm->IfPlayersAreReady(); }, 3));
    gm->PlayersReadyRestartOnlineGame();
    ASSERT_TRUE(runUntil([&] { return !loaded.empty(); }, 3));
    EXPECT_EQ(loaded.back(), QStringLiteral("OnlineScene"));
    // 6200 - 600 = 5600. A fee taken from the balance before the prize would give 4400.
    EXPECT_EQ(wallet.HeldCoins(), 5000 + kFee);
    EXPECT_EQ(gm->opponentUser->coins, 3000 - kFee);
    settle();
    EXPECT_EQ(read("users/me/coins"), 5000 + kFee);
    EXPECT_EQ(read("gaming_room/R/me/playAgain"), false) << "the flag is cleared after a second";
    const auto turn = read("game_messages/R/me/messageData");
    // The rematch stays in room R without a new handshake, so the turn message is the only one in
    // this channel, and it reuses masterPlayerID.
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0]["turnMsg"], "bob") << "the first mover of the last match";
}

}  // namespace
}  // namespace tavu::online

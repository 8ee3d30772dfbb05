// The database client's behaviour, the same on both transports: against the
// tree engine in-process and against a real tavu-db on loopback.
#include "ClientFixture.h"

#include <set>

namespace tavu::rtdb::test {
namespace {

using nlohmann::json;

// Two independent clients on one fresh backend per test, so what `a` writes and `b` reads has gone
// through the server. Members are destroyed in reverse order, so `b` and `a` go before the backend
// they talk to; keep `backend` declared first.
class Client : public testing::TestWithParam<BackendKind> {
protected:
    void SetUp() override {
        backend = makeBackend(GetParam());
        // A fatal failure here makes gtest skip the test body, which is why the tests use `a` and
        // `b` without checking them.
        ASSERT_TRUE(backend->ready()) << backend->describe();
        // The quick reconnect options come from the default argument declared on `Backend`; the
        // overrides declare none, so this has to be called through the base type.
        a = backend->client();
        b = backend->client();
    }
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Database> a, b;
};

// `write` returns the error text, so comparing with "" asserts success. A path with nothing stored
// still yields a usable snapshot: it does not exist, and its raw JSON is the text null.
TEST_P(Client, SetThenReadFromAnotherClient) {
    EXPECT_EQ(write(a->reference("users/u1/coins"), 120), "");
    EXPECT_EQ(read(b->reference("users/u1")).value(), json::parse(R"({"coins":120})"));
    const DataSnapshot missing = read(b->reference("users/nobody"));
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.rawJsonValue(), "null");
}

TEST_P(Client, CompletionsAndEventsNeverRunInsideTheCall) {
    bool listened = false, completed = false;
    auto handle = a->reference("settings").addValueListener([&](const DataSnapshot&) { listened = true; });
    a->reference("settings/adInterval").setValue(3, [&](const DatabaseError*) { completed = true; });
    // No event loop turn has run since the two calls, so a callback made directly from inside
    // either of them would already have set its flag.
    EXPECT_FALSE(listened);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(waitUntil([&] { return completed && listened; }));
    // The listener captures locals by reference, so it is removed before they go out of scope; the
    // other tests do the same.
    handle.remove();
}

TEST_P(Client, LocalWriteRaisesOneValueEventAndTheServerEchoNone) {
    std::vector<json> seen;
    auto handle =
        a->reference("users/u1").addValueListener([&](const DataSnapshot& s) { seen.push_back(s.value()); });
    // The write has to wait for this first event. Otherwise the first value could already contain
    // the coins, and the count of two below would no longer separate a correct run from a missing
    // event.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));  // the first value: nothing there
    EXPECT_EQ(seen[0], json());
    EXPECT_EQ(write(a->reference("users/u1/coins"), 50), "");
    // The reply and the stream's echo must not raise anything more.
    EXPECT_EQ(write(a->reference("users/u2/coins"), 1), "");
    settle();
    // One event for the initial null and one for the local write. If the server's echo raised an
    // event of its own, there would be a third.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], json::parse(R"({"coins":50})"));
    handle.remove();
}

// Twelve elements, because the order of keys only shows its kind past ten: sorted as text, "10"
// and "11" would come before "2", while the test expects 0 to 11 by number.
TEST_P(Client, ListenerAddedAfterTheDataSeesEveryElementInOrder) {
    json list = json::array();
    for (int i = 0; i < 12; ++i)
        list.push_back({{"messageType", 2}, {"from", i}});
    EXPECT_EQ(write(a->reference("game_messages/r1/u1/messageData"), list), "");
    ChildLog log;
    auto handle = b->reference("game_messages/r1/u1/messageData").addChildListener(log.listener());
    ASSERT_TRUE(waitUntil([&] { return log.events.size() == 12; }));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(log.events[static_cast<std::size_t>(i)], "added " + std::to_string(i));
        EXPECT_EQ(log.values[static_cast<std::size_t>(i)]["from"], i);
    }
    handle.remove();
}

TEST_P(Client, TwoClientsAppendingAtOnceGiveTwoElementsAndTwoEventsEach) {
    const std::string channel = "game_messages/r1/u2/messageData";
    ChildLog atA, atB;
    auto ha = a->reference(channel).addChildListener(atA.listener());
    auto hb = b->reference(channel).addChildListener(atB.listener());
    // Gives both listeners a chance to receive the empty channel before the appends start.
    settle();
    int committed = 0;
    auto count = [&](TransactionOutcome o, const DatabaseError* e, const DataSnapshot&) {
        EXPECT_EQ(o, TransactionOutcome::Committed) << (e ? e->message : "");
        ++committed;
    };
    // Both transactions start without an event loop turn between them, so they compete for index
    // 0. The one that loses has to end up appending to the winner's list, giving two elements and
    // not one overwritten by the other.
    a->reference(channel).runTransaction(appendTo({{"turnMsg", "a"}}), count);
    b->reference(channel).runTransaction(appendTo({{"turnMsg", "b"}}), count);
    const auto describe = [](const ChildLog& log) {
        std::string text;
        for (const auto& e : log.events)
            text += e + "; ";
        return text;
    };
    // The sizes are lower bounds because a corrected optimistic element adds "changed" entries to
    // a log. Two entries may therefore be "added 0" and "changed 0", and the settle afterwards
    // leaves time for the rest.
    ASSERT_TRUE(waitUntil([&] { return committed == 2 && atA.events.size() >= 2 && atB.events.size() >= 2; }))
        << "committed " << committed << ", at A: " << describe(atA) << " at B: " << describe(atB);
    settle();
    const json stored = read(a->reference(channel)).value();
    ASSERT_TRUE(stored.is_array());
    ASSERT_EQ(stored.size(), 2u);
    // Compared as a set, since either client may win index 0.
    std::set<std::string> senders{stored[0]["turnMsg"], stored[1]["turnMsg"]};
    EXPECT_EQ(senders, (std::set<std::string>{"a", "b"}));
    // Each listener ends with both elements, added in index order; a client's
    // own optimistic element may be corrected once the other one wins index 0.
    for (ChildLog* log : {&atA, &atB}) {
        std::vector<std::string> added;
        // `rfind` with position 0 is a prefix test; it keeps the "added" entries and drops any
        // corrections.
        for (const auto& e : log->events)
            if (e.rfind("added", 0) == 0)
                added.push_back(e);
        EXPECT_EQ(added, (std::vector<std::string>{"added 0", "added 1"}));
    }
    ha.remove();
    hb.remove();
}

// The room holds a single waiting entry, flag 0. Whoever commits first sets it to 2 with their own
// name; the other then finds no entry with flag 0 and aborts, so exactly one side can commit.
TEST_P(Client, RacingTransactionsCommitOneAtATimeAndTheLoserSeesTheWinner) {
    const std::string room = "waiting_room_101";
    EXPECT_EQ(write(a->reference(room), json::array({{{"playerId", "x"}, {"flag", 0}}})), "");
    // Both handlers first see the same list; each takes its first waiting entry.
    struct Side {
        // One element per run of the handler, so a rerun after a conflict shows up as a second
        // input.
        std::vector<json> inputs;
        // Empty until the completion has run, which is what the wait below tests for.
        std::optional<TransactionOutcome> outcome;
    } sa, sb;
    auto handler = [](Side& side, std::string who) {
        return [&side, who](MutableData& data) {
            side.inputs.push_back(data.value());
            json list = data.value().is_array() ? data.value() : json::array();
            for (auto& entry : list) {
                // An entry without a flag counts as waiting, because the default is 0 as well.
                if (entry.value("flag", 0) == 0) {
                    entry["flag"] = 2;
                    entry["opponentId"] = who;
                    data.setValue(list);
                    return TransactionDecision::Commit;
                }
            }
            return TransactionDecision::Abort;
        };
    };
    read(a->reference(room));
    read(b->reference(room));
    a->reference(room).runTransaction(handler(sa, "a"), [&](TransactionOutcome o, const DatabaseError*,
                                                            const DataSnapshot&) { sa.outcome = o; });
    b->reference(room).runTransaction(handler(sb, "b"), [&](TransactionOutcome o, const DatabaseError*,
                                                            const DataSnapshot&) { sb.outcome = o; });
    ASSERT_TRUE(waitUntil([&] { return sa.outcome && sb.outcome; }));
    // If neither side committed, `sb` is taken as the winner and the first check fails; if both
    // did, `sb` is the loser and the second check fails. The two checks together thus prove that
    // there is one winner.
    const bool aWon = *sa.outcome == TransactionOutcome::Committed;
    Side& winner = aWon ? sa : sb;
    Side& loser = aWon ? sb : sa;
    EXPECT_EQ(*winner.outcome, TransactionOutcome::Committed);
    EXPECT_EQ(*loser.outcome, TransactionOutcome::Aborted);
    // The loser's handler ran again and saw the entry the winner took. Over
    // HTTP the winner's event may reach the loser before its handler first
    // runs; then its only run already sees the taken entry.
    if (GetParam() == BackendKind::InProcess) {
        ASSERT_GE(loser.inputs.size(), 2u);
    }
    ASSERT_FALSE(loser.inputs.empty());
    // Only the last input is checked: it is the run that led to the abort, whether or not an
    // earlier run saw the entry free.
    EXPECT_EQ(loser.inputs.back()[0]["flag"], 2);
    EXPECT_EQ(loser.inputs.back()[0]["opponentId"], aWon ? "a" : "b");
    const json stored = read(b->reference(room)).value();
    EXPECT_EQ(stored[0]["opponentId"], aWon ? "a" : "b");
}

// A channel removed by another client while this one held it (it listened
// once, then stopped): the next append starts a new list on the server's
// value, not on the stale copy.
TEST_P(Client, AppendAfterAnotherClientRemovedTheNodeStartsANewList) {
    const std::string channel = "game_messages/r1/u1/messageData";
    int committed = 0;
    auto count = [&](TransactionOutcome o, const DatabaseError*, const DataSnapshot&) {
        EXPECT_EQ(o, TransactionOutcome::Committed);
        ++committed;
    };
    {
        // The log is declared before the handle and the listener is removed inside the block,
        // since its callbacks write into the log.
        ChildLog seen;
        auto listening = a->reference(channel).addChildListener(seen.listener());
        a->reference(channel).runTransaction(appendTo({{"turnMsg", "old"}}), count);
        ASSERT_TRUE(waitUntil([&] { return committed == 1 && !seen.events.empty(); }));
        listening.remove();
    }
    settle();
    // Writing null deletes. The parent of the channel is removed here, not the channel itself, so
    // the client has to notice the loss of a node from a change above it.
    EXPECT_EQ(write(b->reference("game_messages/r1/u1"), nullptr), "");
    settle();
    a->reference(channel).runTransaction(appendTo({{"turnMsg", "new"}}), count);
    ASSERT_TRUE(waitUntil([&] { return committed == 2; }));
    settle();
    const json stored = read(b->reference(channel)).value();
    ASSERT_TRUE(stored.is_array()) << stored.dump();
    // An append to the stale copy would have stored two elements, "old" and "new".
    ASSERT_EQ(stored.size(), 1u) << stored.dump();
    EXPECT_EQ(stored[0]["turnMsg"], "new");
}

// What this client removed and another client wrote anew, seen by a new
// listener here: only the new elements, not those of before the removal.
TEST_P(Client, ListenerAfterOwnRemovalSeesOnlyWhatTheServerHolds) {
    const std::string channel = "game_messages/r2/u2/messageData";
    int committed = 0;
    // The outcome is not checked here; the old elements only need to have been there before the
    // removal.
    auto count = [&](TransactionOutcome, const DatabaseError*, const DataSnapshot&) { ++committed; };
    {
        ChildLog seen;
        auto listening = a->reference(channel).addChildListener(seen.listener());
        a->reference(channel).runTransaction(appendTo({{"turnMsg", "old0"}}), count);
        a->reference(channel).runTransaction(appendTo({{"turnMsg", "old1"}}), count);
        ASSERT_TRUE(waitUntil([&] { return committed == 2 && seen.events.size() >= 2; }));
        listening.remove();
    }
    settle();
    EXPECT_EQ(write(a->reference("game_messages/r2/u2"), nullptr), "");
    settle();
    EXPECT_EQ(write(b->reference(channel), json::array({{{"turnMsg", "new0"}}})), "");
    settle();
    ChildLog fresh;
    auto again = a->reference(channel).addChildListener(fresh.listener());
    ASSERT_TRUE(waitUntil([&] { return !fresh.events.empty(); }));
    // Waits for further events before comparing the whole log, so that a leftover second element,
    // as "added 1", would be caught.
    settle();
    ASSERT_EQ(fresh.events, std::vector<std::string>{"added 0"});
    EXPECT_EQ(fresh.values[0]["turnMsg"], "new0");
}

// A listener added while this client's write is still on its way: the
// stream's first value may already hold that write under a later one of
// another client. Whatever the order, the listener ends on the server's value
// and keeps following it.
TEST_P(Client, ListenerOpenedDuringOwnWriteEndsOnTheServersValue) {
    const std::string at = "rooms/r7/state";
    bool aDone = false, bDone = false;
    // Neither write is awaited before the listener is added, so both are still open when it
    // starts.
    a->reference(at).setValue(1, [&](const DatabaseError*) { aDone = true; });
    b->reference(at).setValue(2, [&](const DatabaseError*) { bDone = true; });
    std::vector<json> seen;
    auto handle = a->reference(at).addValueListener([&](const DataSnapshot& s) { seen.push_back(s.value()); });
    ASSERT_TRUE(waitUntil([&] { return aDone && bDone && !seen.empty(); }));
    // The order of the two writes is not fixed, so the expected value is read from the server
    // instead of being assumed to be 2.
    const json server = read(b->reference(at)).value();
    // `seen.back()` is valid because the wait above required at least one event. Intermediate
    // values are allowed; only the last one has to match.
    ASSERT_TRUE(waitUntil([&] { return seen.back() == server; }))
        << "the listener stays on " << seen.back() << ", the server holds " << server;
    // Later changes of others still reach it.
    EXPECT_EQ(write(b->reference(at), 3), "");
    EXPECT_TRUE(waitUntil([&] { return seen.back() == json(3); })) << "the listener stays on " << seen.back();
    handle.remove();
}

// `appendTo` replaces anything that is not an array with an empty one, so 42 becomes [] and then
// [{"messageType":1}]. The snapshot given to the completion must show the same list the other
// client reads.
TEST_P(Client, TransactionOnANumberWhereAListBelongsStartsANewList) {
    EXPECT_EQ(write(a->reference("game_messages/r2/u1/messageData"), 42), "");
    std::optional<TransactionOutcome> outcome;
    DataSnapshot committed;
    a->reference("game_messages/r2/u1/messageData")
        .runTransaction(appendTo({{"messageType", 1}}),
                        [&](TransactionOutcome o, const DatabaseError*, const DataSnapshot& s) {
                            outcome = o;
                            committed = s;
                        });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, TransactionOutcome::Committed);
    EXPECT_EQ(committed.value(), json::parse(R"([{"messageType":1}])"));
    EXPECT_EQ(read(b->reference("game_messages/r2/u1/messageData")).value(),
              json::parse(R"([{"messageType":1}])"));
}

TEST_P(Client, TransactionAbortAndHandlerFailureWriteNothing) {
    EXPECT_EQ(write(a->reference("waiting_room_5"), "kept"), "");
    std::vector<TransactionOutcome> outcomes;
    std::string error;
    auto note = [&](TransactionOutcome o, const DatabaseError* e, const DataSnapshot&) {
        outcomes.push_back(o);
        if (e)
            error = e->message;
    };
    a->reference("waiting_room_5")
        .runTransaction([](MutableData&) { return TransactionDecision::Abort; }, note);
    // The return type is spelled out because a body that only throws would be deduced as returning
    // void, which does not fit the handler type.
    a->reference("waiting_room_5")
        .runTransaction([](MutableData&) -> TransactionDecision { throw std::runtime_error("bad list"); },
                        note);
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }));
    // Matching outcomes by position relies on the two completions arriving in the order the
    // transactions were started.
    EXPECT_EQ(outcomes[0], TransactionOutcome::Aborted);
    EXPECT_EQ(outcomes[1], TransactionOutcome::Failed);
    EXPECT_NE(error.find("bad list"), std::string::npos);
    EXPECT_EQ(read(b->reference("waiting_room_5")).value(), "kept");
}

// The update's keys are paths relative to the root. Two of them set separate children of
// gaming_room/r9, so applying them one by one would show the listener a room with only one of the
// two fields.
TEST_P(Client, MultiPathUpdateFromTheRootLandsAtOnce) {
    std::vector<json> seen;
    auto handle = b->reference("gaming_room/r9").addValueListener([&](const DataSnapshot& s) {
        seen.push_back(s.value());
    });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    bool done = false;
    a->root().updateChildren({{"gaming_room/r9/creator", "u1"},
                              {"gaming_room/r9/createdTime", "1700000000"},
                              {"game_messages/r9/u1", {{"roomId", "r9"}}},
                              {"users/u1/", {{"name", "Asha"}}}},
                             [&](const DatabaseError* e) {
                                 EXPECT_EQ(e, nullptr);
                                 done = true;
                             });
    ASSERT_TRUE(waitUntil([&] { return done && seen.size() == 2; }));
    // The wait above ends as soon as two events are there; this gives a surplus third one time to
    // arrive.
    settle();
    EXPECT_EQ(seen.size(), 2u) << "one event for the whole update";
    EXPECT_EQ(seen.back(), json::parse(R"({"createdTime":"1700000000","creator":"u1"})"));
    EXPECT_EQ(read(b->reference("users/u1/name")).value(), "Asha");
    handle.remove();
}

// Ascending by coins the users are u2 (100), u3 (200), u1 (300), which differs from key order. A
// limit above the number of users returns all three; a limit of 2 drops the lowest, u2, and keeps
// the rest ascending.
TEST_P(Client, OrderByChildLimitToLastReturnsAllUsersAscending) {
    EXPECT_EQ(write(a->reference("users"),
                    json::parse(R"({"u1":{"coins":300},"u2":{"coins":100},"u3":{"coins":200}})")),
              "");
    const DataSnapshot top = read(b->reference("users").orderByChild("coins").limitToLast(100));
    std::vector<std::string> keys;
    for (const auto& child : top.children())
        keys.push_back(child.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"u2", "u3", "u1"}));
    const DataSnapshot two = read(b->reference("users").orderByChild("coins").limitToLast(2));
    keys.clear();
    for (const auto& child : two.children())
        keys.push_back(child.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"u3", "u1"}));
}

TEST_P(Client, RawJsonAndRemovalAndBadInputs) {
    bool done = false;
    a->reference("quiz/suggested_names/u1")
        .setRawJsonValue(R"({"id":"u1","suggestedName":"Bead"})", [&](const DatabaseError* e) {
            EXPECT_EQ(e, nullptr);
            done = true;
        });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(read(b->reference("quiz/suggested_names/u1/suggestedName")).value(), "Bead");

    std::vector<std::string> errors;
    // Records "" for success, so each call adds one entry and the indices below follow the order
    // of the calls.
    auto note = [&](const DatabaseError* e) { errors.push_back(e ? e->message : ""); };
    // Three inputs that must be refused: text that is not JSON, a dot in a key, and a dollar sign
    // in a key inside the value. The removal after them is valid and must still succeed.
    a->reference("quiz/x").setRawJsonValue("{not json", note);
    a->reference("quiz").child("bad.key").setValue(1, note);
    a->reference("quiz").setValue(json{{"a$b", 1}}, note);
    a->reference("quiz/suggested_names").removeValue(note);
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 4; }));
    EXPECT_NE(errors[0], "");
    EXPECT_NE(errors[1], "");
    EXPECT_NE(errors[2], "");
    EXPECT_EQ(errors[3], "");
    // A node without children does not exist, so removing the only stored child empties quiz
    // itself. This also shows that none of the refused writes left anything behind.
    EXPECT_FALSE(read(b->reference("quiz")).exists());
}

TEST_P(Client, ChildChangedAndRemovedFollowTheServer) {
    EXPECT_EQ(write(a->reference("waiting_room_7"), json::array({{{"flag", 0}}, {{"flag", 0}}})), "");
    ChildLog log;
    auto handle = b->reference("waiting_room_7").addChildListener(log.listener());
    ASSERT_TRUE(waitUntil([&] { return log.events.size() == 2; }));
    EXPECT_EQ(write(a->reference("waiting_room_7/1/flag"), 2), "");
    ASSERT_TRUE(waitUntil([&] { return log.events.size() == 3; }));
    // The write went to the flag two levels down, but a child listener reports the direct child,
    // with its whole new value.
    EXPECT_EQ(log.events[2], "changed 1");
    EXPECT_EQ(log.values[2], json::parse(R"({"flag":2})"));
    EXPECT_EQ(write(a->reference("waiting_room_7/0"), nullptr), "");
    ASSERT_TRUE(waitUntil([&] { return log.events.size() == 4; }));
    // Removing index 0 does not renumber the list: the other element keeps its key 1, and the only
    // event is the removal.
    EXPECT_EQ(log.events[3], "removed 0");
    handle.remove();
    // A new child would have raised "added 5" had the listener still been active.
    EXPECT_EQ(write(a->reference("waiting_room_7/5"), 1), "");
    settle();
    EXPECT_EQ(log.events.size(), 4u) << "nothing after the listener was removed";
}

TEST_P(Client, PushKeysAreChronologicalAndUniqueAcrossClients) {
    std::vector<std::string> keys;
    // Alternates between the clients, so keys made at nearly the same moment by different
    // generators are compared for uniqueness.
    for (int i = 0; i < 200; ++i)
        keys.push_back((i % 2 ? a : b)->reference("gaming_room").push().key());
    std::set<std::string> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    for (const auto& k : keys)
        EXPECT_EQ(k.size(), 20u);
    // Order is checked for one client only, on keys made in direct succession; sorting as plain
    // strings must match the order of creation.
    std::vector<std::string> fromA;
    for (int i = 0; i < 50; ++i)
        fromA.push_back(a->reference("gaming_room").push().key());
    EXPECT_TRUE(std::is_sorted(fromA.begin(), fromA.end()));
    EXPECT_FALSE(read(b->reference("gaming_room")).exists()) << "a push writes nothing";
}

// Values of unexpected types are stored as they are, and reading them must give an answer, not an
// error. Going below a string, as in coins/deeper, yields a snapshot that does not exist.
TEST_P(Client, MalformedValuesReadWithoutCrashing) {
    EXPECT_EQ(
        write(a->reference("users/u9"), json::parse(R"({"coins":"many","name":[1,2],"avaterId":{"x":1}})")),
        "");
    const DataSnapshot s = read(b->reference("users/u9"));
    EXPECT_TRUE(s.child("name").value().is_array());
    EXPECT_FALSE(s.child("coins/deeper").exists());
    EXPECT_EQ(s.child("nothing").rawJsonValue(), "null");
    ChildLog log;
    EXPECT_EQ(write(a->reference("game_messages/r3/u1/messageData"), 7), "");
    auto handle = b->reference("game_messages/r3/u1/messageData").addChildListener(log.listener());
    // The absence of an event has no condition to wait for, so the loop gets a fixed 40 rounds,
    // twice the default.
    settle(40);
    EXPECT_TRUE(log.events.empty()) << "a number has no children";
    handle.remove();
}

// Runs each test above once per transport. The names replace gtest's numeric suffixes and must be
// unique, so another `BackendKind` needs its own case here instead of falling through to "Http".
INSTANTIATE_TEST_SUITE_P(Transports, Client, testing::Values(BackendKind::InProcess, BackendKind::Http),
                         [](const auto& info) {
                             return info.param == BackendKind::InProcess ? "InProcess" : "Http";
                         });

}  // namespace
}  // namespace tavu::rtdb::test

// The durable database on a real folder: reopening, torn log tails, damaged
// snapshots, compaction and the folder lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_server.h"
#include "tavudb/database.h"

namespace tavudb {
namespace {

namespace fs = std::filesystem;

// Takes the value without checking for a parse error, so callers must pass a valid path.
Path path(const char* text) {
    return Path::parse(text).value();
}

class StoreTest : public ::testing::Test {
protected:
    // The default threshold is 64 MiB, far more than these tests write, so log size triggers no
    // snapshot unless a test passes a smaller one. A failed open is recorded as a test failure and
    // returns null.
    std::unique_ptr<Database> open(std::uint64_t snapshotBytes = 64ull << 20) {
        DatabaseOptions options;
        options.dir = dir_.path();
        options.snapshotBytes = snapshotBytes;
        auto db = Database::open(options);
        EXPECT_TRUE(db.ok()) << db.error().message;
        return db.ok() ? std::move(db).value() : nullptr;
    }
    // For tests that expect opening to fail: the result goes back unchecked, where open() would
    // report the error as a failure.
    Result<std::unique_ptr<Database>> tryOpen() {
        DatabaseOptions options;
        options.dir = dir_.path();
        return Database::open(options);
    }
    // A missing location reads as "null", so absence can be compared like any other value.
    std::string valueAt(Database& db, const char* at) {
        const Value* v = db.tree().find(path(at));
        return v ? v->dump() : "null";
    }
    std::vector<fs::path> segments() {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename().string().rfind("wal-", 0) == 0)
                out.push_back(e.path());
        // Directory order is unspecified. Sorting by name gives corruptLastSegment() a definite
        // last segment.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Writes `count` records and closes without a snapshot of them.
    void writeRecords(int count) {
        auto db = open();
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(db->set(path("/r").child(std::to_string(i)), Value(i)).ok());
    }
    // Reads the whole segment, lets the callback change the bytes and writes them back, shorter or
    // longer as needed. The database must be closed and at least one segment must exist, as back()
    // needs a non-empty list.
    void corruptLastSegment(const std::function<void(std::string&)>& change) {
        const fs::path last = segments().back();
        std::ifstream in(last, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        in.close();
        change(bytes);
        std::ofstream(last, std::ios::binary | std::ios::trunc) << bytes;
    }

    test::TempDir dir_;
};

TEST_F(StoreTest, ReopenedDatabaseHoldsEveryWrite) {
    {
        auto db = open();
        ASSERT_TRUE(db->wasEmpty());
        ASSERT_TRUE(db->set(path("/users/1"), Value::parse(R"({"name":"Ana","coins":3})")).ok());
        ASSERT_TRUE(db->update(path("/"), Value::parse(R"({"users/1/coins":4,"users/2/name":"Bo"})")).ok());
        // Setting an empty value deletes: the expected text below has no name for user 1.
        ASSERT_TRUE(db->set(path("/users/1/name"), Value()).ok());
    }
    auto db = open();
    EXPECT_FALSE(db->wasEmpty());
    EXPECT_EQ(valueAt(*db, "/users"), R"({"1":{"coins":4},"2":{"name":"Bo"}})");
    // Reopening compacted the log into a snapshot; a second reopen reads it.
    db.reset();
    db = open();
    EXPECT_EQ(valueAt(*db, "/users"), R"({"1":{"coins":4},"2":{"name":"Bo"}})");
}

TEST_F(StoreTest, FailedWritesAreNotLogged) {
    {
        auto db = open();
        ASSERT_TRUE(db->set(path("/a"), Value(1)).ok());
        // Both writes must fail without a trace: the first for an ETag that doesn't match, the
        // second because "b.c" is not a valid key. That one bad key also rejects the valid "a":3
        // beside it, so after reopening "a" is still 1.
        EXPECT_EQ(db->set(path("/a"), Value(2), std::string("stale")).error().status, 412);
        EXPECT_EQ(db->update(path("/"), Value::parse(R"({"a":3,"b.c":4})")).error().status, 400);
    }
    auto db = open();
    EXPECT_EQ(valueAt(*db, "/"), R"({"a":1})");
}

struct TornCase {
    const char* name;
    std::function<void(std::string&)> damage;
    int survivors;  // of 5 records
};

class TornTail : public StoreTest, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornTail, IsCutOffAndTheRestRecovered) {
    writeRecords(5);
    corruptLastSegment(GetParam().damage);
    {
        auto db = open();
        ASSERT_TRUE(db);
        // Recovery keeps a prefix of the log. With 4 survivors, /r/0 to /r/3 hold their own
        // numbers and /r/4 is gone.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(valueAt(*db, ("/r/" + std::to_string(i)).c_str()),
                      i < GetParam().survivors ? std::to_string(i) : "null")
                << i;
        ASSERT_TRUE(db->set(path("/after"), Value(true)).ok());  // and it keeps working
    }
    // Opened again to show that a record written after the damage was cut off can itself be
    // recovered.
    auto db = open();
    EXPECT_EQ(valueAt(*db, "/after"), "true");
    EXPECT_EQ(valueAt(*db, "/r/0"), GetParam().survivors > 0 ? "0" : "null");
}

// Damage inside the last record costs that record alone, so 4 remain; bytes added after it cost
// none, so all 5 do. The half header is given an explicit length because it contains zero bytes,
// which would otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Damage, TornTail,
    ::testing::Values(TornCase{"last_record_cut_short", [](std::string& b) { b.resize(b.size() - 3); }, 4},
                      TornCase{"half_a_header_appended",
                               [](std::string& b) { b += std::string("\x10\x00\x00", 3); }, 5},
                      TornCase{"garbage_appended", [](std::string& b) { b += std::string(40, '\xAB'); }, 5},
                      TornCase{"last_payload_flipped", [](std::string& b) { b.back() ^= 0x01; }, 4},
                      TornCase{"only_a_header_left", [](std::string& b) { b.resize(16); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, DamagedSnapshotRefusesToOpen) {
    writeRecords(3);
    open().reset();  // compacts into a snapshot
    const fs::path snapshot = fs::path(dir_.path()) / "snapshot";
    ASSERT_TRUE(fs::exists(snapshot));
    {
        std::fstream f(snapshot, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites the second-to-last byte in place, so the size stays right and only the
        // content is wrong. Unlike a torn log tail, this must stop the database from opening
        // instead of being cut off.
        f.seekp(-2, std::ios::end);
        f.put('#');
    }
    auto db = tryOpen();
    ASSERT_FALSE(db.ok());
    EXPECT_NE(db.error().message.find("snapshot"), std::string::npos);
    EXPECT_NE(db.error().message.find("damaged"), std::string::npos);
}

TEST_F(StoreTest, SnapshotsCompactTheLog) {
    {
        auto db = open(/*snapshotBytes=*/2000);
        // All 500 writes go to one key, so a snapshot stays tiny while the log would keep growing.
        // The log must end below 4000 bytes, twice the threshold, and still give back the last
        // value, 499.
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(db->set(path("/counter"), Value(i)).ok());
        EXPECT_LE(segments().size(), 2u);
        std::uintmax_t logBytes = 0;
        for (const auto& s : segments())
            logBytes += fs::file_size(s);
        EXPECT_LT(logBytes, 4000u);
    }
    auto db = open();
    EXPECT_EQ(valueAt(*db, "/counter"), "499");
}

TEST_F(StoreTest, AFolderServesOneProcessAtATime) {
    auto first = open();
    auto second = tryOpen();
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.error().message.find("in use"), std::string::npos);
    first.reset();
    // Releasing the first database must free the folder at once. The one opened here is a
    // temporary and closes at the end of the statement.
    EXPECT_TRUE(tryOpen().ok());
}

TEST_F(StoreTest, DurabilityCallbacksRunInOrder) {
    auto db = open();
    std::vector<int> order;
    auto a = db->set(path("/a"), Value(1));
    ASSERT_TRUE(a.ok());
    // A failure would push a negative number, so {1, 2} proves order and success together. The
    // check follows without any wait, so both callbacks must have run by then.
    db->whenDurable(*a, [&](bool ok) { order.push_back(ok ? 1 : -1); });
    db->whenDurable(db->lastSeq(), [&](bool ok) { order.push_back(ok ? 2 : -2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tavudb

// The tree engine on its own: keys and paths, value normalisation and
// rendering, ETags, change events and push keys.
#include <gtest/gtest.h>

#include "tavudb/push_id.h"
#include "tavudb/query.h"
#include "tavudb/rules.h"
#include "tavudb/tree.h"

namespace tavudb {
namespace {

Value json(const char* text) {
    return Value::parse(text);
}
Path path(const char* text) {
    return Path::parse(text).value();
}

struct KeyCase {
    std::string key;
    bool valid;
};

class KeyValidation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyValidation, AcceptsOnlyKeysTheProtocolAllows) {
    EXPECT_EQ(validateKey(GetParam().key).ok(), GetParam().valid) << GetParam().key;
}

// The length limit is pinned from both sides: 768 one-byte characters pass and 769 fail. Spaces
// and non-ASCII letters are allowed; control characters and bytes that are not valid UTF-8, such
// as a lone \xc3, are refused.
INSTANTIATE_TEST_SUITE_P(Keys, KeyValidation,
                         ::testing::Values(KeyCase{"users", true}, KeyCase{"waiting_room_101", true},
                                           KeyCase{"-Nx9_abc", true}, KeyCase{"with space", true},
                                           KeyCase{"ünïcødé", true}, KeyCase{std::string(768, 'k'), true},
                                           KeyCase{std::string(769, 'k'), false}, KeyCase{"", false},
                                           KeyCase{"a.b", false}, KeyCase{"$a", false}, KeyCase{"a#", false},
                                           KeyCase{"a[0]", false}, KeyCase{"a]", false},
                                           KeyCase{"a/b", false}, KeyCase{std::string("a\x01", 2), false},
                                           KeyCase{"tab\t", false}, KeyCase{"del\x7f", false},
                                           KeyCase{"\xff\xfe", false}, KeyCase{"\xc3", false},
                                           KeyCase{"\xed\xa0\x80", false} /* a UTF-16 surrogate */));

TEST(PathTest, ParsesAndRelates) {
    EXPECT_TRUE(path("").isRoot());
    EXPECT_TRUE(path("/").isRoot());
    EXPECT_EQ(path("//a//b/").toString(), "/a/b");
    EXPECT_TRUE(path("/a").contains(path("/a/b")));
    // A path contains itself, and containment goes by whole keys: /ab starts with the text /a but
    // is not below it.
    EXPECT_TRUE(path("/a").contains(path("/a")));
    EXPECT_FALSE(path("/a/b").contains(path("/a")));
    EXPECT_FALSE(path("/a").contains(path("/ab")));
    EXPECT_EQ(path("/a/b/c").relativeTo(path("/a")).toString(), "/b/c");
    std::string deep;
    for (int i = 0; i < 32; ++i)
        deep += "/k";
    EXPECT_TRUE(Path::parse(deep).ok());
    EXPECT_FALSE(Path::parse(deep + "/k").ok());
}

// Keys written as plain 32-bit integers sort by value, so 9 precedes 10. The rest follow as text:
// -0 and 007 are not in canonical form, and 2147483648 is one above the largest 32-bit integer.
TEST(KeyOrderTest, IntegerLikeKeysComeFirstInNumericOrder) {
    std::vector<std::string> keys{"b", "10", "a", "9", "-3", "007", "2147483648", "2147483647", "-0", "A"};
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return keyLess(a, b); });
    EXPECT_EQ(keys, (std::vector<std::string>{"-3", "9", "10", "2147483647", "-0", "007", "2147483648", "A",
                                              "a", "b"}));
}

struct NormalizeCase {
    const char* name;
    const char* raw;
    const char* stored;  // nullptr: rejected
};

class Normalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(Normalize, StoresTheCanonicalForm) {
    const auto& c = GetParam();
    // Depth 0 and a null current value describe a write at the root over nothing. 1234 is the time
    // the timestamp case expects back.
    auto result = normalize(json(c.raw), 0, nullptr, WriteContext{1234});
    if (c.stored == nullptr) {
        EXPECT_FALSE(result.ok()) << result->dump();
        return;
    }
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result->dump(), json(c.stored).dump());
}

// Empty containers vanish from the inside out: in {"a":{},"b":{"c":null}} c goes, b is then empty
// and goes too, and the root becomes null. Array elements keep their indices, so dropping the null
// at 1 leaves keys 0 and 2.
INSTANTIATE_TEST_SUITE_P(
    Values, Normalize,
    ::testing::Values(NormalizeCase{"primitive", "5", "5"},
                      NormalizeCase{"null_members_dropped", R"({"a":null,"b":1})", R"({"b":1})"},
                      NormalizeCase{"empty_object_is_null", R"({"a":{},"b":{"c":null}})", "null"},
                      NormalizeCase{"array_to_indices", R"(["x",null,"z"])", R"({"0":"x","2":"z"})"},
                      NormalizeCase{"empty_array_is_null", "[]", "null"},
                      NormalizeCase{"timestamp", R"({"t":{".sv":"timestamp"}})", R"({"t":1234})"},
                      NormalizeCase{"increment_of_nothing", R"({".sv":{"increment":3}})", "3"},
                      NormalizeCase{"value_unwrapped", R"({".value":{"a":1},".priority":2})", R"({"a":1})"},
                      NormalizeCase{"priority_dropped", R"({"a":1,".priority":2})", R"({"a":1})"},
                      NormalizeCase{"bad_server_value", R"({".sv":"now"})", nullptr},
                      NormalizeCase{"server_value_with_company", R"({".sv":"timestamp","x":1})", nullptr},
                      NormalizeCase{"bad_key_deep_inside", R"({"a":{"b":{"c.d":1}}})", nullptr},
                      NormalizeCase{"dollar_key", R"({"$x":1})", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormalizeTest, IncrementAddsToTheCurrentNumber) {
    const Value current = 40;
    EXPECT_EQ(normalize(json(R"({".sv":{"increment":2}})"), 1, &current, {}).value(), Value(42));
    // A current value that is not a number counts as zero, so adding 2 to text gives 2.
    const Value text = "forty";
    EXPECT_EQ(normalize(json(R"({".sv":{"increment":2}})"), 1, &text, {}).value(), Value(2));
    // One above INT64_MAX does not fit the integer type; the sum must become a floating-point
    // number instead of wrapping.
    const Value big = INT64_MAX;
    EXPECT_TRUE(normalize(json(R"({".sv":{"increment":1}})"), 1, &big, {}).value().is_number_float());
}

TEST(NormalizeTest, DepthCountsFromTheWriteLocation) {
    // The second argument is the depth of the write location. One key below 31 reaches 32 and
    // passes; two reach 33 and fail.
    EXPECT_TRUE(normalize(json(R"({"a":1})"), 31, nullptr, {}).ok());
    EXPECT_FALSE(normalize(json(R"({"a":{"b":1}})"), 31, nullptr, {}).ok());
}

TEST(ParseJsonTest, RejectsDeepNestingBeforeParsing) {
    EXPECT_TRUE(parseJson(std::string(64, '[') + std::string(64, ']')).ok());
    EXPECT_FALSE(parseJson(std::string(100000, '[')).ok());
    // Brackets inside strings do not count.
    EXPECT_TRUE(parseJson("\"" + std::string(1000, '[') + "\"").ok());
}

// The cases fit a rule of more than half the slots being used: keys 0 and 2 fill two of three and
// give an array with a null, while 0 and 3 fill two of four and stay an object. Nested objects are
// converted too.
TEST(RenderTest, ArrayLikeObjectsBecomeArrays) {
    EXPECT_EQ(toText(json(R"({"0":"a","1":"b"})")), R"(["a","b"])");
    EXPECT_EQ(toText(json(R"({"0":"a","2":"c"})")), R"(["a",null,"c"])");
    EXPECT_EQ(toText(json(R"({"0":"a","3":"d"})")), R"({"0":"a","3":"d"})");
    EXPECT_EQ(toText(json(R"({"1":"b"})")), R"({"1":"b"})");
    EXPECT_EQ(toText(json(R"({"x":{"0":1,"1":2}})")), R"({"x":[1,2]})");
}

// The tag depends on content, not on the order in which members were written. A null pointer
// stands for no value.
TEST(EtagTest, EqualValuesShareATag) {
    EXPECT_EQ(etagOf(nullptr), etagOf(nullptr));
    const Value a = json(R"({"x":1,"y":[1,2]})"), b = json(R"({"y":[1,2],"x":1})"), c = json(R"({"x":2})");
    EXPECT_EQ(etagOf(&a), etagOf(&b));
    EXPECT_NE(etagOf(&a), etagOf(&c));
    EXPECT_NE(etagOf(&c), etagOf(nullptr));
}

TEST(CheckUpdatePathsTest, RejectsOverlaps) {
    auto entries = [](std::vector<const char*> paths) {
        std::vector<UpdateEntry> out;
        for (auto p : paths)
            out.push_back(UpdateEntry{path(p), Value(1)});
        return out;
    };
    // Siblings may be updated together, and ab is no child of a. Overlaps are refused in either
    // order, as with x listed after x/y/z.
    EXPECT_TRUE(checkUpdatePaths(entries({"a/b", "a/c", "ab"})).ok());
    EXPECT_FALSE(checkUpdatePaths(entries({"a", "a/b"})).ok());
    EXPECT_FALSE(checkUpdatePaths(entries({"x/y/z", "b", "x"})).ok());
    EXPECT_FALSE(checkUpdatePaths(entries({"a/b", "a/b"})).ok());
}

// Records the events of each listener as text. logs_ and ids_ grow together, so the index given to
// take() is the position of the matching collected() call.
class TreeEvents : public ::testing::Test {
protected:
    std::vector<std::string> collected(const char* at) {
        auto log = std::make_shared<std::vector<std::string>>();
        logs_.push_back(log);
        ids_.push_back(tree_.listen(path(at), [log](const Event& e) {
            log->push_back(std::string(e.kind == EventKind::Put ? "put " : "patch ") + *e.payload);
        }));
        return {};
    }
    // tree_.set() changes the tree and returns the events; listeners hear nothing until dispatch()
    // gets them.
    void set(const char* at, const char* value) { tree_.dispatch(tree_.set(path(at), json(value))); }
    std::vector<std::string> take(std::size_t i) {
        auto out = *logs_[i];
        logs_[i]->clear();
        return out;
    }

    Tree tree_;
    std::vector<std::shared_ptr<std::vector<std::string>>> logs_;
    std::vector<ListenerId> ids_;
};

TEST_F(TreeEvents, DeletingAnAncestorTellsEveryListenerBelow) {
    set("/r", R"({"a":{"x":1},"b":2})");
    collected("/r/a/x");
    collected("/r/b");
    collected("/r/c");
    set("/r", "null");
    // Event paths are relative to the listener, so one whose own value disappears is told about
    // "/" and not about /r.
    EXPECT_EQ(take(0), std::vector<std::string>{R"(put {"path":"/","data":null})"});
    EXPECT_EQ(take(1), std::vector<std::string>{R"(put {"path":"/","data":null})"});
    EXPECT_TRUE(take(2).empty());  // nothing was there
    EXPECT_EQ(tree_.root(), Value());
}

// The number 5 cannot have children, so the write replaces it with an object. The listener at /a
// hears only about /b.
TEST_F(TreeEvents, ReplacingAPrimitiveParentGivesItChildren) {
    set("/a", "5");
    collected("/a");
    set("/a/b", "1");
    EXPECT_EQ(take(0), std::vector<std::string>{R"(put {"path":"/b","data":1})"});
    EXPECT_EQ(tree_.find(path("/a"))->dump(), R"({"b":1})");
}

TEST_F(TreeEvents, ListenersMayRemoveThemselvesWhileCalled) {
    ListenerId self = 0;
    int calls = 0;
    // self is captured by reference because its id exists only after listen() returns.
    self = tree_.listen(path("/x"), [&](const Event&) {
        ++calls;
        tree_.unlisten(self);
    });
    // A second listener at the same path shows that a removal during dispatch does not make its
    // neighbour miss an event.
    collected("/x");
    set("/x", "1");
    set("/x", "2");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(take(0).size(), 2u);
    tree_.unlisten(ids_[0]);
    EXPECT_EQ(tree_.listenerCount(), 0u);
    set("/x", "3");
    EXPECT_TRUE(take(0).empty());
}

TEST_F(TreeEvents, EventsOfUnlistenedListenersAreDropped) {
    collected("/x");
    // The events are made while the listener still exists, so it is dispatch() that has to notice
    // its removal.
    auto events = tree_.set(path("/x"), Value(1));
    tree_.unlisten(ids_[0]);
    tree_.dispatch(events);
    EXPECT_TRUE(take(0).empty());
}

TEST(QueryTest, LimitsApplyAfterOrdering) {
    const Value users = json(R"({"a":{"coins":5},"b":{"coins":1},"c":{"coins":9},"d":{"coins":3}})");
    std::multimap<std::string, std::string> params{{"orderBy", "\"coins\""}, {"limitToLast", "2"}};
    auto q = Query::fromParameters(params);
    ASSERT_TRUE(q.ok());
    // Ordered by coins the users are b 1, d 3, a 5, c 9, and the last two are a and c. Limiting
    // first would give c and d.
    EXPECT_EQ(q->apply(&users).dump(), R"({"a":{"coins":5},"c":{"coins":9}})");
    Rules rules;
    // apply() works without an index; this check is separate. An index declared at /users does not
    // extend to /users/x.
    EXPECT_FALSE(q->checkIndexed(rules, path("/users")).ok());
    auto indexed = Rules::parse(R"({"rules":{"users":{".indexOn":"coins"}}})");
    ASSERT_TRUE(indexed.ok());
    EXPECT_TRUE(q->checkIndexed(*indexed, path("/users")).ok());
    EXPECT_FALSE(q->checkIndexed(*indexed, path("/users/x")).ok());
}

TEST(RulesTest, RejectsMalformedRules) {
    EXPECT_FALSE(Rules::parse("{").ok());
    EXPECT_FALSE(Rules::parse(R"({"norules":{}})").ok());
    EXPECT_FALSE(Rules::parse(R"({"rules":{"a":{".indexOn":5}}})").ok());
    EXPECT_FALSE(Rules::parse(R"({"rules":{"a":3}})").ok());
    // A rule may be a boolean or an expression in a string, and both forms can appear in one tree.
    EXPECT_TRUE(Rules::parse(R"({"rules":{".read":true,"a":{".write":"auth != null"}}})").ok());
}

TEST(PushIdTest, KeysAreTwentyCharactersAndStrictlyIncreasing) {
    PushIdGenerator ids;
    std::string last;
    for (int i = 0; i < 2000; ++i) {
        // Same millisecond many times, then later ones, then a clock step back.
        const std::int64_t ms = i < 1000 ? 1700000000000 : i < 1900 ? 1700000000000 + i : 1600000000000;
        // The first 1000 ids share one millisecond and the last 100 carry an earlier time, so the
        // order cannot come from the time alone; the generator has to remember earlier calls.
        const std::string id = ids.next(ms);
        ASSERT_EQ(id.size(), 20u);
        ASSERT_LT(last, id) << i;
        last = id;
    }
}

}  // namespace
}  // namespace tavudb

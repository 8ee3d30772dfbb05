// The rules language: expressions and their operators, snapshot methods,
// cascading, wildcards, validation of written nodes, and parse errors.
#include <gtest/gtest.h>

#include "tavudb/rules_eval.h"

namespace tavudb {
namespace {

// Exercises the rules language in process, with no server: text goes through RuleSet::parse(), and
// the resulting set is asked canRead() or canWrite() for a data tree, a path, an auth value and a
// time. Three tables carry most of the cases: expressions with their result, writes to a user
// record, and broken rule texts with the error they must give. The plain tests cover cascading
// grants, literal keys beside wildcards, old against new data, and comments. The time is fixed, so
// a rule comparing `now` has one exact answer.
constexpr std::int64_t kNow = 1'700'000'000'000;

Value json(const char* text) {
    return Value::parse(text);
}
Path path(const char* text) {
    // Takes the parsed path without checking it, so callers must pass a well-formed one.
    return Path::parse(text).value();
}
// Stands for the `auth` variable of a signed-in client; tests pass a plain `Value()` for an
// anonymous one. Only these two members exist, which is why `auth.missing` can serve as an absent
// member in the table.
Value signedIn(const char* uid) {
    Value auth = Value::object();
    auth["uid"] = uid;
    auth["provider"] = "guest";
    return auth;
}

// A parse failure is recorded with the text that caused it, and an empty rule set is returned so
// that the caller can go on. ASSERT is not possible here because the function returns a value.
RuleSet rulesOf(const std::string& text) {
    auto parsed = RuleSet::parse(text);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message) << "\n" << text;
    return parsed.ok() ? std::move(parsed).value() : RuleSet();
}

// --- expressions, evaluated as the .read rule of /rooms/$room/x ---

struct ExprCase {
    const char* expression;
    // False covers two outcomes that canRead() does not tell apart: the expression gave false, or
    // it hit a type error.
    bool allowed;
};

class ExpressionTest : public ::testing::TestWithParam<ExprCase> {};

// In the expressions `data` is `/rooms/r1/x` and `$room` is `r1`. Three parent() calls lead from
// there to the root, and one more step up from the root finds nothing. The string `s` has 16
// characters, which the length case counts on, so changes here must be matched in the table.
const char* kData = R"js({
  "rooms": {"r1": {"x": {"n": 5, "s": "waiting_room_101", "b": true, "obj": {"a": 1}}, "owner": "alice"}},
  "flags": {"open": true}
})js";

TEST_P(ExpressionTest, EvaluatesAgainstTheData) {
    // dump() turns the expression into a quoted JSON string, so cases may contain double quotes:
    // `"dq" == 'dq'` reaches the parser with its quotes escaped. The five closing braces match the
    // outer object, `rules`, `rooms`, `$room` and `x`.
    const std::string text = std::string(R"js({"rules": {"rooms": {"$room": {"x": {".read": )js") +
                             Value(GetParam().expression).dump() + "}}}}}";
    RuleSet rules = rulesOf(text);
    EXPECT_EQ(rules.canRead(json(kData), path("/rooms/r1/x"), signedIn("alice"), kNow), GetParam().allowed)
        << GetParam().expression;
}

// Several cases are chosen so that a wrong grouping changes the answer. `10 - 4 - 3` is 3 only
// when read from the left; from the right it would be 9. `true || false && false` is true only if
// `&&` binds tighter. `!'abc'.hasChildren()` is false because the error fails the whole rule, so
// negation cannot turn it into a grant. `auth.missing` is null, but asking null for a member is an
// error, so `auth.missing.deeper == null` is false as well. The accented letter takes two bytes in
// UTF-8, yet the length must be 3.
INSTANTIATE_TEST_SUITE_P(
    Operators, ExpressionTest,
    ::testing::Values(
        // literals, comparison, arithmetic and precedence
        ExprCase{"true", true}, ExprCase{"false", false}, ExprCase{"1 + 2 * 3 == 7", true},
        ExprCase{"(1 + 2) * 3 == 9", true}, ExprCase{"10 - 4 - 3 == 3", true}, ExprCase{"7 % 4 == 3", true},
        ExprCase{"9 / 2 == 4.5", true}, ExprCase{"-3 < -2", true}, ExprCase{"2 <= 2 && 3 >= 3", true},
        ExprCase{"2 > 3", false}, ExprCase{"'abc' < 'abd'", true}, ExprCase{"1 != 2", true},
        ExprCase{"1 === 1 && 1 !== 2", true}, ExprCase{"'1' == 1", false}, ExprCase{"null == null", true},
        ExprCase{"'a' + 'b' == 'ab'", true},
        // logic, short-circuit and the ternary
        ExprCase{"!false", true}, ExprCase{"!(1 == 1)", false}, ExprCase{"true || false && false", true},
        ExprCase{"(true || false) && false", false}, ExprCase{"false && auth.nothing.deeper", false},
        ExprCase{"true || auth.nothing.deeper", true}, ExprCase{"1 < 2 ? true : false", true},
        ExprCase{"1 > 2 ? true : 1 == 1", true}, ExprCase{"false ? true : false", false},
        // type errors make the rule false rather than failing
        ExprCase{"!5", false}, ExprCase{"1 + 'a' == '1a'", false}, ExprCase{"1 < 'a'", false},
        ExprCase{"5 && true", false}, ExprCase{"'text' + ''", false}, ExprCase{"1 ? true : true", false},
        // snapshot methods on a string: false, not a read past the arguments
        ExprCase{"$room.val() == 'r1'", false}, ExprCase{"auth.uid.exists()", false},
        ExprCase{"!'abc'.hasChildren()", false}, ExprCase{"'abc'.child('a').exists()", false},
        // auth and variables
        ExprCase{"auth != null", true}, ExprCase{"auth.uid == 'alice'", true},
        ExprCase{"auth.uid == 'bob'", false}, ExprCase{"auth.missing == null", true},
        ExprCase{"auth.missing.deeper == null", false}, ExprCase{"$room == 'r1'", true},
        ExprCase{"now == 1700000000000", true}, ExprCase{"now > 0", true},
        // snapshots
        ExprCase{"data.child('n').val() == 5", true}, ExprCase{"data.child('n').isNumber()", true},
        ExprCase{"data.child('s').isString()", true}, ExprCase{"data.child('b').isBoolean()", true},
        ExprCase{"data.child('b').val()", true}, ExprCase{"data.child('n').isString()", false},
        ExprCase{"data.exists()", true}, ExprCase{"data.child('none').exists()", false},
        ExprCase{"data.child('none').val() == null", true}, ExprCase{"data.hasChild('obj')", true},
        ExprCase{"data.hasChild('obj/a')", true}, ExprCase{"data.child('obj/a').val() == 1", true},
        ExprCase{"data.hasChild('nope')", false}, ExprCase{"data.hasChildren()", true},
        ExprCase{"data.child('n').hasChildren()", false}, ExprCase{"data.hasChildren(['n', 's'])", true},
        ExprCase{"data.hasChildren(['n', 'zz'])", false},
        ExprCase{"data.parent().child('owner').val() == auth.uid", true},
        ExprCase{"data.parent().parent().parent().child('flags/open').val() == true", true},
        ExprCase{"root.child('flags').child('open').val() == true", true},
        ExprCase{"root.child('rooms/' + $room + '/owner').val() == 'alice'", true},
        ExprCase{"data.child('obj').val() == null", false}, ExprCase{"data.child('obj').val() != null", true},
        ExprCase{"data.child('obj').val() == 1", false}, ExprCase{"root.parent().exists()", false},
        ExprCase{"data.child('').exists()", false}, ExprCase{"data.child('a.b').exists()", false},
        // strings
        ExprCase{"data.child('s').val().length == 16", true}, ExprCase{"'h\u00e9!'.length == 3", true},
        ExprCase{"data.child('s').val().beginsWith('waiting_room_')", true},
        ExprCase{"data.child('s').val().beginsWith('room')", false}, ExprCase{"'abc'.endsWith('bc')", true},
        ExprCase{"'abc'.contains('b')", true}, ExprCase{"'abc'.contains('x')", false},
        ExprCase{"'it\\'s'.length == 4", true}, ExprCase{"\"dq\" == 'dq'", true}));

// The rule accepts any number for a new counter and afterwards only the old value plus one, so it
// has to see the stored and the written value at the same time.
TEST(Expressions, NewDataSeesTheWriteAndDataTheOldValue) {
    RuleSet rules = rulesOf(R"js({"rules": {"c": {".write": true,
      ".validate": "newData.isNumber() && (!data.exists() || newData.val() == data.val() + 1)"}}})js");
    const Value empty;
    const Value one = 1, two = 2, three = 3, text = "x";
    // Nothing is stored yet, so `!data.exists()` holds and the addition is never needed.
    EXPECT_TRUE(rules.canWrite(empty, path("/c"), &one, Value(), kNow));
    const Value stored = json(R"js({"c": 1})js");
    EXPECT_TRUE(rules.canWrite(stored, path("/c"), &two, Value(), kNow));
    // With 1 stored, only 1 + 1 = 2 may follow, so 3 is refused.
    EXPECT_FALSE(rules.canWrite(stored, path("/c"), &three, Value(), kNow));
    // The text fails `newData.isNumber()`, the first half of the rule.
    EXPECT_FALSE(rules.canWrite(stored, path("/c"), &text, Value(), kNow));
}

// --- cascading, wildcards and validation ---

const char* kCascade = R"js({"rules": {
  "open": {".read": true, "inner": {".read": false}},
  "closed": {"inner": {".read": true}},
  "items": {
    "$id": {".read": "$id == 'wild'", ".write": "auth.uid == $id"},
    "fixed": {".read": true}
  }
}})js";

TEST(Rules, ReadsCascadeDownAndGrantsCannotBeTakenBack) {
    RuleSet rules = rulesOf(kCascade);
    // The tree is empty throughout: a grant depends on the path and the rules, not on whether data
    // exists there.
    const Value root;
    EXPECT_TRUE(rules.canRead(root, path("/open"), Value(), kNow));
    // The `true` at `/open` already decides for everything below it, including `inner` with its
    // own `false` and `deep`, which has no rule at all.
    EXPECT_TRUE(rules.canRead(root, path("/open/inner/deep"), Value(), kNow))
        << "a false deeper down does not revoke";
    EXPECT_FALSE(rules.canRead(root, path("/closed"), Value(), kNow))
        << "a grant below does not open the parent";
    EXPECT_TRUE(rules.canRead(root, path("/closed/inner/x"), Value(), kNow));
    EXPECT_FALSE(rules.canRead(root, path("/"), Value(), kNow));
    EXPECT_FALSE(rules.canRead(root, path("/elsewhere"), Value(), kNow)) << "no rule: denied";
}

TEST(Rules, LiteralKeysWinOverTheirWildcardSibling) {
    RuleSet rules = rulesOf(kCascade);
    const Value root;
    // `$id` takes the value `wild` from the path, which satisfies its read rule; `other` in the
    // next check does not.
    EXPECT_TRUE(rules.canRead(root, path("/items/wild"), Value(), kNow));
    EXPECT_FALSE(rules.canRead(root, path("/items/other"), Value(), kNow));
    EXPECT_TRUE(rules.canRead(root, path("/items/fixed"), Value(), kNow));
    const Value v = 1;
    // The write grant is given at `/items/bob`, where `$id` is `bob`, and it reaches down to `x`.
    EXPECT_TRUE(rules.canWrite(root, path("/items/bob/x"), &v, signedIn("bob"), kNow));
    EXPECT_FALSE(rules.canWrite(root, path("/items/bob"), &v, signedIn("alice"), kNow));
    // The uid is `fixed` on purpose: it would satisfy `auth.uid == $id` if the wildcard's rules
    // were applied to this key too.
    EXPECT_FALSE(rules.canWrite(root, path("/items/fixed"), &v, signedIn("fixed"), kNow))
        << "fixed has no $id rules";
    EXPECT_FALSE(rules.canWrite(root, path("/items"), &v, signedIn("bob"), kNow))
        << "a grant below does not open the parent";
}

// The record rule demands `id` and `coins` together, and each child rule then checks its own
// value. `$other` refuses any child not named here; `id`, `coins` and `tags` escape it because a
// literal key wins over the wildcard beside it.
const char* kShapes = R"js({"rules": {
  "users": {
    "$uid": {
      ".write": "auth.uid == $uid",
      ".validate": "newData.hasChildren(['id', 'coins'])",
      "id": {".validate": "newData.val() == $uid"},
      "coins": {".validate": "newData.isNumber() && newData.val() >= 0"},
      "tags": {"$tag": {".validate": "newData.isString()"}},
      "$other": {".validate": false}
    }
  }
}})js";

struct WriteCase {
    // Also used to build the gtest name, so it must stay unique once punctuation has been
    // replaced.
    const char* name;
    const char* path;
    const char* value;  // nullptr: remove
    bool allowed;
};

class ValidationTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ValidationTest, EveryWrittenNodeAndItsAncestorsStayValid) {
    RuleSet rules = rulesOf(kShapes);
    // The stored record is itself valid, so a refusal is caused by the write. Single-field cases
    // are judged together with the fields already here: writing only `coins` passes because `id`
    // is stored.
    const Value root = json(R"js({"users": {"bob": {"id": "bob", "coins": 10, "tags": {"a": "x"}}}})js");
    const auto& c = GetParam();
    const Value v = c.value ? json(c.value) : Value();
    // A removal is passed as a null pointer, not as a pointer to a null value.
    EXPECT_EQ(rules.canWrite(root, path(c.path), c.value ? &v : nullptr, signedIn("bob"), kNow), c.allowed)
        << c.name;
}

// Validation looks both up and down from the written place. Removing `coins` is refused because
// the record above it would no longer have both required children, while removing `tags` leaves
// them in place. Removing the whole record passes, as there is no node left to validate. A record
// written in one piece still has its nested nodes checked, so the number 2 under `tags` is refused
// although only `/users/bob` was named.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ValidationTest,
    ::testing::Values(WriteCase{"whole record", "/users/bob", R"js({"id": "bob", "coins": 5})js", true},
                      WriteCase{"one field", "/users/bob/coins", "3", true},
                      WriteCase{"negative balance", "/users/bob/coins", "-1", false},
                      WriteCase{"balance as text", "/users/bob/coins", "\"9\"", false},
                      WriteCase{"id of another key", "/users/bob", R"js({"id": "eve", "coins": 5})js", false},
                      WriteCase{"missing field", "/users/bob", R"js({"id": "bob"})js", false},
                      WriteCase{"unknown field", "/users/bob/admin", "true", false},
                      WriteCase{"unknown field in a record", "/users/bob",
                                R"js({"id": "bob", "coins": 1, "x": 1})js", false},
                      WriteCase{"nested wildcard", "/users/bob/tags/b", "\"y\"", true},
                      WriteCase{"nested wildcard, bad type", "/users/bob",
                                R"js({"id": "bob", "coins": 1, "tags": {"t": 2}})js", false},
                      WriteCase{"removing a required field", "/users/bob/coins", nullptr, false},
                      WriteCase{"removing an optional field", "/users/bob/tags", nullptr, true},
                      WriteCase{"removing the record", "/users/bob", nullptr, true},
                      WriteCase{"first field of a new record", "/users/bob2/coins", "1", false}),
    [](const auto& info) {
        // gtest does not accept spaces or punctuation in parameter names, so `nested wildcard, bad
        // type` becomes `nested_wildcard__bad_type`.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        // The character is cast before isalnum() above because passing it a negative value is
        // undefined.
        return name;
    });

TEST(Rules, ValidateAloneGrantsNothing) {
    RuleSet rules = rulesOf(R"js({"rules": {"a": {".validate": true}}})js");
    const Value v = 1;
    // Validation can only narrow a grant. There is no `.write` on the path, so the write is
    // refused even for a signed-in user and a rule that is always true.
    EXPECT_FALSE(rules.canWrite(Value(), path("/a"), &v, signedIn("x"), kNow));
}

// --- parse errors name their place ---

struct ErrorCase {
    const char* rules;
    const char* message;  // a part of the error
};

class ParseErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTest, ReportsLineAndColumn) {
    auto parsed = RuleSet::parse(GetParam().rules);
    // Must be fatal: the next line reads error(), which has a meaning only when parsing failed.
    ASSERT_FALSE(parsed.ok()) << GetParam().rules;
    // A substring is enough, so a case may leave out the position when only the wording matters.
    EXPECT_NE(parsed.error().message.find(GetParam().message), std::string::npos) << parsed.error().message;
}

// Lines and columns count from 1 in the whole rules file, not inside the expression. In the first
// case the expression starts at column 19 of the second line, and `$uid` comes twelve characters
// later, at 31. An expression that stops early is reported at its closing quote, column 26 in the
// second case. A wrong method call is reported at the method's name. For the missing brace, column
// 33 is one past the last of the 32 characters.
INSTANTIATE_TEST_SUITE_P(
    BadRules, ParseErrorTest,
    ::testing::Values(
        ErrorCase{"{\"rules\": {\n  \"a\": {\".read\": \"auth.uid == $uid\"}\n}}",
                  "line 2, column 31: unknown variable $uid"},
        ErrorCase{"{\"rules\": {\n  \"$uid\": {\n    \".read\": \"auth.uid ==\"}}}",
                  "line 3, column 26: the expression ends too early"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"data.val(1)\"}}}",
                  "line 1, column 33: val() takes 0 arguments"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"data.frobnicate()\"}}}",
                  "column 33: unknown method frobnicate()"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"newData.exists()\"}}}",
                  "newData can only be used in .write"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"1 +\"}}}", "the expression ends too early"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"(true\"}}}", "expected ')'"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"true true\"}}}", "line 1, column 33: unexpected 't'"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"'open\"}}}", "unterminated string"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"foo == 1\"}}}", "unknown variable foo"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"1 # 2\"}}}", "column 30: unexpected character '#'"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": 5}}}",
                  "line 1, column 27: /a/.read must be true, false or an expression"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"'x'\"}}}", "must give true or false"},
        ErrorCase{"{\"rules\": {\"a\": {\".reed\": true}}}", "unknown rule \".reed\""},
        ErrorCase{"{\"rules\": {\"$a\": {}, \"$b\": {}}}", "two variables at one level"},
        ErrorCase{"{\"rules\": {\"$a\": {\"$a\": {}}}}", "already used by an enclosing rule"},
        ErrorCase{"{\"rules\": {\"a\": 3}}", "the rules at /a must be an object"},
        ErrorCase{"{\"rules\": {\"a\": {\".indexOn\": 5}}}", "must be a child name"},
        ErrorCase{"{\"rules\": {}, \"extra\": 1}", "unknown member \"extra\""},
        ErrorCase{"[1]", "line 1, column 1: the rules file must be an object"},
        ErrorCase{"{\"rules\": {\n\n   \"a\" {}}}", "line 3, column 8: expected ':'"},
        ErrorCase{"{\"rules\": {\"a\": {}, \"a\": {}}}", "duplicate key \"a\""},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": true}}", "line 1, column 33: expected ',' or '}'"},
        ErrorCase{"{\"rules\": /* open", "unterminated comment"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": \"\\u00e9 == 1\"}}}", "unexpected character"},
        ErrorCase{"{\"rules\": {\"a\": {\".read\": "
                  "\"(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((true)))))))))))))))))"
                  "))))))))))))))))))))))))))))))))))))))))))))))))))\"}}}",
                  "nested too deeply"}));

TEST(RulesFile, AcceptsCommentsAndEscapes) {
    RuleSet rules =
        rulesOf("// the rules\n{\"rules\": {/* open */ \"a\": {\".read\": \"'\\u0041' == 'A'\"}}}");
    EXPECT_TRUE(rules.canRead(Value(), path("/a"), Value(), kNow));
}

}  // namespace
}  // namespace tavudb

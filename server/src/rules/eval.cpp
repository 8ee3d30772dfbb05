// The rules tree and the evaluation of its expressions against the data.
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <type_traits>
#include <variant>
#include <vector>

#include "tavudb/rules_eval.h"

namespace tavudb {
using rules::Expr;
using rules::ExprPtr;
using rules::SourceValue;

// Decides reads and writes by walking the rules tree from its root toward the requested path and
// evaluating the expressions found on the way. RulesReader builds the tree once from the rules
// text; after that canRead and canWrite do not change it. For a write, a View lays the new value
// over the old data, so rules can look at the result before anything is stored. At each level a
// Context gathers auth, the time, the views, the location and the bound variables, and Evaluator
// works out one expression from it. Evaluation failures travel up as nullopt and end as "not
// true", so a rule that cannot be evaluated grants nothing.
struct RuleSet::Node {
    ExprPtr read, write, validate;
    std::map<std::string, std::shared_ptr<Node>, std::less<>> children;
    std::string wildcardName;  // "$uid"
    std::shared_ptr<Node> wildcard;

    // The rules for `key` below this node, and the variable it binds (if any).
    const Node* child(const std::string& key, const std::string** var) const {
        // An exact key wins over the wildcard, and the two are not combined: with rules for both
        // "admin" and "$uid", the key "admin" gets its own rules and binds no variable.
        if (auto it = children.find(key); it != children.end()) {
            *var = nullptr;
            return it->second.get();
        }
        *var = wildcard ? &wildcardName : nullptr;
        return wildcard.get();
    }
};

namespace {

// --- the data as a rule sees it ---

// The current data, or the data as it would be after one write.
struct View {
    // A view holds references and pointers, no data, so the root, the path and the written value
    // must outlive it and the snapshots that point to it.
    const Value& root;
    const Path* writePath = nullptr;  // nullptr: the current data
    const Value* written = nullptr;   // the new value at *writePath (nullptr: removed)
};

// The value at `path`; `merged` is set for an ancestor of the write, whose new
// value is its old one with the write applied (never copied).
const Value* find(const View& view, const Path& path, bool& merged) {
    merged = false;
    if (view.writePath == nullptr)
        return findIn(&view.root, path);
    // A write replaces the whole subtree, so inside it the old data no longer counts. With a write
    // at a/b, the path a/b/c is looked up as c in the written value.
    if (view.writePath->contains(path))
        return findIn(view.written, path.relativeTo(*view.writePath));
    // The path lies above the write. No single stored value stands for it, so the caller has to
    // ask mergedExists().
    if (path.contains(*view.writePath)) {
        merged = true;
        return nullptr;
    }
    // The path is beside the write and keeps its old value.
    return findIn(&view.root, path);
}

// Tells whether a strict ancestor of the write still has content afterwards. An old child other
// than the one toward the write is enough; otherwise the answer lies one level further down.
// Example: the data is {a: {b: 1}} and a/b is removed. The root has no child but a, a has no child
// but b, and the written value is null, so both a and the root are gone.
bool mergedExists(const View& view, const Path& ancestor) {
    // The ancestor's depth is the index of the next key on the way to the write. This needs
    // view.writePath to be set and to be longer than `ancestor`.
    const std::string& toward = view.writePath->keys()[ancestor.depth()];
    const Value* old = findIn(&view.root, ancestor);
    // An old value that is not an object has no siblings to keep: writing below it replaces it.
    if (old && old->is_object())
        for (auto it = old->begin(); it != old->end(); ++it)
            if (it.key() != toward)
                return true;
    const Path next = ancestor.child(toward);
    // The write itself is reached, so existence now depends on whether it sets a value or removes
    // one.
    if (next == *view.writePath)
        return view.written != nullptr;
    return mergedExists(view, next);
}

bool exists(const View& view, const Path& path) {
    bool merged = false;
    const Value* v = find(view, path, merged);
    return merged ? mergedExists(view, path) : v != nullptr;
}

// --- values during evaluation ---

struct Snapshot {
    // Points to the current or the next view, so child() and parent() on newData stay in the data
    // after the write.
    const View* view;
    Path path;
};
struct ObjectValue {};  // what val() gives for an object: only unequal to null
using StringList = std::vector<std::string>;
// null, boolean, number, string, snapshot, a member of auth, a list, an object's val()
using Val =
    std::variant<std::monostate, bool, double, std::string, Snapshot, const Value*, StringList, ObjectValue>;
using Maybe = std::optional<Val>;  // nullopt: the evaluation failed

// Turns a JSON value into an evaluation value. An object is passed on as a pointer into the JSON,
// so `v` must outlive the result. Null, and kinds without a counterpart in rules such as arrays,
// become null.
Val fromJson(const Value& v) {
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>();
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_object())
        return &v;
    return std::monostate{};
}

// Counts UTF-16 code units in UTF-8 text, the way JavaScript measures strings. It looks at lead
// bytes and does not check that the text is well formed.
double utf16Length(const std::string& s) {
    double n = 0;
    for (unsigned char c : s) {
        // Continuation bytes have the bit pattern 10xxxxxx and belong to a character already
        // counted.
        if ((c & 0xC0) == 0x80)
            continue;
        // A lead byte from 0xF0 up starts a four-byte character, which takes a surrogate pair in
        // UTF-16. So a two-byte "é" counts 1 and a four-byte emoji counts 2.
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

// What one rule may see at one level of the tree. Most members are references, so a Context must
// not outlive the call that builds it.
struct Context {
    const Value& auth;
    std::int64_t nowMs;
    const View& current;
    // Null for read rules; newData then fails to evaluate.
    const View* next;  // for newData
    // Where the rule stands, not the path of the request: `data` in a rule at users means users,
    // even when users/ann/name is being read.
    const Path& location;
    // Keys matched by wildcards so far, stored under the variable name with its "$", the same form
    // the parser leaves in Expr::text.
    const std::map<std::string, std::string>& vars;
};

class Evaluator {
public:
    explicit Evaluator(const Context& c) : c_(c) {}

    // The single way out of evaluation. A failed evaluation and a result that is not a boolean
    // both count as false: a rule giving 1 or 'yes' does not hold.
    bool isTrue(const Expr& e) {
        Maybe v = eval(e);
        return v && std::holds_alternative<bool>(*v) && std::get<bool>(*v);
    }

private:
    // Computes one node of the tree, recursing into its operands. Nullopt means a failure such as
    // a type mismatch and is different from a null value, which is an ordinary result that can be
    // compared.
    Maybe eval(const Expr& e) {
        switch (e.kind) {
            case Expr::Kind::Literal:
                switch (e.literalKind) {
                    case Expr::LiteralKind::Null:
                        return Val(std::monostate{});
                    case Expr::LiteralKind::Boolean:
                        return Val(e.boolean);
                    case Expr::LiteralKind::Number:
                        return Val(e.number);
                    case Expr::LiteralKind::String:
                        return Val(e.text);
                }
                return std::nullopt;
            // The parser admits nothing but string literals in a list, so the text of the items
            // can be taken without evaluating them.
            case Expr::Kind::List: {
                StringList list;
                for (const auto& item : e.operands)
                    list.push_back(item->text);
                return Val(std::move(list));
            }
            case Expr::Kind::WildcardVar: {
                auto it = c_.vars.find(e.text);
                if (it == c_.vars.end())
                    return std::nullopt;
                return Val(it->second);
            }
            case Expr::Kind::Variable:
                return variable(e.text);
            case Expr::Kind::Member:
                return member(e);
            case Expr::Kind::Call:
                return call(e);
            case Expr::Kind::Unary:
                return unary(e);
            case Expr::Kind::Binary:
                return binary(e);
            // The chosen branch alone is evaluated, so a failure in the other one does no harm.
            // Operands are condition, yes, no.
            case Expr::Kind::Ternary: {
                Maybe cond = eval(*e.operands[0]);
                if (!cond || !std::holds_alternative<bool>(*cond))
                    return std::nullopt;
                return eval(*e.operands[std::get<bool>(*cond) ? 1 : 2]);
            }
        }
        return std::nullopt;
    }

    Maybe variable(const std::string& name) {
        // Without a signed-in user, when auth is JSON null, this gives null, so `auth != null`
        // works as a test.
        if (name == "auth")
            return fromJson(c_.auth);
        if (name == "now")
            return Val(static_cast<double>(c_.nowMs));
        if (name == "data")
            return Val(Snapshot{&c_.current, c_.location});
        // `root` uses the current view even in write rules, so it shows the data before the write.
        if (name == "root")
            return Val(Snapshot{&c_.current, Path()});
        if (name == "newData" && c_.next)
            return Val(Snapshot{c_.next, c_.location});
        return std::nullopt;
    }

    // Handles text.length and the members of auth. A null object fails here, so with auth null
    // both `auth.uid == 'ann'` and its negation fail, and neither grants access.
    Maybe member(const Expr& e) {
        Maybe object = eval(*e.operands[0]);
        if (!object)
            return std::nullopt;
        if (auto* s = std::get_if<std::string>(&*object)) {
            if (e.text == "length")
                return Val(utf16Length(*s));
            return std::nullopt;
        }
        if (auto* json = std::get_if<const Value*>(&*object)) {
            auto it = (*json)->find(e.text);
            // A missing member is null and not a failure, so rules can test `auth.admin == null`.
            if (it == (*json)->end())
                return Val(std::monostate{});
            return fromJson(*it);
        }
        return std::nullopt;
    }

    // Reads the argument as a path relative to `base`. A value that is not a string, text that
    // does not parse, and a path without keys give nullopt, so child() cannot stay where it is.
    static std::optional<Path> childPath(const Path& base, const Val& arg) {
        auto* text = std::get_if<std::string>(&arg);
        if (!text)
            return std::nullopt;
        auto rel = Path::parse(*text);
        if (!rel || rel->isRoot())
            return std::nullopt;
        return base.join(*rel);
    }

    // Evaluates the receiver, then the arguments, then picks the method by the receiver's type.
    // The code below uses args[0] without a check where a method needs an argument; it relies on
    // the parser having compared the count with methods().
    Maybe call(const Expr& e) {
        Maybe object = eval(*e.operands[0]);
        if (!object)
            return std::nullopt;
        std::vector<Val> args;
        for (std::size_t i = 1; i < e.operands.size(); ++i) {
            Maybe a = eval(*e.operands[i]);
            if (!a)
                return std::nullopt;
            args.push_back(std::move(*a));
        }
        const std::string& m = e.text;
        if (auto* s = std::get_if<std::string>(&*object)) {
            // Only the string methods apply to a string, and each takes one argument:
            // 'x'.val() or $key.exists() fails like any other type mismatch.
            auto* arg = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
            if (!arg)
                return std::nullopt;
            // Searching backward from position 0 tries that one place, so this tests the prefix
            // without scanning the text. An empty argument matches.
            if (m == "beginsWith")
                return Val(s->rfind(*arg, 0) == 0);
            // The size test must come first: sizes are unsigned, and the subtraction would wrap
            // around for an argument longer than the text.
            if (m == "endsWith")
                return Val(s->size() >= arg->size() &&
                           s->compare(s->size() - arg->size(), arg->size(), *arg) == 0);
            if (m == "contains")
                return Val(s->find(*arg) != std::string::npos);
            return std::nullopt;
        }
        auto* snap = std::get_if<Snapshot>(&*object);
        if (!snap)
            return std::nullopt;
        const View& view = *snap->view;
        if (m == "child") {
            auto p = childPath(snap->path, args[0]);
            // Chained child() calls keep lengthening the path, so past twice kMaxDepth the
            // evaluation fails.
            if (!p || p->depth() > 2 * kMaxDepth)
                return std::nullopt;
            return Val(Snapshot{snap->view, *p});
        }
        if (m == "parent") {
            // The root has no parent. This is a failure, not null.
            if (snap->path.isRoot())
                return std::nullopt;
            return Val(Snapshot{snap->view, snap->path.parent()});
        }
        if (m == "exists")
            return Val(exists(view, snap->path));
        if (m == "hasChild") {
            auto p = childPath(snap->path, args[0]);
            if (!p)
                return std::nullopt;
            return Val(exists(view, *p));
        }
        if (m == "hasChildren") {
            if (args.empty()) {
                bool merged = false;
                const Value* v = find(view, snap->path, merged);
                // An ancestor of the write that still exists has children by necessity, so for it
                // existing is enough.
                return Val(merged ? mergedExists(view, snap->path) : v != nullptr && v->is_object());
            }
            auto* list = std::get_if<StringList>(&args[0]);
            if (!list)
                return std::nullopt;
            // The names are tested in order, and the first absent one decides. An empty list gives
            // true, while a name that is not a usable path fails the whole call.
            for (const auto& name : *list) {
                auto p = childPath(snap->path, Val(name));
                if (!p)
                    return std::nullopt;
                if (!exists(view, *p))
                    return Val(false);
            }
            return Val(true);
        }
        // The methods left need the value itself, so it is looked up once for them.
        bool merged = false;
        const Value* v = find(view, snap->path, merged);
        if (m == "val") {
            if (merged)
                return mergedExists(view, snap->path) ? Val(ObjectValue{}) : Val(std::monostate{});
            if (v == nullptr)
                return Val(std::monostate{});
            // This test comes before fromJson(), which would hand out a pointer whose members
            // rules could read. With ObjectValue, data.val().name fails; rules have to write
            // data.child('name').val().
            if (v->is_object())
                return Val(ObjectValue{});
            return fromJson(*v);
        }
        // An ancestor of the write is an object or gone, so none of the three type tests can hold
        // for it.
        if (m == "isNumber")
            return Val(!merged && v != nullptr && v->is_number());
        if (m == "isString")
            return Val(!merged && v != nullptr && v->is_string());
        if (m == "isBoolean")
            return Val(!merged && v != nullptr && v->is_boolean());
        return std::nullopt;
    }

    // There is no conversion: `!` needs a boolean and minus a number. The parser builds no other
    // unary operators, so whatever is not "!" is taken as minus.
    Maybe unary(const Expr& e) {
        Maybe v = eval(*e.operands[0]);
        if (!v)
            return std::nullopt;
        if (e.text == "!") {
            if (!std::holds_alternative<bool>(*v))
                return std::nullopt;
            return Val(!std::get<bool>(*v));
        }
        if (!std::holds_alternative<double>(*v))
            return std::nullopt;
        return Val(-std::get<double>(*v));
    }

    // True for null, boolean, number and string, the first four alternatives of Val. Changing the
    // order of that variant changes the meaning of this test.
    static bool comparable(const Val& v) { return v.index() <= 3; }

    // Evaluates the left side first and, except for a decided && or ||, the right side too.
    // Operands of unsuitable types give nullopt.
    Maybe binary(const Expr& e) {
        const std::string& op = e.text;
        Maybe left = eval(*e.operands[0]);
        if (!left)
            return std::nullopt;
        if (op == "&&" || op == "||") {
            if (!std::holds_alternative<bool>(*left))
                return std::nullopt;
            const bool l = std::get<bool>(*left);
            // The left side settles the result, so the right side is not evaluated. This lets
            // `auth != null && auth.uid == $uid` give false when auth is null. The guard has to
            // stand on the left: a failure there fails the whole expression.
            if (op == "&&" ? !l : l)
                return Val(l);
            Maybe right = eval(*e.operands[1]);
            if (!right || !std::holds_alternative<bool>(*right))
                return std::nullopt;
            return right;
        }
        Maybe right = eval(*e.operands[1]);
        if (!right)
            return std::nullopt;
        const Val& a = *left;
        const Val& b = *right;
        if (op == "==" || op == "!=") {
            bool equal;
            // Plain values of different types are unequal, not an error: 1 == '1' gives false and
            // 1 != '1' gives true.
            if (comparable(a) && comparable(b)) {
                // The types must be compared first, because std::get<T>(b) throws when b holds
                // another type.
                equal = a.index() == b.index() &&
                        std::visit(
                            [&b](const auto& x) {
                                using T = std::decay_t<decltype(x)>;
                                if constexpr (std::is_same_v<T, std::monostate>)
                                    return true;
                                else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                                                   std::is_same_v<T, std::string>)
                                    return x == std::get<T>(b);
                                else
                                    return false;
                            },
                            a);
            } else if (std::holds_alternative<std::monostate>(a) ||
                       std::holds_alternative<std::monostate>(b)) {
                equal = false;  // an object (or snapshot, list) is never null
            } else {
                // Two values that are not plain, or one of them against a boolean, number or
                // string, cannot be compared. Both == and != fail then, so != does not become true
                // by accident.
                return std::nullopt;
            }
            return Val(op == "==" ? equal : !equal);
        }
        const auto* x = std::get_if<double>(&a);
        const auto* y = std::get_if<double>(&b);
        const auto* s = std::get_if<std::string>(&a);
        const auto* t = std::get_if<std::string>(&b);
        // Ordering needs two numbers or two strings; strings compare byte by byte, so 'Z' < 'a'.
        // Other pairs, such as null < 1, fail.
        if (op == "<" || op == "<=" || op == ">" || op == ">=") {
            int order;
            if (x && y)
                order = *x < *y ? -1 : *x > *y ? 1 : 0;
            else if (s && t)
                order = s->compare(*t) < 0 ? -1 : s->compare(*t) > 0 ? 1 : 0;
            else
                return std::nullopt;
            // NaN is neither less nor greater and so ends with order 0, which would make <= and >=
            // true. The comparison has to be false instead.
            if (x && y && (std::isnan(*x) || std::isnan(*y)))
                return Val(false);
            if (op == "<")
                return Val(order < 0);
            if (op == "<=")
                return Val(order <= 0);
            if (op == ">")
                return Val(order > 0);
            return Val(order >= 0);
        }
        // Two strings are joined. A string with a number fails below, as numbers are not turned
        // into text.
        if (op == "+" && s && t)
            return Val(*s + *t);
        if (!x || !y)
            return std::nullopt;
        if (op == "+")
            return Val(*x + *y);
        if (op == "-")
            return Val(*x - *y);
        if (op == "*")
            return Val(*x * *y);
        // Dividing by zero is no failure: the floating-point result is infinity or NaN, and
        // evaluation goes on with it.
        if (op == "/")
            return Val(*x / *y);
        // The result takes the sign of the left side: -7 % 3 is -1.
        if (op == "%")
            return Val(std::fmod(*x, *y));
        return std::nullopt;
    }

    const Context& c_;
};

// An absent rule does not hold. That is right for .read and .write, which grant; callers of
// .validate must test for an absent rule themselves, or it would refuse every write.
bool holds(const ExprPtr& rule, const Context& c) {
    return rule && Evaluator(c).isTrue(*rule);
}

// --- reading the rules file ---

class RulesReader {
public:
    explicit RulesReader(std::string_view text) : map_(text) {}

    // Fills `node` from one object of the rules file and recurses for its children. `wildcards`
    // holds the variables of the enclosing levels and is the same again when the call returns.
    // After an error the node may be half filled, so the caller must drop the tree.
    Status read(const SourceValue& in, RuleSet::Node& node, std::set<std::string>& wildcards,
                const std::string& where) {
        for (const auto& [key, value] : in.members) {
            const std::string at = where + "/" + key;
            if (key == ".read" || key == ".write" || key == ".validate") {
                auto rule = expression(value, wildcards,
                                       key == ".read"    ? rules::Where::Read
                                       : key == ".write" ? rules::Where::Write
                                                         : rules::Where::Validate,
                                       at);
                if (!rule)
                    return rule.error();
                (key == ".read"    ? node.read
                 : key == ".write" ? node.write
                                   : node.validate) = std::move(rule).value();
                continue;
            }
            // The shape is checked and nothing of it is kept in the node. One name or a list of
            // names passes, an empty list too.
            if (key == ".indexOn") {
                bool ok = value.kind == SourceValue::Kind::String;
                if (value.kind == SourceValue::Kind::Array) {
                    ok = true;
                    for (const auto& item : value.items)
                        ok = ok && item.kind == SourceValue::Kind::String;
                }
                if (!ok)
                    return fail(value.offset, at + " must be a child name or a list of them");
                continue;
            }
            // The known dotted names are handled above, so a misspelled ".raed" is reported here
            // and not taken for a child.
            if (!key.empty() && key.front() == '.')
                return fail(value.offset, "unknown rule \"" + key + "\" at " + where + "/");
            if (value.kind != SourceValue::Kind::Object)
                return fail(value.offset, "the rules at " + at + " must be an object");
            auto child = std::make_shared<RuleSet::Node>();
            if (!key.empty() && key.front() == '$') {
                // The search starts at 1 to step over the leading "$". A bare "$" and "$a/b" are
                // refused.
                if (key.size() < 2 || key.find_first_of(".#[]/$", 1) != std::string::npos)
                    return fail(value.offset, "bad variable name \"" + key + "\"");
                // A node has room for one wildcard, and with two it would be unclear which one a
                // key matches.
                if (node.wildcard)
                    return fail(value.offset,
                                "two variables at one level: " + node.wildcardName + " and " + key);
                // Reusing a name further down would overwrite the outer binding during evaluation,
                // and validateBelow() would then erase it on the way back.
                if (wildcards.count(key))
                    return fail(value.offset,
                                "the variable " + key + " is already used by an enclosing rule");
                // The name is in scope for the rules below this key, not for those beside it: a
                // .write next to "$uid" cannot use $uid.
                wildcards.insert(key);
                Status s = read(value, *child, wildcards, at);
                // Removed before the result is examined, so a separate branch of the rules can use
                // the same name.
                wildcards.erase(key);
                if (!s)
                    return s;
                node.wildcardName = key;
                node.wildcard = std::move(child);
                continue;
            }
            if (!validateKey(key))
                return fail(value.offset, "\"" + key + "\" is not a valid key");
            if (Status s = read(value, *child, wildcards, at); !s)
                return s;
            node.children[key] = std::move(child);
        }
        return Status::success();
    }

    Error fail(std::size_t offset, const std::string& message) const {
        return Error{400, map_.describe(offset) + ": " + message};
    }

private:
    // Turns a rule's value into an expression tree. A plain true or false becomes a literal, so
    // the evaluator has one form to deal with.
    Result<ExprPtr> expression(const SourceValue& value, const std::set<std::string>& wildcards,
                               rules::Where kind, const std::string& at) {
        if (value.kind == SourceValue::Kind::Boolean) {
            // The kind is not set here, so this counts on a new Expr being a Literal.
            auto e = std::make_shared<Expr>();
            e->literalKind = Expr::LiteralKind::Boolean;
            e->boolean = value.boolean;
            return ExprPtr(std::move(e));
        }
        if (value.kind != SourceValue::Kind::String)
            return fail(value.offset, at + " must be true, false or an expression");
        std::size_t errorAt = 0;
        auto parsed = rules::parseExpression(value.text, wildcards, kind, &errorAt);
        if (!parsed) {
            // errorAt counts characters of the decoded string, and `offsets` leads back to the
            // file, where escapes may take more room. An error at the end of the text has no entry
            // and is placed one past the last character; for an empty string it is placed just
            // after the start of the value.
            const std::size_t offset = errorAt < value.offsets.size() ? value.offsets[errorAt]
                                       : value.offsets.empty()        ? value.offset + 1
                                                                      : value.offsets.back() + 1;
            return fail(offset, parsed.error().message + " (in " + at + ")");
        }
        const Expr& e = **parsed;
        // A literal of the wrong type is clear now, so it is refused while loading. A composed
        // expression such as 1 + 2 passes and counts as false when evaluated.
        if (e.kind == Expr::Kind::Literal && e.literalKind != Expr::LiteralKind::Boolean)
            return fail(value.offset, at + " must give true or false");
        return parsed;
    }

    rules::SourceMap map_;
};

}  // namespace

// The empty root node has no rules, so a RuleSet made this way refuses all reads and writes.
RuleSet::RuleSet() : root_(std::make_shared<Node>()) {}

Result<RuleSet> RuleSet::parse(std::string_view text) {
    auto source = rules::parseSource(text);
    if (!source)
        return source.error();
    RulesReader reader(text);
    const SourceValue* rulesValue = nullptr;
    // If the file is not an object, rulesValue stays null and the check after the loop reports it.
    if (source->kind == SourceValue::Kind::Object)
        for (const auto& [key, value] : source->members) {
            if (key != "rules")
                return reader.fail(value.offset,
                                   "unknown member \"" + key + "\": the file holds only \"rules\"");
            rulesValue = &value;
        }
    if (!rulesValue || rulesValue->kind != SourceValue::Kind::Object)
        return reader.fail(source->offset, "the rules file must be an object with a \"rules\" object");
    auto root = std::make_shared<Node>();
    std::set<std::string> wildcards;
    if (Status s = reader.read(*rulesValue, *root, wildcards, ""); !s)
        return s.error();
    // The set is made after the whole tree has been read, so callers get complete rules or an
    // error.
    RuleSet set;
    set.root_ = std::move(root);
    return set;
}

// Read access cascades: the first .read that holds between the root and the path grants everything
// below it, and a deeper rule cannot take that back. Rules below the path are not consulted, so a
// grant on users/ann does not help a read of users.
bool RuleSet::canRead(const Value& root, const Path& path, const Value& auth, std::int64_t nowMs) const {
    const View current{root};
    std::map<std::string, std::string> vars;
    Path location;
    const Node* node = root_.get();
    for (std::size_t d = 0;; ++d) {
        if (holds(node->read, Context{auth, nowMs, current, nullptr, location, vars}))
            return true;
        // Tested after the rule, so the node at the path itself still has its say. For the root
        // path that is the one node tried.
        if (d == path.depth())
            return false;
        const std::string& key = path.keys()[d];
        const std::string* var = nullptr;
        node = node->child(key, &var);
        if (!node)
            return false;
        // Bound before the next round, since the rules of the wildcard's own node may use the
        // variable.
        if (var)
            vars[*var] = key;
        location = location.child(key);
    }
}

namespace {

// Checks the .validate rules at `location` and below it. It follows the keys of the written value,
// not those of the rules, so a rule for an absent child is not run. To demand a child, its
// parent's rule must ask for it, as in newData.hasChildren(['name']).
bool validateBelow(const RuleSet::Node& node, const Path& location, const Value* value, const View& current,
                   const View& next, std::map<std::string, std::string>& vars, const Value& auth,
                   std::int64_t nowMs) {
    if (value == nullptr)
        return true;  // removed: nothing to validate
    if (node.validate && !holds(node.validate, Context{auth, nowMs, current, &next, location, vars}))
        return false;
    if (!value->is_object())
        return true;
    for (auto it = value->begin(); it != value->end(); ++it) {
        const std::string* var = nullptr;
        const RuleSet::Node* child = node.child(it.key(), &var);
        // Keys without rules are accepted along with all that is below them.
        if (!child)
            continue;
        if (var)
            vars[*var] = it.key();  // variable names are unique along a path
        const bool ok =
            validateBelow(*child, location.child(it.key()), &*it, current, next, vars, auth, nowMs);
        // `vars` is shared by the whole walk, so the binding is dropped before the next key and
        // before a failure is returned. With ann and bob under $uid, bob's rules must not see ann.
        if (var)
            vars.erase(*var);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

// A write needs one .write that holds between the root and the path, and also each .validate that
// applies. Granting cascades downward as in canRead(), but a failed validation refuses the write
// at whatever level it occurs.
bool RuleSet::canWrite(const Value& root, const Path& path, const Value* newValue, const Value& auth,
                       std::int64_t nowMs) const {
    // Writing null means removal; turning it into nullptr here gives the views and validateBelow()
    // a single form to handle.
    if (newValue && newValue->is_null())
        newValue = nullptr;
    const View current{root};
    const View next{root, &path, newValue};
    std::map<std::string, std::string> vars;
    Path location;
    bool granted = false;
    const Node* node = root_.get();
    for (std::size_t d = 0;; ++d) {
        const Context context{auth, nowMs, current, &next, location, vars};
        // After a grant the deeper .write rules are skipped, but the walk goes on for the sake of
        // validation.
        if (!granted && holds(node->write, context))
            granted = true;
        if (d == path.depth()) {
            // The node at the path validates itself in there, together with what was written below
            // it. Without a grant this work is spared.
            return granted && validateBelow(*node, location, newValue, current, next, vars, auth, nowMs);
        }
        // An ancestor that still exists after the write must stay valid.
        if (node->validate && exists(next, location) && !holds(node->validate, context))
            return false;
        const std::string& key = path.keys()[d];
        const std::string* var = nullptr;
        node = node->child(key, &var);
        if (!node)
            return granted;  // no rules below: nothing more to validate
        if (var)
            vars[*var] = key;
        location = location.child(key);
    }
}

}  // namespace tavudb

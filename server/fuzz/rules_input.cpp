#include "rules_input.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "finding.h"
#include "tavudb/rules_eval.h"

namespace tavudb::fuzz {
namespace {

constexpr std::int64_t kNowMs = 1'700'000'000'000;
const std::set<std::string> kWildcards{"$a", "$b"};

// The input split at its first "%%" line: the rules, then one field a line.
struct Parts {
    std::string_view rules;
    std::vector<std::string_view> fields;  // path, caller, tree, written value
};

Parts split(std::string_view text) {
    Parts parts;
    const std::size_t end = text.find("\n%%");
    parts.rules = text.substr(0, end);
    if (end == std::string_view::npos)
        return parts;
    std::string_view rest = text.substr(end + 1);
    for (std::size_t newline = rest.find('\n'); newline != std::string_view::npos && parts.fields.size() < 4;
         newline = rest.find('\n')) {
        rest = rest.substr(newline + 1);
        parts.fields.push_back(rest.substr(0, rest.find('\n')));
    }
    return parts;
}

std::string_view field(const Parts& parts, std::size_t i) {
    return i < parts.fields.size() ? parts.fields[i] : std::string_view();
}

// "line L, column C: ..." with L and C inside `text` (C may be one past a line's end).
bool pointsInside(std::string_view message, std::string_view text) {
    std::size_t line = 0, column = 0;
    if (std::sscanf(std::string(message.substr(0, 40)).c_str(), "line %zu, column %zu:", &line, &column) != 2)
        return false;
    std::size_t start = 0;
    for (std::size_t l = 1; l < line; ++l) {
        start = text.find('\n', start);
        if (start == std::string_view::npos)
            return false;
        ++start;
    }
    const std::size_t end = std::min(text.find('\n', start), text.size());
    return line >= 1 && column >= 1 && column <= end - start + 1;
}

// `expression` as a JSON string in a rules file: every byte kept, so the file's
// parser hands the expression back unchanged.
std::string quoted(std::string_view expression) {
    std::string out = "\"";
    for (unsigned char c : expression) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string fileWith(const std::vector<std::pair<const char*, std::string_view>>& rules) {
    std::string body;
    for (const auto& [name, expression] : rules)
        body += std::string(body.empty() ? "" : ",") + "\"" + name + "\":" + quoted(expression);
    return R"({"rules":{"$a":{"$b":{)" + body + "}}}}";
}

// Whether a rules file takes `expression` as a rule of kind `where`: it must
// parse there, and a literal must be true or false.
bool acceptedAlone(std::string_view expression, rules::Where where) {
    std::size_t errorAt = 0;
    auto parsed = rules::parseExpression(expression, kWildcards, where, &errorAt);
    if (!parsed) {
        require(errorAt <= expression.size(), "expression error outside the expression");
        return false;
    }
    const rules::Expr& e = **parsed;
    return e.kind != rules::Expr::Kind::Literal || e.literalKind == rules::Expr::LiteralKind::Boolean;
}

Result<RuleSet> parseFile(const std::string& text) {
    auto parsed = RuleSet::parse(text);
    if (!parsed)
        require(pointsInside(parsed.error().message, text), "rules error without a place in the file");
    return parsed;
}

// One expression as the .read, .write and .validate of /$a/$b, as far as each accepts it.
Result<RuleSet> rulesOfExpression(std::string_view expression) {
    const bool read = acceptedAlone(expression, rules::Where::Read);
    const bool write = acceptedAlone(expression, rules::Where::Write);
    const bool validate = acceptedAlone(expression, rules::Where::Validate);
    require(parseFile(fileWith({{".read", expression}})).ok() == read, "file and expression disagree on .read");
    require(parseFile(fileWith({{".write", expression}})).ok() == write,
            "file and expression disagree on .write");
    require(parseFile(fileWith({{".validate", expression}})).ok() == validate,
            "file and expression disagree on .validate");
    std::vector<std::pair<const char*, std::string_view>> accepted;
    if (read)
        accepted.emplace_back(".read", expression);
    if (write)
        accepted.emplace_back(".write", expression);
    if (validate)
        accepted.emplace_back(".validate", expression);
    auto set = parseFile(fileWith(accepted));
    require(set.ok(), "a file of accepted rules is refused");
    return set;
}

// A stored value from JSON text (absent or bad: null).
Value stored(std::string_view text, std::size_t depth, const Value* current) {
    auto raw = parseJson(text);
    if (!raw)
        return Value();
    auto normalized = normalize(*raw, depth, current, WriteContext{kNowMs});
    return normalized ? std::move(normalized).value() : Value();
}

// The caller as the access policy hands it to the rules: {"uid", "provider"}, or null.
Value caller(std::string_view text) {
    auto given = parseJson(text);
    if (!given || !given->is_object() || !given->contains("uid") || !(*given)["uid"].is_string())
        return Value();
    Value auth = Value::object();
    auth["uid"] = (*given)["uid"];
    const auto provider = given->find("provider");
    auth["provider"] = provider != given->end() && provider->is_string() ? *provider : Value("guest");
    return auth;
}

}  // namespace

void runRulesInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Parts parts = split(text);
    const std::size_t first = parts.rules.find_first_not_of(" \t\r\n");
    const bool isFile = first != std::string_view::npos && parts.rules[first] == '{';

    auto set = isFile ? parseFile(std::string(parts.rules)) : rulesOfExpression(parts.rules);
    if (!set)
        return;

    auto path = Path::parse(field(parts, 0));
    if (!path || field(parts, 0).empty())
        path = isFile ? Path() : Path::parse("/x/y").value();
    const Value auth = caller(field(parts, 1));
    const Value root = stored(field(parts, 2), 0, nullptr);
    const Value written = stored(field(parts, 3), path->depth(), findIn(&root, *path));

    const bool canRead = set->canRead(root, *path, auth, kNowMs);
    set->canWrite(root, *path, written.is_null() ? nullptr : &written, auth, kNowMs);
    set->canWrite(root, *path, nullptr, auth, kNowMs);
    if (!canRead || path->depth() >= kMaxDepth)
        return;
    // A read granted here holds for everything below.
    std::vector<std::string> below{"x"};
    if (const Value* here = findIn(&root, *path); here && here->is_object())
        for (auto it = here->begin(); it != here->end() && below.size() < 4; ++it)
            below.push_back(it.key());
    for (const auto& key : below)
        require(set->canRead(root, path->child(key), auth, kNowMs), "a read granted above is refused below");
}

}  // namespace tavudb::fuzz

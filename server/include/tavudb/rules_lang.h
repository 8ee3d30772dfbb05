// The rules language: the rules file read with the position of every value, and
// the expressions of ".read", ".write" and ".validate" parsed into trees.
//
// Expressions: literals (numbers, 'strings' or "strings", true, false, null,
// ['lists', 'of strings']), the variables auth, data, newData, root, now and
// the $wildcards of the enclosing rules; member access (auth.uid, s.length),
// the snapshot methods child() parent() val() exists() hasChild() hasChildren()
// isNumber() isString() isBoolean(), the string methods beginsWith() endsWith()
// contains(); unary ! and -; * / %; + -; < <= > >=; == != (=== !== alike);
// && ||; and cond ? a : b.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavudb/result.h"

namespace tavudb::rules {

// --- the rules file, with positions ---

struct SourceMember;

struct SourceValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    // For strings: the source offset of each byte of `text` (escapes map to
    // their backslash), so errors inside an expression point into the file.
    std::vector<std::size_t> offsets;
    std::vector<SourceValue> items;
    std::vector<SourceMember> members;  // in file order
    std::size_t offset = 0;             // where the value starts
};

// A named member rather than a std::pair: a pair's constraints would ask
// whether SourceValue is complete while it is still being defined.
struct SourceMember {
    std::string key;
    SourceValue value;
};

// Converts source offsets to "line L, column C" (both from 1).
class SourceMap {
public:
    explicit SourceMap(std::string_view text);
    std::string describe(std::size_t offset) const;

private:
    std::vector<std::size_t> lineStarts_;
};

// Parses JSON with // and /* */ comments; rejects duplicate keys. Errors are
// 400 with "line L, column C: ..." messages.
Result<SourceValue> parseSource(std::string_view text);

// --- expressions ---

enum class Where { Read, Write, Validate };

struct Expr {
    enum class Kind { Literal, List, Variable, WildcardVar, Member, Call, Unary, Binary, Ternary };
    Kind kind = Kind::Literal;
    // Literal: one of these, by literalKind.
    enum class LiteralKind { Null, Boolean, Number, String } literalKind = LiteralKind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // string literal, variable or member or method name, operator
    std::vector<std::unique_ptr<Expr>> operands;  // object first, then arguments
    std::size_t offset = 0;                       // in the expression text
};

using ExprPtr = std::shared_ptr<const Expr>;

// Parses one expression. `wildcards` are the $names in scope; `where` decides
// whether newData may appear (.write and .validate only). On error, `errorAt`
// is the offset in `text` and the message says what is wrong.
Result<ExprPtr> parseExpression(std::string_view text, const std::set<std::string>& wildcards, Where where,
                                std::size_t* errorAt = nullptr);

}  // namespace tavudb::rules

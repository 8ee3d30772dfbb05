// The expressions of the rules: a lexer and a precedence-climbing parser.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "tavudb/rules_lang.h"

namespace tavudb::rules {
namespace {

// Turns the text of one rule into an Expr tree, or into an error with its offset in that text. The
// text is first split into tokens closed by an End token; then the parsing functions consume them
// by moving pos_ forward. Control goes from ternary() through the six levels of binary() to
// unary(), postfix() and primary(), which returns to ternary() for parentheses. Failures come back
// as nullptr or false while the first message is kept. Variable names, method names and argument
// counts are settled here, so evaluation can rely on them.
constexpr std::size_t kMaxExprDepth = 64;

enum class Tok { End, Number, String, Name, Op };

// Number tokens leave `text` empty, so messages about them have to go by the offset.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // operator, name or decoded string
    double number = 0;
    std::size_t offset = 0;
};

// Methods by name and the number of arguments each takes (-1: zero or one).
const std::map<std::string, int, std::less<>>& methods() {
    // Evaluator::call() reads the argument of child() and hasChild() without checking that it is
    // there, so these counts protect it. A method added here also needs a branch there, or calls
    // to it parse and then fail.
    static const std::map<std::string, int, std::less<>> m{
        {"child", 1},     {"parent", 0},       {"val", 0},      {"exists", 0},
        {"hasChild", 1},  {"hasChildren", -1}, {"isNumber", 0}, {"isString", 0},
        {"isBoolean", 0}, {"beginsWith", 1},   {"endsWith", 1}, {"contains", 1}};
    return m;
}

class ExprParser {
public:
    // The text and the set are referred to, not copied, so both must outlive the parser.
    ExprParser(std::string_view text, const std::set<std::string>& wildcards, Where where)
        : text_(text), wildcards_(wildcards), where_(where) {}

    // Meant to run once per object, since tokens, position and error are not reset. The order in
    // the condition matters: the parsing functions need the finished token list. `errorAt` may be
    // null and is written on failure alone.
    Result<ExprPtr> parse(std::size_t* errorAt) {
        std::unique_ptr<Expr> e;
        if (lex() && (e = ternary(0)) && expectEnd())
            return ExprPtr(std::move(e));
        if (errorAt)
            *errorAt = errorAt_;
        return Error{400, error_};
    }

private:
    // Keeps the first failure, which is closest to the cause; later ones raised while unwinding
    // are dropped. An empty error_ means no failure yet, so messages must not be empty. It returns
    // false so that callers can return its result directly.
    bool fail(std::size_t at, std::string message) {
        if (error_.empty()) {
            errorAt_ = at;
            error_ = std::move(message);
        }
        return false;
    }

    bool lex() {
        std::size_t i = 0;
        while (true) {
            while (i < text_.size() &&
                   (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\n' || text_[i] == '\r'))
                ++i;
            Token t;
            t.offset = i;
            if (i >= text_.size()) {
                // The End token lets peek() work without a bounds check: the parser does not step
                // past it.
                tokens_.push_back(t);
                return true;
            }
            const char c = text_[i];
            // The cast is needed because passing a negative char to isdigit() is undefined. A
            // number has no sign or exponent: -5 is a minus applied to 5, and 1e3 splits into 1
            // and the name e3, which is then refused.
            if (std::isdigit(static_cast<unsigned char>(c))) {
                std::size_t j = i;
                while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j])))
                    ++j;
                // The dot belongs to the number if a digit follows. Otherwise it stays behind as
                // an operator.
                if (j + 1 < text_.size() && text_[j] == '.' &&
                    std::isdigit(static_cast<unsigned char>(text_[j + 1]))) {
                    ++j;
                    while (j < text_.size() && std::isdigit(static_cast<unsigned char>(text_[j])))
                        ++j;
                }
                t.kind = Tok::Number;
                // strtod() needs a terminated string, which a view into the text does not give.
                t.number = std::strtod(std::string(text_.substr(i, j - i)).c_str(), nullptr);
                i = j;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') {
                std::size_t j = i + 1;
                while (j < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[j])) ||
                                            text_[j] == '_' || text_[j] == '$'))
                    ++j;
                t.kind = Tok::Name;
                t.text = std::string(text_.substr(i, j - i));
                i = j;
            } else if (c == '\'' || c == '"') {
                // The string ends at the quote that opened it, so the other kind can stand inside
                // unescaped: "it's" is fine.
                std::size_t j = i + 1;
                while (true) {
                    if (j >= text_.size())
                        return fail(i, "unterminated string");
                    if (text_[j] == c)
                        break;
                    // Escapes are decoded here, so the token and the tree hold the plain text.
                    // Escapes other than those listed are an error.
                    if (text_[j] == '\\') {
                        if (j + 1 >= text_.size())
                            return fail(i, "unterminated string");
                        const char e = text_[j + 1];
                        if (e == 'n')
                            t.text += '\n';
                        else if (e == 't')
                            t.text += '\t';
                        else if (e == '\\' || e == '\'' || e == '"' || e == '/')
                            t.text += e;
                        else
                            return fail(j, "bad escape in a string");
                        j += 2;
                        continue;
                    }
                    t.text += text_[j++];
                }
                t.kind = Tok::String;
                i = j + 1;
            } else {
                // The first match wins, so a longer operator must stand before its own beginnings.
                // If "<" came before "<=", the text a <= b would give "<" and a stray "=".
                static const char* ops[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||",
                                            "<",   ">",   "!",  "+",  "-",  "*",  "/",  "%",
                                            "?",   ":",   ".",  ",",  "(",  ")",  "[",  "]"};
                bool found = false;
                for (const char* op : ops) {
                    const std::string_view o(op);
                    if (text_.substr(i, o.size()) == o) {
                        t.kind = Tok::Op;
                        // The strict forms mean the same as the short ones, and merging them here
                        // spares the parser and the evaluator two more operators.
                        t.text = o == "===" ? "==" : o == "!==" ? "!=" : std::string(o);
                        i += o.size();
                        found = true;
                        break;
                    }
                }
                // A single "=", "&" or "|" ends up here, as only the doubled forms are operators.
                if (!found)
                    return fail(i, std::string("unexpected character '") + c + "'");
            }
            tokens_.push_back(std::move(t));
        }
    }

    const Token& peek() const { return tokens_[pos_]; }
    bool isOp(std::string_view op) const { return peek().kind == Tok::Op && peek().text == op; }
    // Consumes the token if it matches and otherwise leaves the position alone, so callers can try
    // alternatives.
    bool accept(std::string_view op) {
        if (!isOp(op))
            return false;
        ++pos_;
        return true;
    }
    bool expect(std::string_view op) {
        if (accept(op))
            return true;
        return fail(peek().offset, "expected '" + std::string(op) + "'" + found());
    }
    std::string found() const {
        const Token& t = peek();
        if (t.kind == Tok::End)
            return " but the expression ends";
        if (t.kind == Tok::Op || t.kind == Tok::Name)
            return " but found '" + t.text + "'";
        // For numbers and strings the message stops here and leaves the place to the offset.
        return "";
    }
    // Catches leftovers after a complete expression, as in `true false`. It shows one character
    // from the source, because a number token has no text.
    bool expectEnd() {
        if (peek().kind == Tok::End)
            return true;
        return fail(peek().offset, "unexpected '" + std::string(text_.substr(peek().offset, 1)) + "'");
    }

    static std::unique_ptr<Expr> node(Expr::Kind kind, std::size_t offset, std::string text = {}) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->offset = offset;
        e->text = std::move(text);
        return e;
    }

    // Parses a condition and, if "?" follows, both branches. A branch may be a ternary itself, so
    // a ? b : c ? d : e groups as a ? b : (c ? d : e).
    std::unique_ptr<Expr> ternary(std::size_t depth) {
        // Depth grows by one for a branch, an argument, a parenthesis or a unary sign, which are
        // the places where the parser calls itself on nested text. The limit keeps such text from
        // exhausting the stack.
        if (depth > kMaxExprDepth) {
            fail(peek().offset, "expression nested too deeply");
            return nullptr;
        }
        auto cond = binary(0, depth);
        if (!cond || !isOp("?"))
            return cond;
        auto e = node(Expr::Kind::Ternary, peek().offset, "?");
        ++pos_;
        auto yes = ternary(depth + 1);
        if (!yes || !expect(":"))
            return nullptr;
        auto no = ternary(depth + 1);
        if (!no)
            return nullptr;
        // The evaluator picks branches by index, so the order must be condition, yes, no.
        e->operands.push_back(std::move(cond));
        e->operands.push_back(std::move(yes));
        e->operands.push_back(std::move(no));
        return e;
    }

    // Binary operators from the loosest (level 0) to the tightest.
    static int levelOf(const std::string& op) {
        if (op == "||")
            return 0;
        if (op == "&&")
            return 1;
        if (op == "==" || op == "!=")
            return 2;
        if (op == "<" || op == "<=" || op == ">" || op == ">=")
            return 3;
        if (op == "+" || op == "-")
            return 4;
        if (op == "*" || op == "/" || op == "%")
            return 5;
        // Brackets, commas, "?" and the like are no binary operators. No level equals -1, so the
        // loop in binary() stops at them.
        return -1;
    }

    // Takes operands from the next tighter level and joins them while operators of its own level
    // follow. In 1 + 2 * 3, level 4 reads 1, sees "+", and its right side comes from level 5 as 2
    // * 3.
    std::unique_ptr<Expr> binary(int level, std::size_t depth) {
        if (level > 5)
            return unary(depth);
        auto left = binary(level + 1, depth);
        while (left && peek().kind == Tok::Op && levelOf(peek().text) == level) {
            auto e = node(Expr::Kind::Binary, peek().offset, peek().text);
            ++pos_;
            auto right = binary(level + 1, depth);
            if (!right)
                return nullptr;
            e->operands.push_back(std::move(left));
            e->operands.push_back(std::move(right));
            // The pair becomes the left side of the next operator, which groups equal levels from
            // the left: 8 - 3 - 2 is (8 - 3) - 2, so 3.
            left = std::move(e);
        }
        return left;
    }

    // Signs bind tighter than binary operators and looser than a dot: !a == b means (!a) == b,
    // while !data.exists() negates the result of the call.
    std::unique_ptr<Expr> unary(std::size_t depth) {
        // Checked again here because a run such as !!!!x recurses without passing through
        // ternary().
        if (depth > kMaxExprDepth) {
            fail(peek().offset, "expression nested too deeply");
            return nullptr;
        }
        if (isOp("!") || isOp("-")) {
            auto e = node(Expr::Kind::Unary, peek().offset, peek().text);
            ++pos_;
            auto operand = unary(depth + 1);
            if (!operand)
                return nullptr;
            e->operands.push_back(std::move(operand));
            return e;
        }
        return postfix(depth);
    }

    // Wraps what has been read so far at every dot, so the last call is the outermost node:
    // data.child('a').val() becomes val applied to child applied to data.
    std::unique_ptr<Expr> postfix(std::size_t depth) {
        auto e = primary(depth);
        while (e && accept(".")) {
            if (peek().kind != Tok::Name) {
                fail(peek().offset, "expected a name after '.'" + found());
                return nullptr;
            }
            const Token name = peek();
            ++pos_;
            // Without a parenthesis this is a member. Its name is not checked here, since whether
            // it exists depends on the value at evaluation.
            if (!isOp("(")) {
                if (name.text.front() == '$') {
                    fail(name.offset, "unexpected '" + name.text + "' after '.'");
                    return nullptr;
                }
                auto m = node(Expr::Kind::Member, name.offset, name.text);
                m->operands.push_back(std::move(e));
                e = std::move(m);
                continue;
            }
            // Looked up before the arguments are parsed, so an unknown method is reported ahead of
            // errors inside its parentheses.
            auto known = methods().find(name.text);
            if (known == methods().end()) {
                fail(name.offset, "unknown method " + name.text + "()");
                return nullptr;
            }
            ++pos_;  // (
            auto call = node(Expr::Kind::Call, name.offset, name.text);
            // The receiver is operand 0 and the arguments follow from 1, as Evaluator::call()
            // expects.
            call->operands.push_back(std::move(e));
            if (!isOp(")")) {
                do {
                    auto arg = ternary(depth + 1);
                    if (!arg)
                        return nullptr;
                    call->operands.push_back(std::move(arg));
                } while (accept(","));
            }
            if (!expect(")"))
                return nullptr;
            // The receiver is among the operands and must not be counted.
            const int args = static_cast<int>(call->operands.size()) - 1;
            if (known->second >= 0 ? args != known->second : args > 1) {
                fail(name.offset,
                     name.text + "() takes " +
                         (known->second < 0 ? std::string("at most one argument")
                                            : std::to_string(known->second) +
                                                  (known->second == 1 ? " argument" : " arguments")));
                return nullptr;
            }
            e = std::move(call);
        }
        return e;
    }

    // Reads a literal, a variable, a parenthesized expression or a list. The token is copied,
    // since its text and offset are still needed after pos_ has moved on.
    std::unique_ptr<Expr> primary(std::size_t depth) {
        const Token t = peek();
        if (t.kind == Tok::Number) {
            ++pos_;
            auto e = node(Expr::Kind::Literal, t.offset);
            e->literalKind = Expr::LiteralKind::Number;
            e->number = t.number;
            return e;
        }
        if (t.kind == Tok::String) {
            ++pos_;
            auto e = node(Expr::Kind::Literal, t.offset, t.text);
            e->literalKind = Expr::LiteralKind::String;
            return e;
        }
        if (t.kind == Tok::Name) {
            ++pos_;
            if (t.text == "true" || t.text == "false") {
                auto e = node(Expr::Kind::Literal, t.offset);
                e->literalKind = Expr::LiteralKind::Boolean;
                e->boolean = t.text == "true";
                return e;
            }
            // literalKind is left as it is, so this counts on a new Expr being a null literal.
            if (t.text == "null")
                return node(Expr::Kind::Literal, t.offset);
            if (t.text.front() == '$') {
                // The set holds the names of the enclosing rules with their "$", so a misspelled
                // variable is found while loading and not when a request comes in.
                if (!wildcards_.count(t.text)) {
                    fail(t.offset, "unknown variable " + t.text + ": no enclosing rule is named so");
                    return nullptr;
                }
                return node(Expr::Kind::WildcardVar, t.offset, t.text);
            }
            // A read has no new data, and canRead() passes no next view. Refusing the name here
            // tells the author of the rule, where evaluation would just deny.
            if (t.text == "newData" && where_ == Where::Read) {
                fail(t.offset, "newData can only be used in .write and .validate rules");
                return nullptr;
            }
            if (t.text == "auth" || t.text == "data" || t.text == "newData" || t.text == "root" ||
                t.text == "now")
                return node(Expr::Kind::Variable, t.offset, t.text);
            fail(t.offset, "unknown variable " + t.text);
            return nullptr;
        }
        if (accept("(")) {
            // Parentheses leave no node of their own; the shape of the tree already carries the
            // grouping.
            auto e = ternary(depth + 1);
            if (!e || !expect(")"))
                return nullptr;
            return e;
        }
        if (accept("[")) {
            auto list = node(Expr::Kind::List, t.offset);
            if (!isOp("]")) {
                do {
                    // The evaluator copies the text of list items without evaluating them, so
                    // variables and nested expressions cannot be allowed here. An empty list is
                    // accepted, a trailing comma is not.
                    if (peek().kind != Tok::String) {
                        fail(peek().offset, "lists may only hold strings");
                        return nullptr;
                    }
                    auto item = node(Expr::Kind::Literal, peek().offset, peek().text);
                    item->literalKind = Expr::LiteralKind::String;
                    list->operands.push_back(std::move(item));
                    ++pos_;
                } while (accept(","));
            }
            if (!expect("]"))
                return nullptr;
            return list;
        }
        // End has no text to quote, hence its own message. Other tokens that get this far are
        // operators, whose text can be shown.
        if (t.kind == Tok::End)
            fail(t.offset, "the expression ends too early");
        else
            fail(t.offset, "unexpected '" + t.text + "'");
        return nullptr;
    }

    std::string_view text_;
    const std::set<std::string>& wildcards_;
    Where where_;
    std::vector<Token> tokens_;
    // Index of the next token to read. It moves forward only, so there is no backtracking.
    std::size_t pos_ = 0;
    std::size_t errorAt_ = 0;
    std::string error_;
};

}  // namespace

// `text` is the decoded string of a rule, so `errorAt` counts in that string and the caller has to
// map it back to the file. `where` decides whether newData is allowed.
Result<ExprPtr> parseExpression(std::string_view text, const std::set<std::string>& wildcards, Where where,
                                std::size_t* errorAt) {
    return ExprParser(text, wildcards, where).parse(errorAt);
}

}  // namespace tavudb::rules

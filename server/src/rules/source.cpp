// The rules file as JSON with positions and comments.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tavudb/rules_lang.h"

namespace tavudb::rules {
namespace {

// The root value has depth 0, so a value at depth 64 still parses and one at depth 65 is refused.
// The limit bounds the recursion of value(), object() and array(), and with it the stack that a
// deeply bracketed input can use.
constexpr std::size_t kMaxNesting = 64;

// Recursive descent over one text, with at_ as the shared cursor. value() looks at the next
// character and hands over to the method for that kind of value; object() and array() call value()
// again with depth + 1. Each parsing method leaves at_ just behind what it consumed. Errors are
// not thrown: fail() records the problem, the false result travels up, and document() turns it
// into one Error.
class SourceParser {
public:
    explicit SourceParser(std::string_view text) : text_(text), map_(text) {}

    Result<SourceValue> document() {
        SourceValue v;
        if (!value(v, 0))
            return failure();
        skipSpace();
        // skipSpace() returns nothing and moves at_ to the end when a comment is unterminated, so
        // the end-of-text check below would pass. Only ok_ shows that error.
        if (!ok_)
            return failure();
        if (at_ != text_.size()) {
            fail(at_, "unexpected text after the rules");
            return failure();
        }
        return v;
    }

private:
    // Meaningful only after fail() has run, because errorAt_ and error_ are set there.
    Error failure() const { return Error{400, map_.describe(errorAt_) + ": " + error_}; }

    // The first error wins: later calls leave the message and position alone, so a caller may
    // report its own, vaguer error after a nested one. It returns false in every case, so that
    // parsing methods can write "return fail(...)".
    bool fail(std::size_t at, std::string message) {
        if (ok_) {
            ok_ = false;
            errorAt_ = at;
            error_ = std::move(message);
        }
        return false;
    }

    void skipSpace() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                // Stops in front of the newline, which the outer loop then skips as ordinary
                // space.
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
            } else if (text_.substr(at_, 2) == "/*") {
                const std::size_t end = text_.find("*/", at_ + 2);
                if (end == std::string_view::npos) {
                    fail(at_, "unterminated comment");
                    at_ = text_.size();
                    return;
                }
                at_ = end + 2;
            } else {
                return;
            }
        }
    }

    // Expects a freshly constructed out, since some branches set only part of it: "false" leaves
    // boolean untouched and "null" changes nothing but offset. The offset is taken after
    // skipSpace(), so it names the first character of the value itself.
    bool value(SourceValue& out, std::size_t depth) {
        skipSpace();
        if (!ok_)
            return false;
        if (depth > kMaxNesting)
            return fail(at_, "rules nested too deeply");
        if (at_ >= text_.size())
            return fail(at_, "unexpected end of the rules");
        out.offset = at_;
        const char c = text_[at_];
        if (c == '{')
            return object(out, depth);
        if (c == '[')
            return array(out, depth);
        if (c == '"') {
            out.kind = SourceValue::Kind::String;
            return string(out.text, &out.offsets);
        }
        if (word("true")) {
            out.kind = SourceValue::Kind::Boolean;
            out.boolean = true;
            return true;
        }
        if (word("false")) {
            out.kind = SourceValue::Kind::Boolean;
            return true;
        }
        if (word("null"))
            return true;
        if (c == '-' || (c >= '0' && c <= '9'))
            return number(out);
        return fail(at_, std::string("unexpected character '") + c + "'");
    }

    // Matches a prefix and does not look at what follows. For "trueish" it consumes "true", and
    // the caller then rejects "ish" where it expects a separator or the end of the text.
    bool word(std::string_view w) {
        if (text_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }

    bool number(SourceValue& out) {
        const std::size_t start = at_;
        if (text_[at_] == '-')
            ++at_;
        // Collects every character that could belong to a number and leaves the grammar to strtod.
        // For "1-2" strtod stops after "1", so end falls short of the collected text and the whole
        // run is reported as a bad number.
        while (at_ < text_.size() &&
               std::string_view("0123456789.eE+-").find(text_[at_]) != std::string_view::npos)
            ++at_;
        // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
        const std::string digits(text_.substr(start, at_ - start));
        char* end = nullptr;
        out.number = std::strtod(digits.c_str(), &end);
        // The finite check refuses numbers beyond the range of double, such as 1e999, which strtod
        // turns into infinity.
        if (end != digits.c_str() + digits.size() || !std::isfinite(out.number))
            return fail(start, "bad number " + digits);
        out.kind = SourceValue::Kind::Number;
        return true;
    }

    // Writes one code point as one to four bytes. U+20AC takes the three-byte branch and gives E2
    // 82 AC. string() has already joined or refused surrogates, so none arrive here.
    static void appendUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Reads four hex digits at the given position without moving at_; the caller advances. The
    // length check comes first, so the loop stays inside the text.
    bool hex4(std::size_t at, unsigned& out) {
        if (at + 4 > text_.size())
            return fail(at, "bad \\u escape");
        out = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            const char h = text_[i];
            const int v = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
            if (v < 0)
                return fail(at, "bad \\u escape");
            out = out * 16 + static_cast<unsigned>(v);
        }
        return true;
    }

    // Starts on the opening quote and appends the decoded bytes to out. When offsets is given, it
    // receives one source position per decoded byte, so a position inside the decoded text can be
    // traced back to the file even after escapes.
    bool string(std::string& out, std::vector<std::size_t>* offsets) {
        const std::size_t start = at_++;
        while (true) {
            if (at_ >= text_.size())
                return fail(start, "unterminated string");
            const char c = text_[at_];
            const std::size_t here = at_;
            const std::size_t before = out.size();
            if (c == '"') {
                ++at_;
                return true;
            }
            // The cast matters where char is signed: bytes of 0x80 and above would look negative
            // and be refused, although they are valid parts of UTF-8 text. Raw tabs and line
            // breaks are refused here and must be written as escapes.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail(at_, "control character in a string");
            if (c != '\\') {
                out += c;
                ++at_;
            } else {
                if (at_ + 1 >= text_.size())
                    return fail(at_, "unterminated string");
                const char e = text_[at_ + 1];
                at_ += 2;
                switch (e) {
                    case '"':
                        out += '"';
                        break;
                    case '\\':
                        out += '\\';
                        break;
                    case '/':
                        out += '/';
                        break;
                    case 'b':
                        out += '\b';
                        break;
                    case 'f':
                        out += '\f';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'u': {
                        unsigned cp = 0;
                        if (!hex4(at_, cp))
                            return false;
                        at_ += 4;
                        // A high surrogate must be followed directly by an escaped low one. D83D
                        // and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                        if (cp >= 0xD800 && cp < 0xDC00) {
                            unsigned low = 0;
                            if (text_.substr(at_, 2) != "\\u" || !hex4(at_ + 2, low) || low < 0xDC00 ||
                                low >= 0xE000)
                                return fail(here, "unpaired surrogate in a \\u escape");
                            at_ += 6;
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else if (cp >= 0xDC00 && cp < 0xE000) {
                            return fail(here, "unpaired surrogate in a \\u escape");
                        }
                        appendUtf8(out, cp);
                        break;
                    }
                    default:
                        return fail(here, "bad escape in a string");
                }
            }
            // An escape can yield several bytes, and all of them get the position of its
            // backslash. With the opening quote at 10, the text "a\n" gives the offsets 11 and 12;
            // a surrogate pair gives four equal entries.
            if (offsets)
                offsets->insert(offsets->end(), out.size() - before, here);
        }
    }

    bool object(SourceValue& out, std::size_t depth) {
        out.kind = SourceValue::Kind::Object;
        ++at_;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        while (ok_) {
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != '"')
                return fail(at_, "expected a key in quotes");
            const std::size_t keyAt = at_;
            std::string key;
            if (!string(key, nullptr))
                return false;
            for (const auto& [k, v] : out.members)
                if (k == key)
                    return fail(keyAt, "duplicate key \"" + key + "\"");
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != ':')
                return fail(at_, "expected ':' after a key");
            ++at_;
            SourceValue v;
            if (!value(v, depth + 1))
                return false;
            // Members stay in the order of the file.
            out.members.push_back({std::move(key), std::move(v)});
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                // The next round insists on a quoted key, so a trailing comma as in {"a":1,} is an
                // error.
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                return true;
            }
            return fail(at_, "expected ',' or '}'");
        }
        return false;
    }

    bool array(SourceValue& out, std::size_t depth) {
        out.kind = SourceValue::Kind::Array;
        ++at_;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        while (ok_) {
            SourceValue v;
            if (!value(v, depth + 1))
                return false;
            out.items.push_back(std::move(v));
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                // After a comma value() must find another item, so in [1,] the closing bracket is
                // reported as an unexpected character.
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                return true;
            }
            return fail(at_, "expected ',' or ']'");
        }
        return false;
    }

    std::string_view text_;
    // Built from the whole text up front, although it is consulted only when an error is
    // described.
    SourceMap map_;
    std::size_t at_ = 0;
    bool ok_ = true;
    std::size_t errorAt_ = 0;
    std::string error_;
};

}  // namespace

// Records the offset at which each line begins. The leading 0 guarantees an entry at or before any
// offset, which describe() relies on.
SourceMap::SourceMap(std::string_view text) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            lineStarts_.push_back(i + 1);
}

std::string SourceMap::describe(std::size_t offset) const {
    const auto line = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin();
    const std::size_t column = offset - lineStarts_[static_cast<std::size_t>(line - 1)] + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser keeps only a view, so text has to stay alive during this call; the result holds its
// own strings.
Result<SourceValue> parseSource(std::string_view text) {
    return SourceParser(text).document();
}

}  // namespace tavudb::rules

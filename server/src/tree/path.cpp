/*
 * Splits slash-separated text into a list of keys and answers how such lists relate. Parsing sends
 * each non-empty segment through the key check, which ends with a strict UTF-8 check. The other
 * path methods work on whole keys and leave their operands unchanged. Key ordering stands apart:
 * it sorts canonical 32-bit integers by value ahead of names, and the query code uses it for key
 * bounds.
 */
#include "tavudb/path.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tavudb {
namespace {

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so this keeps the loop below inside the
        // string. A two-byte lead as the last of five bytes has i = 4 and extra = 1, and 5 >= 5
        // rejects it.
        if (i + extra >= s.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, values above the Unicode range and surrogates. The bytes C0 AF
        // decode to 0x2F, a '/', but two-byte forms start at 0x80, so they fail.
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Accepts one canonical spelling per 32-bit integer, so two different keys can't count as the same
// number; out stays untouched on failure. The limit of 11 characters is the length of
// "-2147483648" and also keeps the value within long long.
bool parseInt32Key(std::string_view key, long long& out) {
    if (key.empty() || key.size() > 11)
        return false;
    std::string_view digits = key;
    if (digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (digits.size() > 1 && digits.front() == '0')
        return false;  // "007" is a name
    if (key == "-0")
        return false;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    if (ec != std::errc() || ptr != key.data() + key.size())
        return false;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = v;
    return true;
}

}  // namespace

Status validateKey(std::string_view key) {
    if (key.empty())
        return badRequest("Invalid key: keys must not be empty");
    if (key.size() > kMaxKeyBytes)
        return badRequest("Invalid key: keys must be at most " + std::to_string(kMaxKeyBytes) + " bytes");
    for (char ch : key) {
        // Where char is signed, bytes of multi-byte characters are negative and would pass for
        // control characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F)
            return badRequest("Invalid key: keys must not contain control characters");
        if (ch == '.' || ch == '$' || ch == '#' || ch == '[' || ch == ']' || ch == '/')
            return badRequest("Invalid key \"" + std::string(key) +
                              "\": keys must not contain '.', '$', '#', '[', ']' or '/'");
    }
    if (!validUtf8(key))
        return badRequest("Invalid key: keys must be valid UTF-8");
    return Status::success();
}

bool keyAsIndex(std::string_view key, long long& index) {
    long long v = 0;
    if (!parseInt32Key(key, v) || v < 0)
        return false;
    index = v;
    return true;
}

// Integers come first in numeric order, then names in byte order: "9" < "10" < "007" < "a".
bool keyLess(std::string_view a, std::string_view b) {
    long long ia = 0, ib = 0;
    const bool aInt = parseInt32Key(a, ia);
    const bool bInt = parseInt32Key(b, ib);
    if (aInt && bInt)
        return ia < ib;
    if (aInt != bInt)
        return aInt;
    return a < b;
}

Result<Path> Path::parse(std::string_view text) {
    Path path;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view segment = text.substr(start, end - start);
        // Empty segments are skipped, so "/a//b/" gives the keys a and b, and "" or "/" gives the
        // root.
        if (!segment.empty()) {
            if (Status s = validateKey(segment); !s)
                return s.error();
            if (path.keys_.size() == kMaxDepth)
                return badRequest("Path is too deep: at most " + std::to_string(kMaxDepth) + " levels");
            path.keys_.emplace_back(segment);
        }
        start = end + 1;
    }
    return path;
}

Path Path::child(std::string key) const {
    Path p = *this;
    p.keys_.push_back(std::move(key));
    return p;
}

Path Path::parent() const {
    Path p = *this;
    if (!p.keys_.empty())
        p.keys_.pop_back();
    return p;
}

Path Path::join(const Path& relative) const {
    Path p = *this;
    p.keys_.insert(p.keys_.end(), relative.keys_.begin(), relative.keys_.end());
    return p;
}

bool Path::contains(const Path& other) const {
    // Needed before std::equal, which gets no end for the second range. Whole keys are compared,
    // so /a contains /a/b and itself but not /ab.
    if (other.keys_.size() < keys_.size())
        return false;
    return std::equal(keys_.begin(), keys_.end(), other.keys_.begin());
}

Path Path::relativeTo(const Path& ancestor) const {
    assert(ancestor.contains(*this) && "relativeTo needs an ancestor");
    Path p;
    p.keys_.assign(keys_.begin() + static_cast<std::ptrdiff_t>(ancestor.keys_.size()), keys_.end());
    return p;
}

std::string Path::toString() const {
    return "/" + toKeyString();
}

// Gives an empty string for the root and no leading slash, the form used for index names and patch
// keys.
std::string Path::toKeyString() const {
    std::string out;
    for (const auto& k : keys_) {
        if (!out.empty())
            out += '/';
        out += k;
    }
    return out;
}

}  // namespace tavudb

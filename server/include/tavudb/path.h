// Locations in the JSON tree.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tavudb/result.h"

namespace tavudb {

// Limits on what a location may look like.
inline constexpr std::size_t kMaxKeyBytes = 768;
inline constexpr std::size_t kMaxDepth = 32;

// Checks one key: non-empty, valid UTF-8, at most kMaxKeyBytes bytes, and none of
// . $ # [ ] / nor an ASCII control character.
Status validateKey(std::string_view key);

// Integer-like keys ("0", "42", "-7": canonical decimal, 32-bit) sort numerically
// before every other key; other keys sort by their bytes.
bool keyLess(std::string_view a, std::string_view b);

// Returns true and sets `index` when `key` is a canonical non-negative 32-bit integer.
bool keyAsIndex(std::string_view key, long long& index);

// A location: a list of validated keys. The root has none.
class Path {
public:
    Path() = default;

    // Parses "/a/b", "a/b/" or "" (the root). Empty segments are ignored; every
    // other segment must be a valid key and there may be at most kMaxDepth of them.
    static Result<Path> parse(std::string_view text);

    const std::vector<std::string>& keys() const { return keys_; }
    std::size_t depth() const { return keys_.size(); }
    bool isRoot() const { return keys_.empty(); }
    const std::string& back() const { return keys_.back(); }

    Path child(std::string key) const;
    Path parent() const;
    // The location `relative` below this one.
    Path join(const Path& relative) const;

    // True when `other` is this location or lies below it.
    bool contains(const Path& other) const;
    // The part of this location below `ancestor`; `ancestor` must contain it.
    Path relativeTo(const Path& ancestor) const;

    // "/a/b", or "/" for the root.
    std::string toString() const;
    // "a/b", or "" for the root.
    std::string toKeyString() const;

    friend bool operator==(const Path&, const Path&) = default;

private:
    std::vector<std::string> keys_;
};

}  // namespace tavudb

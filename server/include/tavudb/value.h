// JSON values as the tree stores them, and their conversions to and from text.
//
// Stored values are normalised: objects never hold null members and are never
// empty (an empty object is null, which means "absent"), and arrays are held as
// objects whose keys are the indices. Objects keep their keys in the tree's order
// (see keyLess). Rendering turns objects that look like arrays back into arrays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tavudb/path.h"
#include "tavudb/result.h"

namespace tavudb {

struct KeyOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return keyLess(a, b); }
};

template <class K, class V, class... Unused>
using KeyOrderedMap = std::map<K, V, KeyOrder, std::allocator<std::pair<const K, V>>>;

using Value = nlohmann::basic_json<KeyOrderedMap>;

// Deepest nesting of arrays and objects accepted in a request body.
inline constexpr std::size_t kMaxJsonNesting = 64;

// Parses JSON text; rejects bad syntax and nesting deeper than kMaxJsonNesting.
Result<Value> parseJson(std::string_view text);

// What server values ({".sv": ...}) resolve against.
struct WriteContext {
    std::int64_t nowMs = 0;
};

// Turns a client's value into the stored form for a write at a location of
// `baseDepth` keys. `current` is the value now stored there (nullptr when
// absent), used by {".sv": {"increment": n}}. Validates every key and the depth;
// resolves {".sv": "timestamp"} and increments; unwraps {".value": v}; drops
// ".priority". The result is null when the write removes the location.
Result<Value> normalize(const Value& raw, std::size_t baseDepth, const Value* current,
                        const WriteContext& context);

// The client's view of a stored value: array-like objects become arrays (an object
// whose keys are all indices and which fills more than half of 0..max).
Value render(const Value& stored);

// Rendered JSON text; invalid UTF-8 is replaced, so this never throws.
std::string toText(const Value& stored, bool pretty = false);

// A hash of the rendered value: equal values have equal tags.
std::string etagOf(const Value* stored);

// The value at `relative` below `root` (nullptr when absent).
const Value* findIn(const Value* root, const Path& relative);

// Ordering of values in queries: null, false, true, numbers, strings, objects.
int compareValues(const Value* a, const Value* b);

}  // namespace tavudb

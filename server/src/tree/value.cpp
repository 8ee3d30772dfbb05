/*
 * Turns JSON text into the form in which the tree is stored, and stored values back into JSON.
 * parseJson limits the nesting before it parses; normalize then resolves server values, turns
 * arrays into objects with index keys and drops nulls and empty objects. render reverses the array
 * step on the way out, and toText and etagOf both build on it, so a tag covers the rendered text.
 * findIn and compareValues read stored values and treat a null pointer like a stored null.
 */
#include "tavudb/value.h"

#include <boost/uuid/detail/sha1.hpp>
#include <cmath>
#include <limits>

namespace tavudb {
namespace {

// Scans the text once without recursion and gives the deepest bracket level: 2 for [[1],2].
// Brackets inside strings don't count, so the scan has to follow quotes and backslashes.
// Mismatched brackets are left for the parser to refuse.
std::size_t nestingOf(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote doesn't end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

std::string base64(const unsigned char* data, std::size_t n) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < n; i += 3) {
        // Three bytes fill 24 bits, read out as four groups of six. Bytes past the end stay zero
        // and their characters become '=': the single byte 0x4D gives TQ==.
        std::uint32_t chunk = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < n)
            chunk |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < n)
            chunk |= data[i + 2];
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += i + 1 < n ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < n ? alphabet[chunk & 63] : '=';
    }
    return out;
}

Result<Value> resolveServerValue(const Value& sv, const Value* current, const WriteContext& context) {
    if (sv.is_string() && sv.get<std::string>() == "timestamp")
        return Value(context.nowMs);
    if (sv.is_object() && sv.size() == 1 && sv.contains("increment") && sv["increment"].is_number()) {
        const Value& delta = sv["increment"];
        // With no number stored yet, the increment counts from zero, so the delta itself is the
        // result.
        if (current == nullptr || !current->is_number())
            return delta;
        if (current->is_number_integer() && delta.is_number_integer()) {
            const auto a = current->get<std::int64_t>();
            const auto b = delta.get<std::int64_t>();
            std::int64_t sum = 0;
            // A sum that fits stays an integer: 5 plus 3 stores 8. One that overflows int64 falls
            // through to the double addition below instead of wrapping.
            if (!__builtin_add_overflow(a, b, &sum))
                return Value(sum);
        }
        return Value(current->get<double>() + delta.get<double>());
    }
    return badRequest("Invalid data; unknown server value");
}

// Recursive part of normalize. `current` is the stored value at the same place, or null, and walks
// down in step with `raw` so that an increment finds the number it adds to.
Result<Value> normalizeAt(const Value& raw, std::size_t depth, const Value* current,
                          const WriteContext& context) {
    if (raw.is_object()) {
        if (auto sv = raw.find(".sv"); sv != raw.end()) {
            if (raw.size() != 1)
                return badRequest("Invalid data; a server value must stand alone");
            return resolveServerValue(*sv, current, context);
        }
        if (auto inner = raw.find(".value"); inner != raw.end()) {
            for (auto it = raw.begin(); it != raw.end(); ++it)
                if (it.key() != ".value" && it.key() != ".priority")
                    return badRequest("Invalid data; \".value\" must stand alone");
            // The wrapper adds no level to the tree, so the inner value keeps the same depth and
            // the same `current`. A priority beside it is accepted but not stored.
            return normalizeAt(*inner, depth, current, context);
        }
    }
    if (!raw.is_object() && !raw.is_array())
        return raw;

    Value out = Value::object();
    // Key and depth are checked before the child is looked at, so a bad key is refused even when
    // its value is null.
    auto add = [&](const std::string& key, const Value& child) -> Status {
        if (Status s = validateKey(key); !s)
            return s.error();
        if (depth + 1 > kMaxDepth)
            return badRequest("Invalid data; the value is nested deeper than " + std::to_string(kMaxDepth) +
                              " levels");
        const Value* currentChild = nullptr;
        if (current != nullptr && current->is_object()) {
            if (auto it = current->find(key); it != current->end())
                currentChild = &*it;
        }
        auto normalized = normalizeAt(child, depth + 1, currentChild, context);
        if (!normalized)
            return normalized.error();
        // A child that came out null is left out, which is how writing null removes a key.
        if (!normalized->is_null())
            out[key] = std::move(normalized).value();
        return Status::success();
    };
    if (raw.is_array()) {
        // Indexes become keys and null elements leave gaps: ["a",null,"b"] is stored as
        // {"0":"a","2":"b"}.
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (Status s = add(std::to_string(i), raw[i]); !s)
                return s.error();
    } else {
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            if (it.key() == ".priority")
                continue;
            if (Status s = add(it.key(), it.value()); !s)
                return s.error();
        }
    }
    // An object without children counts as null, and the caller drops it in turn: {"a":{"b":null}}
    // shrinks to null as a whole.
    if (out.empty())
        return Value();
    return out;
}

// Order between types: null, false, true, numbers, strings, then objects. A null pointer ranks as
// null.
int rank(const Value* v) {
    if (v == nullptr || v->is_null())
        return 0;
    if (v->is_boolean())
        return v->get<bool>() ? 2 : 1;
    if (v->is_number())
        return 3;
    if (v->is_string())
        return 4;
    return 5;
}

int compareNumbers(const Value& a, const Value& b) {
    if (a.is_number_integer() && b.is_number_integer()) {
        // is_number_integer also holds for unsigned values, so this branch must come before the
        // plain int64 comparison, which can't hold values from 2^63 up.
        if (a.is_number_unsigned() || b.is_number_unsigned()) {
            // Either side may exceed int64; compare with care for negatives.
            const bool aNeg = !a.is_number_unsigned() && a.get<std::int64_t>() < 0;
            const bool bNeg = !b.is_number_unsigned() && b.get<std::int64_t>() < 0;
            // Differing signs decide at once; cast to uint64, -1 would become the largest value
            // instead of the smallest.
            if (aNeg != bNeg)
                return aNeg ? -1 : 1;
            if (aNeg) {
                const auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
                return x < y ? -1 : x > y ? 1 : 0;
            }
            const auto x = a.get<std::uint64_t>(), y = b.get<std::uint64_t>();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.get<double>(), y = b.get<double>();
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

// The nesting limit comes first because normalize and render recurse once per level. With
// exceptions off, a syntax error comes back as a discarded value.
Result<Value> parseJson(std::string_view text) {
    if (nestingOf(text) > kMaxJsonNesting)
        return badRequest("Invalid data; the JSON is nested deeper than " + std::to_string(kMaxJsonNesting) +
                          " levels");
    Value v = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded())
        return badRequest("Invalid data; couldn't parse JSON object, array, or value.");
    return v;
}

// `baseDepth` is the number of levels already above `raw`. At kMaxDepth a plain value still
// passes, while an object with any child is refused.
Result<Value> normalize(const Value& raw, std::size_t baseDepth, const Value* current,
                        const WriteContext& context) {
    return normalizeAt(raw, baseDepth, current, context);
}

Value render(const Value& stored) {
    if (!stored.is_object())
        return stored;
    long long maxIndex = -1;
    bool arrayLike = !stored.empty();
    for (auto it = stored.begin(); it != stored.end() && arrayLike; ++it) {
        long long index = 0;
        if (!keyAsIndex(it.key(), index))
            arrayLike = false;
        else
            maxIndex = std::max(maxIndex, index);
    }
    // An array is given when more than half of the slots 0 to maxIndex are filled. Keys 0, 1 and 3
    // give 6 > 4, an array with null at 2; keys 0 and 3 give 4 > 4, which is false, so they stay
    // an object.
    if (arrayLike && static_cast<long long>(stored.size()) * 2 > maxIndex + 1) {
        Value out = Value::array();
        out.get_ref<Value::array_t&>().resize(static_cast<std::size_t>(maxIndex + 1));
        for (auto it = stored.begin(); it != stored.end(); ++it)
            out[std::stoul(it.key())] = render(it.value());
        return out;
    }
    Value out = Value::object();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        out[it.key()] = render(it.value());
    return out;
}

std::string toText(const Value& stored, bool pretty) {
    // An indent of -1 prints on one line. The replace handler substitutes invalid UTF-8, where the
    // default handler would throw.
    return render(stored).dump(pretty ? 2 : -1, ' ', false, Value::error_handler_t::replace);
}

// A missing node is hashed as the text null, so it has the same tag as a stored null.
std::string etagOf(const Value* stored) {
    const std::string text = stored ? toText(*stored) : std::string("null");
    boost::uuids::detail::sha1 sha;
    sha.process_bytes(text.data(), text.size());
    boost::uuids::detail::sha1::digest_type digest;
    sha.get_digest(digest);
    unsigned char bytes[20];
    for (int i = 0; i < 5; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>(digest[i] >> (24 - 8 * b));
    return base64(bytes, sizeof bytes);
}

// An empty path gives the root itself. The result points into the tree of `root` and is valid only
// as long as that node stays in place.
const Value* findIn(const Value* root, const Path& relative) {
    const Value* at = root;
    for (const auto& key : relative.keys()) {
        if (at == nullptr || !at->is_object())
            return nullptr;
        auto it = at->find(key);
        if (it == at->end())
            return nullptr;
        at = &*it;
    }
    if (at != nullptr && at->is_null())
        return nullptr;
    return at;
}

int compareValues(const Value* a, const Value* b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 3)
        return compareNumbers(*a, *b);
    if (ra == 4) {
        const auto& x = a->get_ref<const std::string&>();
        const auto& y = b->get_ref<const std::string&>();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Two nulls, equal booleans or two objects tie; the contents of objects are not compared.
    return 0;
}

}  // namespace tavudb

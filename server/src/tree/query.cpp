/*
 * Turns request parameters into a query and applies it to one node of the tree. Parsing checks
 * each parameter alone and then the combinations, so later steps can count on at most one limit,
 * string bounds for key order, and an order whenever there is a range or limit. The index check is
 * a separate step that applying does not repeat. Applying filters children by range, sorts them,
 * cuts to the limit and copies what is left.
 */
#include "tavudb/query.h"

#include <algorithm>
#include <charconv>

#include "tavudb/rules.h"

namespace tavudb {
namespace {

Result<std::size_t> parseLimit(const std::string& name, const std::string& text) {
    // The whole text must be a number: "10x" stops from_chars early, "-1" does not parse into an
    // unsigned type, and 0 is refused.
    std::size_t n = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || ptr != text.data() + text.size() || n == 0)
        return badRequest(name + " must be a positive integer");
    return n;
}

// The text is JSON, so a string bound arrives with its quotes. null is a valid bound, distinct
// from one that was not given.
Result<Value> parseBound(const std::string& name, const std::string& text) {
    auto v = parseJson(text);
    if (!v || v->is_object() || v->is_array())
        return badRequest(name + " must be a JSON string, number, boolean or null");
    return std::move(v).value();
}

}  // namespace

Result<Query> Query::fromParameters(const std::multimap<std::string, std::string>& params) {
    Query q;
    // Set by a range or limit parameter. The map yields names in sorted order, so endAt comes
    // before orderBy and the combinations can be judged only after the loop.
    bool other = false;
    for (const auto& [name, text] : params) {
        if (params.count(name) > 1 &&
            (name == "orderBy" || name == "startAt" || name == "endAt" || name == "equalTo" ||
             name == "limitToFirst" || name == "limitToLast" || name == "shallow"))
            return badRequest(name + " is given more than once");
        if (name == "orderBy") {
            auto v = parseJson(text);
            if (!v || !v->is_string())
                return badRequest("orderBy must be a valid JSON encoded path");
            const std::string by = v->get<std::string>();
            if (by == "$key")
                q.order_ = Order::Key;
            else if (by == "$value")
                q.order_ = Order::Value;
            else if (by == "$priority")
                return badRequest("orderBy \"$priority\" is not supported");
            else {
                auto path = Path::parse(by);
                if (!path || path->isRoot())
                    return badRequest("orderBy must be a valid JSON encoded path");
                q.order_ = Order::Child;
                q.child_ = std::move(path).value();
            }
        } else if (name == "startAt" || name == "endAt" || name == "equalTo") {
            auto v = parseBound(name, text);
            if (!v)
                return v.error();
            (name == "startAt" ? q.startAt_ : name == "endAt" ? q.endAt_ : q.equalTo_) = std::move(v).value();
            other = true;
        } else if (name == "limitToFirst" || name == "limitToLast") {
            auto n = parseLimit(name, text);
            if (!n)
                return n.error();
            (name == "limitToFirst" ? q.limitToFirst_ : q.limitToLast_) = *n;
            other = true;
        } else if (name == "shallow") {
            if (text != "true" && text != "false")
                return badRequest("shallow must be true or false");
            q.shallow_ = text == "true";
        }
    }
    if (q.shallow_ && (other || q.order_ != Order::None))
        return badRequest("Mixing shallow with other query parameters is not allowed");
    if (other && q.order_ == Order::None)
        return badRequest("orderBy must be defined when other query parameters are defined");
    if (q.limitToFirst_ && q.limitToLast_)
        return badRequest("limitToFirst and limitToLast cannot be used together");
    if (q.equalTo_ && (q.startAt_ || q.endAt_))
        return badRequest("equalTo cannot be used with startAt or endAt");
    if (q.order_ == Order::Key) {
        // compareToBound takes these bounds by string reference, and get_ref throws for another
        // type. *b tests whether the bound was given, not its value.
        for (const auto* b : {&q.startAt_, &q.endAt_, &q.equalTo_})
            if (*b && !(*b)->is_string())
                return badRequest("With orderBy \"$key\" the bounds must be strings");
    }
    return q;
}

// Key order and no order need no index. A child order asks for its path without a leading slash,
// such as "a/b", and value order for ".value".
Status Query::checkIndexed(const Rules& rules, const Path& location) const {
    std::string indexed;
    if (order_ == Order::Child)
        indexed = child_.toKeyString();
    else if (order_ == Order::Value)
        indexed = ".value";
    else
        return Status::success();
    if (rules.isIndexed(location, indexed))
        return Status::success();
    return badRequest("Index not defined, add \".indexOn\": \"" + indexed + "\", for path \"" +
                      location.toString() + "\", to the rules");
}

// Key bounds go through keyLess, so the key "10" lies above a bound of "9". The other orders
// ignore key and compare v.
int Query::compareToBound(const std::string& key, const Value* v, const Value& bound) const {
    if (order_ == Order::Key) {
        const auto& b = bound.get_ref<const std::string&>();
        return keyLess(key, b) ? -1 : keyLess(b, key) ? 1 : 0;
    }
    return compareValues(v, &bound);
}

// Both ends are inclusive. equalTo decides alone, since parsing refuses it together with the other
// two.
bool Query::inRange(const std::string& key, const Value* v) const {
    if (equalTo_)
        return compareToBound(key, v, *equalTo_) == 0;
    if (startAt_ && compareToBound(key, v, *startAt_) < 0)
        return false;
    if (endAt_ && compareToBound(key, v, *endAt_) > 0)
        return false;
    return true;
}

Value Query::apply(const Value* node) const {
    if (node == nullptr)
        return Value();
    if (shallow_) {
        // Anything but an object comes back whole; an object keeps its keys, with true in place of
        // each child.
        if (!node->is_object())
            return *node;
        Value out = Value::object();
        for (auto it = node->begin(); it != node->end(); ++it)
            out[it.key()] = true;
        return out;
    }
    if (order_ == Order::None)
        return *node;
    if (!node->is_object())
        return Value();

    // Points into node, so no child is copied until the limits have been applied.
    struct Item {
        const std::string* key;
        const Value* sortBy;
        const Value* child;
    };
    std::vector<Item> items;
    items.reserve(node->size());
    for (auto it = node->begin(); it != node->end(); ++it) {
        const Value* child = &it.value();
        const Value* sortBy = order_ == Order::Child ? findIn(child, child_) : child;
        if (!inRange(it.key(), sortBy))
            continue;
        items.push_back(Item{&it.key(), sortBy, child});
    }
    // Objects iterate in key order already; orders by value keep it for ties.
    if (order_ != Order::Key)
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return compareValues(a.sortBy, b.sortBy) < 0; });
    std::size_t first = 0, last = items.size();
    if (limitToFirst_)
        last = std::min(last, *limitToFirst_);
    // With 5 items and limitToLast 2, first becomes 3 and items 3 and 4 remain. A limit above the
    // count keeps them all.
    if (limitToLast_ && *limitToLast_ < last)
        first = last - *limitToLast_;
    // The sort only chose which children survive the limits: the new object iterates by key again.
    Value out = Value::object();
    for (std::size_t i = first; i < last; ++i)
        out[*items[i].key] = *items[i].child;
    return out;
}

}  // namespace tavudb

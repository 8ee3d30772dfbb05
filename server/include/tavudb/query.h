// Ordered and filtered reads: orderBy, startAt, endAt, equalTo, limitToFirst,
// limitToLast and shallow.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "tavudb/path.h"
#include "tavudb/result.h"
#include "tavudb/value.h"

namespace tavudb {

class Rules;

class Query {
public:
    enum class Order { None, Child, Key, Value };

    // Builds a query from decoded URL parameters. Parameters that are not part of a
    // query are ignored; bad values or combinations are a 400 error.
    static Result<Query> fromParameters(const std::multimap<std::string, std::string>& params);

    bool isEmpty() const { return order_ == Order::None && !shallow_; }
    bool shallow() const { return shallow_; }
    Order order() const { return order_; }
    const Path& orderChild() const { return child_; }

    // A 400 error, worded like the hosted service's, when the order needs an index
    // that `rules` does not declare for `location`.
    Status checkIndexed(const Rules& rules, const Path& location) const;

    // The query's answer for the value stored at its location (nullptr when absent).
    Value apply(const Value* node) const;

private:
    bool inRange(const std::string& key, const Value* v) const;
    int compareToBound(const std::string& key, const Value* v, const Value& bound) const;

    Order order_ = Order::None;
    Path child_;
    std::optional<Value> startAt_, endAt_, equalTo_;
    std::optional<std::size_t> limitToFirst_, limitToLast_;
    bool shallow_ = false;
};

}  // namespace tavudb

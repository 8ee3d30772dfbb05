// The rules file. For now only ".indexOn" is read from it; every location is
// readable and writable (see access.h for the seam of the full rules).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "tavudb/path.h"
#include "tavudb/result.h"

namespace tavudb {

class Rules {
public:
    Rules() = default;

    // Parses {"rules": {...}}. A key starting with '$' matches any key at its level.
    // ".indexOn" is a child name or a list of them; ".value" indexes the values.
    static Result<Rules> parse(std::string_view text);

    // True when `child` (a child key path such as "coins", or ".value") is indexed
    // for the children of `location`.
    bool isIndexed(const Path& location, const std::string& child) const;

private:
    struct Node {
        std::set<std::string> indexOn;
        std::map<std::string, std::shared_ptr<Node>> children;
        std::shared_ptr<Node> wildcard;
    };
    static bool lookup(const Node& node, const Path& location, std::size_t at, const std::string& child);

    std::shared_ptr<Node> root_ = std::make_shared<Node>();
};

}  // namespace tavudb

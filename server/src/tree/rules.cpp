/*
 * Reads a JSON rules document into a tree of nodes and answers whether a location has an index on
 * a given child. The tree mirrors the data paths, with names starting in '$' matching any key at
 * their level. Index lists are the only settings kept from the document.
 */
#include "tavudb/rules.h"

#include <functional>

#include "tavudb/value.h"

namespace tavudb {

Result<Rules> Rules::parse(std::string_view text) {
    auto json = parseJson(text);
    if (!json)
        return Error{400, "Rules are not valid JSON"};
    if (!json->is_object() || !json->contains("rules") || !(*json)["rules"].is_object())
        return Error{400, "Rules must be an object with a \"rules\" member"};

    Rules rules;
    // A std::function, so that the lambda can call itself. where is the path walked so far, empty
    // at the top, and serves the error texts only.
    std::function<Status(const Value&, Node&, const std::string&)> read =
        [&](const Value& in, Node& node, const std::string& where) -> Status {
        for (auto it = in.begin(); it != in.end(); ++it) {
            const std::string& key = it.key();
            if (key == ".indexOn") {
                if (it->is_string()) {
                    node.indexOn.insert(it->get<std::string>());
                } else if (it->is_array()) {
                    for (const auto& e : *it) {
                        if (!e.is_string())
                            return Error{400, "\".indexOn\" at " + where + " must list strings"};
                        node.indexOn.insert(e.get<std::string>());
                    }
                } else {
                    return Error{400, "\".indexOn\" at " + where + " must be a string or a list of strings"};
                }
                continue;
            }
            if (!key.empty() && key.front() == '.')
                continue;  // .read, .write, .validate: later
            if (!it->is_object())
                return Error{400, "Rules at " + where + "/" + key + " must be an object"};
            auto child = std::make_shared<Node>();
            if (Status s = read(*it, *child, where + "/" + key); !s)
                return s;
            if (!key.empty() && key.front() == '$')
                node.wildcard = child;
            else
                node.children[key] = child;
        }
        return Status::success();
    };
    if (Status s = read((*json)["rules"], *rules.root_, ""); !s)
        return s.error();
    return rules;
}

// Tries the named child first and falls back to the wildcard when that branch has no index. If
// users/alice lacks one and users/$uid lists "age", /users/alice is still indexed on "age". An
// index counts at its own depth, not for locations below it.
bool Rules::lookup(const Node& node, const Path& location, std::size_t at, const std::string& child) {
    // The text must match as written: an entry "a/b" fits what checkIndexed asks for, "/a/b" does
    // not.
    if (at == location.depth())
        return node.indexOn.count(child) > 0;
    const std::string& key = location.keys()[at];
    if (auto it = node.children.find(key);
        it != node.children.end() && lookup(*it->second, location, at + 1, child))
        return true;
    return node.wildcard && lookup(*node.wildcard, location, at + 1, child);
}

bool Rules::isIndexed(const Path& location, const std::string& child) const {
    return lookup(*root_, location, 0, child);
}

}  // namespace tavudb

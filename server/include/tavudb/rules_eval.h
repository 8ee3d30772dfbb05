// Security rules: who may read and write which location, evaluated on every
// request and stream event.
//
// Reading a location is allowed when a ".read" rule on the way from the root
// to it (itself included) is true; a grant cannot be taken back deeper down.
// Writing works alike with ".write". A write must also satisfy every
// ".validate" rule of the locations whose new value is not null: the written
// location, everything written below it, and its ancestors. A literal key
// wins over its sibling $wildcard. An expression that fails while evaluating
// (a type mismatch, a member of null) counts as false.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "tavudb/path.h"
#include "tavudb/result.h"
#include "tavudb/rules_lang.h"
#include "tavudb/value.h"

namespace tavudb {

class RuleSet {
public:
    // Denies everything.
    RuleSet();

    // Parses a rules file {"rules": {...}}. Every error names its line and
    // column: "line 4, column 18: unknown variable $uidd ...".
    static Result<RuleSet> parse(std::string_view text);

    // `auth` is null for a caller that is not signed in, else {"uid": ..., "provider": ...}.
    bool canRead(const Value& root, const Path& path, const Value& auth, std::int64_t nowMs) const;
    // `newValue` is the normalised value the location will hold (nullptr: removed).
    bool canWrite(const Value& root, const Path& path, const Value* newValue, const Value& auth,
                  std::int64_t nowMs) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};

}  // namespace tavudb

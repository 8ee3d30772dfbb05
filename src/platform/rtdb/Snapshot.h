#pragma once

// What listeners, reads and transaction handlers see of the tree.

#include <tavudb/value.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavu::rtdb {

// An immutable copy of the value at one location (null: nothing there).
class DataSnapshot {
public:
    DataSnapshot() = default;
    // `stored` in the tree's stored form; `order` lists child keys in the order of
    // an ordered query (empty: key order).
    DataSnapshot(std::string key, tavudb::Value stored, std::vector<std::string> order = {});

    // The last key of the location ("" for the root).
    const std::string& key() const { return key_; }
    bool exists() const { return !stored_->is_null(); }
    // The value as the game sees it: objects, and arrays for array-like nodes.
    nlohmann::json value() const;
    // The same as JSON text ("null" when absent).
    std::string rawJsonValue() const;

    // The snapshot of a location below this one ("a" or "a/b").
    DataSnapshot child(std::string_view path) const;
    bool hasChild(std::string_view path) const { return child(path).exists(); }
    // The children in order (key order, or the query's order), with their keys.
    std::vector<DataSnapshot> children() const;
    std::size_t childrenCount() const;

    const tavudb::Value& stored() const { return *stored_; }

private:
    std::string key_;
    std::shared_ptr<const tavudb::Value> stored_ = std::make_shared<const tavudb::Value>();
    std::vector<std::string> order_;
};

// The value a transaction handler works on: it reads the current value and
// sets the new one.
class MutableData {
public:
    explicit MutableData(nlohmann::json value) : value_(std::move(value)) {}
    const nlohmann::json& value() const { return value_; }
    bool hasValue() const { return !value_.is_null(); }
    void setValue(nlohmann::json value) { value_ = std::move(value); }

private:
    nlohmann::json value_;
};

}  // namespace tavu::rtdb

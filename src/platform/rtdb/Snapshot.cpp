/*
 * Gives read access to one immutable value in the tree's stored form, rendering it only when
 * value() or rawJsonValue() is called. Copies of a snapshot share that value, while child() and
 * children() build new snapshots around copies of the parts they pick.
 */
#include "platform/rtdb/Snapshot.h"

namespace tavu::rtdb {

DataSnapshot::DataSnapshot(std::string key, tavudb::Value stored, std::vector<std::string> order)
    : key_(std::move(key)),
      stored_(std::make_shared<const tavudb::Value>(std::move(stored))),
      order_(std::move(order)) {}

nlohmann::json DataSnapshot::value() const {
    return nlohmann::json(tavudb::render(*stored_));
}

std::string DataSnapshot::rawJsonValue() const {
    return stored_->is_null() ? "null" : tavudb::toText(*stored_);
}

// An unparsable path yields an empty snapshot and a root path yields this one, query order
// included. A location with nothing stored yields null under its last key.
DataSnapshot DataSnapshot::child(std::string_view path) const {
    auto parsed = tavudb::Path::parse(path);
    if (!parsed || parsed->isRoot())
        return parsed ? *this : DataSnapshot();
    const tavudb::Value* found = tavudb::findIn(stored_.get(), *parsed);
    return DataSnapshot(parsed->back(), found ? *found : tavudb::Value());
}

std::vector<DataSnapshot> DataSnapshot::children() const {
    std::vector<DataSnapshot> out;
    if (!stored_->is_object())
        return out;
    if (!order_.empty()) {
        for (const auto& key : order_) {
            // A key in `order_` that has no stored child is skipped.
            auto it = stored_->find(key);
            if (it != stored_->end())
                out.emplace_back(key, *it);
        }
        return out;
    }
    for (auto it = stored_->begin(); it != stored_->end(); ++it)
        out.emplace_back(it.key(), it.value());
    return out;
}

std::size_t DataSnapshot::childrenCount() const {
    return stored_->is_object() ? stored_->size() : 0;
}

}  // namespace tavu::rtdb

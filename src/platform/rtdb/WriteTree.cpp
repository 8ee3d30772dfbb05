/*
 * Lays the device's unconfirmed writes over a server value in id order, so that a later write wins
 * where two overlap. WriteTree::overlay hands each visible set, and each child of a related merge,
 * to layOver, which replaces the base by a part of the written value or edits it in place through
 * setIn.
 */
#include "platform/rtdb/WriteTree.h"

#include <cassert>

namespace tavu::rtdb {

bool related(const Path& a, const Path& b) {
    return a.contains(b) || b.contains(a);
}

void setIn(Value& root, const Path& relative, Value value) {
    if (relative.isRoot()) {
        root = std::move(value);
        return;
    }
    const auto& keys = relative.keys();
    if (value.is_null()) {
        // Remove, then drop the objects the removal left empty.
        std::vector<Value*> chain{&root};
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            Value* at = chain.back();
            if (!at->is_object())
                return;
            auto it = at->find(keys[i]);
            if (it == at->end())
                return;
            chain.push_back(&*it);
        }
        if (!chain.back()->is_object())
            return;
        chain.back()->erase(keys.back());
        // chain[i] is the value reached after i keys, so an emptied one is erased from its parent
        // under keys[i - 1]. Removing a/b/c from {a: {b: {c: 1}}} erases c, then b, then a, and
        // the empty root becomes null.
        for (std::size_t i = chain.size() - 1; i > 0 && chain[i]->empty(); --i)
            chain[i - 1]->erase(keys[i - 1]);
        if (root.is_object() && root.empty())
            root = Value();
        return;
    }
    Value* at = &root;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        // A plain value or null on the way gives way to an object: setting x/y where x holds 5
        // leaves {x: {y: value}}.
        if (!at->is_object())
            *at = Value::object();
        at = &(*at)[keys[i]];
    }
    if (!at->is_object())
        *at = Value::object();
    (*at)[keys.back()] = std::move(value);
}

Value valueAt(const Value& root, const Path& relative) {
    const Value* found = tavudb::findIn(&root, relative);
    return found ? *found : Value();
}

PendingWrite& WriteTree::add(PendingWrite write) {
    // With nextId_ at 5, a restored write with id 7 keeps it and moves nextId_ to 8; one with id 0
    // or 3 is given 5.
    if (write.id >= nextId_)
        nextId_ = write.id + 1;
    else
        write.id = nextId_++;
    const WriteId id = write.id;
    assert((writes_.empty() || id > writes_.rbegin()->first) && "write ids only increase");
    return writes_.emplace(id, std::move(write)).first->second;
}

PendingWrite* WriteTree::find(WriteId id) {
    auto it = writes_.find(id);
    return it == writes_.end() ? nullptr : &it->second;
}

void WriteTree::remove(WriteId id) {
    writes_.erase(id);
}

namespace {

void layOver(const Path& at, Value& base, const Path& path, const Value& value) {
    if (path.contains(at))
        base = valueAt(value, at.relativeTo(path));
    else if (at.contains(path))
        setIn(base, path.relativeTo(at), value);
}

}  // namespace

Value WriteTree::overlay(const Path& at, Value base) const {
    for (const auto& [id, w] : writes_) {
        if (!w.visible)
            continue;
        if (!w.merge) {
            layOver(at, base, w.path, w.value);
            continue;
        }
        if (!related(at, w.path))
            continue;
        for (const auto& [path, value] : w.children)
            layOver(at, base, path, value);
    }
    return base;
}

bool WriteTree::covers(const Path& at) const {
    for (const auto& [id, w] : writes_) {
        if (!w.visible)
            continue;
        if (!w.merge && w.path.contains(at))
            return true;
        // A merge fixes only its children: one at a that writes a/b covers a/b/c but not a itself.
        if (w.merge)
            for (const auto& [path, value] : w.children)
                if (path.contains(at))
                    return true;
    }
    return false;
}

}  // namespace tavu::rtdb

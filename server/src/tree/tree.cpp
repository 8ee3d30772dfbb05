/*
 * Keeps one JSON value and, beside it, a tree of listener nodes laid out by the same paths. A
 * write puts new values in, holds on to the old ones, and compares the two for listeners at, above
 * or below the written paths. The resulting events carry finished JSON text and are returned, not
 * delivered; a separate dispatch call runs the listeners. The entries of one update must not
 * overlap, which has to be checked before the tree is changed.
 */
#include "tavudb/tree.h"

#include <algorithm>
#include <unordered_set>

namespace tavudb {
namespace {

// A missing node and a JSON null count as the same, so deleting what was not there is no change.
bool sameValue(const Value* a, const Value* b) {
    const bool aAbsent = a == nullptr || a->is_null();
    const bool bAbsent = b == nullptr || b->is_null();
    if (aAbsent || bAbsent)
        return aAbsent == bAbsent;
    return *a == *b;
}

// The replace handler keeps dump from throwing on invalid UTF-8.
std::string quoted(const std::string& s) {
    return Value(s).dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::shared_ptr<const std::string> payloadOf(const std::string& path, const std::string& dataText) {
    return std::make_shared<const std::string>("{\"path\":" + quoted(path) + ",\"data\":" + dataText + "}");
}

std::string textOf(const Value* v) {
    return v ? toText(*v) : std::string("null");
}

}  // namespace

Status checkUpdatePaths(const std::vector<UpdateEntry>& entries) {
    std::vector<const Path*> sorted;
    sorted.reserve(entries.size());
    for (const auto& e : entries)
        sorted.push_back(&e.path);
    // Sorting by keys puts an ancestor right before the first of its descendants.
    std::sort(sorted.begin(), sorted.end(),
              [](const Path* a, const Path* b) { return a->keys() < b->keys(); });
    // Checking neighbours is enough because key lists are compared, not joined text. As text, "a!"
    // would sort between "a" and "a/b" and hide the ancestor.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i - 1]->contains(*sorted[i])) {
            if (*sorted[i - 1] == *sorted[i])
                return badRequest("Invalid data; path " + sorted[i]->toString() + " is given twice");
            return badRequest("Invalid data; path " + sorted[i - 1]->toString() + " is an ancestor of " +
                              sorted[i]->toString());
        }
    }
    return Status::success();
}

const Value* Tree::find(const Path& path) const {
    return findIn(&root_, path);
}

// Stores value at path and returns what was there, or null. A null value removes the entry, and
// that walk creates nothing on the way.
Value Tree::replace(const Path& path, Value value) {
    if (path.isRoot()) {
        Value old = std::move(root_);
        root_ = std::move(value);
        return old;
    }
    const auto& keys = path.keys();
    if (value.is_null()) {
        // chain[i] is the node reached through keys[i - 1], with the root at 0, so an emptied
        // object can be erased from its parent.
        std::vector<Value*> chain{&root_};
        Value* at = &root_;
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            if (!at->is_object())
                return Value();
            auto it = at->find(keys[i]);
            if (it == at->end())
                return Value();
            at = &*it;
            chain.push_back(at);
        }
        if (!at->is_object())
            return Value();
        auto it = at->find(keys.back());
        if (it == at->end())
            return Value();
        Value old = std::move(*it);
        at->erase(it);
        // Objects never stay empty: remove the ones this removal emptied.
        for (std::size_t i = chain.size() - 1; i > 0 && chain[i]->is_object() && chain[i]->empty(); --i)
            chain[i - 1]->erase(keys[i - 1]);
        // The root has no parent to be erased from. Removing a lone /a/b empties a, drops it from
        // the root and leaves the root null.
        if (root_.is_object() && root_.empty())
            root_ = nullptr;
        return old;
    }
    Value* at = &root_;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        // A plain value in the way is overwritten: with 5 at /a, writing /a/b turns /a into an
        // object. New slots start as null and become objects on the next turn.
        if (!at->is_object())
            *at = Value::object();
        at = &(*at)[keys[i]];
    }
    if (!at->is_object())
        *at = Value::object();
    Value& slot = (*at)[keys.back()];
    Value old = std::move(slot);
    slot = std::move(value);
    return old;
}

std::vector<Event> Tree::set(const Path& path, Value value) {
    std::vector<Applied> applied;
    applied.push_back(Applied{path, replace(path, std::move(value)), nullptr});
    // Must follow replace: the pointer leads into the live tree, and the events are built from it
    // before the tree can change again.
    applied.back().after = find(path);
    return eventsOf(applied, /*isPatch=*/false);
}

std::vector<Event> Tree::update(const Path& base, std::vector<UpdateEntry> entries) {
    assert(checkUpdatePaths(entries).ok() && "update entries must not overlap");
    std::vector<Applied> applied;
    applied.reserve(entries.size());
    for (auto& e : entries) {
        Path full = base.join(e.path);
        Value before = replace(full, std::move(e.value));
        applied.push_back(Applied{std::move(full), std::move(before), nullptr});
    }
    // Pointers are taken only now: later entries may have reshaped the objects.
    for (auto& a : applied)
        a.after = find(a.path);
    return eventsOf(applied, /*isPatch=*/true);
}

void Tree::collect(const ListenNode& node, std::vector<std::pair<Path, const ListenNode*>>& out,
                   Path at) const {
    for (const auto& [key, child] : node.children) {
        Path p = at.child(key);
        out.emplace_back(p, child.get());
        collect(*child, out, p);
    }
}

std::vector<Event> Tree::eventsOf(const std::vector<Applied>& applied, bool isPatch) const {
    std::vector<Event> out;
    if (listeners_.empty())
        return out;
    std::vector<std::pair<Path, const ListenNode*>> nodes;
    // An update of /a/x and /a/y reaches a listener at /a twice; without this set it would get the
    // same patch twice.
    std::unordered_set<const ListenNode*> seen;
    for (const auto& a : applied) {
        const ListenNode* node = &listenRoot_;
        Path at;
        std::vector<std::pair<Path, const ListenNode*>> found{{at, node}};
        for (const auto& key : a.path.keys()) {
            // Nodes passed on the way hold the listeners above the write. Once the path leaves the
            // listener tree, there are none at or below it.
            auto it = node->children.find(key);
            if (it == node->children.end()) {
                node = nullptr;
                break;
            }
            node = it->second.get();
            at = at.child(key);
            found.emplace_back(at, node);
        }
        if (node != nullptr)
            collect(*node, found, at);
        for (auto& f : found)
            if (seen.insert(f.second).second)
                nodes.push_back(std::move(f));
    }
    for (const auto& [location, node] : nodes)
        if (!node->ids.empty())
            eventsFor(location, *node, applied, isPatch, out);
    return out;
}

void Tree::eventsFor(const Path& location, const ListenNode& node, const std::vector<Applied>& applied,
                     bool isPatch, std::vector<Event>& out) const {
    auto emit = [&](EventKind kind, std::shared_ptr<const std::string> payload) {
        for (ListenerId id : node.ids)
            out.push_back(Event{id, kind, payload});
    };
    std::vector<const Applied*> below;
    for (const auto& a : applied) {
        if (a.path.contains(location)) {
            // The write replaced the whole listened value (or an ancestor of it).
            const Path rel = location.relativeTo(a.path);
            const Value* before = findIn(&a.before, rel);
            const Value* after = findIn(a.after, rel);
            if (!sameValue(before, after))
                emit(EventKind::Put, payloadOf("/", textOf(after)));
            // The other entries cannot matter here: one at, above or below this location would
            // overlap with this entry.
            return;
        }
        if (location.contains(a.path) && !sameValue(&a.before, a.after))
            below.push_back(&a);
    }
    if (below.empty())
        return;
    if (!isPatch) {
        // set passes a single entry, reported under its own path: a write to /a/b/c heard at /a
        // gives "/b/c".
        const Applied& a = *below.front();
        emit(EventKind::Put, payloadOf(a.path.relativeTo(location).toString(), textOf(a.after)));
        return;
    }
    // One patch at the deepest location above every changed entry.
    std::vector<std::string> common = below.front()->path.relativeTo(location).keys();
    // For a listener at /a, the entries /a/x/p and /a/x/q start with x/p as common and shrink it
    // to x.
    for (const Applied* a : below) {
        const Path rel = a->path.relativeTo(location);
        const auto& keys = rel.keys();
        std::size_t n = 0;
        while (n < common.size() && n < keys.size() && common[n] == keys[n])
            ++n;
        common.resize(n);
    }
    // A lone entry shares its full path with itself, which would leave an empty key in the patch.
    // Dropping the last key turns x/p into a patch at /x with the key p.
    for (const Applied* a : below)
        if (a->path.depth() - location.depth() == common.size())
            common.pop_back();
    Path patchAt;
    for (auto& k : common)
        patchAt = patchAt.child(k);
    const Path absolute = location.join(patchAt);
    std::string data = "{";
    for (const Applied* a : below) {
        if (data.size() > 1)
            data += ',';
        // Keys can span levels: x/p and y meet at the listener itself and become the keys "x/p"
        // and "y". A removed entry is written as null.
        data += quoted(a->path.relativeTo(absolute).toKeyString()) + ":" + textOf(a->after);
    }
    data += "}";
    emit(EventKind::Patch, payloadOf(patchAt.toString(), data));
}

// Creates the missing nodes along path. The id is kept in the node, for matching writes, and in
// listeners_, whose stored path lets unlisten find the node again. No event is made for the
// current value.
ListenerId Tree::listen(const Path& path, Listener listener) {
    ListenNode* node = &listenRoot_;
    for (const auto& key : path.keys()) {
        auto& child = node->children[key];
        if (!child)
            child = std::make_unique<ListenNode>();
        node = child.get();
    }
    const ListenerId id = nextId_++;
    node->ids.push_back(id);
    listeners_.emplace(id, Registration{path, std::make_shared<Listener>(std::move(listener))});
    return id;
}

void Tree::unlisten(ListenerId id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end())
        return;
    // Copied because the erase destroys the registration that owns it.
    const Path path = it->second.path;
    listeners_.erase(it);
    std::vector<std::pair<ListenNode*, const std::string*>> chain;
    ListenNode* node = &listenRoot_;
    for (const auto& key : path.keys()) {
        auto child = node->children.find(key);
        if (child == node->children.end())
            return;
        chain.emplace_back(node, &child->first);
        node = child->second.get();
    }
    std::erase(node->ids, id);
    // Drop the nodes nobody listens at or below any more.
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        // Goes from the deepest node up and stops at the first one still in use, since those above
        // it then still have children.
        auto child = c->first->children.find(*c->second);
        if (!child->second->ids.empty() || !child->second->children.empty())
            break;
        c->first->children.erase(child);
    }
}

void Tree::dispatch(const std::vector<Event>& events) const {
    for (const auto& e : events) {
        // Looked up for each event, as an earlier listener may have removed this one since the
        // events were built.
        auto it = listeners_.find(e.listener);
        if (it == listeners_.end())
            continue;
        // Held by a copy: the listener may remove itself while it runs.
        std::shared_ptr<Listener> listener = it->second.listener;
        (*listener)(e);
    }
}

}  // namespace tavudb

/*
 * Mirrors the server's values and works out which listener events a change calls for. The roots
 * say which parts of the mirror count as known, and a view is the mirror with the pending writes
 * laid over it. A caller first changes the mirror or the writes, then calls refresh(), which
 * compares each related listener's view with the value its events last described. The events come
 * back as closures to run later, by which time a listener may be gone.
 */
#include "platform/rtdb/SyncTree.h"

namespace tavu::rtdb {

void SyncTree::addRoot(const Path& root, bool fresh) {
    auto& entry = roots_[root.toKeyString()];
    entry.first = root;
    // Adding a root again never lowers its freshness: a fresh root added with `fresh` false stays
    // fresh, and setRootFresh() is what clears the flag.
    entry.second = entry.second || fresh;
}

void SyncTree::removeRoot(const Path& root) {
    roots_.erase(root.toKeyString());
}

void SyncTree::setRootFresh(const Path& root, bool fresh) {
    auto it = roots_.find(root.toKeyString());
    if (it != roots_.end())
        it->second.second = fresh;
}

bool SyncTree::isRoot(const Path& path) const {
    return roots_.count(path.toKeyString()) != 0;
}

std::vector<Path> SyncTree::roots() const {
    std::vector<Path> out;
    for (const auto& [key, entry] : roots_)
        out.push_back(entry.first);
    return out;
}

bool SyncTree::known(const Path& path) const {
    for (const auto& [key, entry] : roots_)
        if (entry.first.contains(path))
            return true;
    return false;
}

bool SyncTree::fresh(const Path& path) const {
    for (const auto& [key, entry] : roots_)
        if (entry.second && entry.first.contains(path))
            return true;
    return false;
}

void SyncTree::applyServer(const Path& path, Value value) {
    setIn(server_, path, std::move(value));
}

// nullopt means that the value is not known yet, while a null value means the location is known to
// be empty. refreshOne() raises nothing for the first but can report the second.
std::optional<Value> SyncTree::visible(const Path& path, const WriteTree& writes) const {
    if (!known(path) && !writes.covers(path))
        return std::nullopt;
    return writes.overlay(path, serverValue(path));
}

std::shared_ptr<Registration> SyncTree::add(Registration registration) {
    registration.id = nextId_++;
    auto shared = std::make_shared<Registration>(std::move(registration));
    registrations_.emplace(shared->id, shared);
    return shared;
}

std::shared_ptr<Registration> SyncTree::remove(ListenerId id) {
    auto it = registrations_.find(id);
    if (it == registrations_.end())
        return nullptr;
    auto r = it->second;
    // Silences events already raised but not yet run: their closures share this registration and
    // test the flag.
    r->alive = false;
    registrations_.erase(it);
    return r;
}

bool SyncTree::hasListenersAt(const Path& path) const {
    for (const auto& [id, r] : registrations_)
        if (r->path == path)
            return true;
    return false;
}

std::vector<Path> SyncTree::listenedPaths() const {
    std::vector<Path> out;
    for (const auto& [id, r] : registrations_)
        out.push_back(r->path);
    return out;
}

std::vector<RaisedEvent> SyncTree::cancel(const Path& path, const DatabaseError& error) {
    std::vector<RaisedEvent> out;
    for (auto it = registrations_.begin(); it != registrations_.end();) {
        auto r = it->second;
        if (!path.contains(r->path)) {
            ++it;
            continue;
        }
        r->alive = false;
        it = registrations_.erase(it);
        // `alive` is already false here, so this closure must not test it as those from
        // refreshOne() do, or the cancellation would never be delivered.
        if (r->onCancel)
            out.push_back([r, error] { r->onCancel(error); });
    }
    return out;
}

std::vector<RaisedEvent> SyncTree::refresh(const Path& changed, const WriteTree& writes, ListenerId only) {
    std::vector<RaisedEvent> out;
    for (auto& [id, r] : registrations_) {
        // Ids start at 1, so 0 can stand for no restriction.
        if (only && id != only)
            continue;
        if (!related(changed, r->path))
            continue;
        refreshOne(*r, changed, writes, out);
    }
    return out;
}

namespace {

// Gives an empty string when `key` comes first or is missing; stepping back from the first element
// would be undefined.
std::string previousKey(const Value& parent, const std::string& key) {
    auto it = parent.find(key);
    if (it == parent.begin() || it == parent.end())
        return {};
    return std::prev(it).key();
}

}  // namespace

void SyncTree::refreshOne(Registration& r, const Path& changed, const WriteTree& writes,
                          std::vector<RaisedEvent>& out) {
    std::shared_ptr<Registration> self = registrations_.at(r.id);
    // Sharing ownership keeps the registration valid after its removal from the map, and `alive`
    // is checked when the event runs, not when it is raised.
    auto fire = [self](std::function<void(Registration&)> call) {
        return [self, call = std::move(call)] {
            if (self->alive)
                call(*self);
        };
    };

    if (!r.children) {
        auto now = visible(r.path, writes);
        // The `primed` test lets a first event through even for a null value, which equals the
        // initial `last`.
        if (!now || (r.primed && *now == r.last))
            return;
        r.last = std::move(*now);
        r.primed = true;
        DataSnapshot snapshot(r.path.isRoot() ? std::string() : r.path.back(), r.last);
        out.push_back(fire([snapshot](Registration& reg) {
            if (reg.onValue)
                reg.onValue(snapshot);
        }));
        return;
    }

    // A change below one child only needs that child's view.
    if (r.primed && changed.depth() > r.path.depth() && r.path.contains(changed)) {
        // The key just below the listener: for a listener on "a" and a change at "a/b/c", the
        // depth is 1 and keys()[1] is "b".
        const std::string& key = changed.keys()[r.path.depth()];
        const Path childPath = r.path.child(key);
        auto now = visible(childPath, writes);
        if (!now)
            return;
        const Value before = r.last.is_object() && r.last.contains(key) ? r.last[key] : Value();
        if (before == *now)
            return;
        // Must come before previousKey(), which looks up the new child in `r.last` to find its
        // neighbour.
        setIn(r.last, Path().child(key), *now);
        DataSnapshot snapshot(key, now->is_null() ? before : *now);
        const std::string previous = r.last.is_object() ? previousKey(r.last, key) : std::string();
        if (now->is_null()) {
            out.push_back(fire([snapshot](Registration& reg) {
                if (reg.onChild.removed)
                    reg.onChild.removed(snapshot);
            }));
        } else if (before.is_null()) {
            out.push_back(fire([snapshot, previous](Registration& reg) {
                if (reg.onChild.added)
                    reg.onChild.added(snapshot, previous);
            }));
        } else {
            out.push_back(fire([snapshot, previous](Registration& reg) {
                if (reg.onChild.changed)
                    reg.onChild.changed(snapshot, previous);
            }));
        }
        return;
    }

    auto now = visible(r.path, writes);
    if (!now)
        return;
    // An unprimed listener starts from an empty object, so each existing child counts as added. A
    // value that is not an object counts as having no children.
    const Value before = r.primed && r.last.is_object() ? r.last : Value::object();
    const Value after = now->is_object() ? *now : Value::object();
    r.last = std::move(*now);
    r.primed = true;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (after.contains(it.key()))
            continue;
        DataSnapshot snapshot(it.key(), it.value());
        out.push_back(fire([snapshot](Registration& reg) {
            if (reg.onChild.removed)
                reg.onChild.removed(snapshot);
        }));
    }
    std::string previous;
    // `previous` advances in the loop header so that skipped, unchanged children still count as
    // neighbours. From {a:1, b:2} to {b:3, c:4} the events are a removed, b changed with previous
    // "", then c added with previous "b".
    for (auto it = after.begin(); it != after.end(); previous = it.key(), ++it) {
        auto old = before.find(it.key());
        if (old != before.end() && *old == it.value())
            continue;
        DataSnapshot snapshot(it.key(), it.value());
        const bool added = old == before.end();
        out.push_back(fire([snapshot, previous, added](Registration& reg) {
            auto& call = added ? reg.onChild.added : reg.onChild.changed;
            if (call)
                call(snapshot, previous);
        }));
    }
}

}  // namespace tavu::rtdb

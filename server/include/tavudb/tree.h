// The JSON tree engine: one in-memory tree, its writes and the change events they
// cause for the listeners registered on it. No I/O and no locking: the owner calls
// it from one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavudb/path.h"
#include "tavudb/value.h"

namespace tavudb {

using ListenerId = std::uint64_t;

enum class EventKind { Put, Patch };

// One change as a listener sees it. `payload` is the event's JSON text,
// {"path": <relative to the listened location>, "data": <value>}; listeners of
// the same location share it.
struct Event {
    ListenerId listener = 0;
    EventKind kind = EventKind::Put;
    std::shared_ptr<const std::string> payload;
};

using Listener = std::function<void(const Event&)>;

// One member of a multi-location update: `path` relative to the update's base.
struct UpdateEntry {
    Path path;
    Value value;  // normalised
};

class Tree {
public:
    Tree() = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // The stored value at `path`, or nullptr when absent. Valid until the next write.
    const Value* find(const Path& path) const;
    const Value& root() const { return root_; }

    // Replaces the value at `path` with the normalised `value` (null removes it)
    // and returns the events it causes, for dispatch() once the write is durable.
    std::vector<Event> set(const Path& path, Value value);

    // Applies every entry at once and returns the events: each listener gets at most
    // one event for the whole update. Entries must not contain one another (see
    // checkUpdatePaths).
    std::vector<Event> update(const Path& base, std::vector<UpdateEntry> entries);

    // Registers `listener` for changes at or below `path`.
    ListenerId listen(const Path& path, Listener listener);
    void unlisten(ListenerId id);
    std::size_t listenerCount() const { return listeners_.size(); }

    // Calls each event's listener, skipping those removed since.
    void dispatch(const std::vector<Event>& events) const;

private:
    struct ListenNode {
        std::map<std::string, std::unique_ptr<ListenNode>, KeyOrder> children;
        std::vector<ListenerId> ids;
    };
    struct Registration {
        Path path;
        std::shared_ptr<Listener> listener;
    };
    struct Applied {
        Path path;  // absolute
        Value before;
        const Value* after;  // into root_
    };

    Value replace(const Path& path, Value value);
    void collect(const ListenNode& node, std::vector<std::pair<Path, const ListenNode*>>& out, Path at) const;
    void eventsFor(const Path& location, const ListenNode& node, const std::vector<Applied>& applied,
                   bool isPatch, std::vector<Event>& out) const;
    std::vector<Event> eventsOf(const std::vector<Applied>& applied, bool isPatch) const;

    Value root_;
    ListenNode listenRoot_;
    std::unordered_map<ListenerId, Registration> listeners_;
    ListenerId nextId_ = 1;
};

// Rejects an update whose locations repeat or contain one another.
Status checkUpdatePaths(const std::vector<UpdateEntry>& entries);

}  // namespace tavudb

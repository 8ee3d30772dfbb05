#pragma once

// The local mirror: the server's values at the synchronised locations (the
// cache roots), the listeners registered on locations, and the computation of
// the events a change raises at each listener. Computations return events;
// the caller hands them to the EventQueue.

#include "platform/rtdb/Database.h"
#include "platform/rtdb/WriteTree.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavu::rtdb {

using ListenerId = std::uint64_t;
using RaisedEvent = std::function<void()>;

struct Registration {
    ListenerId id = 0;
    Path path;
    bool children = false;
    ValueListener onValue;
    ChildListener onChild;
    CancelListener onCancel;
    bool alive = true;
    bool primed = false;  // has raised its first events
    Value last;           // the value its events last described
};

class SyncTree {
public:
    // --- the server's values ---
    // `fresh`: kept current by a live stream; otherwise a copy that may be old
    // (from disk, or from before the connection was lost).
    void addRoot(const Path& root, bool fresh);
    void removeRoot(const Path& root);
    void setRootFresh(const Path& root, bool fresh);
    bool isRoot(const Path& path) const;
    std::vector<Path> roots() const;
    // Whether the server's value at `path` is known (fresh: and current).
    bool known(const Path& path) const;
    bool fresh(const Path& path) const;
    // Replaces the server's value at `path` (stored form).
    void applyServer(const Path& path, Value value);
    Value serverValue(const Path& path) const { return valueAt(server_, path); }

    // --- the local view ---
    // The value the game sees at `path`, when known (server value or a write
    // fixing it entirely), with the pending writes laid over it.
    std::optional<Value> visible(const Path& path, const WriteTree& writes) const;

    // --- listeners ---
    std::shared_ptr<Registration> add(Registration registration);
    std::shared_ptr<Registration> remove(ListenerId id);
    bool has(ListenerId id) const { return registrations_.count(id) != 0; }
    bool hasListenersAt(const Path& path) const;
    std::vector<Path> listenedPaths() const;
    // Cancels every listener at or below `path`: returns their cancel events.
    std::vector<RaisedEvent> cancel(const Path& path, const DatabaseError& error);

    // The events raised by a change at `changed` (or by a new registration when
    // `only` is given): each listener whose view changed gets the events that
    // bring it up to date.
    std::vector<RaisedEvent> refresh(const Path& changed, const WriteTree& writes, ListenerId only = 0);

private:
    void refreshOne(Registration& r, const Path& changed, const WriteTree& writes,
                    std::vector<RaisedEvent>& out);

    Value server_;
    std::map<std::string, std::pair<Path, bool>> roots_;  // by "a/b": the root, fresh
    std::map<ListenerId, std::shared_ptr<Registration>> registrations_;
    ListenerId nextId_ = 1;
};

}  // namespace tavu::rtdb

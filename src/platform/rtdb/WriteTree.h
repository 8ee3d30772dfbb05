#pragma once

// The writes made on this device that the server has not yet confirmed, in
// the order they were made (ids only increase), and the view they lay over
// the server's values.

#include "platform/rtdb/Database.h"

#include <tavudb/path.h>
#include <tavudb/value.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tavu::rtdb {

using tavudb::Path;
using tavudb::Value;
using WriteId = std::uint64_t;

struct TransactionState;

struct PendingWrite {
    WriteId id = 0;
    Path path;
    bool merge = false;
    Value value;                                   // a set: the new value, stored form
    std::vector<std::pair<Path, Value>> children;  // a merge: absolute locations and values
    bool visible = true;                           // false until a transaction's handler has produced a value
    bool inFlight = false;
    bool acked = false;  // confirmed; kept until the stream shows it (see Repository)
    bool shownByServer = false;  // sent, and the stream has shown its value since
    bool sentBeforeStream = false;  // in flight when the stream over it (re)opened
    std::uint64_t ackStamp = 0;
    bool persisted = false;
    CompletionCallback done;
    std::shared_ptr<TransactionState> txn;
};

class WriteTree {
public:
    // Stores `write` under the next id (or its own id, when restoring one that
    // is larger than every id so far) and returns it.
    PendingWrite& add(PendingWrite write);
    PendingWrite* find(WriteId id);
    void remove(WriteId id);
    bool empty() const { return writes_.empty(); }
    std::size_t size() const { return writes_.size(); }
    std::map<WriteId, PendingWrite>& all() { return writes_; }
    const std::map<WriteId, PendingWrite>& all() const { return writes_; }

    // `base`, the server's value at `at`, with every visible write laid over it.
    Value overlay(const Path& at, Value base) const;
    // True when a visible set at or above `at` fixes the whole value there.
    bool covers(const Path& at) const;

private:
    std::map<WriteId, PendingWrite> writes_;
    WriteId nextId_ = 1;
};

// True when one of the locations contains the other.
bool related(const Path& a, const Path& b);
// Sets `value` (stored form; null removes) at `relative` below `root`, keeping
// the stored form: no empty objects, none holding null.
void setIn(Value& root, const Path& relative, Value value);
// A copy of the value at `relative` below `root` (null when absent).
Value valueAt(const Value& root, const Path& relative);

}  // namespace tavu::rtdb

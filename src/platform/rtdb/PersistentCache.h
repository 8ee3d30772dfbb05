#pragma once

// The mirror and the unsent writes on disk (SQLite), so that both survive a
// restart of the game.

#include <tavudb/path.h>
#include <tavudb/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace tavu::rtdb {

class PersistentCache {
public:
    struct StoredWrite {
        std::uint64_t id = 0;
        tavudb::Path path;
        bool merge = false;
        tavudb::Value value;  // a set's value, or a merge's object of relative paths
    };

    // Opens (creating) the file; none, with `error` set, when it cannot be used.
    static std::unique_ptr<PersistentCache> open(const std::string& file, std::string* error);
    ~PersistentCache();

    // What is stored. Rows that do not parse are skipped and reported in `problems`.
    std::vector<std::pair<tavudb::Path, tavudb::Value>> loadRoots(
        std::vector<std::string>* problems = nullptr);
    std::vector<StoredWrite> loadWrites(std::vector<std::string>* problems = nullptr);

    // Each returns false (and logs) when the disk refuses; nothing is thrown.
    bool saveRoot(const tavudb::Path& root, const tavudb::Value& value);
    bool removeRoot(const tavudb::Path& root);
    bool addWrite(const StoredWrite& write);
    bool removeWrite(std::uint64_t id);

private:
    explicit PersistentCache(std::unique_ptr<SQLite::Database> db);
    std::unique_ptr<SQLite::Database> db_;
};

}  // namespace tavu::rtdb

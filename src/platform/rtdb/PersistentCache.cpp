/*
 * Keeps two SQLite tables, one of mirrored values by path and one of writes waiting to be sent,
 * and turns rows into paths and values and back. An instance comes from open(), which sets the
 * journal mode and creates the tables first, so the other methods can prepare their statements at
 * once. Values are stored as JSON text and paths in key-string form. The load, save and remove
 * methods run inside guarded(), which turns an exception into a log line and a false result.
 */
#include "platform/rtdb/PersistentCache.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDebug>

namespace tavu::rtdb {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS mirror (path TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS pending_writes (id INTEGER PRIMARY KEY, path TEXT NOT NULL,"
    " merge INTEGER NOT NULL, value TEXT NOT NULL);";

// Runs one database step and tells whether it finished. Exceptions derived from std::exception,
// SQLiteCpp's own included, end here, so the caller goes on with whatever fn had done before the
// throw.
template <typename Fn>
bool guarded(const char* what, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << "rtdb: cannot" << what << "in the offline cache:" << e.what();
        return false;
    }
}

}  // namespace

PersistentCache::PersistentCache(std::unique_ptr<SQLite::Database> db) : db_(std::move(db)) {}
PersistentCache::~PersistentCache() = default;

std::unique_ptr<PersistentCache> PersistentCache::open(const std::string& file, std::string* error) {
    try {
        auto db = std::make_unique<SQLite::Database>(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // WAL with synchronous NORMAL needs fewer disk syncs: a power cut may undo the latest
        // commits, but the database stays consistent.
        db->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        db->exec(kSchema);
        return std::unique_ptr<PersistentCache>(new PersistentCache(std::move(db)));
    } catch (const std::exception& e) {
        if (error)
            *error = std::string("cannot open the offline cache ") + file + ": " + e.what();
        return nullptr;
    }
}

std::vector<std::pair<tavudb::Path, tavudb::Value>> PersistentCache::loadRoots(
    std::vector<std::string>* problems) {
    std::vector<std::pair<tavudb::Path, tavudb::Value>> out;
    // The vector lives outside the lambda, so rows read before a failure are still returned. An
    // empty result can mean an empty table or a failed read.
    guarded("read the mirror", [&] {
        SQLite::Statement query(*db_, "SELECT path, value FROM mirror");
        while (query.executeStep()) {
            const std::string pathText = query.getColumn(0).getString();
            auto path = tavudb::Path::parse(pathText);
            auto value = tavudb::parseJson(query.getColumn(1).getString());
            if (!path || !value) {
                if (problems)
                    problems->push_back("mirror row " + pathText + " is damaged");
                continue;
            }
            out.emplace_back(std::move(path).value(), std::move(value).value());
        }
    });
    return out;
}

std::vector<PersistentCache::StoredWrite> PersistentCache::loadWrites(std::vector<std::string>* problems) {
    std::vector<StoredWrite> out;
    guarded("read the unsent writes", [&] {
        // Sorted by id, because enablePersistence puts the writes into its queue in the order they
        // arrive here.
        SQLite::Statement query(*db_, "SELECT id, path, merge, value FROM pending_writes ORDER BY id");
        while (query.executeStep()) {
            // SQLite integers are signed 64-bit, so addWrite casts the id to int64_t and this cast
            // turns it back into the same number.
            const auto id = static_cast<std::uint64_t>(query.getColumn(0).getInt64());
            auto path = tavudb::Path::parse(query.getColumn(1).getString());
            auto value = tavudb::parseJson(query.getColumn(3).getString());
            if (!path || !value) {
                if (problems)
                    problems->push_back("unsent write " + std::to_string(id) + " is damaged");
                continue;
            }
            out.push_back(
                {id, std::move(path).value(), query.getColumn(2).getInt() != 0, std::move(value).value()});
        }
    });
    return out;
}

bool PersistentCache::saveRoot(const tavudb::Path& root, const tavudb::Value& value) {
    return guarded("store the mirror", [&] {
        // The path is the primary key, so saving a root again replaces its one row.
        SQLite::Statement insert(*db_, "INSERT OR REPLACE INTO mirror (path, value) VALUES (?, ?)");
        insert.bind(1, root.toKeyString());
        // The replace handler puts U+FFFD where a string is not valid UTF-8. The default handler
        // would throw, and the row would not be stored.
        insert.bind(2, value.dump(-1, ' ', false, tavudb::Value::error_handler_t::replace));
        insert.exec();
    });
}

bool PersistentCache::removeRoot(const tavudb::Path& root) {
    return guarded("drop from the mirror", [&] {
        SQLite::Statement remove(*db_, "DELETE FROM mirror WHERE path = ?");
        remove.bind(1, root.toKeyString());
        remove.exec();
    });
}

bool PersistentCache::addWrite(const StoredWrite& write) {
    return guarded("store an unsent write", [&] {
        SQLite::Statement insert(
            *db_, "INSERT OR REPLACE INTO pending_writes (id, path, merge, value) VALUES (?, ?, ?, ?)");
        insert.bind(1, static_cast<std::int64_t>(write.id));
        insert.bind(2, write.path.toKeyString());
        insert.bind(3, write.merge ? 1 : 0);
        insert.bind(4, write.value.dump(-1, ' ', false, tavudb::Value::error_handler_t::replace));
        insert.exec();
    });
}

bool PersistentCache::removeWrite(std::uint64_t id) {
    return guarded("drop a sent write", [&] {
        // An id without a row is no error: nothing is deleted and the result is still true.
        SQLite::Statement remove(*db_, "DELETE FROM pending_writes WHERE id = ?");
        remove.bind(1, static_cast<std::int64_t>(id));
        remove.exec();
    });
}

}  // namespace tavu::rtdb

#pragma once

#include "engine/AppService.h"
#include "platform/rtdb/Config.h"
#include "platform/rtdb/Database.h"

#include <QObject>

#include <memory>
#include <string>

namespace tavu::online {

// Where the database of the run lives.
struct DatabaseConfig {
    rtdb::ConnectionConfig connection;  // the server (and its sign-in token)
    std::string persistenceFile;        // the offline cache; empty: none
    rtdb::DatabaseOptions options;
};

// The one realtime-database client of the run, made from the game's
// configuration (the --server address, the offline cache in the profile
// folder). An app-wide service: the first one lives for the run.
//
// The client itself is made on the first use of database(); offline
// persistence has to be enabled before that (the start-up screen does it when
// it is created), so EnablePersistence after a first use only warns.
class DatabaseService : public engine::AppService<DatabaseService> {
    Q_OBJECT
public:
    // The offline cache's file name inside the profile folder.
    static constexpr const char* PERSISTENCE_FILE_NAME = "rtdb.sqlite";

    explicit DatabaseService(DatabaseConfig config, QObject* parent = nullptr);
    ~DatabaseService() override;

    // The running service; a new one with the default configuration (the
    // local server, no offline cache) when there is none. Needs a current
    // engine.
    static DatabaseService* Instance();

    const DatabaseConfig& config() const { return config_; }

    // The client (made now if it is not yet).
    rtdb::Database& database();
    // The root of the tree.
    rtdb::DatabaseReference root() { return database().root(); }

    // Turns on the offline cache in the configured file. Only the first call
    // of the run does something; later calls give the first call's result.
    // False when no file is configured, the file cannot be used, or the
    // client was already in use.
    bool EnablePersistence();
    bool persistenceEnabled() const { return persistenceEnabled_; }
    // Writes of this run that the server has not confirmed yet and can still
    // confirm now (none when the client was never made or is offline).
    bool hasPendingWrites() const {
        return database_ && database_->connected() && database_->pendingWriteCount() > 0;
    }

private:
    void ensureDatabase();

    DatabaseConfig config_;
    std::unique_ptr<rtdb::Database> database_;
    bool usedOnce_ = false;
    bool persistenceTried_ = false;
    bool persistenceEnabled_ = false;
};

}  // namespace tavu::online

/*
 * Owns the app's database connection and opens it on first need. The offline cache has to be
 * enabled before database() is first called, because it is refused afterwards.
 */
#include "DatabaseService.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDatabaseService, "tavu.online.database")

namespace tavu::online {

DatabaseService::DatabaseService(DatabaseConfig config, QObject* parent)
    : AppService(parent), config_(std::move(config)) {
    if (isDuplicate())
        return;
    qCInfo(lcDatabaseService).noquote()
        << "database server" << QString::fromStdString(config_.connection.serverUrl);
}

DatabaseService::~DatabaseService() = default;

// Creates a service with default settings if none is running, so code with its own configuration
// must construct the service first.
DatabaseService* DatabaseService::Instance() {
    if (auto* running = instance())
        return running;
    return new DatabaseService(DatabaseConfig{});
}

void DatabaseService::ensureDatabase() {
    if (!database_)
        database_ = rtdb::Database::connect(config_.connection, config_.options);
}

rtdb::Database& DatabaseService::database() {
    ensureDatabase();
    // Set here and not in ensureDatabase(), so connecting for EnablePersistence() does not count
    // as use.
    usedOnce_ = true;
    return *database_;
}

// The first call decides; later calls return the same result without trying again.
bool DatabaseService::EnablePersistence() {
    if (persistenceTried_)
        return persistenceEnabled_;
    persistenceTried_ = true;
    if (config_.persistenceFile.empty())
        return false;
    if (usedOnce_) {
        qCWarning(lcDatabaseService) << "offline cache not enabled: the database was used before";
        return false;
    }
    ensureDatabase();
    std::string error;
    persistenceEnabled_ = database_->setPersistenceEnabled(config_.persistenceFile, &error);
    if (!persistenceEnabled_)
        qCWarning(lcDatabaseService).noquote()
            << "offline cache not enabled:" << QString::fromStdString(error)
            << "; the database works without it";
    return persistenceEnabled_;
}

}  // namespace tavu::online

// The database of the run: made from the configuration, its offline cache
// turned on once and only before the first use.
#include "online/DatabaseService.h"
#include "online/GameManager.h"

#include "engine/Engine.h"
#include "shell/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace tavu;
using tavu::online::DatabaseConfig;
using tavu::online::DatabaseService;

namespace {

// Pins down when the database service accepts an offline cache and which configuration it falls
// back to when none is given. Each row builds a service inside a live engine, may touch the
// database, then calls EnablePersistence twice and compares the result, the stored state and the
// logged warnings with what the row expects. The order inside the test matters: any earlier use
// has to come before the first call, since that alone separates the accepted row from the one
// refused after use.
struct PersistenceCase {
    const char* name;
    const char* file;  // inside the profile folder; "" for none
    bool usedBefore;   // the database was used before the call
    bool enabled;
    const char* warning;  // start of the warning logged, "" for none
};
void PrintTo(const PersistenceCase& c, std::ostream* os) {
    *os << c.name;
}

class DatabasePersistence : public ::testing::TestWithParam<PersistenceCase> {
protected:
    QTemporaryDir profile_;
    engine::Engine engine_;
};

TEST_P(DatabasePersistence, IsTurnedOnOnlyByTheFirstCallBeforeAnyUse) {
    const PersistenceCase& c = GetParam();
    // Gives the file_is_a_folder row a path that exists but cannot be opened as a database file.
    ASSERT_TRUE(QDir(profile_.path()).mkdir("a-folder"));
    DatabaseConfig config;
    if (*c.file)
        config.persistenceFile = profile_.filePath(c.file).toStdString();
    auto* service = new DatabaseService(config);
    if (c.usedBefore)
        service->root().child("settings").keepSynced(true);

    // Capture starts only now, so warnings from building or using the service do not count.
    tavu::testing::LogCapture log;
    EXPECT_EQ(service->EnablePersistence(), c.enabled);
    EXPECT_EQ(service->EnablePersistence(), c.enabled) << "a later call gives the first one's result";
    EXPECT_EQ(service->persistenceEnabled(), c.enabled);

    std::string warnings;
    for (const auto& line : log.all())
        if (line.type == QtWarningMsg)
            warnings += line.text + "\n";
    // rfind from position 0 matches only at the very start, so a row may give just the beginning
    // of its warning.
    if (*c.warning)
        EXPECT_EQ(warnings.rfind(c.warning, 0), 0u) << warnings;
    else
        EXPECT_EQ(warnings, "");
    EXPECT_TRUE(service->root().child("settings").valid()) << "the database works either way";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatabasePersistence,
    ::testing::Values(PersistenceCase{"before_first_use", "rtdb.sqlite", false, true, ""},
                      PersistenceCase{"no_file_configured", "", false, false, ""},
                      PersistenceCase{"after_first_use", "rtdb.sqlite", true, false,
                                      "offline cache not enabled: the database was used before"},
                      PersistenceCase{"file_is_a_folder", "a-folder", false, false,
                                      "offline cache not enabled:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseServiceTest, WithoutConfigurationTheRunUsesTheLocalServerAndTheManagerReachesIt) {
    engine::Engine engine;
    DatabaseService* service = DatabaseService::Instance();
    // The default applies because no service was constructed with a configuration before this
    // first Instance() call.
    EXPECT_EQ(service->config().connection.serverUrl, "http://127.0.0.1:9000");
    EXPECT_EQ(DatabaseService::Instance(), service) << "one database for the run";
    EXPECT_TRUE(service->config().persistenceFile.empty());
    EXPECT_EQ(online::GameManager::Instance()->reference(), service->root());
}

}  // namespace

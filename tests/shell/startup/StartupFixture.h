#pragma once

// The start-up against a real tavu-db on loopback: a server started with the
// game's seed data, a profile folder (offline cache, picture cache) and an
// in-memory preference store that outlive one "run" of the game, and verbs
// that start a run, drive its clock and wait for the network with a bound.

#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "online/DatabaseService.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "services/images/ImageManager.h"
#include "shell/LogCapture.h"
#include "shell/settings/Settings.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/startup/Splash.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavu::testing {

constexpr double kFrame = 1.0 / 60.0;

class StartupFixture : public ::testing::Test {
protected:
    StartupFixture() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "test-device") {
        ImageManager::SetBasePath(profile_.filePath("images"));
        ImageManager::setHttpClient(nullptr);
        NetworkConnection::setReachability([this] { return reachable_; });
    }
    ~StartupFixture() override {
        engine_.reset();
        NetworkConnection::setReachability({});
    }

    // ---- the server

    // tavu-db with the game's seed data (28 beads, 2 boards, 6 cities) and
    // its pictures, every location open to the tests' writes.
    void startServer() {
        server_ = std::make_unique<tavudb::test::TestServer>(
            serverData_.path(), std::vector<std::string>{"--seed", TAVU_DB_SEED_DIR});
        ASSERT_TRUE(server_->running()) << server_->output();
        serverUrl_ = "http://127.0.0.1:" + std::to_string(server_->port());
    }
    void stopServer() { server_->kill9(); }

    // Replaces the settings node on the server (null removes it).
    void publishSettings(const nlohmann::json& settings) {
        rtdb::ConnectionConfig config;
        config.serverUrl = serverUrl_;
        auto writer = rtdb::Database::connect(config);
        bool done = false;
        std::string error;
        writer->root().child("settings").setValue(settings, [&](const rtdb::DatabaseError* e) {
            if (e)
                error = e->message;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; })) << "no answer to the settings write";
        ASSERT_EQ(error, "");
    }

    // ---- one run of the game

    // A new engine with the database of the run, the screens, and the
    // start-up screen opened (its first frame runs).
    void startGame(std::function<QObject*(QObject*)> dashboard = {}) {
        engine_.reset();  // the previous run ends with its services
        engine_ = std::make_unique<engine::Engine>();
        online::DatabaseConfig config;
        config.connection.serverUrl = serverUrl_;
        config.persistenceFile =
            profile_.filePath(online::DatabaseService::PERSISTENCE_FILE_NAME).toStdString();
        config.options.reconnectMinDelay = std::chrono::milliseconds(20);
        config.options.reconnectMaxDelay = std::chrono::milliseconds(200);
        new online::DatabaseService(config);
        auto& screens = engine_->screens();
        screens.registerScreen(SCENE_CONSTANTS::SPLASH_SCENE, QUrl("qrc:/splash.qml"),
                               [this](QObject* parent) {
                                   splash_ = new Splash(parent);
                                   return splash_;
                               });
        screens.registerScreen(SCENE_CONSTANTS::DASHBOARD_SCENE, QUrl("qrc:/dashboard.qml"),
                               std::move(dashboard));
        screens.open(SCENE_CONSTANTS::SPLASH_SCENE);
        engine_->advance(0.0);
        engine_->advance(kFrame);
    }

    void runFor(double seconds) { engine_->runFor(seconds, kFrame); }
    QString screen() const { return engine_->screens().currentName(); }
    int noConnectionAlerts() const { return Alerts::Instance()->count(Alerts::NO_CONNECTION_ALERT); }

    // Network events only, the game's clock stands still, until `done`
    // holds (at most eight seconds).
    bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < 8000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return done();
    }
    // Network events and frames until `done` holds (at most eight seconds).
    bool pumpUntil(const std::function<bool()>& done) {
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < 8000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            engine_->advance(kFrame);
        }
        return done();
    }

    // Log lines from now on only.
    void forgetLog() { logStart_ = log_.all().size(); }
    std::vector<LogCapture::Line> lines() const {
        return {log_.all().begin() + std::ptrdiff_t(logStart_), log_.all().end()};
    }
    bool logged(QtMsgType type, const std::string& text) const {
        for (const auto& line : lines())
            if (line.type == type && line.text == text)
                return true;
        return false;
    }

    // The database's local copy of `path` came from the server and reached
    // the offline cache (as it does while a run goes on after the read).
    bool waitForOfflineCopy(const std::string& path) {
        bool copied = false;
        auto handle = online::DatabaseService::Instance()->root().child(path).addValueListener(
            [&](const rtdb::DataSnapshot& s) { copied = copied || s.exists(); });
        const bool ok = waitFor([&] { return copied; });
        handle.remove();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ok;
    }

    // The database's offline cache in the profile folder is lost.
    void removeOfflineCopy() {
        const QString file = profile_.filePath(online::DatabaseService::PERSISTENCE_FILE_NAME);
        ASSERT_TRUE(QFile::exists(file)) << "the first run kept an offline copy";
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + suffix);
    }

    // The start-up's read of the settings node has completed (its outcome
    // is logged).
    bool readAnswered() const {
        for (const auto& line : lines())
            if (line.category == "tavu.splash" && line.text.rfind("Settings ", 0) == 0)
                return true;
        return false;
    }
    bool waitForRead() {
        return waitFor([this] { return readAnswered(); });
    }

    // The start-up's log lines, in order.
    std::vector<std::string> splashLog() const {
        std::vector<std::string> lines;
        for (const auto& line : this->lines())
            if (line.category == "tavu.splash")
                lines.push_back(line.text);
        return lines;
    }
    int downloadsLogged() const {
        int n = 0;
        for (const auto& line : lines())
            if (line.text.rfind("DOWNLOADED ICON => ", 0) == 0)
                ++n;
        return n;
    }
    int cachedPictures() const {
        return int(QDir(profile_.filePath("images")).entryList(QDir::Files).size());
    }

    std::optional<Settings> cached() const { return GetCachedSettings(); }

    LogCapture log_;
    QTemporaryDir profile_;
    tavudb::test::TempDir serverData_;
    std::unique_ptr<tavudb::test::TestServer> server_;
    std::string serverUrl_ = "http://127.0.0.1:9";  // nobody listens until startServer
    ScopedPreferenceStore store_;
    std::unique_ptr<engine::Engine> engine_;
    Splash* splash_ = nullptr;
    bool reachable_ = true;
    std::size_t logStart_ = 0;
};

}  // namespace tavu::testing

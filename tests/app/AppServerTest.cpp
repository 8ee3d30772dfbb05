// Runs the real game executable offscreen against a real tavu-db with the
// game's seed data, as `make run` does, and checks what the start-up left in
// each player's profile.
#include "platform/prefs/SettingsPreferenceStore.h"
#include "support/TestPaths.h"

#include "support/test_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets its own server and its own temporary folder of profiles. SetUp starts the server,
// script() writes the command file, launch() starts the game against url_, and once that process
// has ended cachedSettings() and logOf() read what it left under profiles/.
class AppServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<tavudb::test::TestServer>(
            data_.path(), std::vector<std::string>{"--seed", TAVU_DB_SEED_DIR, "--rules", TAVU_DB_RULES});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no game starts when the
        // server is down. The port is read only after this check.
        ASSERT_TRUE(server_->running()) << server_->output();
        url_ = QStringLiteral("http://127.0.0.1:%1").arg(server_->port());
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // The file name is fixed, so a second call in the same test overwrites the first script. QFile
    // closes and flushes when f goes out of scope, so the game finds the whole text.
    QString script(const QString& text) {
        QFile f(path("start.tavu"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write(text.toUtf8());
        return f.fileName();
    }

    // Starts a copy of the game for `profile` (it plays `script` and quits).
    std::unique_ptr<QProcess> launch(const QString& profile, const QString& scriptFile) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // start() does not wait for the game to end, which lets a test run several copies side by
        // side; the caller waits on the returned process.
        p->start(QString::fromUtf8(TAVU_EXECUTABLE),
                 {"--offscreen", "--profile-root", path("profiles"), "--profile", profile, "--server", url_,
                  "--script", scriptFile, "--time-scale", "8"});
        return p;
    }

    // The settings record the profile's store caches, as JSON.
    nlohmann::json cachedSettings(const QString& profile) const {
        tavu::prefs::SettingsPreferenceStore store(path("profiles/" + profile + "/preferences.ini"));
        // A missing record falls back to the text "null", and with exceptions turned off broken
        // JSON gives a discarded value. Neither is an object, so one is_object() check covers
        // both.
        return nlohmann::json::parse(store.getString("settingsModel", "null"), nullptr, false);
    }

    QString logOf(const QString& profile) const {
        QFile f(path("profiles/" + profile + "/tavu.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are destroyed in reverse order, so the server goes before the data folder it works
    // in. Keep data_ declared above server_.
    tavudb::test::TempDir data_;
    std::unique_ptr<tavudb::test::TestServer> server_;
    QString url_;
    QTemporaryDir dir_;
};

TEST_F(AppServerTest, TwoPlayersStartOnTheSameServerAndCacheItsSettings) {
    const QString s = script(
        "# the start-up reads the settings and gives way to the dashboard\n"
        "wait 5\n"
        "expect DashboardScene visible true\n"
        "quit\n");
    // Both copies start before either is waited for, so their start-ups can overlap on the one
    // server.
    auto alice = launch("alice", s);
    auto bob = launch("bob", s);
    for (QProcess* p : {alice.get(), bob.get()}) {
        ASSERT_TRUE(p->waitForFinished(120000)) << "the game did not quit";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    for (const QString profile : {"alice", "bob"}) {
        SCOPED_TRACE(profile.toStdString());
        const nlohmann::json settings = cachedSettings(profile);
        ASSERT_TRUE(settings.is_object()) << "no settings cached";
        ASSERT_EQ(settings["city"].size(), 6u);
        EXPECT_EQ(settings["city"][0]["name"], "Lahore");
        // The expected address is built from url_ because the port is known only once the server
        // runs.
        EXPECT_EQ(settings["city"][0]["url"], url_.toStdString() + "/static/cities/city_101.png");
        EXPECT_EQ(settings["bead"].size(), 28u);

        const QString log = logOf(profile);
        EXPECT_TRUE(log.contains("Settings Stored"));
        EXPECT_TRUE(log.contains("Total URL 1 count => 28"));
        EXPECT_TRUE(QFile::exists(path("profiles/" + profile + "/rtdb.sqlite"))) << "the offline cache";
    }
}

TEST_F(AppServerTest, ABadServerAddressIsRefusedWithAReason) {
    QProcess p;
    // No script is passed, so the game has to exit by itself; one that kept running would fail the
    // wait below after 60 seconds.
    p.start(QString::fromUtf8(TAVU_EXECUTABLE),
            {"--offscreen", "--profile-root", path("profiles"), "--server", "ftp://example.org"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("--server needs an http:// or https:// URL"));
}

}  // namespace

#pragma once
// The real game executable played offscreen by an automation script against
// a tavu-db on loopback, and the server's records read as the operator.

#include "support/http_client.h"
#include "support/test_server.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavu::test {

// Writes `body` as a script in `folder` and runs the game on it with its
// profiles under `folder`/profiles. `matchSeed` (TAVU_MATCH_SEED) fixes the
// toss and the computer's draws. The exit code (-1 when it did not quit) and
// what it printed to stderr.
inline std::pair<int, QString> RunGameScript(const QString& executable, const QString& folder, int serverPort,
                                             const QString& body, const QString& matchSeed = {}) {
    QFile f(QDir(folder).filePath(QStringLiteral("run.tavu")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(body.toUtf8());
    f.close();
    QProcess p;
    if (!matchSeed.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVU_MATCH_SEED"), matchSeed);
        p.setProcessEnvironment(env);
    }
    p.start(executable, {"--offscreen", "--no-audio", "--profile-root", QDir(folder).filePath(QStringLiteral("profiles")),
                         "--time-scale", "3", "--server", QStringLiteral("http://127.0.0.1:%1").arg(serverPort),
                         "--script", f.fileName()});
    const bool finished = p.waitForFinished(180000);
    EXPECT_TRUE(finished) << "the game did not quit";
    return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

// An operator's token for the server with the data folder `dataDir`.
inline std::string OperatorToken(const std::string& dataDir) {
    std::string token;
    tavudb::test::runTavuDb({"--admin-token", "--data", dataDir}, &token);
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
        token.pop_back();
    return token;
}

// The value at `path` (e.g. "/users") as the operator reads it.
inline nlohmann::json ReadAsOperator(const std::string& dataDir, int serverPort, const std::string& path) {
    const std::string token = OperatorToken(dataDir);
    return nlohmann::json::parse(
        tavudb::test::httpRequest(serverPort, "GET", path + ".json?auth=" + token).body, nullptr, false);
}

// A fixture: a tavu-db with the game's rules and seed data, and a folder for
// the game's profiles; `play` runs a script of the real game against it. A
// test using it links tavu_test_paths and depends on the game (tavu).
class GameScriptTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    tavudb::test::TempDir data;
    std::unique_ptr<tavudb::test::TestServer> server;

    void SetUp() override {
        server = std::make_unique<tavudb::test::TestServer>(
            data.path(), std::vector<std::string>{"--rules", TAVU_DB_RULES, "--seed", TAVU_DB_SEED_DIR});
        ASSERT_TRUE(server->running()) << server->output();
    }

    std::pair<int, QString> play(const QString& body, const QString& matchSeed = {}) {
        return RunGameScript(QString::fromUtf8(TAVU_EXECUTABLE), dir.path(), server->port(), body, matchSeed);
    }
    nlohmann::json users() { return ReadAsOperator(data.path(), server->port(), "/users"); }
    std::string adminToken() { return OperatorToken(data.path()); }
};

}  // namespace tavu::test

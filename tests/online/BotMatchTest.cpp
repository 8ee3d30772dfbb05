// Whole online matches between headless players (`tavu-lab bot`) through a
// real tavu-db with the game's rules and seed: pairing, the match, the
// result, the payments on the server, the rematch and a quit.
#include "support/test_server.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct BotRun {
    int exitCode = -1;
    std::vector<nlohmann::json> matches;
    QString errors;
};

class BotMatchTest : public ::testing::Test {
protected:
    tavudb::test::TempDir data;
    std::unique_ptr<tavudb::test::TestServer> server;

    void SetUp() override {
        server = std::make_unique<tavudb::test::TestServer>(
            data.path(), std::vector<std::string>{"--rules", TAVU_GAME_RULES, "--seed", TAVU_SEED_DIR});
        ASSERT_TRUE(server->running()) << server->output();
    }

    std::unique_ptr<QProcess> start(const QStringList& options) {
        auto p = std::make_unique<QProcess>();
        QStringList args{"bot", "--server", QStringLiteral("http://127.0.0.1:%1").arg(server->port()), "--city",
                         "101", "--time-scale", "5"};
        p->start(QString::fromUtf8(TAVU_LAB), args + options);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    static BotRun finish(QProcess& p) {
        BotRun run;
        EXPECT_TRUE(p.waitForFinished(240000)) << "the bot did not finish";
        run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            run.matches.push_back(nlohmann::json::parse(line.toStdString(), nullptr, false));
        }
        run.errors = QString::fromUtf8(p.readAllStandardError());
        return run;
    }
};

// Two players who pick the same city meet; a match decided on the board
// moves no coin out of nowhere; the rematch starts in the same room.
TEST_F(BotMatchTest, TwoPlayersPlayAMatchAndARematchWhoseCoinsAddUp) {
    auto a = start({"--play", "hard", "--seed", "3", "--games", "2", "--rematch", "yes"});
    auto b = start({"--play", "easy", "--seed", "4", "--games", "2", "--rematch", "yes"});
    const BotRun ra = finish(*a), rb = finish(*b);
    ASSERT_EQ(ra.exitCode, 0) << ra.errors.toStdString();
    ASSERT_EQ(rb.exitCode, 0) << rb.errors.toStdString();
    ASSERT_EQ(ra.matches.size(), 2u);
    ASSERT_EQ(rb.matches.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& ma = ra.matches[i];
        const auto& mb = rb.matches[i];
        SCOPED_TRACE("match " + std::to_string(i + 1) + ": " + ma.dump() + " / " + mb.dump());
        EXPECT_EQ(ma["mode"], "online");
        EXPECT_EQ(ma["roomId"], mb["roomId"]);
        EXPECT_EQ(ma["opponentId"], mb["me"]);
        EXPECT_NE(ma["result"], mb["result"]) << "one side won";
        if (ma["by"] == "move" && mb["by"] == "move") {
            const int changeA = ma["coinsAfter"].get<int>() - ma["coinsBefore"].get<int>();
            const int changeB = mb["coinsAfter"].get<int>() - mb["coinsBefore"].get<int>();
            EXPECT_EQ(changeA + changeB, 0);
        }
    }
}

// Alone in the city, the player gets the computer substitute; a player who
// quits after two moves loses to the one who stays, who wins by the other's
// absence.
TEST_F(BotMatchTest, AloneTheSubstitutePlaysAndAQuitterLosesToTheOneWhoStays) {
    auto alone = start({"--play", "random", "--seed", "9"});
    const BotRun solo = finish(*alone);
    ASSERT_EQ(solo.exitCode, 0) << solo.errors.toStdString();
    ASSERT_EQ(solo.matches.size(), 1u);
    EXPECT_EQ(solo.matches[0]["mode"], "onlinecpu");
    EXPECT_TRUE(solo.matches[0]["roomId"].is_null());

    auto quitter = start({"--play", "random", "--seed", "5", "--quit-after-moves", "2"});
    auto stayer = start({"--play", "random", "--seed", "6"});
    const BotRun rq = finish(*quitter), rs = finish(*stayer);
    ASSERT_EQ(rq.exitCode, 0) << rq.errors.toStdString();
    ASSERT_EQ(rs.exitCode, 0) << rs.errors.toStdString();
    ASSERT_EQ(rq.matches.size(), 1u);
    ASSERT_EQ(rs.matches.size(), 1u);
    ASSERT_EQ(rq.matches[0]["mode"], "online") << "the two meet: " << rq.matches[0].dump();
    EXPECT_EQ(rq.matches[0]["by"], "quit");
    EXPECT_EQ(rq.matches[0]["result"], "lost");
    EXPECT_EQ(rs.matches[0]["result"], "won");
    EXPECT_EQ(rs.matches[0]["by"], "left") << rs.matches[0].dump();
}

}  // namespace

// The real game, offscreen: from the dashboard into a two-person match and a
// bead dragged with the mouse on the QML match screen.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "support/test_server.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

class MatchScreenScript : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The dashboard needs an account: a guest on a local server first.
    tavudb::test::TempDir data;
    tavudb::test::TestServer server{data.path(), {"--rules", TAVU_DB_RULES}};

    std::pair<int, QString> play(const QString& body) {
        QFile f(dir.filePath(QStringLiteral("match.tavu")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        // A new account's first visit offers the daily reward: closed here.
        f.write("wait 4.5\ntap guestBtn\nwait 1\ntap guestLoginBtn\nwait 1.5\ntap tutorialSkipBtn\nwait 1\n"
                "tap closeBtn\n");
        f.write(body.toUtf8());
        f.close();
        QProcess p;
        p.start(
            QString::fromUtf8(TAVU_EXECUTABLE),
            {"--offscreen", "--no-audio", "--profile-root", dir.filePath("profiles"), "--time-scale", "4",
             "--server", QStringLiteral("http://127.0.0.1:%1").arg(server.port()), "--script", f.fileName()});
        const bool finished = p.waitForFinished(120000);
        EXPECT_TRUE(finished) << "the game did not quit";
        return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(MatchScreenScript, BeadDraggedOnTheBoardIsCommitted) {
    // Whoever won the toss moves a bead to the centre; the other drag is
    // refused (not that side's turn, or the centre is taken).
    const QString shot = dir.filePath(QStringLiteral("move.png"));
    const auto [code, errors] = play(QStringLiteral("wait 4.5\n"
                                                    "tap PlayWithFriendButton\n"
                                                    "tap playBtn\n"
                                                    "wait 5\n"
                                                    "expect OfflineScene movesMade 0\n"
                                                    "drag P1_7 Point_4\n"
                                                    "drag P2_1 Point_4\n"
                                                    "expect OfflineScene movesMade 1\n"
                                                    "drag P1_6 Point_6\n"
                                                    "expect OfflineScene movesMade 1\n"
                                                    "shot %1\n"
                                                    "quit\n")
                                         .arg(shot));
    ASSERT_EQ(code, 0) << errors.toStdString();
    const QImage image(shot);
    EXPECT_FALSE(image.isNull());
}

TEST_F(MatchScreenScript, ComputerMatchFromTheDifficultyChooser) {
    const auto [code, errors] =
        play(QStringLiteral("wait 4.5\n"
                            "tap PlayWithComputerButton\n"
                            "tap Difficulty_hard\n"
                            "wait 1\n"
                            "expect ComputerScene visible true\n"
                            "expect TossArea visible true\n"
                            "tap PauseButton\n"
                            "expect PauseMenu visible true\n"
                            "tap QuitButton\n"
                            "wait 0.5\n"
                            "expect DashboardScene visible true\n"
                            "quit\n"));
    ASSERT_EQ(code, 0) << errors.toStdString();
}

}  // namespace

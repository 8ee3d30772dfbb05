// The real game, offscreen, plays online against a headless player
// (`tavu-lab bot`) through a real tavu-db: the bot waits in the city, the
// game finds it, and a game that never moves loses on its skips.
#include "support/GameScriptRun.h"
#include "support/TestPaths.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using OnlineScriptTest = tavu::test::GameScriptTest;

TEST_F(OnlineScriptTest, TheGameMeetsABotInItsCityAndLosesOnItsSkips) {
    QProcess bot;
    bot.start(QString::fromUtf8(TAVU_LAB),
              {"bot", "--server", QStringLiteral("http://127.0.0.1:%1").arg(server->port()), "--city", "104",
               "--play", "random", "--seed", "7", "--time-scale", "0.5"});
    ASSERT_TRUE(bot.waitForStarted());
    // The bot's clock runs at half speed, so it waits in the list long
    // enough for the game to start on a slow machine.
    // The carousel preselects the 500-coin city for 1000 coins; the game
    // pays its fee when the bot is shown and then lets its turns run out.
    auto [code, errors] = play(QStringLiteral("wait 4.5\n"
                                              "tap guestBtn\n"
                                              "tap guestLoginBtn\n"
                                              "tap tutorialSkipBtn\n"
                                              "tap closeBtn\n"
                                              "tap OnlineButton\n"
                                              "expect City_104 visible true\n"
                                              "tap PlayCityButton\n"
                                              "expect matchingPage visible true\n"
                                              "expect entryFee text 500\n"
                                              // a slow machine may take a while to load the match screen
                                              "wait 30\n"
                                              "expect OnlineScene visible true\n"
                                              "wait 110\n"
                                              "expect WinnerPanel visible true\n"
                                              "expect playAgain_2 visible true\n"  // the offer of the panel where the opponent won
                                              "quit\n"));
    EXPECT_EQ(code, 0) << errors.toStdString();
    ASSERT_TRUE(bot.waitForFinished(240000));
    const QList<QByteArray> lines = bot.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << bot.readAllStandardError().toStdString();
    const auto match = nlohmann::json::parse(lines[0].toStdString(), nullptr, false);
    EXPECT_EQ(match["mode"], "online") << match.dump();
    EXPECT_EQ(match["result"], "won");
    EXPECT_EQ(match["by"], "skips");
    EXPECT_EQ(match["coinsAfter"], 1500) << "fee 500, prize 1000";
    const auto all = users();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it.key() != match["me"].get<std::string>())
            EXPECT_EQ(it.value().value("coins", 0), 500) << "the game paid its fee and won nothing";
}

}  // namespace

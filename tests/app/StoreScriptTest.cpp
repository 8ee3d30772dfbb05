// The real game, offscreen, against a real tavu-db with the game's rules,
// seed data and pictures, and a loopback time server whose answer the test
// sets: a new player takes the daily reward and a free spin; the next time
// he buys the seeded board with coins, equips it and finds it drawn in a
// match, with the coins taken on the server. The screenshots of the daily
// reward, the wheel and the store are kept in $TAVU_SHOT_DIR when it is set.
#include "support/LoopbackHttpServer.h"
#include "support/TestPaths.h"
#include "support/http_client.h"
#include "support/test_server.h"

#include "platform/prefs/SettingsPreferenceStore.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

// Samples every seventh pixel in both directions and counts the different values, which is enough
// to tell a drawn screen from a blank one. A null image has no rows and gives 0. The sampling also
// caps the result: a 70x70 image has only 10x10 = 100 samples, so the limit of 150 in keepShots
// needs a larger picture.
int distinctColours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// Each test gets its own directories, game server and time server. Within one test the profile and
// the server's data outlive a single play() call, so a second run continues with the same player.
class StoreScriptTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    tavudb::test::TempDir data;
    // Created in SetUp because its arguments need the edited seed. Declared after the directories,
    // so it is destroyed before they are removed.
    std::unique_ptr<tavudb::test::TestServer> server;
    tavu::testing::LoopbackHttpServer timeServer;
    // The time the game is told. Changing it has no effect until answerTime() is called again,
    // because the reply text is built there.
    QDateTime now{QDate(2026, 5, 4), QTime(9, 30, 0), QTimeZone::utc()};

    void SetUp() override {
        // The seed data, with one bead's thumbnail missing from the server.
        const QString seed = dir.filePath(QStringLiteral("seed"));
        QDir().mkpath(seed);
        std::ifstream in(std::string(TAVU_DB_SEED_DIR) + "/settings.json");
        nlohmann::json settings = nlohmann::json::parse(in);
        // Only bead 103 is altered. The second script expects status 3 for its picture while the
        // picture of bead 104 becomes ready, so one failed thumbnail must not hold up the others.
        for (auto& bead : settings["bead"])
            if (bead["id"] == 103)
                bead["thumbnail"] = "${BASE_URL}/static/beads/missing.png";
        // The temporary stream closes at the end of this statement, so the settings are fully
        // written before the server starts.
        std::ofstream(seed.toStdString() + "/settings.json") << settings.dump();
        QFile::copy(QString::fromLatin1(TAVU_DB_SEED_DIR) + QStringLiteral("/tournaments.json"), seed + QStringLiteral("/tournaments.json"));
        server = std::make_unique<tavudb::test::TestServer>(
            data.path(), std::vector<std::string>{"--rules", TAVU_DB_RULES, "--seed", seed.toStdString(),
                                                  "--static", TAVU_DB_STATIC});
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // live server and its port.
        ASSERT_TRUE(server->running()) << server->output();
        answerTime();
    }

    QString serverUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server->port()); }
    QString shot(const QString& name) const { return dir.filePath(name + QStringLiteral(".png")); }

    // Writes the UTC offset by hand, which is right only while `now` is in UTC. The starting value
    // gives {"datetime":"2026-05-04T09:30:00.0+00:00"}.
    void answerTime() {
        const QString text = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(".0+00:00");
        timeServer.serve(QStringLiteral("/time"), {200, QStringLiteral(R"({"datetime":"%1"})").arg(text).toUtf8()});
    }

    // Plays `body` in the game on the profile "player"; the time server
    // answers while the game runs.
    std::pair<int, QString> play(const QString& body) {
        QFile f(dir.filePath(QStringLiteral("run.tavu")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write(body.toUtf8());
        // Closing flushes the script to disk before the game opens it.
        f.close();
        QProcess p;
        QEventLoop loop;
        // Connected before the start so that the end of the game cannot be missed. An event loop
        // is used rather than a blocking wait, which would keep this process from serving the
        // time.
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        // Caps the run at 150 seconds of real time, whatever the game's time scale. The loop is
        // the receiver, so the timer dies with it when the game ends earlier.
        QTimer::singleShot(150000, &loop, &QEventLoop::quit);
        p.start(QString::fromUtf8(TAVU_EXECUTABLE),
                {"--offscreen", "--no-audio", "--profile-root", dir.filePath(QStringLiteral("profiles")),
                 "--profile", "player", "--time-scale", "3", "--server", serverUrl(), "--time-url",
                 timeServer.url(QStringLiteral("/time")).toString(), "--script", f.fileName()});
        loop.exec();
        // The loop ends on either signal; the process state tells a finished game from a timeout.
        const bool finished = p.state() == QProcess::NotRunning;
        EXPECT_TRUE(finished) << "the game did not quit";
        if (!finished)
            p.kill(), p.waitForFinished();
        // A timeout or a crash is reported as -1 instead of an exit code. The error output is
        // returned in either case, for the failure message.
        return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }

    // An operator's token for the server's data.
    std::string adminToken() const {
        std::string token;
        tavudb::test::runTavuDb({"--admin-token", "--data", data.path()}, &token);
        // The token is put into a URL, so the line end of the printed output has to go.
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
            token.pop_back();
        return token;
    }
    // Returns the record only when the server holds exactly one user; an unreadable reply or
    // another count gives a null value. The tests can therefore never read some other player's
    // balance by accident.
    nlohmann::json account() {
        const std::string token = adminToken();
        const auto all = nlohmann::json::parse(
            tavudb::test::httpRequest(server->port(), "GET", "/users.json?auth=" + token).body, nullptr, false);
        return all.is_object() && all.size() == 1 ? all.begin().value() : nlohmann::json();
    }
    // Sets a balance of the account as the operator.
    void setBalance(const std::string& field, std::int64_t value) {
        const std::string token = adminToken();
        const std::string id = account().value("id", "");
        // The body is a bare number, which is valid JSON, and the path names one field, so the
        // rest of the account is not part of the request.
        tavudb::test::httpRequest(server->port(), "PUT", "/users/" + id + "/" + field + ".json?auth=" + token,
                                  std::to_string(value));
    }
    // Opens the preferences anew on each call, to see what the last run left behind. A missing key
    // gives an empty string.
    std::string stored(const char* key) const {
        tavu::prefs::SettingsPreferenceStore store(dir.filePath(QStringLiteral("profiles/player/preferences.ini")));
        return store.getString(key, "");
    }
    // A missing key gives -1, which differs from the values the test expects.
    int storedInt(const char* key) const {
        tavu::prefs::SettingsPreferenceStore store(dir.filePath(QStringLiteral("profiles/player/preferences.ini")));
        return store.getInt(key, -1);
    }

    // The checks run even when no directory is set; only the copying depends on it.
    void keepShots(const QStringList& names) const {
        const QString keep = qEnvironmentVariable("TAVU_SHOT_DIR");
        for (const QString& name : names) {
            const QImage image(shot(name));
            EXPECT_FALSE(image.isNull()) << name.toStdString();
            EXPECT_GT(distinctColours(image), 150) << name.toStdString() << " looks blank";
            if (!keep.isEmpty()) {
                // QFile::copy does not overwrite, so a picture from an earlier run is removed
                // first.
                QFile::remove(keep + QLatin1Char('/') + name + QStringLiteral(".png"));
                QFile::copy(shot(name), keep + QLatin1Char('/') + name + QStringLiteral(".png"));
            }
        }
    }
};

TEST_F(StoreScriptTest, RewardsThenTheSeededBoardBoughtWithCoinsIsDrawnInTheMatch) {
    auto [code, errors] = play(QStringLiteral(
        "wait 4.5\n"
        "tap guestBtn\n"
        "tap guestLoginBtn\n"
        "tap tutorialSkipBtn\n"
        "tap HomeTab\n"
        "expect dailyRewardPanel visible true\n"
        "expect dailyRewardText text +100\n"
        "shot %1\n"
        "tap claimBtn\n"
        "expect dailyRewardPanel visible false\n"
        "expect coinsText text 1100\n"
        "tap freeSpinBtn\n"
        "expect spinBtn enabled true\n"
        "expect wheelDisableImage visible false\n"
        "wait 5\n"  // the claimed coins' flight (in wall-clock time) is over
        "shot %2\n"
        "tap spinBtn\n"
        "expect cancelBtn visible false\n"
        "wait 10.4\n"
        "shot %3\n"
        "expect spinPanel visible false\n"
        "expect freeSpinBtn opacity 0.6\n"
        "wait 5\n"
        "tap freeSpinBtn\n"
        "expect spinAgainButton visible true\n"
        "expect wheelDisableImage visible true\n"
        "expect spinBtn enabled false\n"
        "wait 1.5\n"
        "shot %4\n"
        "tap cancelBtn\n"
        "expect spinPanel visible false\n"
        "quit\n")
                                   .arg(shot("daily_reward"), shot("wheel_before"), shot("wheel_after"),
                                        shot("wheel_locked")));
    // The second run builds on this one's account and profile, so a failed script ends the test
    // here.
    ASSERT_EQ(code, 0) << errors.toStdString();
    // The prize is not fixed by the script, so the test only asks for more than the 1100 coins
    // held after the daily reward.
    const std::int64_t afterSpin = account().value("coins", 0);
    EXPECT_GT(afterSpin, 1100) << "the spin paid";
    EXPECT_EQ(storedInt("freeSpinLimit"), 1);

    // Two hours later, with coins enough for the board but little cash.
    setBalance("coins", 2000);
    setBalance("cash", 5);
    // Moves 09:30 to 11:30 on the same day, so the reward already claimed must not be offered
    // again.
    now = now.addSecs(2 * 3600);
    answerTime();
    const QString boardUrl = serverUrl() + QStringLiteral("/static/boards/board_102.png");
    // The whole address is percent-encoded to form a single path segment of the image URL, since
    // its own slashes would otherwise split it.
    const QString boardPicture =
        QUrl(QStringLiteral("image://tavucache/") + QString::fromLatin1(QUrl::toPercentEncoding(boardUrl))).toString();
    // The markers are filled by one arg() call with all values. Chained calls would take the "%2F"
    // and "%3A" inside boardPicture for markers. Numbers follow the argument order, so %8 may come
    // before %4. Buying takes 2000 - 1500 = 500 coins and moves the board from state 3 to 2; the
    // second tap equips it as 1 and puts board 101 back to 2.
    std::tie(code, errors) = play(QStringLiteral(
        "wait 4.5\n"
        "expect dashboardMainPanel visible true\n"
        "expect dailyRewardPanel visible false\n"
        "expect coinsText text 2000\n"
        "expect cashText text 5\n"
        "tap StoreTab\n"
        "expect StoreBoardsPage visible true\n"
        "expect StoreBoard_102_amount text 1500\n"
        "wait 1\n"
        "shot %1\n"
        "expect StoreBoard_102 itemState 3\n"
        "tap StoreBoard_102_action\n"
        "expect coinsText text 500\n"
        "expect StoreBoard_102 itemState 2\n"
        "shot %2\n"
        "tap StoreBoard_102_action\n"
        "expect StoreBoard_102 itemState 1\n"
        "expect StoreBoard_101 itemState 2\n"
        "wait 0.5\n"
        "shot %3\n"
        "tap StoreBoard_102_picture\n"
        "expect StorePreviewClose enabled true\n"
        "shot %8\n"
        "tap StorePreviewClose\n"
        "expect StorePreview visible false\n"
        "tap StoreBeadsTab\n"
        "expect StoreBeadsPage visible true\n"
        "expect StoreBead_103_picture status 3\n"
        "expect StoreBead_104_picture ready true\n"
        "wait 1\n"
        "shot %4\n"
        "tap StoreBead_105_action\n"
        "expect UI_No_Enough_Cash visible true\n"
        "shot %5\n"
        "tap closeBtn\n"
        "tap HomeTab\n"
        "tap PlayWithComputerButton\n"
        "tap Difficulty_easy\n"
        "expect ComputerScene visible true\n"
        "expect boardImage source %6\n"
        "expect boardImage status Ready\n"
        "wait 3\n"
        "shot %7\n"
        "quit\n")
                                      .arg(shot("store_boards"), shot("store_board_bought"), shot("store_board_equipped"),
                                           shot("store_beads"), shot("store_not_enough_cash"), boardPicture,
                                           shot("match_board"), shot("store_preview")));
    ASSERT_EQ(code, 0) << errors.toStdString();
    // Asked of the server, because the script has only seen the balance the game displays.
    EXPECT_EQ(account().value("coins", 0), 500) << "the board's 1500 coins taken on the server";
    EXPECT_EQ(storedInt("boardID"), 102) << "the equipped board";
    const auto boards = nlohmann::json::parse(stored("board"), nullptr, false);
    ASSERT_TRUE(boards.is_object());
    // The saved types match the states on screen: 1 for the equipped board 102, 2 for every other
    // listed board.
    for (const auto& item : boards["storeItems"])
        EXPECT_EQ(item["type"], item["id"] == 102 ? 1 : 2) << item.dump();
    // Needs the pictures of both runs, so it comes last. The names must match those given to
    // shot() above.
    keepShots({"daily_reward", "wheel_before", "wheel_after", "wheel_locked", "store_boards", "store_board_bought",
               "store_board_equipped", "store_beads", "store_not_enough_cash", "match_board", "store_preview"});
}

}  // namespace

// The real game, offscreen, against a real tavu-db with the game's rules and
// seed data: a fresh guest enters the first seeded tournament, plays and wins
// its first match, and sees it "Won" on the stages; the server holds the fee
// taken and the profile's SQLite file the two rows.
#include "platform/prefs/SettingsPreferenceStore.h"

#include "support/GameScriptRun.h"

#include <QDir>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class TournamentScriptTest : public tavu::test::GameScriptTest {
protected:
    std::vector<std::string> rows(const std::string& table) {
        SQLite::Database db(dir.filePath(QStringLiteral("profiles/default/tavu")).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT * FROM " + table + " ORDER BY id");
        std::vector<std::string> all;
        while (q.executeStep()) {
            std::string row;
            for (int i = 1; i < q.getColumnCount() - 1; ++i)  // without the row id and the time
                row += q.getColumn(i).getString() + (i + 2 < q.getColumnCount() ? "," : "");
            all.push_back(row);
        }
        return all;
    }
};

// With the match seed below the player moves first and the easy computer's
// replies are fixed, so this line of moves wins (found with `tavu-lab play
// --mode cpu --difficulty easy --p1 hard --seed 5 --player-seed 30
// --moves yes`). Each move waits for the computer's reply to land and for
// the player's turn. The player has chosen bead 101, so the computer's bead is
// drawn by the match as in a match against the computer.
constexpr const char* kMatchSeed = "5";
QString winningEasyMatch() {
    struct Turn {
        int from, to, replyTo;  // replyTo: where the computer's bead lands next; -1 when the match is won
    };
    const Turn line[] = {{7, 4, 3}, {8, 7, 5}, {4, 1, 8}, {6, 4, 6}, {7, 5, 7}, {5, 8, 3}, {1, 0, -1}};
    QString script;
    for (const Turn& t : line) {
        script +=
            QStringLiteral("expect P1_turnText text Your Turn\ndrag P1_%1 Point_%2\n").arg(t.from).arg(t.to);
        if (t.replyTo >= 0)
            script += QStringLiteral("expect P2_%1 visible true\n").arg(t.replyTo);
    }
    return script;
}

TEST_F(TournamentScriptTest, EnterTheFirstTournamentAndWinAMatch) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("profiles/default"))));
    {
        tavu::prefs::SettingsPreferenceStore prefs(dir.filePath(QStringLiteral("profiles/default/preferences.ini")));
        prefs.setInt("beadID", 101);
        prefs.flush();
    }
    auto [code, errors] = play(QStringLiteral("wait 4.5\n"
                                              "tap guestBtn\n"
                                              "tap Avatar_104\n"
                                              "tap guestLoginBtn\n"
                                              "tap tutorialSkipBtn\n"
                                              "tap closeBtn\n"
                                              "tap HomeTab\n"
                                              "expect coinsText text 1000\n"
                                              "tap TournamentButton\n"
                                              "expect Tournament_2 selected true\n"
                                              "tap previousButton\n"
                                              "expect Tournament_1 selected true\n"
                                              "wait 0.5\n"
                                              "tap Tournament_1\n"
                                              "expect ui_ConfirmAlertPanel visible true\n"
                                              "tap confirmAcceptButton\n"
                                              "expect ui_TournamentLevelsPanel visible true\n"
                                              "expect coinsText text 900\n"
                                              "expect Match_1_1 playText Play\n"
                                              "expect Match_2_1 interactive false\n"
                                              "# the stages start closed until a match was played\n"
                                              "expect Stage_1 expanded false\n"
                                              "tap headerButton\n"
                                              "tap Match_1_1\n") +
                                   winningEasyMatch() +
                                   QStringLiteral("expect WinnerPanel visible true\n"
                                                  "expect P1_turnText text You Won\n"
                                                  "wait 2\n"
                                                  "tap MainMenuButton\n"
                                                  // the first interstitial of the install comes first
                                                  "expect InterstitialAd visible true\n"
                                                  "wait 3.2\n"
                                                  "tap AdCloseButton\n"
                                                  "expect ui_TournamentLevelsPanel visible true\n"
                                                  "expect Stage_1 expanded true\n"
                                                  "expect Stage_2 expanded false\n"
                                                  "expect Match_1_1 playText Won\n"
                                                  "expect Match_1_2 playText Play\n"
                                                  "expect coinsText text 900\n"
                                                  "quit\n"),
                               QString::fromLatin1(kMatchSeed));
    ASSERT_EQ(code, 0) << errors.toStdString();
    const auto all = users();
    ASSERT_TRUE(all.is_object() && all.size() == 1) << all.dump();
    EXPECT_EQ(all.begin().value().value("coins", 0), 900) << "the fee is taken on the server";
    EXPECT_EQ(rows("tournaments"), (std::vector<std::string>{"1,1"}));
    EXPECT_EQ(rows("tournament_lvls"), (std::vector<std::string>{"1,1,1,2"}));
}

}  // namespace

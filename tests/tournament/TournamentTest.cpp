// The tournament panels, the progress store on a real SQLite file and the
// prize against a real tavu-db with the game's seed data and rules: a guest
// account pays the entry fee and wins the prize on the server.
#include "accounts/AuthSession.h"
#include "accounts/LoginManager.h"
#include "accounts/PurchaseItemScript.h"
#include "accounts/SSTools.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchScreen.h"
#include "match/controller/PlayerMovementScript.h"
#include "match/session/GameSession.h"
#include "online/DatabaseService.h"
#include "online/GameManager.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "shell/dashboard/DashboardUIManager.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "tournament/DataBank.h"
#include "tournament/TournamentManager.h"
#include "tournament/TournamentScreens.h"

#include "shell/LogCapture.h"
#include "support/EngineLoop.h"
#include "support/GameScriptRun.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace tavu::tournament {
namespace {

using accounts::SSTools;
using accounts::UserWallet;
using DataBank::SqliteHelper;

// Runs each test against its own server process, profile folder, in-memory preference store and
// engine, with one guest already logged in. Coins live in two places, the device's wallet and the
// server, and the helpers compare both because the server follows the device with a delay. The
// members are destroyed in reverse order, so the server object goes before the data folder it was
// started on.
class TournamentTest : public ::testing::Test {
protected:
    QTemporaryDir profile;  // the SQLite file lives here
    tavudb::test::TempDir data;
    std::unique_ptr<tavudb::test::TestServer> server;
    std::unique_ptr<ScopedPreferenceStore> store;
    std::unique_ptr<engine::Engine> engine;
    std::string userId;

    void SetUp() override {
        server = std::make_unique<tavudb::test::TestServer>(
            data.path(), std::vector<std::string>{"--seed", TAVU_DB_SEED_DIR, "--rules", TAVU_DB_RULES});
        // A failed assertion here ends SetUp() early, and GoogleTest then skips the test body but
        // still calls TearDown(), which therefore has to work with an engine and a store that were
        // never made.
        ASSERT_TRUE(server->running()) << server->output();
        serverUrl = "http://127.0.0.1:" + std::to_string(server->port());
        // The folder and the store have to be in place before restart(), because starting the
        // tournament manager can already read a pending entry from the store and write a row to
        // the SQLite file.
        SqliteHelper::SetFolder(profile.path().toStdString());
        store = std::make_unique<ScopedPreferenceStore>(std::make_shared<prefs::MemoryPreferenceStore>(), "device-t");
        restart();
        login();
    }
    // The reachability stub and the game session are global and would carry over into the next
    // test, so both are put back here. The engine goes before the store, so the objects living in
    // it are destroyed while the preferences still exist.
    void TearDown() override {
        NetworkConnection::setReachability({});
        engine.reset();
        store.reset();
        match::GameSession::instance().reset();
    }

    std::string serverUrl;
    std::string url() const { return serverUrl; }

    // The game starts again on the same install (same store and file).
    void restart() {
        // The old engine is destroyed first. Assigning the new one directly would build it while
        // the old one was still alive, and two engines would exist for a moment.
        engine.reset();
        match::GameSession::instance().reset();
        engine = std::make_unique<engine::Engine>();
        online::DatabaseConfig config;
        config.connection.serverUrl = url();
        new online::DatabaseService(config);
        new accounts::AuthSession(QString::fromStdString(url()));
        // The results of these Instance() calls are dropped on purpose: they bring the objects up
        // now, so that their start-up work, such as settling an interrupted entry, is done when
        // restart() returns.
        UserWallet::Instance();
        online::GameManager::Instance();
        TournamentManager::Instance();
        match::registerMatchScreens(engine->screens(), QUrl());
    }

    // The result tells whether the condition came true in time, so a caller has to wrap it in an
    // ASSERT or EXPECT. The default limit is 8 seconds, and the slower waits below pass their own.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
        return test::RunUntil(*engine, done, timeoutMs);
    }
    void run(double seconds) { test::RunFor(*engine, seconds); }

    // Logs in through the guest page in three waits: for a generated guest name, for the name
    // panel or the end of the login page, and for the user in the wallet. The user id is taken
    // last, and serverCoins() builds its path from it, so no server balance can be read before
    // this has finished.
    void login() {
        auto* page = new accounts::LoginManager(engine.get());
        ASSERT_TRUE(runUntil([&] { return !page->guestUsernameUnique.empty(); }));
        page->ShowGuestNamePanel();
        ASSERT_TRUE(runUntil([&] { return page->guestNamePanel || !page->loginPage; }));
        page->GuestLogin();
        ASSERT_TRUE(runUntil([&] { return UserWallet::GetUser().has_value(); }));
        userId = *UserWallet::GetUser()->id;
        delete page;
    }

    // Waits for the server as well, so that a later check cannot meet the balance from before this
    // change. The assertion only leaves this helper; the calling test goes on.
    void setCoins(std::int64_t coins) {
        UserWallet::Instance()->SetCoins(coins);
        ASSERT_TRUE(runUntil([&] { return serverCoins() == coins; }));
    }
    std::int64_t deviceCoins() const { return UserWallet::Instance()->HeldCoins(); }
    // Asks the server directly instead of going through the device's own state. A missing or
    // non-integer value becomes -1, which no test uses as a balance, so a polling caller simply
    // keeps waiting.
    std::int64_t serverCoins() {
        const auto j = test::ReadAsOperator(data.path(), server->port(), "/users/" + userId + "/coins");
        return j.is_number_integer() ? j.get<std::int64_t>() : -1;
    }
    // Waits until the server holds what the device holds.
    void expectCoinsEverywhere(std::int64_t coins) {
        EXPECT_EQ(deviceCoins(), coins);
        EXPECT_TRUE(runUntil([&] { return serverCoins() == coins; })) << "server: " << serverCoins();
    }

    // The file read directly: every row of a table as text.
    std::vector<std::vector<std::string>> rows(const std::string& table) {
        // A separate read-only connection sees only what was committed, and it throws when the
        // file or the table is missing. An empty result therefore also shows that the table
        // exists. The table name is pasted in because SQLite cannot bind one, so pass literals
        // only.
        SQLite::Database db(profile.filePath("tavu").toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT * FROM " + table + " ORDER BY id");
        std::vector<std::vector<std::string>> all;
        while (q.executeStep()) {
            std::vector<std::string> row;
            // With the row id skipped, a row of tournaments reads tournament id, status, time, and
            // a row of tournament_lvls reads tournament id, stage, match, status, time. The
            // indexes used in the tests, such as [2] or [4] for the time, count from there.
            for (int i = 1; i < q.getColumnCount(); ++i)  // without the row id
                row.push_back(q.getColumn(i).getString());
            all.push_back(row);
        }
        return all;
    }

    // A tournament list as a dashboard visit shows it, loaded.
    CustomTournamentScrollSnap* openList() {
        auto* list = new CustomTournamentScrollSnap(engine.get());
        list->Show();
        // EXPECT is used because ASSERT can only stand in a function returning void. After a
        // failure the list is still returned, not loaded.
        EXPECT_TRUE(runUntil([&] { return list->loaded(); })) << "the catalogue did not load";
        return list;
    }
    CustomTStagesScrollSnap* stagesOf(CustomTournamentScrollSnap* list) {
        auto* stages = list->ui_TournamentLevelsPanel;
        // Being shown is not enough: the stage cards are ready to read only when the loading panel
        // has gone too.
        EXPECT_TRUE(runUntil([&] { return stages->shown() && !stages->ui_LoadingPanel; }));
        return stages;
    }
    // Selects a card, clicks it and accepts the fee; IsPlayerInTournament() is what the accept
    // button triggers. It only suits a tournament not yet entered, since an entered one opens its
    // stages without the confirmation asserted here.
    void enter(CustomTournamentScrollSnap* list, int index) {
        list->carousel->JumpTo(index);
        list->OnItemClick();
        ASSERT_TRUE(list->ui_ConfirmAlertPanel);
        list->IsPlayerInTournament();
    }
    // Both indexes count from 0 while the stored ids count from 1, so row(stages, 0, 1) is match 2
    // of stage 1. at() turns a wrong index into an exception, which fails the test.
    static T_InnerLevelScript* row(CustomTStagesScrollSnap* stages, int stage, int match) {
        return stages->stageCards.at(std::size_t(stage))->matches.at(std::size_t(match));
    }
    // The count adds up over a test, which is why a second alert of the same kind is expected as
    // 2.
    int alerts(const char* name) { return Alerts::Instance()->count(QString::fromLatin1(name)); }
};

TEST_F(TournamentTest, AFreshInstallationCreatesBothTablesEmpty) {
    DataBank::TournamentsDB tournaments;
    DataBank::TournamentLevelsDB levels;
    EXPECT_EQ(tournaments.db_connection_string, "URI=file:" + profile.path().toStdString() + "/tavu");
    // A search without rows reads as 0 or as empty text. Saved results use 1 for lost and 2 for
    // won, so 0 stays free to mean that nothing was saved.
    EXPECT_EQ(DataBank::ColumnInt(tournaments.SearchByStatus(1), 0), 0);
    EXPECT_EQ(DataBank::ColumnInt(levels.SearchByMatch(1, 1, 1), 1), 0);
    EXPECT_EQ(DataBank::ColumnText(levels.SearchByMatch(1, 1, 1), 0), "") << "no status without rows";
    tournaments.close();
    levels.close();

    SQLite::Database db(profile.filePath("tavu").toStdString(), SQLite::OPEN_READONLY);
    // Lists names and types in table order. The order matters as well as the names, since rows()
    // drops the first column and the tests address the others by position.
    auto columns = [&](const std::string& table) {
        SQLite::Statement q(db, "SELECT name, type FROM pragma_table_info(?)");
        q.bind(1, table);
        std::string all;
        while (q.executeStep())
            all += q.getColumn(0).getString() + " " + q.getColumn(1).getString() + ", ";
        return all;
    };
    EXPECT_EQ(columns("tournaments"), "id INTEGER, tournament_id TEXT, status TEXT, timestamp TEXT, ");
    EXPECT_EQ(columns("tournament_lvls"),
              "id INTEGER, tournament_id TEXT, lvl_id TEXT, match_id TEXT, status TEXT, timestamp TEXT, ");
    // SQLite keeps tables of its own under the sqlite_ prefix, and the filter leaves them out so
    // that only the two created by the game are compared.
    SQLite::Statement tables(db, "SELECT group_concat(name) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    tables.executeStep();
    EXPECT_EQ(tables.getColumn(0).getString(), "tournaments,tournament_lvls");
    EXPECT_TRUE(rows("tournaments").empty());
    EXPECT_TRUE(rows("tournament_lvls").empty());
}

TEST_F(TournamentTest, ValuesAreBoundNotPastedIntoTheStatements) {
    DataBank::TournamentsDB tournaments;
    // Pasted between quotes this would read = '1' OR '1'='1', which is true for every row. The
    // only row has tournament id 5, so finding or deleting it could only come from the injected
    // condition.
    const std::string hostile = "1' OR '1'='1";
    tournaments.addData({._tournament_id = 5, ._status = 1, ._timestamp = "1700000000000"});
    EXPECT_FALSE(tournaments.getDataByString(hostile)->hasRow());
    tournaments.deleteDataByString(hostile);
    EXPECT_TRUE(tournaments.getDataByString("5")->hasRow()) << "nothing was deleted";
    // The column has type TEXT, so SQLite converts the integer 5 to '5' before it compares.
    EXPECT_TRUE(tournaments.getDataById(5)->hasRow()) << "an unquoted id matches the text";
    // A table name cannot be bound like a value, so this call is held to a different rule: a name
    // carrying a second statement has to end in an exception.
    EXPECT_THROW(tournaments.getAllData("tournaments; DROP TABLE tournaments"), SQLite::Exception);
    EXPECT_FALSE(tournaments.deleteDataById(1));
}

TEST_F(TournamentTest, TheListShowsTheSeededTournamentsAndPreselectsByCoins) {
    auto* list = openList();
    std::vector<int> ids;
    for (auto* card : list->cards)
        ids.push_back(card->tournamentId());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list->cards[0]->title, "Beginner Cup");
    EXPECT_EQ(list->cards[0]->entryFee, "100");
    // Preselection wants a fee strictly below the coins, while entering also accepts an equal one.
    // With 1000 coins the second card (500) is chosen; with 500 coins only the fee of 100 is
    // below, so the first card is, yet entering the second still works and leaves 0.
    EXPECT_EQ(list->carousel->selectedIndex(), 1) << "1000 coins: the last fee below them is 500";

    // Coins equal to a fee: not preselected, but entering succeeds.
    setCoins(500);
    list->SetTournamentBasedOnCoins();
    EXPECT_EQ(list->carousel->selectedIndex(), 0);
    enter(list, 1);
    EXPECT_EQ(alerts(Alerts::NO_ENOUGH_COINS), 0);
    stagesOf(list);
    expectCoinsEverywhere(0);
    EXPECT_TRUE(list->cards[1]->bottom_tournament_state);
}

TEST_F(TournamentTest, EnteringTwiceChargesOnce) {
    auto* list = openList();
    enter(list, 0);
    // Puts the panel back up so that the second accept starts from the same state as the first.
    // One fee leaves 1000 - 100 = 900; a second charge would leave 800.
    list->ui_ConfirmAlertPanel = true;
    list->IsPlayerInTournament();  // a second tap on accept
    stagesOf(list);
    expectCoinsEverywhere(900);
    const auto entries = rows("tournaments");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0][0], "1");
    EXPECT_EQ(entries[0][1], "1");
    EXPECT_EQ(entries[0][2].size(), 13u) << "milliseconds as decimal text: " << entries[0][2];

    // The next dashboard visit goes straight to the stages, for free.
    restart();
    auto* again = openList();
    EXPECT_TRUE(again->cards[0]->bottom_tournament_state);
    again->carousel->JumpTo(0);
    // Clicks directly instead of calling enter(), which asserts the very confirmation panel that
    // must not appear for a tournament already entered.
    again->OnItemClick();
    EXPECT_FALSE(again->ui_ConfirmAlertPanel);
    stagesOf(again);
    expectCoinsEverywhere(900);
    EXPECT_EQ(rows("tournaments").size(), 1u);
}

TEST_F(TournamentTest, TooFewCoinsOrNoNetworkTakeNothing) {
    setCoins(50);
    auto* list = openList();
    // The confirmation opens even with 50 coins against a fee of 100; the balance is checked only
    // on accept. The missing network, in contrast, already stops the click below, so no
    // confirmation appears there.
    enter(list, 0);
    EXPECT_EQ(alerts(Alerts::NO_ENOUGH_COINS), 1);
    EXPECT_FALSE(list->ui_TournamentLevelsPanel->shown());
    EXPECT_TRUE(rows("tournaments").empty());
    expectCoinsEverywhere(50);

    NetworkConnection::setReachability([] { return false; });
    list->OnItemClick();
    EXPECT_EQ(alerts(Alerts::NO_CONNECTION_ALERT), 1);
    EXPECT_FALSE(list->ui_ConfirmAlertPanel);

    // The stage click checks the network, then the coins.
    auto* stages = list->ui_TournamentLevelsPanel;
    // The entry was refused, so the tournament is handed to the manager by hand to get the stages
    // on screen without a paid entry.
    TournamentManager::instance()->tournament = list->cards[0]->tournament;
    stages->Show();
    stages->OnItemClick();
    EXPECT_EQ(alerts(Alerts::NO_CONNECTION_ALERT), 2);
    NetworkConnection::setReachability({});
    stages->OnItemClick();
    EXPECT_EQ(alerts(Alerts::NO_ENOUGH_COINS), 2);
}

TEST_F(TournamentTest, AFailedCatalogueReadKeepsTheLoadingPanelUp) {
    // The address was saved as text in SetUp(), so restart() still points the new engine at the
    // port where nothing listens any more. openList() is not used below because it expects the
    // catalogue to load.
    server.reset();  // nothing answers, nothing is mirrored
    restart();
    testing::LogCapture log;
    auto* list = new CustomTournamentScrollSnap(engine.get());
    list->Show();
    // The loading panel is also up before the read has failed, so its state alone proves nothing.
    // Only the logged line shows that the attempt is over, and the capture has to exist before the
    // list is shown to catch it.
    const auto failed = [&] {
        return std::any_of(log.all().begin(), log.all().end(),
                           [](const auto& line) { return line.text.starts_with("Fail To Load"); });
    };
    EXPECT_TRUE(runUntil(failed, 15000)) << "no \"Fail To Load\"";
    EXPECT_TRUE(list->ui_LoadingPanel);
    EXPECT_FALSE(list->loaded());
    EXPECT_TRUE(list->cards.empty());
}

TEST_F(TournamentTest, APlayedMatchShowsItsResultAndTheStageOpensOnReturn) {
    auto* list = openList();
    enter(list, 0);
    auto* stages = stagesOf(list);
    ASSERT_EQ(stages->stageCards.size(), 3u);
    EXPECT_EQ(row(stages, 0, 0)->playText, "Play");
    EXPECT_EQ(row(stages, 0, 0)->colour, "blue");
    EXPECT_FALSE(row(stages, 1, 0)->interactive);
    EXPECT_EQ(stages->stageCards[1]->desc, "Win 2 of 3 matches to go on.");

    // The second match first; its beads differ and the difficulty is its own.
    T_InnerLevelScript* second = row(stages, 0, 1);
    EXPECT_NE(second->innerLevel.bead1, second->innerLevel.bead2);
    // Fills the manager and the game session at once, while the screen changes only as the engine
    // runs, hence the wait further down. The match id counts from 1 and the position from 0, so
    // the second match gives 2 and 1.
    second->PlayGame();
    auto* manager = TournamentManager::instance();
    EXPECT_TRUE(manager->isLoaded);
    EXPECT_EQ(manager->innerLevel->match_id, 2);
    EXPECT_EQ(manager->curr_inner_level_pos, 1);
    EXPECT_EQ(match::GameSession::instance().gameModeDifficulty, "easy");
    EXPECT_EQ(match::GameSession::instance().player2Beed, second->innerLevel.bead2);
    ASSERT_TRUE(runUntil([&] { return engine->screens().currentName() == "TComputerScene"; }));

    // The match controller saves the result when the match ends by a move.
    match::GameSession::instance().tournament->SaveTournamentGame(true);
    match::GameSession::instance().tournament->SaveTournamentGame(false);  // never overwrites
    // Reads as tournament 1, stage 1, match 2, status 2 for won. The time cannot be known
    // beforehand, so it is copied from the row itself and only the other columns are really
    // compared.
    EXPECT_EQ(rows("tournament_lvls"),
              (std::vector<std::vector<std::string>>{{"1", "1", "2", "2", rows("tournament_lvls")[0][4]}}));

    // Back on the dashboard: the stages, with that stage open.
    auto* dashboard = new shell::DashboardUIManager(engine.get());
    // The manager still holds the tournament of the match just played, and that makes the
    // dashboard open on the stages instead of its main panel.
    dashboard->SetupInitialPanels();
    auto* back = stagesOf(dashboard->tournamentPanel);
    EXPECT_FALSE(dashboard->dashboardMainPanel);
    EXPECT_TRUE(dashboard->tournamentPanel->shown());
    EXPECT_TRUE(back->stageCards[0]->isExpanded);
    EXPECT_FALSE(back->stageCards[1]->isExpanded);
    EXPECT_EQ(row(back, 0, 1)->playText, "Won");
    EXPECT_EQ(row(back, 0, 1)->colour, "green");
    EXPECT_TRUE(row(back, 0, 0)->interactive) << "the other matches stay open";

    // The back button clears the tournament.
    back->back->ResetTournamentVal();
    EXPECT_FALSE(manager->tournament);
    EXPECT_FALSE(manager->isLoaded);
    // Position 0 is the first stage, so "none" has to be -1.
    EXPECT_EQ(manager->curr_level_pos, -1);
    EXPECT_FALSE(back->shown());
}

// A tournament of two stages whose final needs two wins of three.
Tournament twoStages(int id) {
    auto match = [](int m) { return InnerLevel{m, m, "Match " + std::to_string(m), -1, -1, "easy"}; };
    // The members are filled by position, so a change to their order in these types changes what
    // the numbers mean here. The 400 is the prize the test below expects to be paid.
    return Tournament{id, "Cup " + std::to_string(id), "", std::nullopt, 100, 400, id,
                      {Level{1, 1, "Heat", 1, "", {match(1)}}, Level{2, 2, "Final", 2, "", {match(1), match(2), match(3)}}}};
}

// The prize needs two things at once: a saved result for every match of the final, and at least
// two wins among them. In the fourth case matches 1 and 3 are won, which is enough wins, but match
// 2 has no result, so nothing is paid.
TEST_F(TournamentTest, ThePrizeIsPaidOnceExactlyWhenTheLastStageIsWon) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> finalBefore;  // the final's matches saved before
        int lastMatch;                                   // the final's match played now
        bool lastWon;
        std::int64_t paid;
    };
    const Case cases[] = {
        {"completed by a win", {{1, true}, {2, false}}, 3, true, 400},
        {"completed by a lost match with enough wins", {{1, true}, {2, true}}, 3, false, 400},
        {"completed with too few wins", {{1, true}, {2, false}}, 3, false, 0},
        {"a match left in the final", {{1, true}}, 3, true, 0},
        {"the last listed match played first", {}, 3, true, 0},
    };
    auto* manager = TournamentManager::instance();
    auto& session = match::GameSession::instance();
    std::int64_t coins = deviceCoins();
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new id, from 11 to 15, so that rows and paid marks of an earlier case
        // cannot decide a later one.
        manager->tournament = twoStages(++id);
        DataBank::TournamentLevelsDB levels;
        // The heat is stored as won, which leaves the outcome to the final alone.
        levels.addData({id, 1, 1, 2, "1700000000000"});
        for (const auto& [match, won] : c.finalBefore)
            levels.addData({id, 2, match, won ? 2 : 1, "1700000000000"});
        levels.close();
        // Sets by hand what starting the match from its row would set. Match numbers count from 1,
        // so match 3 is found at index 2. The entity carries status 0, and SaveTournamentGame()
        // supplies the result.
        manager->level = manager->tournament->levels[1];
        manager->innerLevel = manager->tournament->levels[1].innerLevel[std::size_t(c.lastMatch - 1)];
        manager->tournamentEntity = DataBank::TournamentLevelEntity{id, 2, c.lastMatch, 0, {}};
        session.tournament->SaveTournamentGame(c.lastWon);

        EXPECT_EQ(session.tournament->IsTournamentWon(), c.paid > 0);
        // The first claim returns the amount and the second has to return 0. The running total
        // goes from 1000 to 1400 and 1800 over the first two cases and then stays there.
        EXPECT_EQ(session.tournament->ClaimTournamentPrize(), c.paid);
        EXPECT_EQ(session.tournament->ClaimTournamentPrize(), 0) << "paid once";
        coins += c.paid;
        expectCoinsEverywhere(coins);
    }

    // The mark outlives the run.
    const Tournament paid = twoStages(12);
    restart();
    TournamentManager::instance()->tournament = paid;
    TournamentManager::instance()->innerLevel = paid.levels[1].innerLevel[2];
    EXPECT_FALSE(match::GameSession::instance().tournament->IsTournamentWon());
}

// A file that cannot be opened reads as empty, so a comparison with the expected bytes also fails
// when the file has gone.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(TournamentTest, ADamagedFileShowsATryAgainToastAndIsLeftAlone) {
    const QString file = profile.filePath("tavu");
    {
        // WriteOnly truncates whatever was there, and the end of the block closes the file before
        // the game reads it. The content has no SQLite header, so SQLite refuses it as a database.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    auto* list = openList();
    EXPECT_EQ(list->cards.size(), 3u) << "the list still shows";
    EXPECT_TRUE(SSTools::Instance()->shown());
    EXPECT_EQ(SSTools::Instance()->message(), "Something went wrong, please try again!");

    list->carousel->JumpTo(0);
    list->OnItemClick();
    EXPECT_FALSE(list->ui_ConfirmAlertPanel);
    // Forces the panel open to show that accepting refuses by itself and does not rely on the
    // click having been stopped earlier.
    list->ui_ConfirmAlertPanel = true;
    list->IsPlayerInTournament();
    EXPECT_FALSE(list->ui_TournamentLevelsPanel->shown());
    // Gives a wrong charge time to show up. Checked at once, the server would still hold 1000 even
    // if a charge were on its way.
    run(0.5);
    expectCoinsEverywhere(1000);
    EXPECT_EQ(readFile(file), QByteArray(4096, 'x')) << "nothing was written over it";
}

TEST_F(TournamentTest, ALockedFileTakesNoFeeAndLosesNoResult) {
    auto* list = openList();
    enter(list, 0);
    stagesOf(list);
    expectCoinsEverywhere(900);

    // Another writer holds the file: entering gives the fee back.
    SQLite::Database other(profile.filePath("tavu").toStdString(), SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes the write lock at once but still lets others read. The click can
    // therefore see that tournament 2 is not entered and ask for confirmation, and only the insert
    // fails. Its fee of 500 must come back, leaving 900 and not 400.
    other.exec("BEGIN IMMEDIATE");
    list->carousel->JumpTo(1);
    list->OnItemClick();
    ASSERT_TRUE(list->ui_ConfirmAlertPanel);
    list->IsPlayerInTournament();
    EXPECT_TRUE(SSTools::Instance()->shown());
    expectCoinsEverywhere(900);

    // A result that cannot be written leaves the match playable.
    auto* manager = TournamentManager::instance();
    manager->tournamentEntity = DataBank::TournamentLevelEntity{1, 1, 1, 0, {}};
    manager->SaveTournamentGame(true);
    // Frees the lock without having changed anything, so every row found from here on was written
    // by the game.
    other.exec("ROLLBACK");
    EXPECT_EQ(rows("tournaments").size(), 1u);
    EXPECT_TRUE(rows("tournament_lvls").empty());
    manager->tournament = list->cards[0]->tournament;
    list->ui_TournamentLevelsPanel->Show();
    auto* stages = stagesOf(list);
    EXPECT_EQ(row(stages, 0, 0)->playText, "Play");
}

TEST_F(TournamentTest, AnEntryInterruptedAfterItsFeeIsFinishedAtTheNextStart) {
    struct Case {
        const char* name;
        bool feeTaken;
        std::size_t rowsAfter;
    };
    // The pending record holds the balance expected once the fee is gone. With 1000 coins held,
    // 900 means the fee was never taken, so no row is added; 1000 matches, so the entry is
    // completed. The order of the cases matters because the file is shared: 0 rows, then 1.
    for (const Case& c : {Case{"fee not taken", false, 0u}, Case{"fee taken", true, 1u}}) {
        SCOPED_TRACE(c.name);
        const std::int64_t coins = deviceCoins();
        const std::int64_t after = c.feeTaken ? coins : coins - 100;
        SaveLoadData::SetString(TournamentManager::ENTRY_PENDING_KEY,
                                nlohmann::json{{"tournament_id", 1}, {"coinsAfter", after}}.dump());
        restart();
        EXPECT_FALSE(SaveLoadData::HasKeyExits(TournamentManager::ENTRY_PENDING_KEY));
        EXPECT_EQ(rows("tournaments").size(), c.rowsAfter);
        EXPECT_EQ(deviceCoins(), coins);
    }
}

TEST_F(TournamentTest, AForfeitedMatchIsNotSavedAndStaysPlayable) {
    auto* list = openList();
    enter(list, 0);
    auto* stages = stagesOf(list);
    row(stages, 0, 0)->PlayGame();
    match::MatchScreen* screen = nullptr;
    ASSERT_TRUE(runUntil([&] {
        // Until the match screen is up, the controller is null or of another type and the cast
        // gives null, so the check on gameScript is not reached. The pointer is kept for the lines
        // below.
        screen = qobject_cast<match::MatchScreen*>(engine->screens().controller());
        return screen && screen->gameScript->isGameReadyToPlay;
    }, 20000));
    EXPECT_EQ(screen->gameScript->gameMode.toStdString(), "tournamentcpu");
    // Ends the match as a forfeit, without a winning move. The splash still appears, but no result
    // is stored, so the match is offered again on the stages.
    screen->movementScript->OpponentWonTheMatch();  // the third time-out
    run(2.0);
    EXPECT_TRUE(screen->gameScript->winSplashScreen);
    EXPECT_TRUE(rows("tournament_lvls").empty());

    auto* dashboard = new shell::DashboardUIManager(engine.get());
    dashboard->SetupInitialPanels();
    auto* back = stagesOf(dashboard->tournamentPanel);
    EXPECT_EQ(row(back, 0, 0)->playText, "Play");
    EXPECT_TRUE(row(back, 0, 0)->interactive);
}

}  // namespace
}  // namespace tavu::tournament

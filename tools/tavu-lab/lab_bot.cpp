// tavu-lab bot: a headless online player. It runs the game's own game manager
// and match controller without a window, against a real tavu-db: signs in as
// a guest, searches in a city, pays the fee once the opponent is shown, plays
// with a policy, and prints one JSON line per match.
#include "tools/tavu-lab/lab_bot.h"

#include "accounts/AuthSession.h"
#include "accounts/PurchaseItemScript.h"
#include "cpu/random_source.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchScreen.h"
#include "match/controller/PlayerMovementScript.h"
#include "match/lab/MatchAutoPlayer.h"
#include "match/session/GameSession.h"
#include "online/DatabaseService.h"
#include "online/GameManager.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Profile.h"
#include "rules/move_rules.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "tools/tavu-lab/lab_options.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <charconv>
#include <fstream>
#include <iostream>
#include <memory>

namespace tavu::lab {

namespace {

// Frames are paced in real time: tick() turns this into a 10 ms timer. At --time-scale 10 one such
// frame advances the game by about 0.1 s, so a larger scale means coarser steps, not more frames.
constexpr double kTickSeconds = 0.01;      // real time between frames
// This limit and the ones below are passed to Runner::until, which measures on the engine clock,
// so their real length shrinks with the scale: 1800 game seconds at scale 10 take about 180 real
// ones.
constexpr double kSearchLimit = 120;       // game seconds for a search to end in a match
constexpr double kMatchLimit = 1800;       // game seconds for a match to end
constexpr double kSettleSeconds = 8;       // after the end: the result splash and its payments
constexpr double kShowOpponentSeconds = 3; // the matchmaking panel's pause

// from_chars stops at the first character it can't use, so comparing `end` with the end of the
// text rejects "3x". Overflow and empty text come back in `ec`, and a number such as -1 parses but
// then fails the `least` test.
int ParseWhole(std::string_view text, const char* name, int least) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < least)
        throw UsageError(std::string("--") + name + " needs a whole number of at least " + std::to_string(least) +
                         ", not '" + std::string(text) + "'");
    return value;
}

// stod throws on text that is no number or is out of range. The catch swallows that, so those
// cases and the failed checks all reach the one UsageError at the end. For "2x" `used` is 1 while
// the size is 2, so it is refused; NaN fails `value > 0`.
double ParseScale(std::string_view text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(std::string(text), &used);
        if (used == text.size() && value > 0 && value <= 1000)
            return value;
    } catch (const std::exception&) {
    }
    throw UsageError("--time-scale needs a number above 0 (at most 1000), not '" + std::string(text) + "'");
}

// The bot's clock: real time times the scale, handed to the engine in frames.
class Runner {
public:
    Runner(engine::Engine& engine, double scale) : engine_(engine), scale_(scale) { clock_.start(); }
    // The wait runs a local event loop, not a sleep, so network replies and Qt timers are handled
    // between frames. The step is the measured time since the last tick, not the nominal 10 ms: at
    // scale 5, a wait that took 12 ms advances the game by 60 ms. Time spent outside tick() is
    // included in the next step.
    void tick() {
        QEventLoop wait;
        QTimer::singleShot(int(kTickSeconds * 1000), &wait, &QEventLoop::quit);
        wait.exec();
        const double real = clock_.nsecsElapsed() / 1e9;
        engine_.advance((real - last_) * scale_);
        last_ = real;
    }
    // Frames until `done`, for at most `gameSeconds` of game time.
    bool until(const std::function<bool()>& done, double gameSeconds, const std::function<void()>& each = {}) {
        // `done` is tested before the limit, so a condition that already holds costs no frame, and
        // one that comes true on the last frame still counts as success. `each` runs before the
        // tick, and no longer runs once `done` is true.
        const double start = engine_.clock().time();
        while (!done()) {
            if (engine_.clock().time() - start > gameSeconds)
                return false;
            if (each)
                each();
            tick();
        }
        return true;
    }

private:
    engine::Engine& engine_;
    double scale_;
    QElapsedTimer clock_;
    double last_ = 0;
};

// Asks the database, not the local wallet, so the figure is what the server holds. The get is
// asynchronous, hence the frames until its callback has run. -1 stands for a failed read, a value
// that is not an integer, or no reply within 30 game seconds.
std::int64_t serverCoins(Runner& run, const std::string& id) {
    std::int64_t coins = -1;
    bool done = false;
    online::DatabaseService::Instance()->root().child("users/" + id + "/coins").get(
        [&](const rtdb::DatabaseError* error, const rtdb::DataSnapshot& s) {
            if (!error && s.value().is_number_integer())
                coins = s.value().get<std::int64_t>();
            done = true;
        });
    run.until([&] { return done; }, 30);
    return coins;
}

// dump() adds the quotes and escapes the content, so the result can be pasted into a JSON line. No
// value gives a bare null, whereas an empty string gives a quoted empty one.
std::string jsonText(const std::optional<std::string>& s) {
    return s ? nlohmann::json(*s).dump() : "null";
}

}  // namespace

// All options are checked before a profile is opened or the server is contacted, so a usage error
// leaves both alone. Besides 0 and 1, the status can be 2, for a --city that can't be found.
int RunBot(Args args, std::ostream& out) {
    const Options options(args, {"server", "profile", "city", "games", "play", "rematch", "quit-after-moves",
                                 "time-scale", "seed", "trace"});
    const std::string server(options.Optional("server").value_or("http://127.0.0.1:9000"));
    if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
        throw UsageError("--server needs an http(s) address, not '" + server + "'");
    const auto profileName = options.Optional("profile");
    if (profileName) {
        const std::string problem = prefs::Profile::validateName(*profileName);
        if (!problem.empty())
            throw UsageError("--profile: " + problem);
    }
    const auto cityOption = options.Optional("city");
    // -1 means that no city was asked for. It can't be typed, because the least accepted value is
    // 0.
    const int cityId = cityOption ? ParseWhole(*cityOption, "city", 0) : -1;
    const int games = ParseWhole(options.Optional("games").value_or("1"), "games", 1);
    const std::string play(options.Optional("play").value_or("random"));
    if (play != "hard" && play != "medium" && play != "easy" && play != "random" && play != "idle")
        throw UsageError("--play is hard, medium, easy, random or idle, not '" + play + "'");
    const std::string_view rematchText = options.Optional("rematch").value_or("no");
    if (rematchText != "yes" && rematchText != "no")
        throw UsageError("--rematch is yes or no, not '" + std::string(rematchText) + "'");
    const bool rematch = rematchText == "yes";
    const auto quitOption = options.Optional("quit-after-moves");
    // -1 switches quitting off; the frame callback tests for a value above 0.
    const int quitAfter = quitOption ? ParseWhole(*quitOption, "quit-after-moves", 1) : -1;
    const double scale = ParseScale(options.Optional("time-scale").value_or("1"));
    const std::uint64_t seed = ParseSeed(options.Optional("seed").value_or("1"));
    // --trace FILE: one line per event with the wall clock in milliseconds
    // ("search", "paired <mode>", "sent <room> <n>", "received <room> <n>"),
    // for load runs that measure pairing and delivery.
    std::unique_ptr<std::ofstream> trace;
    // Append mode keeps the lines of earlier runs when the same file is named again.
    if (auto file = options.Optional("trace")) {
        trace = std::make_unique<std::ofstream>(std::string(*file), std::ios::app);
        if (!*trace)
            throw UsageError("--trace: cannot write '" + std::string(*file) + "'");
    }
    // endl flushes each event, so the trace is complete up to the last one even if the process is
    // killed.
    auto note = [&trace](const std::string& what) {
        if (trace)
            *trace << QDateTime::currentMSecsSinceEpoch() << ' ' << what << std::endl;
    };

    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are locals declared before `app` and thus destroyed after it.
    int argc = 1;
    char name[] = "tavu-lab";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // Qt allows one application object per process, so one that already exists is used.
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));

    // The profile: its own device id, secret and store.
    QTemporaryDir scratch;
    std::string deviceId;
    std::shared_ptr<prefs::IPreferenceStore> preferences;
    // A named profile brings back the same device id, and with it the same account and coins, in
    // later runs. Without one, the id is a new UUID and the preferences live in memory, so each
    // run plays as a new guest.
    if (profileName) {
        auto opened = prefs::Profile::open(prefs::Profile::defaultRoot(), *profileName);
        if (!opened.ok()) {
            std::cerr << "tavu-lab bot: " << opened.error << '\n';
            return 1;
        }
        deviceId = opened.profile->deviceId();
        preferences = std::shared_ptr<prefs::IPreferenceStore>(opened.profile->openPreferenceStore());
    } else {
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        preferences = std::make_shared<prefs::MemoryPreferenceStore>();
    }
    ScopedPreferenceStore store(preferences, deviceId);

    // This one generator serves the new account's avatar, the game manager and the auto player, so
    // an extra draw in one of them shifts what the others get for the same --seed.
    cpu::SeededRandom random(seed);
    auto& session = match::GameSession::instance();
    // The session is a process-wide singleton, so anything left in it is cleared before use.
    session.reset();
    engine::Engine engine;
    match::registerMatchScreens(engine.screens(), QUrl());
    engine.screens().registerScreen(QStringLiteral("DashboardScene"), QUrl());
    Runner run(engine, scale);

    online::DatabaseConfig config;
    config.connection.serverUrl = server;
    // The pointer is not kept: the code below reaches the service through Instance(), so this must
    // come before the first such call.
    new online::DatabaseService(config);
    auto* auth = new accounts::AuthSession(QString::fromStdString(server));
    accounts::UserWallet::Instance();
    auto root = online::DatabaseService::Instance()->root();

    // Sign in, and make the account the first time.
    bool signedIn = false;
    std::string signInError;
    auth->SignInGuest(deviceId, [&](const accounts::AuthSession::Result& r) {
        signedIn = r.ok;
        signInError = r.error;
    });
    // until() counts game time, but the server doesn't speed up with the scale. Multiplying by it
    // keeps the wait at 30 real seconds: at scale 10, 300 game seconds. The second test catches a
    // reply that carried an error.
    if (!run.until([&] { return signedIn || !signInError.empty(); }, 30 * scale) || !signedIn) {
        std::cerr << "tavu-lab bot: sign-in failed: " << signInError << '\n';
        return 1;
    }
    bool accountRead = false;
    std::optional<online::User> user;
    root.child("users/" + deviceId).get([&](const rtdb::DatabaseError*, const rtdb::DataSnapshot& s) {
        if (s.value().is_object())
            user = online::parseRecord<online::User>(s.value());
        accountRead = true;
    });
    run.until([&] { return accountRead; }, 30 * scale);
    if (!user) {
        online::User fresh;
        fresh.id = deviceId;
        fresh.name = "Bot" + deviceId.substr(0, 4);
        fresh.profileImage = std::string();
        fresh.timestamp = std::to_string(session.nowSeconds());
        fresh.avaterId = 101 + int(random.Range(0, 8));
        // With the fallback fee of 600 below, 1000 coins pay for one search and leave 400, too few
        // for a second unless winnings arrive.
        fresh.coins = 1000;
        fresh.cash = 10;
        fresh.loginType = online::L_GUEST;
        bool written = false;
        std::string error;
        root.child("users/" + deviceId).setValue(online::toDictionary(fresh), [&](const rtdb::DatabaseError* e) {
            if (e)
                error = e->message;
            written = true;
        });
        run.until([&] { return written; }, 30 * scale);
        if (!error.empty()) {
            std::cerr << "tavu-lab bot: the account could not be made: " << error << '\n';
            return 1;
        }
        user = fresh;
    }
    SaveLoadData::SetModel(SHA_PREF::USER_MODEL, *user);

    // The operators' settings, as the start-up screen caches them.
    bool settingsRead = false;
    root.child("settings").get([&](const rtdb::DatabaseError*, const rtdb::DataSnapshot& s) {
        if (s.value().is_object())
            SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, online::parseRecord<Settings>(s.value()));
        settingsRead = true;
    });
    run.until([&] { return settingsRead; }, 30 * scale);
    // These values serve when the cached settings are absent or list no matching city. Without
    // --city the first listed city replaces them.
    City city;
    city.id = 101;
    city.entryAmt = 600;
    city.winAmt = 1200;
    city.penaltyAmt = 200;
    if (auto settings = GetCachedSettings()) {
        for (const City& c : settings->city) {
            if (cityId < 0 || c.id == cityId) {
                city = c;
                break;
            }
        }
    }
    // The fallback has id 101, so --city 101 passes even with no settings, while another id must
    // have been found in the list.
    if (cityId >= 0 && city.id != cityId) {
        std::cerr << "tavu-lab bot: no city " << cityId << " in the settings\n";
        return 2;
    }

    auto* gm = online::GameManager::Instance();
    gm->setRandom(&random);
    // Scene changes requested by the manager go to the engine's screen registry; the match screen
    // looked up in the loop below arrives this way.
    gm->setSceneLoader([&engine](const QString& scene) { engine.screens().open(scene); });
    QString startedMode;
    // An empty startedMode means that no match has started. It has to be cleared before each
    // search or rematch, or the wait for the start would pass at once on the previous match's
    // mode.
    QObject::connect(gm, &online::GameManager::matchStarting, [&](const QString& mode) { startedMode = mode; });
    int movesSent = 0, movesReceived = 0;
    // The trace line needs a room in every case, so "-" fills in while there is no player or no
    // room id.
    auto room = [gm] { return gm->player ? gm->player->roomId.value_or("-") : std::string("-"); };
    QObject::connect(gm, &online::GameManager::messageSent, [&](int type) {
        if (type == online::SERVER_CODE_MOVE_MSG)
            note("sent " + room() + " " + std::to_string(++movesSent));
    });
    QObject::connect(gm, &online::GameManager::messageReceived, [&](int type) {
        if (type == online::SERVER_CODE_MOVE_MSG)
            note("received " + room() + " " + std::to_string(++movesReceived));
    });

    match::AutoPlayerOptions players;
    // "idle" is not a policy of the auto player: it is the random policy with an idle chance of
    // 1.0.
    players.p1Policy = play == "idle" ? "random" : play;
    players.idleChance = play == "idle" ? 1.0 : 0.0;
    players.thinkSeconds = 0.8;

    int finished = 0;
    // False only after an agreed rematch; the next round then skips the search, the fee check and
    // the fee payment here.
    bool searchNeeded = true;
    std::int64_t rematchCoinsBefore = 0;
    QObject* previousScreen = nullptr;
    for (int game = 0; game < games; ++game) {
        const std::int64_t coinsBefore =
            searchNeeded ? accounts::UserWallet::Instance()->HeldCoins() : rematchCoinsBefore;
        if (searchNeeded) {
            if (coinsBefore < city.entryAmt) {
                std::cerr << "tavu-lab bot: " << coinsBefore << " coins, the fee is " << city.entryAmt << '\n';
                return 1;
            }
            // Leftovers of the last game are cleared before the search starts. A stale
            // opponentUser would satisfy the wait below immediately, and the fee would be paid
            // with no opponent found.
            startedMode.clear();
            gm->selectedCity = city;
            gm->opponentUser.reset();
            movesSent = movesReceived = 0;
            note("search");
            gm->StartOnlineGameInit();
            // The matchmaking panel: the fee once the opponent is shown, the
            // start released 3 s later.
            if (!run.until([&] { return gm->opponentUser.has_value(); }, kSearchLimit)) {
                std::cerr << "tavu-lab bot: no opponent and no substitute\n";
                return 1;
            }
            note(std::string("paired ") + (gm->isOnlineGameAvailable ? "online" : "onlinecpu"));
            auto* wallet = accounts::UserWallet::Instance();
            // Taken after coinsBefore was read, so the printed figure is the balance before the
            // fee: 1000 held and a fee of 600 prints 1000 and leaves 400.
            wallet->SetCoins(wallet->HeldCoins() - city.entryAmt);
            // A condition that is never true makes until() a plain pause in game time, with frames
            // still running; its false result is expected.
            run.until([] { return false; }, kShowOpponentSeconds);
            gm->isGameReady = true;
        }
        if (!run.until([&] { return !startedMode.isEmpty(); }, kSearchLimit)) {
            std::cerr << "tavu-lab bot: the match did not start\n";
            return 1;
        }
        // After a rematch the finished match's screen can still be current, and the cast below
        // would accept it. Waiting for a different controller avoids playing on the old board.
        run.until([&] { return engine.screens().controller() != previousScreen; }, 5);
        auto* screen = qobject_cast<match::MatchScreen*>(engine.screens().controller());
        previousScreen = screen;
        if (!screen) {
            std::cerr << "tavu-lab bot: no match screen\n";
            return 1;
        }
        match::GameScript& gs = *screen->gameScript;
        const bool online = startedMode == QLatin1String("online");
        bool ended = false, won = false, quit = false;
        std::string by;
        int ownMoves = 0;
        // The destination tells who moved: the bot is P1, so a bead of P1 there is its own move.
        // Opponent moves are not counted.
        QObject::connect(&gs, &match::GameScript::beadMoved, &gs, [&](int, int to) {
            if (gs.players[size_t(to)] == match::Seed::P1)
                ++ownMoves;
        });
        // The cause is worked out from the final state, in order: the winner passes the win test
        // on the board, giving "move"; else P1 won and player 2 has a skip count above 0, giving
        // "left"; else "skips". A P2 win without a winning board is therefore "skips".
        QObject::connect(&gs, &match::GameScript::matchEnded, &gs, [&](bool p1Won) {
            ended = true;
            won = p1Won;
            if (match::Won(gs.players, p1Won ? match::Seed::P1 : match::Seed::P2, gs.p1PrevMoveObj,
                           gs.p2PrevMoveObj))
                by = "move";
            else if (p1Won && screen->gameScript->movementScript->player2SkipCount > 0)
                by = "left";
            else
                by = "skips";
        });
        match::MatchAutoPlayer player(players, random);
        const bool done = run.until([&] { return ended || quit; }, kMatchLimit, [&] {
            // With --quit-after-moves 3 this fires on the first frame callback that sees three own
            // moves, unless the match has already ended. The return keeps the auto player from
            // acting on a stopped game.
            if (quitAfter > 0 && ownMoves >= quitAfter && !ended) {
                quit = true;
                gs.StopGame();
                return;
            }
            player.onFrame(*screen, engine.clock().time());
        });
        if (!done) {
            std::cerr << "tavu-lab bot: the match did not end\n";
            return 1;
        }
        // Placed after the loop so that it overrides whatever a matchEnded from StopGame() may
        // have recorded.
        if (quit) {
            by = "quit";
            won = false;
        }
        // The payments need this time before serverCoins() is called, or coinsAfter could miss
        // them.
        run.until([] { return false; }, kSettleSeconds);
        // Opponent, room and mode are copied before the rematch step, which clears startedMode and
        // may start the next match before this one is printed.
        const std::string opponentId = session.opponentUser.id;
        const std::string roomId = gm->player ? gm->player->roomId.value_or("") : "";
        const std::string mode = startedMode.toStdString();
        const std::int64_t coinsAfter = serverCoins(run, deviceId);

        // The rematch: both flags, as the result panel does.
        searchNeeded = true;
        // A rematch needs an online match played to its end and another game still to play;
        // otherwise the next round searches again.
        if (rematch && online && !quit && game + 1 < games) {
            startedMode.clear();
            gm->WaitingForOpponentReady();
            gm->WaitingForPlayerReady();
            // Both sides have 23 game seconds to agree. On a timeout the offer is cancelled and
            // searchNeeded stays true, so the next round falls back to a search.
            if (run.until([&] { return gm->IfPlayersAreReady(); }, 23)) {
                // Read before the restart call, so that the next line's coinsBefore is not
                // affected by what the restart does to the balance.
                rematchCoinsBefore = accounts::UserWallet::Instance()->HeldCoins();
                movesSent = movesReceived = 0;
                gm->PlayersReadyRestartOnlineGame();
                searchNeeded = false;
            } else {
                gm->CancelRestartOnlineGame();
            }
        }
        // Text values go through the JSON library for escaping, while `result` and `by` are fixed
        // words. A match that was not online prints a null roomId. endl flushes, so a reader on a
        // pipe gets each match as it finishes.
        out << "{\"mode\": " << nlohmann::json(mode).dump()
            << ", \"roomId\": " << (online ? jsonText(roomId) : "null") << ", \"me\": " << jsonText(deviceId)
            << ", \"opponentId\": " << jsonText(opponentId) << ", \"result\": \"" << (won ? "won" : "lost")
            << "\", \"by\": \"" << by << "\", \"moves\": " << ownMoves << ", \"coinsBefore\": " << coinsBefore
            << ", \"coinsAfter\": " << coinsAfter << "}" << std::endl;
        ++finished;
        // After an agreed rematch the restart handles the screens, and opening the dashboard here
        // would interfere with it.
        if (searchNeeded)
            engine.screens().open(QStringLiteral("DashboardScene"));
    }
    // The match screen is left first, then the manager is deleted while the engine and generator
    // it refers to still exist. The last game second lets queued events run before the session is
    // cleared.
    engine.screens().open(QStringLiteral("none"));
    delete gm;
    run.until([] { return false; }, 1);
    session.reset();
    return finished == games ? 0 : 1;
}

}  // namespace tavu::lab

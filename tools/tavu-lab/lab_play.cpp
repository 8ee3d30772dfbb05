/*
 * Plays whole matches on a stepped clock and prints how they ended. RunPlay checks the options
 * before it opens a screen, fills in the shared GameSession, then opens a match screen for each
 * game and advances the engine in fixed frames while a MatchAutoPlayer acts on it. Signals from
 * the match's GameScript count the moves and carry the result; the frame loop reads them to know
 * when to stop, and the tally to sort the game. The random sources are made once and run on
 * through the games, so what one game draws depends on those before it.
 */
#include "tools/tavu-lab/lab_play.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <charconv>
#include <memory>
#include <string>

#include "cpu/random_source.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchScreen.h"
#include "match/lab/MatchAutoPlayer.h"
#include "rules/move_rules.h"
#include "match/session/GameSession.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "shell/store/SaveLoadData.h"
#include "tools/tavu-lab/lab_options.h"

namespace tavu::lab {

namespace {

// In seconds of engine time, not real time: 20 frames make one second, and the limit of 3600
// seconds comes to about 72,000 frames a game.
constexpr double kFrameSeconds = 0.05;
constexpr double kMatchLimitSeconds = 3600;

// Sets only the lower bound; RunPlay adds the upper bound of 1 for --idle itself. stod throws on
// text without a number and on one out of range, and the empty catch lets both fall through to the
// UsageError at the end.
double ParseFraction(std::string_view text, const char* name) {
    try {
        std::size_t used = 0;
        const double value = std::stod(std::string(text), &used);
        // `used` catches trailing text: "0.5s" uses 3 of 4 characters and is refused. NaN fails
        // the comparison with 0.
        if (used == text.size() && value >= 0)
            return value;
    } catch (const std::exception&) {
    }
    throw UsageError(std::string("--") + name + " needs a number of at least 0, not '" + std::string(text) +
                     "'");
}

int ParseCount(std::string_view text, const char* name) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text and a number too large for int both set `ec`. The lower bound of 1 also means
    // that at least one game is played.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1)
        throw UsageError(std::string("--") + name + " needs a whole number of at least 1, not '" +
                         std::string(text) + "'");
    return value;
}

std::string ParsePolicy(std::string_view text) {
    if (text == "random" || text == "perfect")
        return std::string(text);
    return std::string(ParseDifficulty(text));
}

// Seen from P1's side. A game adds to exactly one of the five int counts, so together they equal
// the number of games.
struct Tally {
    int wins = 0, losses = 0, forfeitWins = 0, forfeitLosses = 0, unfinished = 0;
    long moves = 0;
};

}  // namespace

int RunPlay(Args args, std::ostream& out) {
    const Options options(args, {"mode", "difficulty", "p1", "p2", "games", "seed", "player-seed", "idle",
                                 "think", "max-moves", "moves"});
    const std::string_view mode = options.Required("mode");
    if (mode != "cpu" && mode != "2player")
        throw UsageError("--mode is cpu or 2player, not '" + std::string(mode) + "'");
    // Also the fallback for P2's policy: `--mode 2player --difficulty hard` without --p2 has P2
    // play hard. In cpu mode p2Policy keeps its own default.
    const std::string difficulty(ParseDifficulty(options.Optional("difficulty").value_or("easy")));
    match::AutoPlayerOptions players;
    players.p1Policy = ParsePolicy(options.Optional("p1").value_or("random"));
    if (mode == "2player")
        players.p2Policy = ParsePolicy(options.Optional("p2").value_or(difficulty));
    players.idleChance = ParseFraction(options.Optional("idle").value_or("0"), "idle");
    players.thinkSeconds = ParseFraction(options.Optional("think").value_or("0.5"), "think");
    if (players.idleChance > 1)
        throw UsageError("--idle is a chance from 0 to 1");
    const int games = ParseCount(options.Optional("games").value_or("1"), "games");
    const int maxMoves = ParseCount(options.Optional("max-moves").value_or("200"), "max-moves");
    const std::uint64_t seed = ParseSeed(options.Optional("seed").value_or("1"));
    // With --player-seed the driven sides draw from their own source, so the
    // match's draws are those the game makes with TAVU_MATCH_SEED=<seed>.
    const auto playerSeed = options.Optional("player-seed");
    const std::string_view printMoves = options.Optional("moves").value_or("no");
    if (printMoves != "yes" && printMoves != "no")
        throw UsageError("--moves is yes or no, not '" + std::string(printMoves) + "'");

    // QCoreApplication keeps a reference to argc and uses argv for as long as it exists, so these
    // are declared before `app` and destroyed after it.
    int argc = 1;
    char name[] = "tavu-lab";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // Qt allows one application object per process, so one that already exists is used as it is.
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("tavu.*=false"));

    ScopedPreferenceStore store(std::make_shared<prefs::MemoryPreferenceStore>(), "tavu-lab");
    cpu::SeededRandom random(seed);
    cpu::SeededRandom ownPlayerRandom(playerSeed ? ParseSeed(*playerSeed) : 0);
    // Without --player-seed the match and the driven sides share `random`, so a draw by a driven
    // side shifts the draws the match gets next. The source seeded with 0 is then left untouched.
    cpu::RandomSource& playerRandom = playerSeed ? static_cast<cpu::RandomSource&>(ownPlayerRandom) : random;
    auto& session = match::GameSession::instance();
    session.reset();
    // Set after the reset, so these values stand whatever it clears. The session holds a plain
    // pointer to a local here, so it must not be used for drawing once this function has returned.
    session.random = &random;
    session.gameModeDifficulty = difficulty;

    // Declared after the store and the random sources, so it is destroyed before them.
    engine::Engine engine;
    match::registerMatchScreens(engine.screens(), QUrl());
    const QString screenName = QString::fromLatin1(mode == "cpu" ? "ComputerScene" : "OfflineScene");

    Tally tally;
    for (int game = 0; game < games; ++game) {
        engine.screens().open(screenName);
        engine.advance(kFrameSeconds);
        auto* screen = qobject_cast<match::MatchScreen*>(engine.screens().controller());
        match::GameScript& gs = *screen->gameScript;
        // The signal handlers write these by reference while a frame advances, and the loop below
        // reads them between frames.
        bool ended = false, p1Won = false, byMove = false;
        int moves = 0;
        std::string line;
        QObject::connect(&gs, &match::GameScript::beadMoved, [&](int from, int to) {
            ++moves;
            // Sent once the board holds the move: the bead on `to` is the mover's.
            line += (line.empty() ? "P" : " P") + std::to_string(int(gs.players[size_t(to)])) + ":" +
                    std::to_string(from) + "-" + std::to_string(to);
        });
        // `won` tells whether P1 won, not how. The rules are therefore asked again about the final
        // board: if they give the winner a win, a move ended the match, otherwise it counts as a
        // forfeit. When `won` is false and the board shows no win for P2, the game goes to
        // forfeitLosses.
        QObject::connect(&gs, &match::GameScript::matchEnded, [&](bool won) {
            ended = true;
            p1Won = won;
            byMove = match::Won(gs.players, won ? match::Seed::P1 : match::Seed::P2, gs.p1PrevMoveObj,
                                gs.p2PrevMoveObj);
        });
        match::MatchAutoPlayer player(players, playerRandom);
        // Stops at whichever comes first: a result, the move cap or the time limit. The player
        // acts before each frame, so the frame that follows can carry out its move. With
        // --max-moves 200 the loop ends after the frame that brings the 200th move; unless that
        // frame also ended the match, the game is unfinished.
        for (double t = 0; !ended && moves < maxMoves && t < kMatchLimitSeconds; t += kFrameSeconds) {
            player.onFrame(*screen, engine.clock().time());
            engine.advance(kFrameSeconds);
        }
        // Unfinished games count here too, so they weigh in the average: games of 10 and 200 moves
        // give 105.
        tally.moves += moves;
        if (printMoves == "yes")
            out << "game " << game + 1 << " "
                << (!ended  ? "unfinished"
                    : p1Won ? "won"
                            : "lost")
                << ": " << line << "\n";
        if (!ended)
            ++tally.unfinished;
        else if (byMove)
            ++(p1Won ? tally.wins : tally.losses);
        else
            ++(p1Won ? tally.forfeitWins : tally.forfeitLosses);
    }
    // Leaves the match screen before the session it played with is reset.
    engine.screens().open(QStringLiteral("none"));
    session.reset();

    // "forfeits" are those P1 lost by, "opponent forfeits" those P1 won by.
    out << "games " << games << "\n"
        << "wins " << tally.wins << "\n"
        << "losses " << tally.losses << "\n"
        << "forfeits " << tally.forfeitLosses << "\n"
        << "opponent forfeits " << tally.forfeitWins << "\n"
        << "unfinished " << tally.unfinished << "\n"
        << "average moves " << (games ? double(tally.moves) / games : 0.0) << "\n";
    return 0;
}

}  // namespace tavu::lab

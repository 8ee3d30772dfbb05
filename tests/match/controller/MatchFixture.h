/*
 * Runs a match screen without a window or real time: tests open a screen, step the engine in fixed
 * frames, drag beads through the board input and read the state back from the screen's components.
 * The fixture resets the shared GameSession before and after each test and gives it the seeded
 * draws and a wall clock set by hand. Test doubles for messaging and tournaments are put into the
 * session by the tests that need them. Values a component reads at its start must be in the
 * session before open(), and the component accessors work only while a match screen is current.
 */
#pragma once
// A match screen on the engine's test clock: the real screens, components
// and board input, a store in memory, the real language tables, seeded draws
// and test doubles for the outside services.

#include "cpu/random_source.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/CPUAlgorithmScript.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchScreen.h"
#include "match/controller/PlayerMovementScript.h"
#include "match/input/DragAndDrop.h"
#include "match/result/WinnerScript.h"
#include "rules/board_text.h"
#include "match/session/GameSession.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/localization/LanguageManager.h"
#include "shell/store/SaveLoadData.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavu::match::testing {

// A frame is 0.02 s, so one second takes 50 frames. Tests allow for a frame or two where they
// compare times.
inline constexpr double kFrame = 1.0 / 50.0;

// The game manager's messaging, recorded.
class FakeMessaging : public IGameMessaging {
public:
    // Null until a screen registers itself. Tests speak as the server or the opponent by calling
    // this object directly. Removing the listener is only counted and does not clear the pointer.
    IOnlineCallBack* receiver = nullptr;
    std::vector<Beed> sentMoves;
    int skipMessages = 0;
    int opponentLeft = 0;
    int removed = 0;
    int quits = 0;
    void GetGameMessageListener(IOnlineCallBack* r) override { receiver = r; }
    void RemoveGetGameMessageListener() override { ++removed; }
    void SendMoveMessage(Beed move) override { sentMoves.push_back(move); }
    void SendTimerCompleteSkipMsg() override { ++skipMessages; }
    void OpponentLeftTheMatch() override { ++opponentLeft; }
    void OnlineGameQuit() override { ++quits; }
};

class FakeTournament : public ITournamentManager {
public:
    bool current = true;
    bool lastMatch = false;
    std::int64_t prize = 5000;
    std::vector<bool> saved;
    bool HasCurrentTournament() const override { return current; }
    void SaveTournamentGame(bool isWon) override { saved.push_back(isWon); }
    bool IsTournamentWon() const override { return lastMatch; }
    std::int64_t winPrize() const override { return prize; }
    // Pays at most once: the first claim clears lastMatch, so IsTournamentWon turns false and a
    // second claim returns 0. With 1000 coins in the wallet and the default prize, the first claim
    // leaves 6000.
    std::int64_t ClaimTournamentPrize() override {
        if (!lastMatch)
            return 0;
        lastMatch = false;
        if (auto* wallet = GameSession::instance().wallet())
            wallet->SetCoins(wallet->HeldCoins() + prize);
        return prize;
    }
};

class MatchFixture : public ::testing::Test {
protected:
    MatchFixture()
        : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "device-test"), random_(seed()) {
        // The session is a single shared object, so anything an earlier test left in it is cleared
        // before the new values go in.
        GameSession::instance().reset();
        GameSession::instance().random = &random_;
        // The lambda reads the member through this, so it may be used only while the fixture
        // lives; the destructor resets the session again.
        GameSession::instance().wallClockSeconds = [this] { return wallClock; };
        if (!MLS::LanguageManager::instance())
            new MLS::LanguageManager(engine.servicesRoot());
        registerMatchScreens(engine.screens(), QUrl());
        engine.screens().registerScreen(QStringLiteral("DashboardScene"), QUrl());
    }
    ~MatchFixture() override {
        GameSession::instance().reset();
        // Objects given to deleteLater() wait for an event loop, which the tests do not run.
        // Sending the events here deletes them while the engine still exists, since members are
        // destroyed only after this body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    virtual std::uint64_t seed() const { return 7; }

    GameSession& session() { return GameSession::instance(); }

    // Opens a match screen and runs its first frame.
    void open(const char* screenName) {
        engine.screens().open(QString::fromLatin1(screenName));
        engine.advance(kFrame);  // the screen is created at the end of this frame
        engine.advance(kFrame);  // its components start
    }
    // The cast gives null when another screen is current, such as the dashboard or the review, so
    // call this only on a match screen. Do not keep the reference over a restart, which builds a
    // new screen.
    MatchScreen& screen() { return *qobject_cast<MatchScreen*>(engine.screens().controller()); }
    GameScript& game() { return *screen().gameScript; }
    PlayerMovementScript& movement() { return *screen().movementScript; }
    WinnerScript& winner() { return *screen().winnerScript; }

    void run(double seconds) { engine.runFor(seconds, kFrame); }
    // Runs until `done` holds; false if it did not within `limit` seconds.
    template <class F>
    bool runUntil(F done, double limit = 120) {
        // The condition is tested before each frame, so one that already holds costs no engine
        // time. The last check after the loop covers the frame that used up the limit.
        for (double t = 0; t < limit; t += kFrame) {
            if (done())
                return true;
            engine.advance(kFrame);
        }
        return done();
    }
    // Returns at once if that side is already on turn and play has begun. Turn alone is not
    // enough, as the match must also have left the toss.
    bool untilTurn(int turn, double limit = 60) {
        return runUntil([&] { return game().Turn == turn && game().isGameReadyToPlay; }, limit);
    }

    // A drag through the board input, from point to point; true when committed.
    bool drag(int from, int to) {
        // Builds the object name by which beads are found, such as P1_7, from the side on turn.
        // The bead must therefore stand on the given point and belong to that side.
        const QString name = QStringLiteral("P%1_%2").arg(game().Turn == 2 ? 2 : 1).arg(from);
        if (!screen().beginDrag(name))
            return false;
        // The drop itself gives no result here, so success is read from the board: a refused drop
        // leaves the text unchanged. No frame runs during the drag, so neither the clock nor the
        // computer can alter the board in between.
        const std::string before = BoardText(game().players);
        screen().moveDrag(game().allSpawnsPos[to]->position());
        screen().dropOn(to);
        screen().endDrag();
        return BoardText(game().players) != before;
    }
    std::string board() { return BoardText(game().players); }
    void setBoard(const char* text, int turn) {
        // The text must be a valid board, as the parse result is used unchecked, and it must not
        // hold more beads of a side than the screen has. The last moves of both sides stay as they
        // were.
        game().players = *ParseBoardText(text);
        // Beads follow the board: rename them in point order.
        int p1 = 0, p2 = 0;
        QList<BeadView*> ones, twos;
        for (BeadView* bead : game().beadObjs)
            (bead->seed() == Seed::P1 ? ones : twos).append(bead);
        for (int i = 0; i < kPointCount; ++i) {
            const Seed s = game().players[size_t(i)];
            if (s == Seed::EMPTY)
                continue;
            // Hands out each side's beads in point order. The bead and its cell are both updated,
            // because later drags find the bead by its new name.
            BeadView* bead = s == Seed::P1 ? ones[p1++] : twos[p2++];
            bead->setPoint(i);
            screen().cellOf(i)->PlaceItem(screen().itemOf(bead));
        }
        game().Turn = turn;
    }

    // Does not advance with the engine clock; a test that needs time to pass outside the app adds
    // the seconds itself.
    std::int64_t wallClock = 1'700'000'000;
    engine::Engine engine;

private:
    // Puts an in-memory preference store in place for the length of the test, so coins and names
    // are not written to the user's settings.
    ScopedPreferenceStore store_;

protected:
    cpu::SeededRandom random_;
};

}  // namespace tavu::match::testing

// The four lesson screens on the engine's test clock: the real screen
// objects, board input, hints and language tables, a store in memory.

#include "LogCapture.h"

#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/localization/LanguageManager.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "tutorial/GUIManager.h"
#include "tutorial/TDragAndDrop.h"
#include "tutorial/TutorialScreen.h"
#include "tutorial/TutorialScript.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <string>

namespace tavu::tutorial {
namespace {

// A fixed step of 20 ms makes the timing repeatable: run(1.9) is 95 frames however fast the
// machine is.
constexpr double kFrame = 1.0 / 50.0;

// Drives the lesson screens frame by frame and acts on them as the player would: open() brings a
// lesson up, drag() goes through the board input, and the other helpers read back the board, the
// bead positions and the message. Time passes only when a test advances the engine.
class TutorialTest : public ::testing::Test {
protected:
    TutorialTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "device-test") {
        // text() reads through the single instance, so one has to exist before a lesson is opened;
        // an instance that is already there is kept.
        if (!MLS::LanguageManager::instance())
            new MLS::LanguageManager(engine.servicesRoot());
        registerTutorialScreens(engine.screens(), QUrl());
        // skip(), done() and the destructor all lead to this screen, so it needs a registration
        // even though no page is loaded for it.
        engine.screens().registerScreen(QStringLiteral("DashboardScene"), QUrl());
    }
    ~TutorialTest() override {
        // Replaces the lesson screen while the store and the log still exist. The change happens
        // at the end of a frame, and deferred deletions wait for an event loop that does not run
        // here, so they are sent by hand.
        engine.screens().open(QStringLiteral("DashboardScene"));
        engine.advance(kFrame);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void open(int lesson) {
        engine.screens().open(TutorialScreen::ScreenName(lesson));
        engine.advance(kFrame);  // the screen is made at the end of this frame
        engine.advance(kFrame);  // its components start
    }
    // Only valid while a lesson is open. On the dashboard the cast gives null, and this would
    // dereference it; script() depends on it too.
    TutorialScreen& screen() { return *qobject_cast<TutorialScreen*>(engine.screens().controller()); }
    TutorialScript& script() { return *screen().script; }
    void run(double seconds) { engine.runFor(seconds, kFrame); }

    // The board as text, '.' '1' '2' for points 0..8.
    std::string board() {
        std::string text;
        for (auto seed : script().players)
            text += seed == TutorialScript::Seed::EMPTY ? '.' : seed == TutorialScript::Seed::P1 ? '1' : '2';
        return text;
    }
    // A drag from point to point through the board input; true when it lifted.
    bool drag(int from, int to) {
        // A bead is named after the point it stands on, so the one moved from 6 to 3 is P1_3
        // afterwards. A refused drop still returns true, since the bead was lifted; whether the
        // move counted has to be read from board().
        if (!screen().beginDrag(QStringLiteral("P1_%1").arg(from)))
            return false;
        screen().moveDrag(script().allSpawnsPos[to]->position());
        screen().dropOn(to);
        screen().endDrag();
        return true;
    }
    QPointF beadAt(const QString& name) { return script().findBead(name)->position(); }
    QPointF pointAt(int point) { return script().allSpawnsPos[point]->position(); }
    QString text(const char* key) { return MLS::LanguageManager::instance()->getString(QString::fromLatin1(key), QString()); }
    // Compares with the language table instead of fixed words, so the check holds in any language.
    // A hidden label does not count, even with the right text.
    bool messageShows(const char* key) {
        return script().p1ErrorObj->visible() && script().p1ErrorObj->text() == text(key);
    }

    engine::Engine engine;
    testing::LogCapture log;

private:
    // Declared last, so it is destroyed first, before the log and the engine. That is why the
    // destructor has to close the lesson itself.
    ScopedPreferenceStore store_;
};

// The expected start of one lesson: nine characters for the points 0 to 8, the previous move of
// each side as from and to, and the turn, where 1 lets the player move and 0 does not.
struct LessonStart {
    int lesson;
    const char* board;
    Beed p1Prev, p2Prev;
    int turn;
};

class LessonStartTest : public TutorialTest, public ::testing::WithParamInterface<LessonStart> {};

TEST_P(LessonStartTest, SetsThePositionPreviousMovesAndTurn) {
    const LessonStart& c = GetParam();
    open(c.lesson);
    EXPECT_EQ(engine.screens().currentName(), QStringLiteral("TutorialScene%1").arg(c.lesson));
    EXPECT_EQ(screen().tag(), QStringLiteral("TUTORIAL"));
    EXPECT_EQ(board(), c.board);
    EXPECT_EQ(script().p1PrevMoveObj, c.p1Prev);
    EXPECT_EQ(script().p2PrevMoveObj, c.p2Prev);
    EXPECT_EQ(script().Turn, c.turn);
    // Every bead object stands on its point and carries its name.
    for (int i = 0; i < 9; ++i) {
        // In lesson 2 the board is 22.12..11, so index 3 holds '1' and the bead expected on point
        // 3 is P1_3.
        const char side = c.board[i];
        if (side == '.')
            continue;
        const QString name = QStringLiteral("P%1_%2").arg(QChar::fromLatin1(side)).arg(i);
        ASSERT_NE(script().findBead(name), nullptr) << name.toStdString();
        EXPECT_EQ(beadAt(name), pointAt(i));
    }
    EXPECT_TRUE(script().handIconObj->visible());
    EXPECT_FALSE(script().stepDone());
    EXPECT_TRUE(screen().lessonPanel->visible());
    EXPECT_FALSE(script().tutorialEndPanel->visible());
}

// The previous moves agree with the boards: in lesson 2, P1 went from 6 to 3 and P2 from 2 to 4,
// and both beads stand on their targets. That lesson starts with turn 0 because it only
// demonstrates.
INSTANTIATE_TEST_SUITE_P(Lessons, LessonStartTest,
                         ::testing::Values(LessonStart{1, "222...111", match::kNoMove, match::kNoMove, 1},
                                           LessonStart{2, "22.12..11", Beed(6, 3), Beed(2, 4), 0},
                                           LessonStart{3, "22211...1", match::kNoMove, match::kNoMove, 1},
                                           LessonStart{4, "2.1..2121", Beed(1, 2), Beed(4, 5), 1}));

class LessonOneMoveTest : public TutorialTest, public ::testing::WithParamInterface<int> {};

TEST_P(LessonOneMoveTest, EitherShownMoveIsAcceptedAndEndsTheStep) {
    open(1);
    // The move is made in the middle of the hint's slide, since a player need not wait for it to
    // end.
    run(1.0);  // the hint is sliding
    const int to = GetParam();
    ASSERT_TRUE(drag(6, to));
    EXPECT_EQ(board(), to == 3 ? "2221...11" : "222.1..11");
    EXPECT_NE(script().findBead(QStringLiteral("P1_%1").arg(to)), nullptr);
    EXPECT_EQ(beadAt(QStringLiteral("P1_%1").arg(to)), pointAt(to));
    EXPECT_EQ(script().p1PrevMoveObj, Beed(6, to));
    EXPECT_EQ(script().Turn, 0);
    EXPECT_TRUE(log.contains(QtInfoMsg, "Player Bead Moved!!"));
    EXPECT_TRUE(script().stepDone());
    EXPECT_FALSE(script().handIconObj->visible());
    // The hint's loop is over, and no bead can be lifted any more.
    const QPointF hintStops = script().findHintBead(QStringLiteral("P1_MOVE6"))->position();
    const int loops = script().hintLoops();
    run(5.0);
    EXPECT_EQ(script().findHintBead(QStringLiteral("P1_MOVE6"))->position(), hintStops);
    EXPECT_EQ(script().hintLoops(), loops);
    EXPECT_FALSE(screen().beginDrag(QStringLiteral("P1_7")));
}

INSTANTIATE_TEST_SUITE_P(Lesson1, LessonOneMoveTest, ::testing::Values(3, 4));

TEST_F(TutorialTest, OccupiedPointShowsTheInvalidMoveMessageForTwoSeconds) {
    open(1);
    ASSERT_TRUE(drag(6, 7));
    EXPECT_EQ(board(), "222...111");
    EXPECT_EQ(beadAt(QStringLiteral("P1_6")), pointAt(6));
    EXPECT_TRUE(script().findBead(QStringLiteral("P1_6"))->visible());
    EXPECT_TRUE(messageShows("INVALID_MOVE_MSG"));
    // The two waits sit on either side of the limit: at 1.9 s the message is still there, at 2.1 s
    // it has gone.
    run(1.9);
    EXPECT_TRUE(script().p1ErrorObj->visible());
    run(0.2);
    EXPECT_FALSE(script().p1ErrorObj->visible());
    EXPECT_EQ(script().Turn, 1);  // the player may still move
    EXPECT_TRUE(drag(6, 3));
    EXPECT_EQ(script().Turn, 0);
}

TEST_F(TutorialTest, OwnPointLogsAndShowsNothing) {
    // Lesson 2 is left out because it refuses each move with a different message. The starting
    // point differs because point 6 is empty in lesson 3, while 8 holds a P1 bead in both 3 and 4.
    for (int lesson : {1, 3, 4}) {
        open(lesson);
        const int from = lesson == 1 ? 6 : 8;
        EXPECT_FALSE(script().PlayerMove(from, from));
        EXPECT_TRUE(log.contains(QtInfoMsg, "Invalid move.!!"));
        EXPECT_FALSE(script().p1ErrorObj->visible()) << lesson;
        EXPECT_EQ(script().Turn, 1);
    }
}

TEST_F(TutorialTest, LessonTwoLiftsNothingAndRepeatsItsDemonstration) {
    open(2);
    EXPECT_FALSE(screen().beginDrag(QStringLiteral("P1_3")));
    EXPECT_FALSE(screen().beginDrag(QStringLiteral("P1_7")));
    EXPECT_FALSE(script().PlayerMove(3, 4));
    EXPECT_TRUE(log.contains(QtInfoMsg, "This move is not allowed"));
    EXPECT_FALSE(script().stepDone());

    // 0.5 s wait, 1.5 s slide to 6: the message shows as the hand hides.
    run(2.1);
    EXPECT_TRUE(messageShows("PREVIOUS_MOVE_MSG"));
    EXPECT_FALSE(script().handIconObj->visible());
    run(0.6);  // slid back to 3 in 0.5 s
    EXPECT_EQ(beadAt(QStringLiteral("P1_3")), pointAt(3));
    EXPECT_TRUE(script().handIconObj->visible());
    EXPECT_EQ(script().hintLoops(), 1);
    EXPECT_TRUE(script().stepDone());  // one demonstration opens the way on
    run(1.0);
    EXPECT_FALSE(script().p1ErrorObj->visible());
    // The first loop ends at 2.5 s and the pause at 3.5 s, so the second loop ends at about 6 s.
    // The clock now stands at 6.7 s, well before a third could finish.
    run(3.0);  // 1 s pause, then the next loop
    EXPECT_EQ(script().hintLoops(), 2);
    EXPECT_TRUE(log.contains(QtInfoMsg, "Bead prev move anim completed!"));
    EXPECT_EQ(board(), "22.12..11");  // the demonstration never touches the board
}

TEST_F(TutorialTest, LessonThreeWinsByBlockingAndRefusesAMoveThatDoesNot) {
    open(3);
    // Moving 4 to 5 empties point 4, which P2 can then reach from its row. Moving 8 to 5 instead
    // fills 3, 4 and 5, and the row of P2 on 0, 1 and 2 is shut in.
    ASSERT_TRUE(drag(4, 5));  // legal, but P2 can still move
    EXPECT_EQ(board(), "22211...1");
    EXPECT_EQ(beadAt(QStringLiteral("P1_4")), pointAt(4));
    EXPECT_TRUE(messageShows("NOT_WINNING_MOVE_MSG"));
    EXPECT_TRUE(script().handIconObj->visible());
    const int loops = script().hintLoops();
    run(4.0);
    EXPECT_GT(script().hintLoops(), loops);  // the hint keeps looping
    EXPECT_FALSE(script().p1ErrorObj->visible());

    ASSERT_TRUE(drag(8, 5));
    EXPECT_EQ(board(), "222111...");
    EXPECT_EQ(script().Turn, 0);
    EXPECT_TRUE(script().stepDone());
    // Stops in the middle of the pulse, while the beads are still enlarged, and takes the largest
    // scale among the P1 beads.
    run(0.4);
    double grown = 0;
    for (BeadView* bead : script().beadObjs)
        if (bead->tag() == QLatin1String("P1"))
            grown = std::max(grown, bead->scale());
    EXPECT_GT(grown, 1.1);  // the win pulse
    // Lesson 4 shows its end panel about 1.5 s after the win, so by now it would be visible if
    // this lesson had one.
    run(2.0);
    EXPECT_FALSE(script().tutorialEndPanel->visible());
}

TEST_F(TutorialTest, LessonFourEndsWithThePanelAfterTheDiagonal) {
    open(4);
    // The start position records P1's last move as 1 to 2, so 2 to 1 would take it back. drag() is
    // true for all three attempts because each bead can be lifted, and the unchanged board shows
    // the refusals.
    ASSERT_TRUE(drag(2, 1));  // the way back of P1's last move: refused silently
    ASSERT_TRUE(drag(8, 7));  // occupied: silently
    ASSERT_TRUE(drag(6, 3));  // legal but no win
    EXPECT_EQ(board(), "2.1..2121");
    EXPECT_TRUE(messageShows("NOT_WINNING_MOVE_MSG"));
    // Lets the message run out first; otherwise the silent refusal that follows could not be told
    // from a message still showing.
    run(2.1);
    ASSERT_TRUE(drag(2, 1));
    EXPECT_FALSE(script().p1ErrorObj->visible());

    // P1 now holds 2, 4 and 6, the diagonal that wins. The panel comes between 1.4 s and 1.6 s
    // later.
    ASSERT_TRUE(drag(8, 4));
    EXPECT_EQ(board(), "2.1.1212.");
    EXPECT_FALSE(script().tutorialEndPanel->visible());
    run(1.4);
    EXPECT_FALSE(script().tutorialEndPanel->visible());
    run(0.2);
    EXPECT_TRUE(script().tutorialEndPanel->visible());
    EXPECT_FALSE(screen().lessonPanel->visible());
    EXPECT_EQ(screen().gui->currentPage(), 1);
    EXPECT_FALSE(screen().hasNextLesson());
}

TEST_F(TutorialTest, LessonsChainToTheDashboard) {
    open(1);
    // next() only asks for the change; the new screen is there after the following frame. Going on
    // from lesson to lesson does not mark the tutorial as shown, while skip() does.
    screen().next();
    engine.advance(kFrame);
    EXPECT_EQ(engine.screens().currentName(), QStringLiteral("TutorialScene2"));
    screen().next();
    engine.advance(kFrame);
    EXPECT_EQ(engine.screens().currentName(), QStringLiteral("TutorialScene3"));
    EXPECT_FALSE(SaveLoadData::GetBoolean(SHA_PREF::IS_TUTORIAL_SHOWN));
    screen().skip();
    engine.advance(kFrame);
    EXPECT_EQ(engine.screens().currentName(), QStringLiteral("DashboardScene"));
    EXPECT_TRUE(SaveLoadData::GetBoolean(SHA_PREF::IS_TUTORIAL_SHOWN));

    // Starts again from lesson 1 although the tutorial is already marked as shown.
    TutorialScreen::StartLessons(engine.screens());
    engine.advance(kFrame);
    EXPECT_EQ(engine.screens().currentName(), QStringLiteral("TutorialScene1"));
    open(4);
    screen().done();
    engine.advance(kFrame);
    EXPECT_EQ(engine.screens().currentName(), QStringLiteral("DashboardScene"));
}

TEST_F(TutorialTest, NoLessonRefusesEveryDrop) {
    // Built directly with lesson number 0, without being opened through the engine's screens. The
    // drop from 6 to 3 is one lesson 1 accepts, so the refusal comes from the missing lesson and
    // not from the move.
    TutorialScreen lessonless(0);
    EXPECT_FALSE(lessonless.script->PlayerMove(6, 3));
    EXPECT_TRUE(log.contains(QtInfoMsg, "Please specify tutorial => 0"));
}

}  // namespace
}  // namespace tavu::tutorial

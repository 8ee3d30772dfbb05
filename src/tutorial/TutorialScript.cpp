/*
 * Plays one lesson from a table of staged positions. start() lays out the board, then launches a
 * coroutine that slides a bead, with the hand on it, to show the move. A drop comes in through
 * PlayerMove and must pass the turn check and the lesson's own rules before the board, the bead or
 * Turn changes; a refusal at most shows a timed message. Hints, messages and the win pulse run as
 * tasks beside the input, and the first two keep their task ids so that they can be stopped
 * midway. The points and beads have to be in their lists before start() runs.
 */
#include "tutorial/TutorialScript.h"

#include "engine/Engine.h"
#include "match/controller/GameScript.h"
#include "match/session/GameSession.h"
#include "rules/move_rules.h"
#include "tutorial/GUIManager.h"
#include "tutorial/TutorialScreen.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTutorial, "tavu.tutorial")

namespace tavu::tutorial {

namespace {

constexpr double kHintStartSeconds = 0.5;
constexpr double kSlideSeconds = 1.5;
constexpr double kSlideBackSeconds = 0.5;
constexpr double kRefusalSeconds = 2.0;
constexpr double kLesson2MessageSeconds = 1.5;
constexpr double kEndPanelSeconds = 1.5;
constexpr int kEndPage = 1;  // the GUIManager page of the end panel

using Seed = TutorialScript::Seed;

// One lesson's staged position.
struct Lesson {
    // Points held by each side; setUpLesson leaves the others EMPTY.
    std::array<int, 3> p2;
    std::array<int, 3> p1;
    Beed p1Prev;
    Beed p2Prev;
    // Copied to Turn. Only 1 lets a drop through, so lesson 2, with 0, refuses all drops and is
    // just watched.
    int turn;
    const char* hintBead;  // null: the lesson moves a real bead
    // Also set when hintBead is null: in lesson 2 the 3 names the real bead, "P1_3".
    int hintFrom;
};

// Row n - 1 belongs to lesson n. In lesson 4 P1 holds 2, 6 and 8, so the hinted move from 8 to 4
// gives 2, 4, 6, a diagonal. In lesson 2 P1's previous move is 6 to 3, which makes 3 to 6 the way
// back that the hint demonstrates.
constexpr std::array<Lesson, 4> kLessons{{
    {{0, 1, 2}, {6, 7, 8}, match::kNoMove, match::kNoMove, 1, "P1_MOVE6", 6},
    {{0, 1, 4}, {3, 7, 8}, Beed(6, 3), Beed(2, 4), 0, nullptr, 3},
    {{0, 1, 2}, {3, 4, 8}, match::kNoMove, match::kNoMove, 1, "P1_MOVE8", 8},
    {{0, 5, 7}, {2, 6, 8}, Beed(1, 2), Beed(4, 5), 1, "P1_MOVE8", 8},
}};

QString Text(const char* key) {
    return match::Localised(key, QString());
}

void Log(const QString& line) {
    qCInfo(lcTutorial).noquote() << line;
}

}  // namespace

TutorialScript::TutorialScript(int tutorial_, TutorialScreen* screen)
    : Component(screen),
      p1ErrorObj(new Sprite(this)),
      p2ErrorObj(new Sprite(this)),
      tutorial(tutorial_),
      tutorialEndPanel(new Sprite(this)),
      handIconObj(new Sprite(this)),
      screen_(screen) {
    setObjectName(QStringLiteral("TutorialScript"));
    p1ErrorObj->setObjectName(QStringLiteral("p1ErrorObj"));
    p2ErrorObj->setObjectName(QStringLiteral("p2ErrorObj"));
    tutorialEndPanel->setObjectName(QStringLiteral("tutorialEndPanel"));
    handIconObj->setObjectName(QStringLiteral("handIconObj"));
    for (Sprite* panel : {p1ErrorObj, p2ErrorObj, tutorialEndPanel})
        panel->setVisible(false);
    // Other lesson numbers get no hint from startHint, so the hand would have nothing to follow.
    handIconObj->setVisible(tutorial >= 1 && tutorial <= 4);
}

// `point` must be an index into allSpawnsPos, which has to be filled by then.
QPointF TutorialScript::pointPosition(int point) const {
    return allSpawnsPos[point]->position();
}

BeadView* TutorialScript::findBead(const QString& name) const {
    for (BeadView* bead : beadObjs)
        if (bead->objectName() == name)
            return bead;
    return nullptr;
}

Sprite* TutorialScript::findHintBead(const QString& name) const {
    for (Sprite* bead : hintBeadObjs)
        if (bead->objectName() == name)
            return bead;
    return nullptr;
}

const char* TutorialScript::HintBeadName(int lesson) {
    return lesson >= 1 && lesson <= 4 ? kLessons[size_t(lesson - 1)].hintBead : nullptr;
}

// Asks HintBeadName first, so lesson 2 gives -1 although its row holds a hintFrom of 3.
int TutorialScript::HintBeadPoint(int lesson) {
    return HintBeadName(lesson) ? kLessons[size_t(lesson - 1)].hintFrom : -1;
}

// The position comes first: it also chooses the bead the hand follows.
void TutorialScript::start() {
    setUpLesson();
    startHint(kHintStartSeconds);
}

void TutorialScript::update(double) {
    // The hand rests on the bead the hint moves.
    if (auto* sprite = qobject_cast<Sprite*>(handFollows_))
        handIconObj->setPosition(sprite->position());
}

// For a lesson outside 1..4 this leaves an empty board and returns before `changed` is emitted.
void TutorialScript::setUpLesson() {
    players.fill(Seed::EMPTY);
    if (tutorial < 1 || tutorial > 4)
        return;
    const Lesson& lesson = kLessons[size_t(tutorial - 1)];
    for (int p : lesson.p2)
        players[size_t(p)] = Seed::P2;
    for (int p : lesson.p1)
        players[size_t(p)] = Seed::P1;
    p1PrevMoveObj = lesson.p1Prev;
    p2PrevMoveObj = lesson.p2Prev;
    Turn = lesson.turn;
    // The cast gives both branches one pointer type, since the hand may follow either a hint bead
    // or a real one.
    handFollows_ = lesson.hintBead ? static_cast<QObject*>(findHintBead(QLatin1String(lesson.hintBead)))
                                   : findBead(QStringLiteral("P1_%1").arg(lesson.hintFrom));
    // Puts the hand on its bead now, not one frame later.
    update(0);
    emit changed();
}

void TutorialScript::startHint(double waitTime) {
    using Hint = engine::Task (TutorialScript::*)(double);
    // Same order as the lessons: entry 0 is lesson 1. The task id is kept because stopHint needs
    // it to end the loop.
    static constexpr std::array<Hint, 4> kHints{
        &TutorialScript::BeadMoveHandAnimation1, &TutorialScript::BeadMoveHandAnimation2,
        &TutorialScript::BeadMoveHandAnimation3, &TutorialScript::BeadMoveHandAnimation4};
    if (tutorial >= 1 && tutorial <= 4)
        hintTask_ = startTask((this->*kHints[size_t(tutorial - 1)])(waitTime));
}

// ---- Hints ---------------------------------------------------------------

engine::Task TutorialScript::slide(QObject* target, int to, double seconds) {
    // The tween runs in the engine on its own; the coroutine only polls its id and resumes once it
    // is no longer running.
    const engine::TweenId id =
        engine().tweens().start({.target = target, .property = "position", .to = pointPosition(to),
                                 .duration = seconds});
    co_await engine::WaitUntil{[this, id] { return !engine().tweens().isRunning(id); }};
}

void TutorialScript::jump(QObject* target, int to) {
    target->setProperty("position", pointPosition(to));
}

// Shows two possible moves per round, 6 to 3 and 6 to 4, jumping back to 6 after each. A round
// takes about 0.5 + 1.5 + 0.3 + 1.5 = 3.8 seconds. Without the hint bead the loop body never runs.
engine::Task TutorialScript::BeadMoveHandAnimation1(double waitTime) {
    Sprite* bead = findHintBead(QStringLiteral("P1_MOVE6"));
    for (double wait = waitTime; bead; wait = kHintStartSeconds) {
        co_await engine::WaitSeconds{wait};
        co_await slide(bead, 3, kSlideSeconds);
        jump(bead, 6);
        co_await engine::WaitSeconds{0.3};
        co_await slide(bead, 4, kSlideSeconds);
        jump(bead, 6);
        Log(QStringLiteral("Bead move anim completed!"));
        ++hintLoops_;
    }
}

// Slides the real bead, but only its position: `players` still has P1 on 3 throughout. The bead is
// looked up again each round, and the hint ends if it is gone.
engine::Task TutorialScript::BeadMoveHandAnimation2(double waitTime) {
    for (double wait = waitTime;; wait = 1.0) {
        co_await engine::WaitSeconds{wait};
        BeadView* bead = findBead(QStringLiteral("P1_3"));
        if (!bead)
            co_return;
        co_await slide(bead, 6, kSlideSeconds);
        handIconObj->setVisible(false);
        // The message outlasts the slide back: 0.5 seconds of sliding plus the 1.0 second wait
        // make up its 1.5 seconds, so it goes about when the next round starts.
        ShowMessage(Text("PREVIOUS_MOVE_MSG"), kLesson2MessageSeconds);
        co_await slide(bead, 3, kSlideBackSeconds);
        handIconObj->setVisible(true);
        Log(QStringLiteral("Bead prev move anim completed!"));
        ++hintLoops_;
        // Reached in each round, but stepDone_ makes the later calls do nothing.
        finishStep();  // one demonstration is the lesson
    }
}

// The bead slides back from 5 to 8 in view, with the hand hidden so that the return does not look
// like a move to copy.
engine::Task TutorialScript::BeadMoveHandAnimation3(double waitTime) {
    Sprite* bead = findHintBead(QStringLiteral("P1_MOVE8"));
    for (double wait = waitTime; bead; wait = 1.0) {
        co_await engine::WaitSeconds{wait};
        co_await slide(bead, 5, kSlideSeconds);
        handIconObj->setVisible(false);
        co_await slide(bead, 8, kSlideBackSeconds);
        handIconObj->setVisible(true);
        Log(QStringLiteral("Bead prev move anim completed!"));
        ++hintLoops_;
    }
}

engine::Task TutorialScript::BeadMoveHandAnimation4(double waitTime) {
    Sprite* bead = findHintBead(QStringLiteral("P1_MOVE8"));
    for (double wait = waitTime; bead; wait = kHintStartSeconds) {
        co_await engine::WaitSeconds{wait};
        co_await slide(bead, 4, kSlideSeconds);
        jump(bead, 8);
        Log(QStringLiteral("Bead win move anim completed!"));
        ++hintLoops_;
    }
}

void TutorialScript::stopHint(const QString& hintBead) {
    if (Sprite* bead = findHintBead(hintBead)) {
        // Stopping the task alone would leave a tween already under way still moving the bead.
        engine().tweens().cancel(bead);
        bead->setVisible(false);  // its loop is over: the real bead has moved
    }
    engine().tasks().stop(hintTask_);
    // With no object to follow, update() leaves the hand where it is.
    handFollows_ = nullptr;
    handIconObj->setVisible(false);
}

// ---- Moves ---------------------------------------------------------------

bool TutorialScript::PlayerMove(int source, int dest) {
    if (tutorial <= 0) {
        Log(QStringLiteral("Please specify tutorial => %1").arg(tutorial));
        return false;
    }
    return IsPlayerDragMoveTutorial(source, dest);
}

// Nothing changes until all checks have passed. An accepted move sets Turn to 0, so a second drop
// is refused at the first check. `sourceID` must be the point of a P1 bead.
bool TutorialScript::IsPlayerDragMoveTutorial(int sourceID, int destID) {
    if (Turn != 1) {
        Log(QStringLiteral("This move is not allowed"));
        return false;
    }
    const Beed move(sourceID, destID);
    if (!IsValidPlayerMove(move, p1PrevMoveObj))
        return false;
    switch (tutorial) {
        case 1:
            stopHint(QStringLiteral("P1_MOVE6"));
            break;
        case 3:
        case 4:
            stopHint(QStringLiteral("P1_MOVE8"));
            // Lesson 3 gets the pulse only; lesson 4 also gets the end panel.
            startTask(WinAnimation(QStringLiteral("P1"), tutorial == 4));
            break;
        default:
            break;
    }
    if (BeadView* bead = findBead(QStringLiteral("P1_%1").arg(sourceID)))
        bead->setPoint(destID);
    players[size_t(sourceID)] = Seed::EMPTY;
    players[size_t(destID)] = Seed::P1;
    p1PrevMoveObj = move;
    Turn = 0;
    Log(QStringLiteral("Player Bead Moved!!"));
    // Lesson 4 finishes its step in WinAnimation, once the end panel is up.
    if (tutorial != 4)
        finishStep();
    // Needed even after finishStep: in lesson 4 that has not run yet, and Turn has changed.
    emit changed();
    emit beadMoved(sourceID, destID);
    return true;
}

bool TutorialScript::IsValidMove(int oldId, int id) {
    return match::IsValidMove(oldId, id);
}

bool TutorialScript::IsValidPlayerMove(Beed playerMove, Beed prevMoveObj) {
    switch (tutorial) {
        case 1:
            return IsValidPlayerMove_Tutorial1(playerMove, prevMoveObj);
        case 2:
            return IsValidPlayerMove_Tutorial2(playerMove, prevMoveObj);
        case 3:
            return IsValidPlayerMove_Tutorial3(playerMove, prevMoveObj);
        case 4:
            return IsValidPlayerMove_Tutorial4(playerMove, prevMoveObj);
        default:
            return false;
    }
}

namespace {

enum class Check { Accept, SamePoint, Invalid, Reversal };

// The order decides the answer. A bead dropped on its own point must be caught first, because that
// point is occupied by the bead itself and would count as Invalid. The way back is tested last, so
// it is reported only for a move to an empty point that is otherwise allowed.
Check Classify(const std::array<Seed, match::kPointCount>& players, Beed move, Beed prev) {
    if (move.source == move.destination)
        return Check::SamePoint;
    if (!TutorialScript::IsValidMove(move.source, move.destination) ||
        players[size_t(move.destination)] != Seed::EMPTY)
        return Check::Invalid;
    if (match::IsReverseOf(move, prev))
        return Check::Reversal;
    return Check::Accept;
}

using Shown = TutorialScript::Shown;
constexpr Shown kSilent{};
constexpr Shown kInvalidMessage{"INVALID_MOVE_MSG", kRefusalSeconds};
constexpr Shown kPreviousMessage{"PREVIOUS_MOVE_MSG", kRefusalSeconds};
constexpr Shown kPreviousMessageShort{"PREVIOUS_MOVE_MSG", kLesson2MessageSeconds};

}  // namespace

// A drop on the same point is only logged; `invalid` and `reversal` decide whether the other
// refusals show a message.
bool TutorialScript::checkMove(Beed playerMove, Beed prevMoveObj, Shown invalid, Shown reversal) {
    const Check check = Classify(players, playerMove, prevMoveObj);
    if (check == Check::SamePoint)
        Log(QStringLiteral("Invalid move.!!"));
    const Shown shown = check == Check::Invalid ? invalid : check == Check::Reversal ? reversal : kSilent;
    if (shown.key)
        ShowMessage(Text(shown.key), shown.seconds);
    return check == Check::Accept;
}

bool TutorialScript::IsValidPlayerMove_Tutorial1(Beed playerMove, Beed prevMoveObj) {
    return checkMove(playerMove, prevMoveObj, kInvalidMessage, kPreviousMessage);
}

bool TutorialScript::IsValidPlayerMove_Tutorial2(Beed playerMove, Beed prevMoveObj) {
    return checkMove(playerMove, prevMoveObj, kSilent, kPreviousMessageShort);
}

// The win test runs only after checkMove accepts, so one drop shows at most one message.
bool TutorialScript::IsValidPlayerMove_Tutorial3(Beed playerMove, Beed prevMoveObj) {
    return checkMove(playerMove, prevMoveObj, kInvalidMessage, kPreviousMessage) &&
           !refuseUnlessWinning(playerMove);
}

// Illegal moves and the way back are refused silently here; only a legal move that does not win
// gets a message.
bool TutorialScript::IsValidPlayerMove_Tutorial4(Beed playerMove, Beed prevMoveObj) {
    return checkMove(playerMove, prevMoveObj, kSilent, kSilent) && !refuseUnlessWinning(playerMove);
}

// Lessons 3 and 4 teach a win: a legal move that wins nothing goes back with
// a word to try the move the hand shows.
bool TutorialScript::refuseUnlessWinning(Beed playerMove) {
    // The move is tried on a copy, so a refusal leaves `players` as it was. The cast through int
    // relies on both Seed enums using the same values.
    match::Board board{};
    for (int i = 0; i < match::kPointCount; ++i)
        board[size_t(i)] = match::Seed(int(players[size_t(i)]));
    board[size_t(playerMove.source)] = match::Seed::EMPTY;
    board[size_t(playerMove.destination)] = match::Seed::P1;
    if (match::Won(board, match::Seed::P1, playerMove, p2PrevMoveObj))
        return false;
    ShowMessage(Text("NOT_WINNING_MOVE_MSG"), kRefusalSeconds);
    return true;
}

// Takes effect once per lesson object; stepDone_ is not reset here.
void TutorialScript::finishStep() {
    if (stepDone_)
        return;
    stepDone_ = true;
    emit changed();
}

// ---- Message box, win pulse ----------------------------------------------

void TutorialScript::ShowMessage(const QString& msg, double time) {
    // A stopped alert never reaches its own hiding step, so both boxes are hidden here before the
    // new one starts.
    engine().tasks().stop(messageTask_);
    p1ErrorObj->setVisible(false);
    p2ErrorObj->setVisible(false);
    messageTask_ = startTask(ShowMessageAlert(msg, time));
}

// `msg` is taken by value because the coroutine outlives the caller's string. The box is chosen
// once, before the wait, so the same one is hidden even if Turn changes meanwhile; Turn 0 and 1
// both use P1's box.
engine::Task TutorialScript::ShowMessageAlert(QString msg, double time) {
    Sprite* box = Turn == 2 ? p2ErrorObj : p1ErrorObj;
    box->setText(msg);
    box->setVisible(true);
    co_await engine::WaitSeconds{time};
    box->setVisible(false);
}

// Starts the pulses together, then waits 1.5 seconds so that they can be seen before the panel
// appears.
engine::Task TutorialScript::WinAnimation(QString tag, bool isTutorialEnd) {
    for (BeadView* bead : beadObjs)
        if (bead->tag() == tag)
            match::PlayWinPulse(engine().tweens(), bead);
    co_await engine::WaitSeconds{kEndPanelSeconds};
    if (isTutorialEnd) {
        // Without a GUIManager the panel sprite is shown directly.
        if (guiManager)
            guiManager->EnableCanvas(kEndPage);
        else
            tutorialEndPanel->setVisible(true);
        finishStep();
    }
}

}  // namespace tavu::tutorial

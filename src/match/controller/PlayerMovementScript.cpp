/*
 * Runs the turns of a match: it checks and plays moves, passes the turn, counts down the clock,
 * charges skipped turns and ends the match. A local drag enters through IsPlayerDragIsValid, a
 * computer's or peer's move is committed in OnBeedMoveAnimCompleted, and both go through
 * commitMove and a win test before TurnAnimation hands over. The state lies in GameScript, where
 * Turn is 0 while nobody may move. Ends meet in endMatch, whose isGameOver flag stops the clock.
 * Online, two flags track whether a silent opponent has skipped or gone.
 */
#include "match/controller/PlayerMovementScript.h"

#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/CPUAlgorithmScript.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchLog.h"
#include "match/controller/MatchScreen.h"
#include "match/controller/PlayerTossNamingScript.h"
#include "match/input/DragAndDrop.h"
#include "match/result/WinnerScript.h"
#include "rules/move_rules.h"
#include "match/timer/CoinAnims.h"
#include "match/timer/OfflineTimerController.h"
#include "match/timer/PenaltyManager.h"
#include "shell/sound/AudioManager.h"
#include "shell/startup/SCENE_CONSTANTS.h"

#include <cmath>

namespace tavu::match {

namespace {
constexpr double kP2ClockSlowdown = 1.3;
constexpr double kRefusalSeconds = 2.0;
constexpr double kPulseScale = 1.2;
constexpr double kPulseSeconds = 0.8;
// The tint for beads of the side that is not on turn; the last number is the alpha, so they are
// also slightly transparent.
const QColor kFadedBead(190, 190, 200, 170);

QString tagOf(Seed side) {
    return side == Seed::P1 ? QStringLiteral("P1") : QStringLiteral("P2");
}
}  // namespace

PlayerMovementScript::PlayerMovementScript(QObject* parent) : Component(parent) {
    setObjectName(QStringLiteral("PlayerMovementScript"));
}

// Sets the number of skips for a match against the computer; other modes return early and keep the
// counts they have. The difficulty must be known and both icon groups must hold four icons by now.
void PlayerMovementScript::start() {
    isStarted = true;
    GameScript& gs = *gameScript;
    if (!gs.isMode(CONSTANTS::GM_CPU))
        return;
    int allowance = 3;
    if (gs.gameModeDifficulty == QLatin1String(CONSTANTS::GM_MEDIUM))
        allowance = 2;
    else if (gs.gameModeDifficulty == QLatin1String(CONSTANTS::GM_HARD))
        allowance = 0;
    player1SkipCount = player2SkipCount = allowance;
    // The first three icons stand for skips and the fourth appears when there are none. Medium,
    // with an allowance of 2, shows icons 0 and 1.
    for (auto* group : {&gs.player1LifeGroup, &gs.player2LifeGroup}) {
        for (int i = 0; i < 3; ++i)
            (*group)[i]->setVisible(i < allowance);
        (*group)[3]->setVisible(allowance == 0);
    }
}

void PlayerMovementScript::update(double deltaTime) {
    const GameScript& gs = *gameScript;
    // Time passes just between the end of the preparations and the end of the match, and in modes
    // whose difficulty is timed.
    if (gs.isGameReadyToPlay && !gs.isGameOver && gs.timedDifficulty())
        UpdatePlayerTimer(deltaTime);
}

// ---- Moves -----------------------------------------------------------------

bool PlayerMovementScript::refuse(Seed side, Beed move, Beed prev) {
    const MoveVerdict verdict = CheckPlayerMove(gameScript->players, move, prev);
    if (verdict == MoveVerdict::Legal)
        return false;
    if (side == Seed::P2)
        qCInfo(lcMatch) << "This move is not allowed";
    // Putting a bead back where it was is treated as a change of mind: it is logged, but the
    // player sees no message.
    if (verdict == MoveVerdict::SamePoint) {
        qCInfo(lcMatch).noquote() << QString::fromUtf8(kSamePointLogLine.data(),
                                                       qsizetype(kSamePointLogLine.size()));
        return true;
    }
    const std::string key(RefusalMessageKey(verdict));
    ShowMessage(Localised(key.c_str(), QString()), kRefusalSeconds);
    return true;
}

// Plays a move that has already been checked; the points index the board directly, so both must be
// on it. The bead is looked up by side and source, such as "P1_6", hence its name has to follow
// its point for the next look-up to work. Board and previous move must be up to date before Won is
// called.
void PlayerMovementScript::commitMove(Seed side, Beed move) {
    GameScript& gs = *gameScript;
    if (BeadView* bead = gs.findBead(tagOf(side) + QLatin1Char('_') + QString::number(move.source)))
        bead->setPoint(move.destination);
    gs.players[size_t(move.source)] = Seed::EMPTY;
    gs.players[size_t(move.destination)] = side;
    (side == Seed::P1 ? gs.p1PrevMoveObj : gs.p2PrevMoveObj) = move;
    emit gs.beadMoved(move.source, move.destination);
}

// Returns true when the drag was accepted as a move. With Turn at 0, or on P2's turn outside the
// two-person mode, it returns false, so a person cannot play the computer's or the peer's beads.
bool PlayerMovementScript::IsPlayerDragIsValid(int sourceID, int destID) {
    GameScript& gs = *gameScript;
    const Beed move(sourceID, destID);
    if (gs.Turn == int(Seed::P1)) {
        if (refuse(Seed::P1, move, gs.p1PrevMoveObj))
            return false;
        commitMove(Seed::P1, move);
        // Sent before the win test, so that the peer receives a winning move too.
        auto* messaging = GameSession::instance().messaging;
        if (gs.isMode(CONSTANTS::GM_ONLINE) && messaging)
            messaging->SendMoveMessage(move);
        if (Won(gs.players, Seed::P1, gs.p1PrevMoveObj, gs.p2PrevMoveObj)) {
            endByMove(Seed::P1, true);
            return true;
        }
        gs.namingScript->PlayerTurnIndicatorText(false, false);
        // Nobody is on turn until TurnAnimation sets the next side.
        gs.Turn = 0;
        TurnAnimation(Seed::P2, QStringLiteral("P2"), QStringLiteral("P1"));
        // The computer is started after the turn has passed to P2; the argument 1 is the same as
        // after a timeout.
        if (gs.isMode(CONSTANTS::GM_CPU) || gs.isMode(CONSTANTS::GM_ONLINE_CPU) ||
            gs.isMode(CONSTANTS::GM_T_CPU))
            gs.cpuScript->startTask(gs.cpuScript->CallCPUTurn(1));
        return true;
    }
    if (gs.Turn == int(Seed::P2) && gs.isMode(CONSTANTS::GM_2PLAYER)) {
        if (refuse(Seed::P2, move, gs.p2PrevMoveObj))
            return false;
        commitMove(Seed::P2, move);
        // This announces P1 as next; if the move wins, endByMove replaces the text.
        gs.namingScript->PlayerTurnIndicatorText(true, false);
        if (Won(gs.players, Seed::P2, gs.p1PrevMoveObj, gs.p2PrevMoveObj)) {
            endByMove(Seed::P2, true);
            return true;
        }
        gs.Turn = 0;
        TurnAnimation(Seed::P1, QStringLiteral("P1"), QStringLiteral("P2"));
        return true;
    }
    return false;
}

// Completes a move of P2 that was not dragged on this device. The rules are not checked again
// here, so the caller must pass a legal move.
void PlayerMovementScript::OnBeedMoveAnimCompleted(Beed cpuMove) {
    GameScript& gs = *gameScript;
    MatchScreen& screen = gs.screen();
    // The bead is fetched under its old name, which has to happen before commitMove gives it a new
    // point. Placing its item in the target cell keeps the drag input in step with the board.
    BeadView* bead = gs.findBead(QStringLiteral("P2_%1").arg(cpuMove.source));
    if (DragAndDropCellScript* cell = screen.cellOf(cpuMove.destination); cell && bead)
        cell->PlaceItem(screen.itemOf(bead));
    commitMove(Seed::P2, cpuMove);
    gs.namingScript->PlayerTurnIndicatorText(true, false);
    if (Won(gs.players, Seed::P2, gs.p1PrevMoveObj, gs.p2PrevMoveObj)) {
        endByMove(Seed::P2, false);
        return;
    }
    gs.Turn = 0;
    TurnAnimation(Seed::P1, QStringLiteral("P1"), QStringLiteral("P2"));
}

// Restarts the look of one side's beads. A scale of exactly 1.0 means rest: the bead is faded and
// no tween starts; another value makes it white and swings it back and forth.
void PlayerMovementScript::pulse(const QString& tag, double toScale, bool bounceInOut) {
    for (BeadView* bead : gameScript->beadObjs) {
        if (bead->tag() != tag)
            continue;
        // Only the pulse is replaced: a bead still sliding keeps its slide.
        engine().tweens().cancel(engine::TweenId{pulses_.take(bead)});
        // A cancelled pulse may have stopped halfway, so the size is put back before a new one
        // begins from it.
        bead->setScale(1.0);
        if (toScale == 1.0) {
            bead->setColor(kFadedBead);
            continue;
        }
        bead->setColor(Qt::white);
        const engine::TweenId id =
            engine().tweens().start({.target = bead,
                                     .property = "scale",
                                     .to = toScale,
                                     .duration = kPulseSeconds,
                                     .ease = bounceInOut ? engine::Ease::InOutQuad : engine::Ease::InQuad,
                                     .loop = engine::Loop::PingPong});
        // The id is kept so that the next turn or endMatch can stop this very tween.
        pulses_.insert(bead, id.value);
    }
}

// Hands the turn to a side: highlights, pulses, Turn and a full clock change together. The fields
// are written directly, so the one notify at the end tells QML about them.
void PlayerMovementScript::TurnAnimation(Seed turn, const QString& enableTag, const QString& disableTag) {
    GameScript& gs = *gameScript;
    gs.CheckToEnableBg(turn);
    pulse(disableTag, 1.0, false);
    pulse(enableTag, kPulseScale, false);
    gs.Turn = int(turn);
    gs.cooldownTimer = gs.cooldownTime;
    gs.notify();
}

// ---- Ends ------------------------------------------------------------------

void PlayerMovementScript::endMatch(bool isP1Winner) {
    GameScript& gs = *gameScript;
    gs.isGameOver = true;
    DisableTimer(false, false);
    // With Turn at 0, a drag that is still in hand can no longer become a move.
    gs.Turn = 0;
    for (PointView* point : gs.allSpawnsPos)
        point->setHighlighted(false);
    // The turn pulses stop; only a win by a move pulses the winner (GameOver).
    for (BeadView* bead : gs.beadObjs) {
        engine().tweens().cancel(engine::TweenId{pulses_.take(bead)});
        bead->setScale(1.0);
    }
    if (auto* audio = AudioManager::Instance())
        audio->StopMusicSound();
    gs.winnerScript->SetWinnerDetails(isP1Winner, gs.gameMode);
    gs.notify();
    // Emitted last, when the winner's details and the final state are in place for the listeners.
    emit gs.matchEnded(isP1Winner);
}

// Ends a match won on the board. byLocalPerson picks the sound: a win by a person at this device
// is applauded, while a win by the computer or the peer plays the losing sound.
void PlayerMovementScript::endByMove(Seed winner, bool byLocalPerson) {
    GameScript& gs = *gameScript;
    auto* audio = AudioManager::Instance();
    gs.namingScript->PlayerTurnIndicatorText(winner == Seed::P1, true);
    if (audio)
        byLocalPerson ? audio->PlayClapSound() : audio->PlayLoseSound();
    if (gs.isMode(CONSTANTS::GM_2PLAYER) && gs.screen().offlineTimer)
        gs.screen().offlineTimer->EndTimer();
    endMatch(winner == Seed::P1);
    gs.GameOver(tagOf(winner));
}

// Ends the match against P1 without a winning move: after the last skip, a timeout in hard mode or
// too long a pause. It goes to the splash screen after endMatch and does not call GameOver.
void PlayerMovementScript::OpponentWonTheMatch() {
    GameScript& gs = *gameScript;
    if (gs.isGameOver)
        return;  // a late timed task must not end a match twice
    gs.namingScript->PlayerTurnIndicatorText(false, true);
    if (auto* audio = AudioManager::Instance())
        audio->PlayClapSound();
    endMatch(false);
    gs.startTask(gs.ShowSplashScreen(1));
    auto* messaging = GameSession::instance().messaging;
    if (gs.isMode(CONSTANTS::GM_ONLINE) && messaging)
        messaging->OpponentLeftTheMatch();
}

// The counterpart for P1, used when the opponent has run out of skips or stopped answering. The
// flag just decides whether a message says that the opponent left.
void PlayerMovementScript::YouWonTheMatch(bool isOpponentLeft) {
    GameScript& gs = *gameScript;
    if (gs.isGameOver)
        return;
    // The wait that leads here lasts several seconds, so the message is shown just if the online
    // screen is still the current one.
    if (isOpponentLeft && engine().screens().currentName() == QLatin1String(SCENE_CONSTANTS::ONLINE_SCENE)) {
        qCInfo(lcMatch) << "Opponent Left the Game..";
        ShowMessage(Localised("OPPONENT_LEFT_YOU_WON", QStringLiteral("Opponent left the match, you won!")),
                    3);
    }
    gs.namingScript->PlayerTurnIndicatorText(true, true);
    if (auto* audio = AudioManager::Instance())
        audio->PlayClapSound();
    endMatch(true);
    gs.startTask(gs.ShowSplashScreen(1));
    auto* messaging = GameSession::instance().messaging;
    if (gs.isMode(CONSTANTS::GM_ONLINE) && messaging)
        messaging->OpponentLeftTheMatch();
}

// ---- Messages --------------------------------------------------------------

void PlayerMovementScript::ShowMessage(const QString& msg, double time) {
    // Stopping the running message keeps its pending hide from cutting the new one short.
    if (messageDisplay)
        stopTask(messageDisplay);
    messageDisplay = startTask(ShowMessageAlert(msg, time));
}

// The text is taken by value because the coroutine outlives the call, and a reference could dangle
// after the first wait.
engine::Task PlayerMovementScript::ShowMessageAlert(QString msg, double time) {
    GameScript& gs = *gameScript;
    bool besideP1 = true;
    if (gs.isMode(CONSTANTS::GM_2PLAYER) || gs.isMode(CONSTANTS::GM_CPU) || gs.isMode(CONSTANTS::GM_T_CPU)) {
        // On one device the message belongs beside the player on turn, and with nobody on turn
        // there is no place for it. Online modes use the side of P1, the local player.
        if (gs.Turn == 0)
            co_return;
        besideP1 = gs.Turn == int(Seed::P1);
    }
    // The side is fixed before the waits, so a change of turn meanwhile cannot make the task hide
    // the other side's message.
    bool& errorVisible = besideP1 ? gs.p1ErrorVisible : gs.p2ErrorVisible;
    bool& panelVisible = besideP1 ? gs.player1TurnPanelVisible : gs.player2TurnPanelVisible;
    (besideP1 ? gs.p1ErrorText : gs.p2ErrorText) = msg;
    panelVisible = false;
    errorVisible = true;
    gs.notify();
    // The turn panel gives way for half a second, then returns while the error stays for the given
    // time.
    co_await engine::WaitSeconds{0.5};
    gs.set(panelVisible, true);
    co_await engine::WaitSeconds{time};
    gs.set(errorVisible, false);
}

// ---- Turn clock ------------------------------------------------------------

QString PlayerMovementScript::ClockNumber(double seconds) {
    // Rounds to the nearest whole number; in the default rounding mode a tie goes to the even one,
    // so 2.5 shows "2" and 3.5 shows "4".
    return QString::number(static_cast<long long>(std::nearbyint(seconds)));
}

// Counts down for the side on turn and shows its clock while hiding the other. A turn is over at 1
// and not at 0, so the player does not see a zero. With Turn at 0 the clock stands still.
void PlayerMovementScript::UpdatePlayerTimer(double deltaTime) {
    GameScript& gs = *gameScript;
    if (gs.cooldownTimer < 0)
        return;
    if (gs.Turn == int(Seed::P1)) {
        gs.cooldownTimer -= deltaTime;
        // Lowered again on each tick, so the request to cancel a drag lasts from a timeout until
        // the next tick.
        gs.cancelDragOnTimeout = false;
        if (gs.cooldownTimer > 1) {
            gs.cooldown2Visible = false;
            gs.imageCooldowm2 = 0;
            gs.cooldown1Visible = true;
            gs.textCooldown1 = ClockNumber(gs.cooldownTimer);
            // The dial shows the share of the turn left: 7.5 of 15 seconds gives 0.5.
            gs.imageCooldowm1 = gs.cooldownTimer / gs.cooldownTime;
            gs.notify();
        } else {
            player1TimeUp();
        }
    } else if (gs.Turn == int(Seed::P2)) {
        gs.cooldownTimer -= deltaTime / kP2ClockSlowdown;
        gs.cancelDragOnTimeout = false;
        if (gs.cooldownTimer > 1) {
            gs.cooldown1Visible = false;
            gs.imageCooldowm1 = 0;
            gs.cooldown2Visible = true;
            gs.textCooldown2 = ClockNumber(gs.cooldownTimer);
            gs.imageCooldowm2 = gs.cooldownTimer / gs.cooldownTime;
            gs.notify();
        } else {
            player2TimeUp();
        }
    }
}

// Marks one skip icon as used. The index is the count left after the skip, so icons go from the
// highest down: 3 skips become 2 and icon 2 is marked. Values outside 0 to 2 are ignored, and the
// fourth icon is not touched.
void PlayerMovementScript::markSkip(Seed side, int index) {
    GameScript& gs = *gameScript;
    auto& group = side == Seed::P1 ? gs.player1LifeGroup : gs.player2LifeGroup;
    if (index < 0 || index >= 3)
        return;
    group[index]->setUsed(true);
    if (gs.isMode(CONSTANTS::GM_ONLINE) || gs.isMode(CONSTANTS::GM_ONLINE_CPU))
        group[index]->setText(QStringLiteral("-%1").arg(GameSession::instance().selectedCity.penaltyAmt));
}

// P1 let the clock run out. The turn costs a skip and passes to P2, unless that ends the match;
// then the method returns before touching the turn again.
void PlayerMovementScript::player1TimeUp() {
    GameScript& gs = *gameScript;
    gs.cancelDragOnTimeout = true;
    if (gs.isMode(CONSTANTS::GM_ONLINE))
        SendTimerCompleteSkipMsg();
    // Hard mode has no skips to spend, so the first timeout loses the match.
    if (gs.isMode(CONSTANTS::GM_CPU) && gs.gameModeDifficulty == QLatin1String(CONSTANTS::GM_HARD)) {
        qCInfo(lcMatch) << "No skips[HARD Mode] Player Lost The Match";
        OpponentWonTheMatch();
        return;
    }
    if (!CheckForNoMoreSkip())
        return;
    if (gs.isMode(CONSTANTS::GM_CPU) || gs.isMode(CONSTANTS::GM_ONLINE_CPU) || gs.isMode(CONSTANTS::GM_T_CPU))
        gs.cpuScript->startTask(gs.cpuScript->CallCPUTurn(1));
    else if (gs.isMode(CONSTANTS::GM_ONLINE))
        gs.namingScript->PlayerTurnIndicatorText(false, false);
    gs.Turn = 0;
    TurnAnimation(Seed::P2, QStringLiteral("P2"), QStringLiteral("P1"));
}

// Takes one skip from P1 and returns true if the match goes on. In easy mode the count goes 3, 2,
// 1, 0, and the third timeout, which reaches 0, ends the match. A negative count returns false
// without a charge.
bool PlayerMovementScript::CheckForNoMoreSkip() {
    GameScript& gs = *gameScript;
    if (player1SkipCount < 0)
        return false;
    player1SkipCount -= 1;
    // This flag also makes the tasks waiting for a silent opponent give up.
    isOpponentSkipped = true;
    if (gs.isMode(CONSTANTS::GM_CPU) || gs.isMode(CONSTANTS::GM_T_CPU)) {
        markSkip(Seed::P1, player1SkipCount);
    } else if (gs.isMode(CONSTANTS::GM_ONLINE) || gs.isMode(CONSTANTS::GM_ONLINE_CPU)) {
        if (auto* coins = gs.screen().coinSkipAnim)
            coins->startTask(coins->ShowPlayer1CoinAnim(0));
        markSkip(Seed::P1, player1SkipCount);
        if (auto* penalty = gs.screen().penaltyManager)
            penalty->AddPlayerPenalty();
    }
    if (player1SkipCount > 0)
        return true;
    qCInfo(lcMatch) << "Player Lost The Match";
    OpponentWonTheMatch();
    return false;
}

// P2's clock ran out on this device, which passes the turn to P1 at once. Online, the peer's own
// skip message may still be on its way, so a task waits for it in the background.
void PlayerMovementScript::player2TimeUp() {
    GameScript& gs = *gameScript;
    if (gs.isMode(CONSTANTS::GM_ONLINE)) {
        // isWaiting is still true if nothing was heard since the last timeout. The first silent
        // timeout can cost P2 a skip; the second in a row starts the longer wait that can end the
        // match.
        if (isWaiting) {
            isWaiting = false;
            startTask(WaitForTimeMsgReceive());
        } else {
            isWaiting = true;
            startTask(SkipMsgNotReceived());
        }
    }
    gs.cancelDragOnTimeout = true;
    gs.namingScript->PlayerTurnIndicatorText(true, false);
    gs.Turn = 0;
    TurnAnimation(Seed::P1, QStringLiteral("P1"), QStringLiteral("P2"));
}

// The arguments say which clock stays visible; both dials go to zero regardless.
void PlayerMovementScript::DisableTimer(bool isP1, bool isP2) {
    GameScript& gs = *gameScript;
    gs.cooldown1Visible = isP1;
    gs.imageCooldowm1 = 0;
    gs.cooldown2Visible = isP2;
    gs.imageCooldowm2 = 0;
    gs.notify();
}

void PlayerMovementScript::SendTimerCompleteSkipMsg() {
    if (auto* messaging = GameSession::instance().messaging)
        messaging->SendTimerCompleteSkipMsg();
}

// The peer reports that it let its own time run out. The flags tell the waiting tasks that it is
// alive, so that they neither charge this skip again nor declare it gone.
void PlayerMovementScript::OnOpponentSkippedCallback() {
    GameScript& gs = *gameScript;
    qCInfo(lcMatch) << "OnOpponentSkipped Received";
    isOpponentSkipped = true;
    isWaiting = false;
    // Zero makes the next clock tick find the time up and pass the turn. A negative value would
    // not do, as UpdatePlayerTimer ignores it.
    gs.cooldownTimer = 0;
    if (player2SkipCount < 0)
        return;
    player2SkipCount -= 1;
    qCInfo(lcMatch).noquote()
        << QStringLiteral("Player Skiped Game Turn => Left %1 skips.").arg(player2SkipCount);
    if (auto* coins = gs.screen().coinSkipAnim)
        coins->startTask(coins->ShowPlayer2CoinAnim(0));
    markSkip(Seed::P2, player2SkipCount);
    if (auto* penalty = gs.screen().penaltyManager)
        penalty->AddOpponentPenalty();
    // The last skip of the peer decides the match for P1; false because the peer is still there.
    if (player2SkipCount <= 0) {
        qCInfo(lcMatch) << "Opponent Lost The Match";
        YouWonTheMatch(false);
    }
}

// Gives the peer's message three seconds, checking once a second, and then charges the skip on its
// behalf. If the message comes in time, the callback has done the charging and this task leaves.
engine::Task PlayerMovementScript::SkipMsgNotReceived() {
    for (int second = 0; second < 3; ++second) {
        co_await engine::WaitSeconds{1};
        if (isOpponentSkipped)
            co_return;
    }
    if (player2SkipCount < 0)
        co_return;
    GameScript& gs = *gameScript;
    player2SkipCount -= 1;
    qCInfo(lcMatch).noquote()
        << QStringLiteral("Player SkipMsgNotReceived Turn => Left %1 skips.").arg(player2SkipCount);
    if (auto* coins = gs.screen().coinSkipAnim)
        coins->startTask(coins->ShowPlayer2CoinAnim(0));
    markSkip(Seed::P2, player2SkipCount);
    if (auto* penalty = gs.screen().penaltyManager)
        penalty->AddOpponentPenalty();
}

// Waits up to six seconds for a sign of the peer. The flag is cleared when found, so it cannot
// answer for a later wait; without it P1 wins because the opponent left.
engine::Task PlayerMovementScript::WaitForTimeMsgReceive() {
    for (int second = 0; second < 6; ++second) {
        co_await engine::WaitSeconds{1};
        if (isOpponentSkipped) {
            isOpponentSkipped = false;
            co_return;
        }
    }
    YouWonTheMatch(true);
}

// Measures how long the app was in the background. Before start() there is no match to charge, so
// both the pause and the return are ignored.
void PlayerMovementScript::onApplicationPause(bool paused) {
    if (!isStarted)
        return;
    auto& session = GameSession::instance();
    if (paused) {
        pauseDateTime = session.nowSeconds();
        return;
    }
    // Cut to whole seconds, and used just in the online modes, where the match goes on for the
    // other side.
    totalPausedTime = int(session.nowSeconds() - pauseDateTime);
    if (gameScript->isMode(CONSTANTS::GM_ONLINE) || gameScript->isMode(CONSTANTS::GM_ONLINE_CPU))
        CheckPlayerTimeout();
}

// Takes the pause off the clock as if it had kept running. With 12 seconds left, a pause of 5
// leaves 7, while a pause of 13 loses the match.
void PlayerMovementScript::CheckPlayerTimeout() {
    GameScript& gs = *gameScript;
    // Equal values leave exactly 0, which the next tick still treats as a timeout.
    if (gs.cooldownTimer >= totalPausedTime) {
        gs.cooldownTimer -= totalPausedTime;
        qCInfo(lcMatch).noquote() << QStringLiteral(
                                         "CheckPlayerTimeout : totalPausedTime %1 <= cooldownTimer %2")
                                         .arg(totalPausedTime)
                                         .arg(gs.cooldownTimer);
        return;
    }
    qCInfo(lcMatch).noquote() << QStringLiteral("CheckPlayerTimeout : totalPausedTime %1 > cooldownTimer %2")
                                     .arg(totalPausedTime)
                                     .arg(gs.cooldownTimer);
    OpponentWonTheMatch();
}

// ---- Online messages -------------------------------------------------------

void PlayerMovementScript::OnPlayerTurnCallback(const std::string& turnMsg) {
    GameScript& gs = *gameScript;
    qCInfo(lcMatch) << "OnPlayerTurn Received";
    gs.Turn = 0;
    const bool p1Begins = turnMsg == GameSession::instance().playerId;
    gs.namingScript->PlayerTurnIndicatorText(p1Begins, false);
    gs.namingScript->startTask(gs.namingScript->ShowTossWinner(p1Begins ? Seed::P1 : Seed::P2));
}

void PlayerMovementScript::OnPlayerMoveCallback(const MessageData& messageData) {
    GameScript& gs = *gameScript;
    qCInfo(lcMatch) << "OnPlayerMove Received";
    // A message with our own id or without a move has nothing to play, but it still ends the wait
    // for the opponent.
    if (messageData.turnMsg == GameSession::instance().playerId || messageData.from == -1 ||
        messageData.to == -1) {
        isOpponentSkipped = false;
        isWaiting = false;
        return;
    }
    // The peer's move is checked against the board before it is played: a
    // refused one changes nothing, not even the wait for a silent opponent.
    const Beed move(messageData.from, messageData.to);
    const bool onBoard = move.source >= 0 && move.source < kPointCount && move.destination >= 0 &&
                         move.destination < kPointCount;
    // The range test comes first, so that the rule check just sees points on the board.
    if (!onBoard || !IsLegalMove(gs.players, Seed::P2, move, gs.p2PrevMoveObj)) {
        qCWarning(lcMatch).noquote()
            << QStringLiteral("Opponent move refused: %1 -> %2").arg(move.source).arg(move.destination);
        return;
    }
    isOpponentSkipped = false;
    isWaiting = false;
    onlineMove = move;
    // The board is not changed here; the move is handed to the same CPUMove that is used for the
    // computer's side, with P2 as the moving side.
    gs.cpuScript->startTask(gs.cpuScript->CPUMove(onlineMove, 0));
}

}  // namespace tavu::match

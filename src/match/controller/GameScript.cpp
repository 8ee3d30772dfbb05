/*
 * Controls a match screen from start to result: it publishes the mode, starts player setup,
 * highlights reachable points, and handles pausing and leaving. At the end GameOver pulses the
 * chosen beads and starts ShowSplashScreen, which leads to GameFinished and the winner details.
 * Pausing and leaving both freeze the engine's clock, which outlives this object, so each freeze
 * needs a matching release: ContinueGame after a pause, the destructor after StopGame or
 * RestartGame. The linked scripts, such as playerInitScript and movementScript, must be set before
 * the methods that use them run.
 */
#include "match/controller/GameScript.h"

#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/MatchLog.h"
#include "match/controller/MatchScreen.h"
#include "match/controller/PlayerInitScript.h"
#include "match/controller/PlayerMovementScript.h"
#include "match/result/WinnerScript.h"
#include "rules/move_rules.h"
#include "match/session/GameSession.h"
#include "match/session/MatchNavigation.h"
#include "services/ads/AdManager.h"
#include "services/analytics/Analytics.h"
#include "shell/sound/AudioManager.h"
#include "shell/startup/SCENE_CONSTANTS.h"

Q_LOGGING_CATEGORY(lcMatch, "tavu.match")

namespace tavu::match {

const char* ModeString(GameScript::GAME_MODE mode) {
    switch (mode) {
        case GameScript::_2PLAYER:
            return CONSTANTS::GM_2PLAYER;
        case GameScript::_CPU:
            return CONSTANTS::GM_CPU;
        case GameScript::_ONLINE:
            return CONSTANTS::GM_ONLINE;
        case GameScript::_ONLINE_CPU:
            return CONSTANTS::GM_ONLINE_CPU;
        case GameScript::_T_CPU:
            return CONSTANTS::GM_T_CPU;
    }
    // Reached only by a value outside the enum, which is then treated as a CPU game.
    return CONSTANTS::GM_CPU;
}

GameScript::GameScript(GAME_MODE mode, MatchScreen* screen)
    : Component(screen),
      selectedGameMode(mode),
      tossCoin(new Sprite(this)),
      tossCard(new Sprite(this)),
      screen_(screen) {
    setObjectName(QStringLiteral("GameScript"));
    tossCoin->setObjectName(QStringLiteral("TossCoin"));
    tossCoin->setVisible(false);
    tossCard->setObjectName(QStringLiteral("TossCard"));
    tossCard->setVisible(false);
    // Each side gets four skip icons, with the first three shown and the fourth created hidden.
    for (int i = 0; i < 4; ++i) {
        auto* one = new SkipIcon(this);
        auto* two = new SkipIcon(this);
        one->setVisible(i < 3);
        two->setVisible(i < 3);
        player1LifeGroup.append(one);
        player2LifeGroup.append(two);
    }
}

GameScript::~GameScript() {
    if (auto* ads = AdManager::instance())
        ads->HideBanner();
    // Undoes the freeze set by StopGame or RestartGame; without it the next screen would begin
    // with time standing still.
    if (leaving_)
        engine().clock().setTimeScale(1);
}

void GameScript::start() {
    // Must come first, because the analytics event below reads gameMode.
    SetGameMode();
    Analytics::LogEvent("match_started", {{"mode", gameMode.toStdString()}});
    playerInitScript->GamePlayerInit();
}

void GameScript::SetGameMode() {
    set(gameMode, QString::fromLatin1(ModeString(selectedGameMode)));
    GameSession::instance().gameMode = gameMode.toStdString();
}

// True for easy, medium and hard only; any other difficulty string, an empty one included, gives
// false.
bool GameScript::timedDifficulty() const {
    return gameModeDifficulty == QLatin1String(CONSTANTS::GM_EASY) ||
           gameModeDifficulty == QLatin1String(CONSTANTS::GM_MEDIUM) ||
           gameModeDifficulty == QLatin1String(CONSTANTS::GM_HARD);
}

bool GameScript::IsPlayerMoveValid(int sourceID, int destID) {
    return movementScript->IsPlayerDragIsValid(sourceID, destID);
}

// Compares the whole object name and returns null when no bead has it, so callers have to check.
BeadView* GameScript::findBead(const QString& name) const {
    for (BeadView* bead : beadObjs)
        if (bead->objectName() == name)
            return bead;
    return nullptr;
}

void GameScript::CheckToEnableBg(Seed player) {
    const Beed prev = player == Seed::P1 ? p1PrevMoveObj : p2PrevMoveObj;
    const auto lit = ReachableHighlights(players, player, prev);
    // Writes every point, not just the lit ones, which also clears the highlights of the previous
    // call.
    for (int i = 0; i < kPointCount; ++i)
        allSpawnsPos[i]->setHighlighted(lit[size_t(i)]);
}

void PlayWinPulse(engine::TweenManager& tweens, BeadView* bead) {
    // A tween still running on this bead would compete with the pulse. The resets that follow make
    // each pulse swing from 1.0 to 2.3, whatever state the bead was in.
    tweens.cancel(bead);
    bead->setScale(1.0);
    bead->setColor(Qt::white);
    tweens.start({.target = bead,
                  .property = "scale",
                  .to = 2.3,
                  .duration = 0.8,
                  .ease = engine::Ease::InOutQuad,
                  .loop = engine::Loop::PingPong});
}

// The tag selects which beads pulse. isPlayer1Won must already be set by the caller, because the
// tournament result is saved from it here.
void GameScript::GameOver(const QString& tag) {
    for (BeadView* bead : beadObjs) {
        if (bead->tag() != tag)
            continue;
        PlayWinPulse(engine().tweens(), bead);
    }
    auto& session = GameSession::instance();
    if (isMode(CONSTANTS::GM_T_CPU) && session.tournament && session.tournament->HasCurrentTournament())
        session.tournament->SaveTournamentGame(isPlayer1Won);
    startTask(ShowSplashScreen(3));
}

// With the 3 seconds GameOver passes in, the splash appears 3 seconds after the end and the winner
// screen 2 seconds later.
engine::Task GameScript::ShowSplashScreen(double waitTime) {
    co_await engine::WaitSeconds{waitTime};
    auto& session = GameSession::instance();
    if (isMode(CONSTANTS::GM_ONLINE)) {
        qCInfo(lcMatch).noquote() << QStringLiteral(
                                         "GameOver Opponent Coins :%1 , player2WinPrize :%2 , Bal => %3")
                                         .arg(session.opponentUser.coins)
                                         .arg(session.player2WinPrize)
                                         .arg(session.opponentUser.coins - session.player2WinPrize);
        session.opponentUser.coins += session.player2WinPrize;
        session.opponentPlayer.coins += session.player2WinPrize;
        if (session.messaging)
            session.messaging->RemoveGetGameMessageListener();
    }
    if (auto* ads = AdManager::instance())
        ads->HideBanner();
    Analytics::LogEvent("match_ended", {{"mode", gameMode.toStdString()}, {"won", isPlayer1Won}});
    set(winSplashScreen, true);
    co_await engine::WaitSeconds{2};
    GameFinished();
}

void GameScript::GameFinished() {
    // The three flags are assigned directly and announced by one notify, so that listeners are not
    // told of a half-finished switch between screens.
    playingScreen = false;
    winSplashScreen = false;
    winnerScreen = true;
    notify();
    winnerScript->SetWinnerDetails();
}

void GameScript::PauseGame() {
    if (auto* ads = AdManager::instance())
        ads->HideBanner();
    engine().clock().setTimeScale(0);
    if (auto* audio = AudioManager::Instance())
        audio->StopMusicSound();
    set(paused, true);
}

void GameScript::ContinueGame() {
    if (auto* ads = AdManager::instance())
        ads->ShowBanner();
    // Sets the normal speed of 1 rather than an earlier value, so a different scale in force
    // before the pause is not restored.
    engine().clock().setTimeScale(1);
    if (auto* audio = AudioManager::Instance())
        audio->PlayGameMusicSound();
    set(paused, false);
}

// While an interstitial may still show on the way out, the match stands
// still: no clock runs out and no move is made behind the ad. The time scale
// comes back when the match screen goes.
void GameScript::StopGame() {
    // Tells the destructor that the freeze below is to be lifted when this screen goes.
    leaving_ = true;
    engine().clock().setTimeScale(0);
    set(paused, false);
    if (auto* messaging = GameSession::instance().messaging; messaging && isMode(CONSTANTS::GM_ONLINE))
        messaging->OnlineGameQuit();
    // An installed navigation hook takes over the whole exit; otherwise the dashboard scene is
    // opened directly.
    if (MatchNavigation::toDashboard)
        MatchNavigation::toDashboard();
    else
        engine().screens().open(QString::fromLatin1(SCENE_CONSTANTS::DASHBOARD_SCENE));
}

void GameScript::RestartGame() {
    // The frozen clock is not carried over: it comes back when this screen goes.
    leaving_ = true;
    engine().clock().setTimeScale(0);
    set(paused, false);
    // Follows the same pattern as StopGame, with a reload in place of the dashboard and no quit
    // message to an online opponent.
    if (MatchNavigation::reload)
        MatchNavigation::reload();
    else
        engine().screens().reload();
}

}  // namespace tavu::match

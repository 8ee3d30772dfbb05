/*
 * Plays the toss as a timed coroutine and fills in the names, avatars, turn labels and result
 * labels. The label text goes into fields of the shared GameScript, and each update of them ends
 * with notify(). The toss runs SetPlayerName while the winner's card is up and
 * PlayerTurnIndicatorText after it, an order that matters because the second call overrides panel
 * visibility set by the first. The two-player result later reuses the names stored by that earlier
 * step.
 */
#include "match/controller/PlayerTossNamingScript.h"
#include "services/ads/AdManager.h"

#include "engine/Engine.h"
#include "match/controller/CPUAlgorithmScript.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchScreen.h"
#include "match/controller/PlayerMovementScript.h"
#include "match/session/GameSession.h"
#include "match/setup/MatchPictures.h"
#include "match/timer/OfflineTimerController.h"
#include "match/timer/PenaltyManager.h"
#include "shell/sound/AudioManager.h"
#include "shell/startup/SCENE_CONSTANTS.h"

namespace tavu::match {

namespace {
// Whole turns of the coin: 10 * -360 gives an end angle of -3600 degrees.
constexpr int kCoinSpeed = 10;
// Longer than kCoinSeconds, so the coin is hidden halfway through the tween, while it is still
// turning.
constexpr double kCoinSpinSeconds = 3.0;
constexpr double kCardGrowSeconds = 0.3;

bool is(const QString& mode, const char* name) {
    return mode == QLatin1String(name);
}
}  // namespace

QString PlayerTossNamingScript::LocalPlayerName() {
    const QString name = GameSession::instance().loggedUser.name;
    return name.isEmpty() ? Localised("YOU", QStringLiteral("You")) : name;
}

// Works only from its arguments, not from the scene, so it can be called before the name fields
// are filled. In two-player mode the winner is named; in the other modes the text speaks to the
// local person, who is always P1.
PlayerTossNamingScript::TossCard PlayerTossNamingScript::TossCardFor(const QString& gameMode, Seed turn,
                                                                     const QString& player1Name,
                                                                     const QString& player2Name) {
    if (is(gameMode, CONSTANTS::GM_2PLAYER)) {
        const QString name = CutName(turn == Seed::P1 ? player1Name : player2Name);
        return {turn == Seed::P1 ? QStringLiteral("Player1Card") : QStringLiteral("Player2Card"),
                name + QLatin1Char(' ') + Localised("WON_THE_TOSS", QStringLiteral("Won The Toss"))};
    }
    if (turn == Seed::P1)
        return {QStringLiteral("YouCard"), Localised("YOU_WON_THE_TOSS", QStringLiteral("You Won The Toss"))};
    // Only plain CPU mode names TAVU. The online and tournament CPU modes fall through to the
    // opponent card, so a P2 win there reads as an ordinary opponent's.
    if (is(gameMode, CONSTANTS::GM_CPU))
        return {QStringLiteral("ComputerCard"),
                QStringLiteral("TAVU ") + Localised("WON_THE_TOSS", QStringLiteral("Won The Toss"))};
    return {QStringLiteral("OpponentCard"),
            Localised("OPPONENT_WON_THE_TOSS", QStringLiteral("Opponent Won The Toss"))};
}

engine::Task PlayerTossNamingScript::ShowTossWinner(Seed turn) {
    GameScript& gs = *gameScript;
    auto& tweens = engine().tweens();
    co_await engine::WaitSeconds{kTossDelay};

    gs.set(gs.tossParentObj, true);
    // The tween gives only an end angle, so the start must be reset here; an angle left from an
    // earlier spin would change how far the coin turns.
    gs.tossCoin->setRotation(0);
    gs.tossCoin->setPicture(turn == Seed::P1 ? QStringLiteral("qrc:/UI/toss_heads.png")
                                             : QStringLiteral("qrc:/UI/toss_tails.png"));
    gs.tossCoin->setVisible(true);
    tweens.start({.target = gs.tossCoin,
                  .property = "rotation",
                  .to = kCoinSpeed * -360.0,
                  .duration = kCoinSpinSeconds,
                  .ease = engine::Ease::OutCubic});
    if (auto* audio = AudioManager::Instance())
        audio->PlayTossSound();
    co_await engine::WaitSeconds{kCoinSeconds};

    // The spin still has about 1.5 of its 3 seconds to run, so it is stopped before the coin is
    // hidden.
    tweens.cancel(gs.tossCoin);
    gs.tossCoin->setVisible(false);
    // The names come from the session here: the name texts are filled just below.
    const auto& session = GameSession::instance();
    const TossCard card = TossCardFor(gs.gameMode, turn, session.player1Name, session.player2Name);
    gs.tossCard->setPicture(card.templateName);
    gs.tossCard->setText(card.text);
    // Scale and colour are set before the card becomes visible, so it grows from nothing. The
    // colour stays fully transparent until the growth ends, then becomes black at alpha 204 of
    // 255, which is 80 percent.
    gs.tossCard->setScale(0);
    gs.tossCard->setColor(QColor(0, 0, 0, 0));
    gs.tossCard->setVisible(true);
    Sprite* cardSprite = gs.tossCard;
    tweens.start({.target = gs.tossCard,
                  .property = "scale",
                  .to = 1.0,
                  .duration = kCardGrowSeconds,
                  .ease = engine::Ease::OutBack,
                  .onComplete = [cardSprite] { cardSprite->setColor(QColor(0, 0, 0, 204)); }});
    // Must come before PlayerTurnIndicatorText: in two-player mode this hides both turn panels,
    // and the later call shows the one for the side to move.
    SetPlayerName();
    co_await engine::WaitSeconds{kCardSeconds};

    tweens.cancel(gs.tossCard);
    gs.tossCard->setVisible(false);
    gs.set(gs.tossParentObj, false);
    gs.movementScript->TurnAnimation(turn, turn == Seed::P1 ? QStringLiteral("P1") : QStringLiteral("P2"),
                                     turn == Seed::P1 ? QStringLiteral("P2") : QStringLiteral("P1"));
    PlayerTurnIndicatorText(turn == Seed::P1, false);
    if (auto* audio = AudioManager::Instance())
        audio->PlayGameMusicSound();
    gs.set(gs.isGameReadyToPlay, true);
    // The computer is started only when it won the toss, and only after the board is marked ready.
    // When P1 won, nothing is started here and the game waits for the local move.
    if (turn == Seed::P2 && (gs.isMode(CONSTANTS::GM_CPU) || gs.isMode(CONSTANTS::GM_ONLINE_CPU) ||
                             gs.isMode(CONSTANTS::GM_T_CPU)))
        gs.cpuScript->startTask(gs.cpuScript->CallCPUTurn(1));
    if (auto* ads = AdManager::instance())
        ads->ShowBanner();
}

void PlayerTossNamingScript::SetPlayerName() {
    GameScript& gs = *gameScript;
    const auto& session = GameSession::instance();
    // Default for the local player; the two-player branch replaces it with the avatar chosen for
    // that match.
    gs.player1Image = AvatarPicture(session.loggedUser.avaterId);
    if (gs.isMode(CONSTANTS::GM_ONLINE) || gs.isMode(CONSTANTS::GM_ONLINE_CPU)) {
        gs.player1Name = CutName(LocalPlayerName());
        gs.player2Name = CutName(session.opponentUser.name);
        gs.player2Image = AvatarPicture(session.opponentUser.avaterId);
        gs.player1TurnPanelVisible = true;
        gs.player2TurnPanelVisible = false;
    } else if (gs.isMode(CONSTANTS::GM_2PLAYER)) {
        gs.player1Image = AvatarPicture(session.player1Avatar);
        gs.player2Image = AvatarPicture(session.player2Avatar);
        gs.player1Name = CutName(session.player1Name);
        gs.player2Name = CutName(session.player2Name);
        gs.player1TurnPanelVisible = false;
        gs.player2TurnPanelVisible = false;
    } else if (gs.isMode(CONSTANTS::GM_CPU)) {
        gs.player2Image = ComputerAvatar();
        gs.player1Name = CutName(LocalPlayerName());
        gs.player2Name = QStringLiteral("Tavu");
        gs.player1TurnPanelVisible = true;
        gs.player2TurnPanelVisible = false;
    } else {
        // Reached by the remaining modes, such as the CPU tournament: the avatar comes from the
        // session, but the name is just the localised word for opponent.
        gs.player2Image = AvatarPicture(session.player2Avatar);
        gs.player1Name = CutName(LocalPlayerName());
        gs.player2Name = CutName(Localised("OPPONENT", QStringLiteral("Opponent")));
        gs.player1TurnPanelVisible = true;
        gs.player2TurnPanelVisible = false;
    }
    gs.notify();
}

// The first argument has two meanings: whose turn it is while isWonState is false, and whether P1
// won once it is true. Each label addresses its own side, so on P1's turn the first reads "Your
// Turn" and the second names the other player.
void PlayerTossNamingScript::PlayerTurnIndicatorText(bool isP1Turn, bool isWonState) {
    GameScript& gs = *gameScript;
    OfflineTimerController* stopwatch = gs.screen().offlineTimer;
    const QString yourTurn = Localised("YOUR_TURN", QStringLiteral("Your Turn"));
    const QString opponentTurn = Localised("OPPONENT_TURN", QStringLiteral("Opponent Turn"));
    const QString tavuTurn = QStringLiteral("TAVU ") + Localised("TURN", QStringLiteral("Turn"));
    const QString youWon = Localised("YOU_WON", QStringLiteral("You Won"));
    const QString opponentWon = Localised("OPPONENT_WON", QStringLiteral("Opponent Won"));

    if (!isWonState) {
        if (gs.isMode(CONSTANTS::GM_2PLAYER)) {
            gs.player1TurnText = isP1Turn ? yourTurn : opponentTurn;
            gs.player2TurnText = isP1Turn ? opponentTurn : yourTurn;
            if (stopwatch) {
                // The stopwatch is stopped before the switch and restarted once the panels have
                // changed. The call made in between is for the side that is not to move.
                stopwatch->EndTimer();
                isP1Turn ? stopwatch->SetPlayer2Time() : stopwatch->SetPlayer1Time();
            }
            // Only two-player mode swaps the panels; the others keep the visibility chosen in
            // SetPlayerName.
            gs.player1TurnPanelVisible = isP1Turn;
            gs.player2TurnPanelVisible = !isP1Turn;
            if (stopwatch)
                stopwatch->BeginTimer();
        } else if (gs.isMode(CONSTANTS::GM_CPU)) {
            gs.player1TurnText = isP1Turn ? yourTurn : tavuTurn;
            gs.player2TurnText = isP1Turn ? tavuTurn : yourTurn;
        } else {
            gs.player1TurnText = isP1Turn ? yourTurn : opponentTurn;
            gs.player2TurnText = isP1Turn ? opponentTurn : yourTurn;
        }
        gs.notify();
        return;
    }

    gs.isPlayer1Won = isP1Turn;
    if ((gs.isMode(CONSTANTS::GM_ONLINE) || gs.isMode(CONSTANTS::GM_ONLINE_CPU)) &&
        gs.screen().penaltyManager)
        gs.screen().penaltyManager->SetWinPrize(isP1Turn);

    if (gs.isMode(CONSTANTS::GM_2PLAYER)) {
        // These names were already shortened by SetPlayerName, so they are not cut again. Both
        // labels show the same sentence, since two people share the screen.
        const QString winner = isP1Turn ? gs.player1Name : gs.player2Name;
        gs.player1TurnText = gs.player2TurnText =
            winner + QLatin1Char(' ') + Localised("WON", QStringLiteral("Won"));
        gs.winSplashText = winner;
        if (stopwatch)
            stopwatch->EndTimer();
    } else if (gs.isMode(CONSTANTS::GM_CPU)) {
        // If P1 loses, the labels read "TAVU Won" and "You Won" and the splash shows TAVU; if P1
        // wins, they read "You Won" and "Opponent Won" with YOU on the splash.
        gs.player1TurnText =
            isP1Turn ? youWon : QStringLiteral("TAVU ") + Localised("WON", QStringLiteral("Won"));
        gs.player2TurnText = isP1Turn ? opponentWon : youWon;
        gs.winSplashText =
            isP1Turn ? Localised("YOU", QStringLiteral("You")).toUpper() : QStringLiteral("TAVU");
    } else {
        gs.player1TurnText = isP1Turn ? youWon : opponentWon;
        gs.player2TurnText = isP1Turn ? opponentWon : youWon;
        gs.winSplashText = isP1Turn ? Localised("YOU", QStringLiteral("You")).toUpper()
                                    : Localised("OPPONENT", QStringLiteral("Opponent")).toUpper();
    }
    gs.notify();
}

}  // namespace tavu::match

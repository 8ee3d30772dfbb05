/*
 * Prepares a match in GameScript before the first turn. GamePlayerInit() resets the panels and
 * clocks, settles difficulty and turn time, draws the first mover, has SetPlayerBeeds() choose the
 * pictures and restores the starting position. Offline and against the computer it then starts the
 * toss display; in an online match the first mover comes later through the movement script's
 * callback. Choices made on earlier screens are read from GameSession, and the difficulty used is
 * written back there.
 */
#include "match/controller/PlayerInitScript.h"

#include "cpu/cpu_turn.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchLog.h"
#include "match/controller/MatchScreen.h"
#include "match/controller/PlayerMovementScript.h"
#include "match/controller/PlayerTossNamingScript.h"
#include "match/session/GameSession.h"
#include "match/setup/MatchPictures.h"
#include "shell/catalogue/CosmeticAssets.h"
#include "shell/settings/Settings.h"
#include "shell/sound/AudioManager.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

namespace tavu::match {

// Seconds for one turn. A combination not listed falls through to 10, which covers the two-person
// mode and an unknown difficulty; the online modes ignore the difficulty.
double PlayerInitScript::TurnTime(const QString& gameMode, const QString& difficulty) {
    const bool easy = difficulty == QLatin1String(CONSTANTS::GM_EASY);
    const bool medium = difficulty == QLatin1String(CONSTANTS::GM_MEDIUM);
    const bool hard = difficulty == QLatin1String(CONSTANTS::GM_HARD);
    if (gameMode == QLatin1String(CONSTANTS::GM_CPU)) {
        if (easy)
            return 15;
        if (medium)
            return 10;
        if (hard)
            return 7;
    } else if (gameMode == QLatin1String(CONSTANTS::GM_T_CPU)) {
        if (easy)
            return 20;
        if (medium)
            return 15;
        if (hard)
            return 10;
    } else if (gameMode == QLatin1String(CONSTANTS::GM_ONLINE) ||
               gameMode == QLatin1String(CONSTANTS::GM_ONLINE_CPU)) {
        return 30;
    }
    return 10;
}

// The random draws follow a fixed order: difficulty where it is drawn, then first mover, then the
// bead of P2 if needed. With a fixed seed, reordering them changes the resulting match.
void PlayerInitScript::GamePlayerInit() {
    GameScript& gs = *gameScript;
    auto& session = GameSession::instance();

    gs.player1TurnPanelVisible = gs.player2TurnPanelVisible = false;
    gs.p1ErrorVisible = gs.p2ErrorVisible = false;
    gs.isGameOver = false;
    gs.cancelDragOnTimeout = false;
    gs.cooldown1Visible = gs.cooldown2Visible = false;
    gs.imageCooldowm1 = gs.imageCooldowm2 = 0;
    gs.cooldownTimer = gs.cooldownTime;
    gs.player1Name.clear();
    gs.player2Name.clear();
    gs.tossParentObj = false;
    if (auto* audio = AudioManager::Instance())
        audio->StopMusicSound();

    if (gs.isMode(CONSTANTS::GM_2PLAYER)) {
        gs.gameModeDifficulty = QString::fromLatin1(CONSTANTS::GM_TIMER);
    } else if (gs.isMode(CONSTANTS::GM_CPU) || gs.isMode(CONSTANTS::GM_T_CPU)) {
        gs.gameModeDifficulty = QString::fromStdString(session.gameModeDifficulty);
    } else if (gs.isMode(CONSTANTS::GM_ONLINE_CPU)) {
        gs.gameModeDifficulty = QString::fromUtf8(
            cpu::DrawOnlineCpuDifficulty(session.selectedCity.entryAmt, gs.screen().random()));
    } else {
        gs.gameModeDifficulty = QString::fromLatin1(CONSTANTS::GM_MEDIUM);
    }
    // The session gets the difficulty back, since it may have been drawn or set here and not
    // chosen by the player.
    session.gameModeDifficulty = gs.gameModeDifficulty.toStdString();
    // A turn picks this value up when TurnAnimation copies cooldownTime into cooldownTimer.
    gs.cooldownTime = TurnTime(gs.gameMode, gs.gameModeDifficulty);

    // EMPTY means that no first mover was drawn here. Online it stays so, and OnPlayerTurnCallback
    // starts the toss once the message names who begins.
    Seed firstMover = Seed::EMPTY;
    if (gs.isMode(CONSTANTS::GM_ONLINE)) {
        if (session.messaging)
            session.messaging->GetGameMessageListener(gs.movementScript);
    } else {
        firstMover = gs.screen().random().Range(1, 3) == 1 ? Seed::P1 : Seed::P2;
    }

    SetPlayerBeeds();
    gs.players = StartingBoard();
    // Without a previous move, the first move of either side is not judged against one from an
    // earlier match.
    gs.p1PrevMoveObj = gs.p2PrevMoveObj = kNoMove;
    gs.notify();

    if (firstMover != Seed::EMPTY) {
        // Turn 0 belongs to nobody, so drags are refused while the toss is shown.
        gs.Turn = 0;
        gs.namingScript->startTask(gs.namingScript->ShowTossWinner(firstMover));
    }
}

// Settles one bead id for each side, then gives the beads on the board the matching picture.
void PlayerInitScript::SetPlayerBeeds() {
    GameScript& gs = *gameScript;
    auto& session = GameSession::instance();
    // The equipped board, once the player has chosen one in the store.
    if (SaveLoadData::HasKeyExits(SHA_PREF::BOARD_ID))
        gs.boardImage = BOARD_ASSETS::GetMyBoard().toString();

    player1BeedID = -1;
    player2BeedID = -1;
    if (gs.isMode(CONSTANTS::GM_2PLAYER)) {
        // An id of -1 in the session means that no bead was chosen, and the built-in defaults 101
        // and 120 step in.
        player1BeedID = session.player1Beed == -1 ? 101 : session.player1Beed;
        player2BeedID = session.player2Beed == -1 ? 120 : session.player2Beed;
    } else {
        player1BeedID = session.player1Beed == -1 ? 101 : session.player1Beed;
        // Outside the two-person mode P2 must look different from P1: if both ids are 101, P2 gets
        // a random bead other than 101.
        if (session.player2Beed != -1 && session.player2Beed != player1BeedID)
            player2BeedID = session.player2Beed;
        else
            player2BeedID = RandomBeedOtherThan(player1BeedID, gs.screen().random());
    }
    qCInfo(lcMatch).noquote()
        << QStringLiteral("Player Beed ID => p1: %1, p2: %2").arg(player1BeedID).arg(player2BeedID);
    // Two people on one device play with the built-in beads; every other mode
    // shows the catalogue's (downloaded) pictures of the beads, when there is
    // a catalogue.
    const bool builtInBeads = gs.isMode(CONSTANTS::GM_2PLAYER) || !GetCachedSettings();
    const auto picture = [builtInBeads](int id) {
        return (builtInBeads ? BEAD_ASSETS::GetDefaultBead(id) : BEAD_ASSETS::GetMyBeed(id)).toString();
    };
    const QString p1Picture = picture(player1BeedID);
    const QString p2Picture = picture(player2BeedID);
    // The picture follows the bead's side, not its point, so it stays right when the bead moves.
    for (BeadView* bead : gs.beadObjs)
        bead->setPicture(bead->seed() == Seed::P1 ? p1Picture : p2Picture);
}

}  // namespace tavu::match

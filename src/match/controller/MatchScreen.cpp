/*
 * Builds one match: it picks the random source, creates the components for the mode, links them
 * through plain pointers and lays out points, cells, beads and drag items. After that it mostly
 * forwards pointer input from QML to the drag item or cell concerned. GameScript holds the match
 * state that the components share, and they reach each other through it or through this object.
 * Parts that a mode does not need stay null, so their users have to test for that.
 */
#include "match/controller/MatchScreen.h"

#include "cpu/random_source.h"
#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/controller/CPUAlgorithmScript.h"
#include "match/controller/HintScript.h"
#include "match/controller/PlayerInitScript.h"
#include "match/controller/PlayerMovementScript.h"
#include "match/controller/PlayerTossNamingScript.h"
#include "match/input/DragAndDrop.h"
#include "match/records/MatchRecorder.h"
#include "match/result/WinnerScript.h"
#include "match/session/GameSession.h"
#include "match/timer/CoinAnims.h"
#include "match/timer/OfflineTimerController.h"
#include "match/timer/PenaltyManager.h"
#include "shell/sound/SoundSwitches.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "platform/assets/assets.h"

namespace tavu::match {

const char* MatchScreen::ScreenName(GameScript::GAME_MODE mode) {
    switch (mode) {
        case GameScript::_2PLAYER:
            return SCENE_CONSTANTS::OFFLINE_SCENE;
        case GameScript::_CPU:
            return SCENE_CONSTANTS::COMPUTER_SCENE;
        case GameScript::_ONLINE:
            return SCENE_CONSTANTS::ONLINE_SCENE;
        case GameScript::_ONLINE_CPU:
            return SCENE_CONSTANTS::ONLINE_CPU_SCENE;
        case GameScript::_T_CPU:
            return SCENE_CONSTANTS::TOURNAMENT_SCENE;
    }
    // Reached just for a value outside the enum; the switch has no default, so a compiler can warn
    // about a new mode that was not added.
    return SCENE_CONSTANTS::COMPUTER_SCENE;
}

// The order matters: the random source must exist before the components that receive it, and the
// beads need the points they stand on.
MatchScreen::MatchScreen(GameScript::GAME_MODE mode, QObject* parent) : QObject(parent), mode_(mode) {
    setObjectName(QStringLiteral("GAME_SCRIPT"));
    // A generator set in the session is borrowed; otherwise the screen makes and owns one, and
    // random_ points to whichever is used.
    random_ = GameSession::instance().random;
    if (!random_) {
        // TAVU_MATCH_SEED fixes the draws of the toss and the computer (screenshots, scripts).
        bool seeded = false;
        // If the variable is unset or not a plain decimal number, seeded becomes false and the
        // clock supplies the seed.
        const qulonglong seed = qEnvironmentVariable("TAVU_MATCH_SEED").toULongLong(&seeded);
        ownRandom_ = std::make_unique<cpu::SeededRandom>(seeded ? cpu::SeededRandom(seed)
                                                                : cpu::SeededRandom::FromClock());
        random_ = ownRandom_.get();
    }
    const bool online = mode == GameScript::_ONLINE || mode == GameScript::_ONLINE_CPU;

    // The components, in the order the frame loop starts and updates them.
    gameScript = new GameScript(mode, this);
    playerInitScript = new PlayerInitScript(this);
    namingScript = new PlayerTossNamingScript(this);
    movementScript = new PlayerMovementScript(this);
    cpuScript = new CPUAlgorithmScript(*random_, this);
    if (online) {
        penaltyManager = new PenaltyManager(this);
        coinSkipAnim = new CoinSkipAnim(*random_, this);
        // The factory for the online parts is optional; without it onlineParts stays null.
        if (const auto& makeParts = GameSession::instance().onlineScreenParts)
            onlineParts = makeParts(this);
    }
    if (mode == GameScript::_2PLAYER)
        offlineTimer = new OfflineTimerController(this);
    winnerScript = new WinnerScript(this);
    hintScript = new HintScript(gameScript, this);
    recorder = new MatchRecorder(gameScript, this);

    // These links are filled in after construction, so a component's constructor must not use
    // them. HintScript and MatchRecorder receive the game script as an argument instead.
    gameScript->playerInitScript = playerInitScript;
    gameScript->namingScript = namingScript;
    gameScript->movementScript = movementScript;
    gameScript->cpuScript = cpuScript;
    gameScript->winnerScript = winnerScript;
    playerInitScript->gameScript = gameScript;
    namingScript->gameScript = gameScript;
    movementScript->gameScript = gameScript;
    cpuScript->gameScript = gameScript;
    winnerScript->gameScript = gameScript;

    // The board: nine anchors with their cells, six beads with their items.
    dragControl = new DragControlUnitScript(this);
    // Points and cells are appended in id order, so the index in either list is the point's id.
    // cellOf() and the bead placement below depend on this.
    for (int i = 0; i < kPointCount; ++i) {
        const auto& at = assets::kBoardPoints[size_t(i)];
        auto* point = new PointView(i, QPointF(at.x, at.y), gameScript);
        gameScript->allSpawnsPos.append(point);
        cells.append(new DragAndDropCellScript(i, point, this));
    }
    const Board start = StartingBoard();
    for (int i = 0; i < kPointCount; ++i) {
        if (start[size_t(i)] == Seed::EMPTY)
            continue;
        // A bead starts with the side and point found on the starting board, and its item goes
        // into the cell of the same point, so that board, picture and input agree from the
        // beginning.
        auto* bead = new BeadView(start[size_t(i)], i, gameScript);
        bead->setPosition(gameScript->allSpawnsPos[i]->position());
        gameScript->beadObjs.append(bead);
        auto* item = new DragAndDropItemScript(bead, this);
        items.append(item);
        cells[i]->PlaceItem(item);
    }
    dragIcon = new Sprite(this);
    musicControl = new MusicControl(this);
    vibrationControl = new VibrationControl(this);
    dragIcon->setObjectName(QStringLiteral("Icon"));
    dragIcon->setVisible(false);
}

// Defined here because the header just forward-declares RandomSource, and unique_ptr needs the
// full type to delete it. Members are destroyed before QObject deletes its children, so a child's
// destructor must not call random().
MatchScreen::~MatchScreen() = default;

// This getter and the ones below live here because turning the pointer into a QObject* needs the
// full class, which the header does not include.
QObject* MatchScreen::winnerObject() const {
    return winnerScript;
}
QObject* MatchScreen::offlineTimerObject() const {
    return offlineTimer;
}
QObject* MatchScreen::onlinePartsObject() const {
    return onlineParts;
}
QObject* MatchScreen::hintObject() const {
    return hintScript;
}
QObject* MatchScreen::recorderObject() const {
    return recorder;
}
QObject* MatchScreen::musicControlObject() const {
    return musicControl;
}
QObject* MatchScreen::vibrationControlObject() const {
    return vibrationControl;
}
QObject* MatchScreen::coinSkipObject() const {
    return coinSkipAnim;
}

DragAndDropItemScript* MatchScreen::itemOf(const BeadView* bead) const {
    for (DragAndDropItemScript* item : items)
        if (item->bead == bead)
            return item;
    return nullptr;
}

// An unknown name gives a null bead, for which no item is found, and the press is reported as no
// drag.
bool MatchScreen::beginDrag(const QString& beadName) {
    DragAndDropItemScript* item = itemOf(gameScript->findBead(beadName));
    return item && item->OnBeginDrag();
}

// The dragged item is a static of its class, not a member of this screen; with nothing in hand the
// movement is ignored.
void MatchScreen::moveDrag(QPointF position) {
    if (DragAndDropItemScript* item = DragAndDropItemScript::draggedItem)
        item->OnDrag(position);
}

// An id of -1 has no cell, so a release off the board does nothing here.
void MatchScreen::dropOn(int cellId) {
    if (DragAndDropCellScript* cell = cellOf(cellId))
        cell->OnDrop();
}

void MatchScreen::endDrag() {
    if (DragAndDropItemScript* item = DragAndDropItemScript::draggedItem)
        item->OnEndDrag();
}

void registerMatchScreens(engine::ScreenManager& screens, const QUrl& qml) {
    for (auto mode : {GameScript::_2PLAYER, GameScript::_CPU, GameScript::_ONLINE, GameScript::_ONLINE_CPU,
                      GameScript::_T_CPU}) {
        // The mode is captured by value because the factory runs after this loop variable is gone.
        screens.registerScreen(QString::fromLatin1(MatchScreen::ScreenName(mode)), qml,
                               [mode](QObject* parent) { return new MatchScreen(mode, parent); });
    }
}

}  // namespace tavu::match

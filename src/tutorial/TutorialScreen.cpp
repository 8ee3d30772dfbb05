/*
 * Builds one lesson's board and passes the view's input on to it. The constructor creates the
 * script first, then points and cells, then the beads for the seeds the script has set up, and
 * last the panels and the drag icon. A drag runs through beginDrag, moveDrag, dropOn and endDrag,
 * in that order. Leaving by skip or after the last lesson records the tutorial as shown and opens
 * the dashboard.
 */
#include "tutorial/TutorialScreen.h"

#include "engine/Engine.h"
#include "engine/ScreenManager.h"
#include "match/setup/MatchPictures.h"
#include "platform/assets/assets.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "tutorial/GUIManager.h"
#include "tutorial/TDragAndDrop.h"
#include "tutorial/TutorialScript.h"

#include <algorithm>

namespace tavu::tutorial {

namespace {

constexpr int kOtherSideBead = 120;  // the bead picture of the side that does not move

int PlayerBeadId() {
    return SaveLoadData::HasKeyExits(SHA_PREF::BEAD_ID) ? SaveLoadData::GetInt(SHA_PREF::BEAD_ID)
                                                       : match::kFirstBeadId;
}

}  // namespace

TutorialScreen::TutorialScreen(int lesson, QObject* parent) : QObject(parent), lesson_(lesson) {
    script = new TutorialScript(lesson, this);
    for (int i = 0; i < match::kPointCount; ++i) {
        const auto& at = assets::kBoardPoints[size_t(i)];
        auto* point = new match::PointView(i, QPointF(at.x, at.y), script);
        script->allSpawnsPos.append(point);
        // Cells are added in point order, so cells[i] is the cell of point i; placing the beads
        // and dropOn both index by that.
        cells.append(new TDragAndDropCellScript(i, point, this));
    }

    // The beads stand on the lesson's points; the hint bead over its own.
    script->setUpLesson();
    const int playerBead = PlayerBeadId();
    // Keeps the two sides apart: a player whose own bead is 120 faces kFirstBeadId, any other
    // player faces 120.
    const int otherBead = playerBead == kOtherSideBead ? match::kFirstBeadId : kOtherSideBead;
    for (int i = 0; i < match::kPointCount; ++i) {
        const auto seed = script->players[size_t(i)];
        if (seed == TutorialScript::Seed::EMPTY)
            continue;
        // The cast goes through int, so the script's Seed and the match's Seed must keep the same
        // numbers.
        auto* bead = new match::BeadView(match::Seed(int(seed)), i, script);
        bead->setPicture(match::BeadPicture(seed == TutorialScript::Seed::P1 ? playerBead : otherBead));
        script->beadObjs.append(bead);
        // The item looks up its controller in its constructor, so the script must already be a
        // child of this screen.
        auto* item = new TDragAndDropItemScript(bead, this);
        items.append(item);
        cells[i]->PlaceItem(item);
    }
    // A null name means the lesson has no hint bead.
    if (const char* hint = TutorialScript::HintBeadName(lesson)) {
        auto* bead = new match::Sprite(script);
        bead->setObjectName(QLatin1String(hint));
        bead->setPicture(match::BeadPicture(playerBead));
        bead->setOpacity(0.6);
        bead->setPosition(script->allSpawnsPos[TutorialScript::HintBeadPoint(lesson)]->position());
        script->hintBeadObjs.append(bead);
    }
    script->setUpLesson();  // again, now that the hand has a bead to rest on

    lessonPanel = new match::Sprite(this);
    lessonPanel->setObjectName(QStringLiteral("lessonPanel"));
    // The order gives the page numbers: 0 is the lesson, 1 the end panel. The lesson shows first.
    gui = new GUIManager({lessonPanel, script->tutorialEndPanel}, 0, this);
    // Set only now, so both setUpLesson calls above run before the script has been given its page
    // switcher.
    script->guiManager = gui;
    dragControl = new TDragControlUnitScript(this);
    dragIcon = new match::Sprite(this);
    dragIcon->setObjectName(QStringLiteral("Icon"));
    dragIcon->setVisible(false);
}

TutorialScreen::~TutorialScreen() = default;

QString TutorialScreen::ScreenName(int lesson) {
    static const char* const names[] = {SCENE_CONSTANTS::TUTORIAL1_SCENE, SCENE_CONSTANTS::TUTORIAL2_SCENE,
                                        SCENE_CONSTANTS::TUTORIAL3_SCENE, SCENE_CONSTANTS::TUTORIAL4_SCENE};
    // Numbers outside the range are clamped: 0 gives the first lesson's screen. The table has four
    // names, so kLessonCount must not exceed 4.
    return QString::fromLatin1(names[std::clamp(lesson, 1, kLessonCount) - 1]);
}

void TutorialScreen::StartLessons(engine::ScreenManager& screens) {
    screens.open(ScreenName(1));
}

QString TutorialScreen::boardImage() const {
    return match::BoardPicture(SaveLoadData::HasKeyExits(SHA_PREF::BOARD_ID)
                                   ? SaveLoadData::GetInt(SHA_PREF::BOARD_ID)
                                   : match::kFirstBoardId);
}

QObject* TutorialScreen::scriptObject() const {
    return script;
}
QObject* TutorialScreen::guiObject() const {
    return gui;
}

// False means that no bead has this name or that it may not be lifted now; no drag has begun in
// either case.
bool TutorialScreen::beginDrag(const QString& beadName) {
    for (TDragAndDropItemScript* item : items)
        if (item->bead->objectName() == beadName)
            return item->OnBeginDrag();
    return false;
}

void TutorialScreen::moveDrag(QPointF position) {
    if (TDragAndDropItemScript* item = TDragAndDropItemScript::draggedItem)
        item->OnDrag(position);
}

// To be called before endDrag, since without a dragged item OnDrop does nothing. Ids off the board
// are ignored.
void TutorialScreen::dropOn(int cellId) {
    if (cellId >= 0 && cellId < cells.size())
        cells[cellId]->OnDrop();
}

void TutorialScreen::endDrag() {
    if (TDragAndDropItemScript* item = TDragAndDropItemScript::draggedItem)
        item->OnEndDrag();
}

void TutorialScreen::next() {
    if (!hasNextLesson())
        return done();
    engine::Engine::current()->screens().open(ScreenName(lesson_ + 1));
}

void TutorialScreen::skip() {
    openDashboard();
}

void TutorialScreen::done() {
    openDashboard();
}

void TutorialScreen::openDashboard() {
    // Stored before the dashboard opens, so it can already read the flag; skipping counts as
    // having seen the tutorial.
    SaveLoadData::SetBoolean(SHA_PREF::IS_TUTORIAL_SHOWN, true);
    engine::Engine::current()->screens().open(QString::fromLatin1(SCENE_CONSTANTS::DASHBOARD_SCENE));
}

void registerTutorialScreens(engine::ScreenManager& screens, const QUrl& qml) {
    for (int lesson = 1; lesson <= kLessonCount; ++lesson)
        screens.registerScreen(TutorialScreen::ScreenName(lesson), qml,
                               [lesson](QObject* parent) { return new TutorialScreen(lesson, parent); });
}

}  // namespace tavu::tutorial

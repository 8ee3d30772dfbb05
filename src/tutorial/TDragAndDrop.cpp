/*
 * Turns a drag on the lesson board into a move. An item's OnBeginDrag checks whose turn it is and
 * swaps the bead for the drag icon, the target cell's OnDrop asks the TutorialScript and places
 * the bead, and OnEndDrag swaps the two back. The static draggedItem links these steps, so OnDrop
 * has to run before OnEndDrag clears it.
 */
#include "tutorial/TDragAndDrop.h"

#include "tutorial/TutorialScreen.h"
#include "tutorial/TutorialScript.h"

#include <QVariant>

namespace tavu::tutorial {

namespace {

// The controller of the screen object tagged "TUTORIAL" above `object`.
TutorialScript* FindTutorialScript(QObject* object) {
    // The nearest tagged object decides: if it has no TutorialScript as a direct child the result
    // is null, and the search goes no higher.
    for (QObject* o = object; o; o = o->parent())
        if (o->property("tag").toString() == QLatin1String(TutorialScreen::TAG))
            return o->findChild<TutorialScript*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

}  // namespace

TDragControlUnitScript::TDragControlUnitScript(TutorialScreen* screen) : QObject(screen) {
    setObjectName(QStringLiteral("TDragControlUnit"));
}

TDragAndDropCellScript::TDragAndDropCellScript(int id_, match::PointView* point_, TutorialScreen* screen)
    : QObject(screen), id(id_), point(point_), screen_(screen) {
    setObjectName(QStringLiteral("Cell_%1").arg(id_));
}

void TDragAndDropCellScript::PlaceItem(TDragAndDropItemScript* item) {
    // The old cell is emptied only if it still holds this item, so one that has since received
    // another bead keeps it.
    if (item->cell && item->cell != this && item->cell->myDadItem == item)
        item->cell->myDadItem = nullptr;
    item->cell = this;
    item->bead->setPosition(point->position());
    myDadItem = item;
}

void TDragAndDropCellScript::OnDrop() {
    TDragAndDropItemScript* item = TDragAndDropItemScript::draggedItem;
    if (!item || !item->cell || item->cell == this)
        return;
    // Counted before the move is judged, so refused moves are included.
    screen_->dragControl->OnDropEvent();
    // PlayerMove needs the starting point, so it must be asked before PlaceItem changes
    // item->cell.
    if (item->tutorialScriptObj && item->tutorialScriptObj->PlayerMove(item->cell->id, id))
        PlaceItem(item);
}

TDragAndDropItemScript::TDragAndDropItemScript(match::BeadView* bead_, TutorialScreen* screen)
    : Component(screen), tutorialScriptObj(FindTutorialScript(screen)), bead(bead_), screen_(screen) {}

TDragAndDropItemScript::~TDragAndDropItemScript() {
    if (draggedItem == this) {
        screen_->dragIcon->setVisible(false);
        draggedItem = nullptr;
    }
}

bool TDragAndDropItemScript::OnBeginDrag() {
    const TutorialScript* script = tutorialScriptObj;
    if (draggedItem || !cell || !script)
        return false;
    const auto here = script->players[size_t(cell->id)];
    // The second side's beads can be lifted only in "2player" mode; otherwise they stay put even
    // on turn 2.
    const bool mayLift =
        (script->Turn == 1 && here == TutorialScript::Seed::P1) ||
        (script->Turn == 2 && here == TutorialScript::Seed::P2 && script->gameMode == QLatin1String("2player"));
    if (!mayLift)
        return false;
    draggedItem = this;
    match::Sprite* icon = screen_->dragIcon;
    icon->setPicture(bead->picture());
    icon->setPosition(bead->position());
    icon->setVisible(true);
    bead->setVisible(false);
    return true;
}

void TDragAndDropItemScript::OnDrag(QPointF position) {
    if (draggedItem == this)
        screen_->dragIcon->setPosition(position);
}

void TDragAndDropItemScript::OnEndDrag() {
    if (draggedItem != this)
        return;
    // A refused drop leaves the bead where it stood.
    bead->setVisible(true);
    screen_->dragIcon->setVisible(false);
    draggedItem = nullptr;
}

}  // namespace tavu::tutorial

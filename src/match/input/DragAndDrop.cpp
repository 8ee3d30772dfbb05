/*
 * Moves beads between board cells and keeps both ends of the link, the cell's myDadItem and the
 * item's cell, in step. A drag runs through OnBeginDrag, OnDrag, OnDrop on the target cell and
 * OnEndDrag; the drop must come before the end, since ResetConditions clears the class-wide drag
 * state that OnDrop reads. When the two ends differ, the item's cell counts: UpdateMyItem rebuilds
 * myDadItem from the screen's item list. Drops are put to the control unit in a descriptor passed
 * by reference, whose permission field carries the answer back.
 */
#include "match/input/DragAndDrop.h"

#include "engine/Engine.h"
#include "match/controller/GameScript.h"
#include "match/controller/MatchScreen.h"

namespace tavu::match {

// ---- Control unit ----------------------------------------------------------

DragControlUnitScript::DragControlUnitScript(MatchScreen* screen) : QObject(screen), screen_(screen) {
    setObjectName(QStringLiteral("DragControlUnit"));
}

// Leaves the descriptor's permission as the sender set it, so a drop request that arrives here
// stays granted.
void DragControlUnitScript::OnSimpleDragAndDropEvent(DropEventDescriptor&) {
    ++received;
}

void DragControlUnitScript::AddItemInFreeCell(DragAndDropItemScript* item) {
    for (DragAndDropCellScript* cell : screen_->cells) {
        if (!cell->GetItem()) {
            cell->AddItem(item);
            return;
        }
    }
}

void DragControlUnitScript::RemoveFirstItem() {
    for (DragAndDropCellScript* cell : screen_->cells) {
        if (cell->GetItem()) {
            cell->RemoveItem();
            return;
        }
    }
}

// ---- Cell ------------------------------------------------------------------

DragAndDropCellScript::DragAndDropCellScript(int id_, PointView* point_, MatchScreen* screen)
    : QObject(screen), gameScriptObj(screen), id(id_), point(point_) {
    setObjectName(QStringLiteral("Cell_%1").arg(id_));
}

// Reports ItemAdded with this cell as both source and destination. OnDrop calls PlaceItem
// directly, so a drop sends no ItemAdded.
void DragAndDropCellScript::AddItem(DragAndDropItemScript* newItem) {
    PlaceItem(newItem);
    DropEventDescriptor desc{TriggerType::ItemAdded, this, this, newItem, true};
    SendNotification(desc);
}

void DragAndDropCellScript::PlaceItem(DragAndDropItemScript* item) {
    if (!item)
        return;
    // A cell holds one item, so a different occupant is destroyed first; placing the same item
    // again leaves it alive.
    if (myDadItem && myDadItem != item)
        DestroyItem();
    // The old cell is cleared only while it still points at this item, as it may hold another by
    // now.
    if (item->cell && item->cell != this && item->cell->myDadItem == item)
        item->cell->myDadItem = nullptr;
    item->cell = this;
    item->bead->setPosition(point->position());
    item->MakeRaycast(true);
    myDadItem = item;
    UpdateBackgroundState();
}

void DragAndDropCellScript::DestroyItem() {
    if (DragAndDropItemScript* item = myDadItem) {
        // Sent first, while the item is still linked to its cell.
        DropEventDescriptor desc{TriggerType::ItemWillBeDestroyed, this, this, item, true};
        SendNotification(desc);
        item->bead->setVisible(false);
        // deleteLater keeps the object alive for a while, so the item is unlinked and taken off
        // the list at once; otherwise UpdateMyItem could find it again.
        item->cell = nullptr;
        gameScriptObj->items.removeOne(item);
        item->deleteLater();
    }
    myDadItem = nullptr;
    UpdateBackgroundState();
}

// Moves the items' cell pointers first, then lets UpdateMyItem derive both myDadItem pointers from
// them. PlaceItem would not do here, as it destroys the occupant of the cell it fills. Either cell
// may be empty.
void DragAndDropCellScript::SwapItems(DragAndDropCellScript* firstCell, DragAndDropCellScript* secondCell) {
    DragAndDropItemScript* first = firstCell->myDadItem;
    DragAndDropItemScript* second = secondCell->myDadItem;
    for (auto [item, cell] : {std::pair{first, secondCell}, std::pair{second, firstCell}}) {
        if (!item)
            continue;
        item->cell = cell;
        item->bead->setPosition(cell->point->position());
        item->MakeRaycast(true);
    }
    firstCell->UpdateMyItem();
    secondCell->UpdateMyItem();
    firstCell->UpdateBackgroundState();
    secondCell->UpdateBackgroundState();
}

// Permission is reset to true before asking, so a request that nobody refuses, or that finds no
// control unit, is granted.
bool DragAndDropCellScript::SendRequest(DropEventDescriptor& desc) {
    desc.permission = true;
    desc.triggerType = TriggerType::DropRequest;
    SendNotification(desc);
    return desc.permission;
}

void DragAndDropCellScript::SendNotification(DropEventDescriptor& desc) {
    if (gameScriptObj->dragControl)
        gameScriptObj->dragControl->OnSimpleDragAndDropEvent(desc);
}

void DragAndDropCellScript::UpdateMyItem() {
    myDadItem = nullptr;
    for (DragAndDropItemScript* item : gameScriptObj->items) {
        if (item->cell == this) {
            myDadItem = item;
            return;
        }
    }
}

void DragAndDropCellScript::UpdateBackgroundState() {
    background = myDadItem ? full : empty;
}

// The task outlives OnDrop, so the cell and the descriptor are passed as parameters, which are
// copied into the coroutine; lambda captures would be gone once this method returns.
void DragAndDropCellScript::NotifyOnDragEnd(DropEventDescriptor desc) {
    // Waits for the drag to end, then tells the screen the drop is over.
    auto task = [](DragAndDropCellScript* cell, DropEventDescriptor d) -> engine::Task {
        co_await engine::WaitUntil{[] { return !DragAndDropItemScript::draggedItem; }};
        co_await engine::WaitEndOfFrame{};
        d.triggerType = TriggerType::DropEventEnd;
        cell->SendNotification(d);
    };
    engine::Engine::current()->tasks().start(this, task(this, desc));
}

// The cell types pick the path. A DropOnly cell, or a Swap cell receiving from a cell of another
// type, needs only permission; between two Swap cells the controller must first accept the move. A
// DragOnly cell takes nothing.
void DragAndDropCellScript::OnDrop() {
    DragAndDropItemScript* item = DragAndDropItemScript::draggedItem;
    DragAndDropCellScript* source = DragAndDropItemScript::sourceCell;
    Sprite* icon = DragAndDropItemScript::icon;
    // A hidden icon also means no drop: OnAnyItemDragStart hides it for an item lifted from a
    // DropOnly cell.
    if (!icon || !icon->visible() || !item || !source || source == this)
        return;

    DropEventDescriptor desc{TriggerType::DropRequest, source, this, item, true};
    const bool sourceSwap = source->cellType == CellType::Swap;
    if (cellType == CellType::DropOnly || (cellType == CellType::Swap && !sourceSwap)) {
        SendRequest(desc);
        NotifyOnDragEnd(desc);
        if (desc.permission)
            PlaceItem(item);
    } else if (cellType == CellType::Swap) {
        // A bead dragged from cell 3 to cell 5 asks for IsPlayerMoveValid(3, 5). If that is
        // refused, item->cell still names cell 3 and ResetConditions shows the bead there again.
        if (gameScriptObj->gameScript->IsPlayerMoveValid(source->id, id)) {
            SendRequest(desc);
            NotifyOnDragEnd(desc);
            if (desc.permission) {
                // An occupied target needs a second permission, for its item to go back to the
                // source. If granted, the two trade places; if not, PlaceItem destroys the
                // occupant.
                if (DragAndDropItemScript* here = myDadItem; here && here != item) {
                    DropEventDescriptor back{TriggerType::DropRequest, this, source, here, true};
                    SendRequest(back);
                    NotifyOnDragEnd(back);
                    if (back.permission)
                        SwapItems(this, source);
                    else
                        PlaceItem(item);
                } else {
                    PlaceItem(item);
                }
            }
        }
    }
    if (item && !item->cell)
        item->bead->setVisible(false);
    // Both cells are derived anew from the items, so they are right whichever branch ran.
    UpdateMyItem();
    UpdateBackgroundState();
    source->UpdateMyItem();
    source->UpdateBackgroundState();
}

void DragAndDropCellScript::OnAnyItemDragStart(DragAndDropItemScript* item) {
    UpdateMyItem();
    if (myDadItem)
        myDadItem->MakeRaycast(false);
    if (myDadItem == item && cellType == CellType::DropOnly && DragAndDropItemScript::icon)
        DragAndDropItemScript::icon->setVisible(false);
}

void DragAndDropCellScript::OnAnyItemDragEnd(DragAndDropItemScript*) {
    UpdateMyItem();
    if (myDadItem)
        myDadItem->MakeRaycast(true);
    UpdateBackgroundState();
}

// ---- Item ------------------------------------------------------------------

DragAndDropItemScript::DragAndDropItemScript(BeadView* bead_, MatchScreen* screen)
    : Component(screen), gameScriptObj(screen), bead(bead_) {}

// QPointer would clear draggedItem by itself, but the icon would stay on the screen and sourceCell
// would stay set.
DragAndDropItemScript::~DragAndDropItemScript() {
    if (draggedItem == this) {
        if (icon)
            icon->setVisible(false);
        draggedItem = nullptr;
        sourceCell = nullptr;
        icon = nullptr;
    }
}

bool DragAndDropItemScript::OnBeginDrag() {
    const GameScript& gs = *gameScriptObj->gameScript;
    if (draggedItem || !cell)
        return false;
    // The controller's board decides whose bead stands here. P2's beads can be lifted only in the
    // two-person mode; in other modes nothing can be lifted on P2's turn.
    const Seed here = gs.players[size_t(cell->id)];
    const bool mayLift = (gs.Turn == int(Seed::P1) && here == Seed::P1) ||
                         (gs.Turn == int(Seed::P2) && here == Seed::P2 && gs.isMode("2player"));
    if (!mayLift || dragDisabled)
        return false;
    // The shared state is set before the cells are told, because OnAnyItemDragStart may hide the
    // icon again.
    draggedItem = this;
    sourceCell = cell;
    icon = gameScriptObj->dragIcon;
    MakeRaycast(false);
    icon->setPicture(bead->picture());
    icon->setPosition(bead->position());
    icon->setScale(bead->scale());
    icon->setVisible(true);
    bead->setVisible(false);
    for (DragAndDropCellScript* c : gameScriptObj->cells)
        c->OnAnyItemDragStart(this);
    return true;
}

void DragAndDropItemScript::OnDrag(QPointF position) {
    if (icon)
        icon->setPosition(position);
}

void DragAndDropItemScript::OnEndDrag() {
    if (draggedItem == this)
        ResetConditions();
}

// May run on an item other than the dragged one, as update does, so it restores both beads. A bead
// without a cell stays hidden.
void DragAndDropItemScript::ResetConditions() {
    if (bead && cell)
        bead->setVisible(true);
    const bool dragging = bool(draggedItem);
    if (icon)
        icon->setVisible(false);
    if (dragging) {
        if (draggedItem->bead && draggedItem->cell)
            draggedItem->bead->setVisible(true);
        for (DragAndDropCellScript* c : gameScriptObj->cells)
            c->OnAnyItemDragEnd(this);
    }
    // Cleared last, after the cells were told; an empty draggedItem also releases the tasks
    // waiting in NotifyOnDragEnd.
    draggedItem = nullptr;
    icon = nullptr;
    sourceCell = nullptr;
}

// The first item updated after the timeout flag is set ends the drag for whichever bead is held;
// the others then find draggedItem empty.
void DragAndDropItemScript::update(double) {
    if (gameScriptObj->gameScript->cancelDragOnTimeout && draggedItem)
        ResetConditions();
}

}  // namespace tavu::match

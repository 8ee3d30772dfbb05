#pragma once
// Board input: a general cell-and-item drag-and-drop scheme. Cells hold at
// most one item; items are dragged between cells; drops between two Swap
// cells ask the match controller whether the move is legal. The only rule
// applied here is whose bead may be lifted.
//
// The QML screen forwards the pointer: a press on a bead begins the drag,
// moves move the icon, the release over a point drops on that cell and then
// ends the drag.

#include "engine/Component.h"
#include "match/controller/Sprite.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

namespace tavu::match {

class MatchScreen;
class DragAndDropCellScript;
class DragAndDropItemScript;

enum class CellType { Swap = 0, DropOnly = 1, DragOnly = 2 };
enum class TriggerType { DropRequest = 0, DropEventEnd = 1, ItemAdded = 2, ItemWillBeDestroyed = 3 };

struct DropEventDescriptor {
    TriggerType triggerType = TriggerType::DropRequest;
    DragAndDropCellScript* sourceCell = nullptr;
    DragAndDropCellScript* destinationCell = nullptr;
    DragAndDropItemScript* item = nullptr;
    bool permission = true;
};

// Receives the notifications sent up from the cells; takes no action.
class DragControlUnitScript : public QObject {
    Q_OBJECT
public:
    explicit DragControlUnitScript(MatchScreen* screen);
    void OnSimpleDragAndDropEvent(DropEventDescriptor& desc);
    // A copy of `item` into the first cell without one (not used by the board).
    void AddItemInFreeCell(DragAndDropItemScript* item);
    // Destroys the item of the first cell that has one (not used by the board).
    void RemoveFirstItem();
    int received = 0;

private:
    MatchScreen* screen_;
};

// One board point's cell; its `id` is the point number.
class DragAndDropCellScript : public QObject {
    Q_OBJECT
public:
    DragAndDropCellScript(int id, PointView* point, MatchScreen* screen);

    CellType cellType = CellType::Swap;
    QColor empty = Qt::transparent;
    QColor full = Qt::transparent;
    bool unlimitedSource = false;
    QPointer<DragAndDropItemScript> myDadItem;
    MatchScreen* gameScriptObj;
    int id;  // EmptyCellScript
    PointView* point;
    QColor background = Qt::transparent;

    DragAndDropItemScript* GetItem() const { return myDadItem; }
    void AddItem(DragAndDropItemScript* newItem);
    void RemoveItem() { DestroyItem(); }
    void PlaceItem(DragAndDropItemScript* item);
    void DestroyItem();
    static void SwapItems(DragAndDropCellScript* firstCell, DragAndDropCellScript* secondCell);
    bool SendRequest(DropEventDescriptor& desc);
    void SendNotification(DropEventDescriptor& desc);
    void UpdateMyItem();
    void UpdateBackgroundState();

    // The pointer was released over this cell.
    void OnDrop();
    void OnAnyItemDragStart(DragAndDropItemScript* item);
    void OnAnyItemDragEnd(DragAndDropItemScript* item);

private:
    void NotifyOnDragEnd(DropEventDescriptor desc);
};

// The drag behaviour of one bead.
class DragAndDropItemScript : public engine::Component {
    Q_OBJECT
public:
    DragAndDropItemScript(BeadView* bead, MatchScreen* screen);
    ~DragAndDropItemScript() override;

    MatchScreen* gameScriptObj;
    BeadView* bead;
    QPointer<DragAndDropCellScript> cell;  // the cell the item stands in
    bool raycastTarget = true;             // the picture catches pointer events

    // Class-wide: at most one drag at a time.
    static inline bool dragDisabled = false;
    static inline QPointer<DragAndDropItemScript> draggedItem;
    static inline QPointer<DragAndDropCellScript> sourceCell;
    static inline QPointer<Sprite> icon;  // the floating copy under the finger

    void update(double deltaTime) override;

    bool OnBeginDrag();
    void OnDrag(QPointF position);
    void OnEndDrag();
    // Ends any drag in progress: the bead shows again, the icon goes.
    void ResetConditions();
    void MakeRaycast(bool on) { raycastTarget = on; }
};

}  // namespace tavu::match

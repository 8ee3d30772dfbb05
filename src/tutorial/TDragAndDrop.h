#pragma once
// The lesson screens' board input: the match's cells, items and control unit,
// except that the items find their controller by the tag "TUTORIAL" and read
// its `Turn`, `players` and `gameMode`, a drop between two cells asks
// TutorialScript::PlayerMove, and nothing cuts a drag short (no turn clock).

#include "engine/Component.h"
#include "match/controller/Sprite.h"

#include <QObject>
#include <QPointer>

namespace tavu::tutorial {

class TutorialScreen;
class TutorialScript;
class TDragAndDropItemScript;

// Counts the notifications the cells send up; takes no action.
class TDragControlUnitScript : public QObject {
    Q_OBJECT
public:
    explicit TDragControlUnitScript(TutorialScreen* screen);
    void OnDropEvent() { ++received; }
    int received = 0;
};

// One board point's cell; `id` is the point number.
class TDragAndDropCellScript : public QObject {
    Q_OBJECT
public:
    TDragAndDropCellScript(int id, match::PointView* point, TutorialScreen* screen);

    int id;
    match::PointView* point;
    QPointer<TDragAndDropItemScript> myDadItem;

    void PlaceItem(TDragAndDropItemScript* item);
    // The pointer was released over this cell while a bead was dragged.
    void OnDrop();

private:
    TutorialScreen* screen_;
};

// The drag behaviour of one of the player's beads.
class TDragAndDropItemScript : public engine::Component {
    Q_OBJECT
public:
    TDragAndDropItemScript(match::BeadView* bead, TutorialScreen* screen);
    ~TDragAndDropItemScript() override;

    TutorialScript* tutorialScriptObj;  // found by the tag "TUTORIAL"
    match::BeadView* bead;
    QPointer<TDragAndDropCellScript> cell;

    static inline QPointer<TDragAndDropItemScript> draggedItem;  // at most one drag at a time

    bool OnBeginDrag();
    void OnDrag(QPointF position);
    void OnEndDrag();

private:
    TutorialScreen* screen_;
};

}  // namespace tavu::tutorial

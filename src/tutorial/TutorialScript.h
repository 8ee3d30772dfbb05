#pragma once
// The controller of one lesson screen ("TutorialScene1" .. "TutorialScene4"):
// the lesson's staged board, its looping hand-and-bead hint, the checks of a
// dropped bead, the message box, the win pulse and the end panel.
//
// Lessons: 1 how a bead moves; 2 no straight way back (a demonstration
// only); 3 winning by leaving the opponent without a move; 4 winning by
// three beads on a diagonal. There is no opponent, no clock and no result.

#include "engine/Component.h"
#include "match/controller/Sprite.h"
#include "rules/board.h"

#include <array>

#include <QList>
#include <QPointF>
#include <QObject>
#include <QString>

namespace tavu::tutorial {

using match::BeadView;
using match::Beed;
using match::PointView;
using match::Sprite;

class GUIManager;
class TutorialScreen;

class TutorialScript : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(int turn READ turn NOTIFY changed)
    Q_PROPERTY(int tutorial MEMBER tutorial CONSTANT)
    Q_PROPERTY(QString gameMode MEMBER gameMode CONSTANT)
    Q_PROPERTY(QList<QObject*> beads READ beadObjects CONSTANT)
    Q_PROPERTY(QList<QObject*> hintBeads READ hintBeadObjects CONSTANT)
    Q_PROPERTY(QList<QObject*> allSpawnsPos READ pointObjects CONSTANT)
    Q_PROPERTY(QObject* p1ErrorObj READ p1ErrorObject CONSTANT)
    Q_PROPERTY(QObject* p2ErrorObj READ p2ErrorObject CONSTANT)
    Q_PROPERTY(QObject* tutorialEndPanel READ tutorialEndPanelObject CONSTANT)
    Q_PROPERTY(QObject* handIconObj READ handIconObject CONSTANT)
    Q_PROPERTY(bool stepDone READ stepDone NOTIFY changed)

public:
    // Fields in their order of declaration.
    enum class Seed : int { EMPTY = 0, P1 = 1, P2 = 2 };
    int Turn = 0;
    std::array<Seed, match::kPointCount> players{};
    QList<PointView*> allSpawnsPos;
    Sprite* p1ErrorObj;
    Sprite* p2ErrorObj;
    int tutorial = 0;
    Sprite* tutorialEndPanel;
    QString gameMode;
    Beed p1PrevMoveObj = match::kNoMove;
    Beed p2PrevMoveObj = match::kNoMove;
    Sprite* handIconObj;

    // `tutorial` is the lesson (1..4); `screen` owns the board's objects.
    TutorialScript(int tutorial, TutorialScreen* screen);

    QList<BeadView*> beadObjs;   // the player's beads ("P1_" + point) and the others ("P2_" + point)
    QList<Sprite*> hintBeadObjs; // "P1_MOVE6" or "P1_MOVE8", sliding along the move to try
    GUIManager* guiManager = nullptr;

    void start() override;
    void update(double deltaTime) override;

    // Clears the board and sets the lesson's position, previous moves and Turn.
    void setUpLesson();
    // The lesson's hint bead ("P1_MOVE6", "P1_MOVE8") and the point it starts
    // on; null and -1 for lesson 2, which moves a real bead.
    static const char* HintBeadName(int lesson);
    static int HintBeadPoint(int lesson);

    // ---- Moves, asked by the drag layer for a drop between two points.
    bool PlayerMove(int source, int dest);
    bool IsPlayerDragMoveTutorial(int sourceID, int destID);
    bool IsValidPlayerMove(Beed playerMove, Beed prevMoveObj);
    bool IsValidPlayerMove_Tutorial1(Beed playerMove, Beed prevMoveObj);
    bool IsValidPlayerMove_Tutorial2(Beed playerMove, Beed prevMoveObj);
    bool IsValidPlayerMove_Tutorial3(Beed playerMove, Beed prevMoveObj);
    bool IsValidPlayerMove_Tutorial4(Beed playerMove, Beed prevMoveObj);
    static bool IsValidMove(int oldId, int id);

    // What a lesson shows for a refused move: a message key and how long;
    // no key for a silent refusal.
    struct Shown {
        const char* key = nullptr;
        double seconds = 0;
    };

    // ---- The message box, the win pulse and the hints.
    void ShowMessage(const QString& msg, double time);
    engine::Task ShowMessageAlert(QString msg, double time);
    engine::Task WinAnimation(QString tag, bool isTutorialEnd);
    engine::Task BeadMoveHandAnimation1(double waitTime);
    engine::Task BeadMoveHandAnimation2(double waitTime);
    engine::Task BeadMoveHandAnimation3(double waitTime);
    engine::Task BeadMoveHandAnimation4(double waitTime);

    // True once the lesson's step is done (its next button shows): after the
    // accepted move, or in lesson 2 after one demonstration.
    bool stepDone() const { return stepDone_; }
    int turn() const { return Turn; }

    BeadView* findBead(const QString& name) const;
    Sprite* findHintBead(const QString& name) const;
    // How many demonstrations or hint loops have completed.
    int hintLoops() const { return hintLoops_; }

signals:
    void changed();
    // A drop was accepted: the bead on `from` now stands on `to`.
    void beadMoved(int from, int to);

private:
    QList<QObject*> beadObjects() const { return {beadObjs.begin(), beadObjs.end()}; }
    QList<QObject*> hintBeadObjects() const { return {hintBeadObjs.begin(), hintBeadObjs.end()}; }
    QList<QObject*> pointObjects() const { return {allSpawnsPos.begin(), allSpawnsPos.end()}; }
    QObject* p1ErrorObject() const { return p1ErrorObj; }
    QObject* p2ErrorObject() const { return p2ErrorObj; }
    QObject* tutorialEndPanelObject() const { return tutorialEndPanel; }
    QObject* handIconObject() const { return handIconObj; }

    void startHint(double waitTime);
    void stopHint(const QString& hintBead);
    // A slide of `target` to point `to` over `seconds`, awaited by the hint.
    engine::Task slide(QObject* target, int to, double seconds);
    void jump(QObject* target, int to);
    // The checks of a lesson: the refused move's message, if any, for a move
    // that is no move or occupied (`invalid`) and for the way back (`reversal`).
    bool checkMove(Beed playerMove, Beed prevMoveObj, Shown invalid, Shown reversal);
    // The refusal of a legal move that does not win (lessons 3 and 4).
    bool refuseUnlessWinning(Beed playerMove);
    void finishStep();
    QPointF pointPosition(int point) const;

    TutorialScreen* screen_;
    engine::TaskId hintTask_;
    engine::TaskId messageTask_;
    QObject* handFollows_ = nullptr;  // the object the hand points at
    bool stepDone_ = false;
    int hintLoops_ = 0;
};

}  // namespace tavu::tutorial

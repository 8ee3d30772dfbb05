#pragma once
// The match screen object (tag "GAME_SCRIPT"): one per match screen, created
// by the screen's factory. It makes the board's beads and points, the
// components of the match, and the cells and items of the board input, and
// wires them to each other. The five match screens differ only in the mode.

#include "match/controller/GameScript.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace tavu {
class MusicControl;
class VibrationControl;
}  // namespace tavu

namespace tavu::cpu {
class RandomSource;
}
namespace tavu::engine {
class ScreenManager;
}

namespace tavu::match {

class PlayerInitScript;
class PlayerTossNamingScript;
class PlayerMovementScript;
class CPUAlgorithmScript;
class PenaltyManager;
class OfflineTimerController;
class CoinSkipAnim;
class WinnerScript;
class DragAndDropCellScript;
class DragAndDropItemScript;
class DragControlUnitScript;
class HintScript;
class MatchRecorder;

class MatchScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* game READ gameObject CONSTANT)
    Q_PROPERTY(QObject* winner READ winnerObject CONSTANT)
    Q_PROPERTY(QObject* offlineTimer READ offlineTimerObject CONSTANT)
    Q_PROPERTY(QObject* coinSkip READ coinSkipObject CONSTANT)
    // The online screens' header and rematch offer; null elsewhere.
    Q_PROPERTY(QObject* online READ onlinePartsObject CONSTANT)
    Q_PROPERTY(QObject* dragIcon READ dragIconObject CONSTANT)
    Q_PROPERTY(QObject* hint READ hintObject CONSTANT)
    Q_PROPERTY(QObject* recorder READ recorderObject CONSTANT)
    Q_PROPERTY(QObject* musicControl READ musicControlObject CONSTANT)
    Q_PROPERTY(QObject* vibrationControl READ vibrationControlObject CONSTANT)
    Q_PROPERTY(QString screenName READ screenName CONSTANT)
public:
    MatchScreen(GameScript::GAME_MODE mode, QObject* parent = nullptr);
    ~MatchScreen() override;

    static const char* ScreenName(GameScript::GAME_MODE mode);
    QString screenName() const { return QString::fromLatin1(ScreenName(mode_)); }

    GameScript* gameScript = nullptr;
    PlayerInitScript* playerInitScript = nullptr;
    PlayerTossNamingScript* namingScript = nullptr;
    PlayerMovementScript* movementScript = nullptr;
    CPUAlgorithmScript* cpuScript = nullptr;
    PenaltyManager* penaltyManager = nullptr;        // online screens
    OfflineTimerController* offlineTimer = nullptr;  // two-person screen
    CoinSkipAnim* coinSkipAnim = nullptr;            // online screens
    QObject* onlineParts = nullptr;                  // online screens, when the online play makes them
    WinnerScript* winnerScript = nullptr;
    HintScript* hintScript = nullptr;
    MatchRecorder* recorder = nullptr;
    DragControlUnitScript* dragControl = nullptr;
    QList<DragAndDropCellScript*> cells;
    QList<DragAndDropItemScript*> items;
    Sprite* dragIcon = nullptr;
    MusicControl* musicControl = nullptr;          // the in-match menu's switches
    VibrationControl* vibrationControl = nullptr;

    cpu::RandomSource& random() { return *random_; }

    // ---- Pointer input forwarded by the QML screen.
    // A press on the bead named `beadName`; true when a drag began.
    Q_INVOKABLE bool beginDrag(const QString& beadName);
    // The pointer moved to `position` (fractions of the board).
    Q_INVOKABLE void moveDrag(QPointF position);
    // The pointer was released over point `cellId` (-1: off the board).
    Q_INVOKABLE void dropOn(int cellId);
    Q_INVOKABLE void endDrag();

    DragAndDropItemScript* itemOf(const BeadView* bead) const;
    DragAndDropCellScript* cellOf(int id) const { return id >= 0 && id < cells.size() ? cells[id] : nullptr; }

private:
    QObject* gameObject() const { return gameScript; }
    QObject* winnerObject() const;
    QObject* offlineTimerObject() const;
    QObject* coinSkipObject() const;
    QObject* onlinePartsObject() const;
    QObject* dragIconObject() const { return dragIcon; }
    QObject* hintObject() const;
    QObject* recorderObject() const;
    QObject* musicControlObject() const;
    QObject* vibrationControlObject() const;

    GameScript::GAME_MODE mode_;
    std::unique_ptr<cpu::RandomSource> ownRandom_;
    cpu::RandomSource* random_ = nullptr;
};

// Registers "OfflineScene", "ComputerScene", "OnlineScene", "OnlineCPUScene"
// and "TComputerScene", all on the one QML match screen at `qml`.
void registerMatchScreens(engine::ScreenManager& screens, const QUrl& qml);

}  // namespace tavu::match

#pragma once
// The match controller proper: the state of one match and the screen's
// panels, texts and clocks that the QML match screen draws. It runs with its
// sibling components on one screen object (MatchScreen).

#include "engine/Component.h"
#include "engine/Tween.h"
#include "match/controller/Sprite.h"
#include "rules/board.h"

#include <QList>
#include <QObject>
#include <QString>

namespace tavu::match {

class PlayerInitScript;
class PlayerTossNamingScript;
class PlayerMovementScript;
class CPUAlgorithmScript;
class WinnerScript;
class MatchScreen;

class GameScript : public engine::Component {
    Q_OBJECT
public:
    enum GAME_MODE { _2PLAYER = 0, _CPU = 1, _ONLINE = 2, _ONLINE_CPU = 3, _T_CPU = 4 };
    Q_ENUM(GAME_MODE)

private:
    // Read by QML; written by the components through set(), which notifies.
    Q_PROPERTY(int selectedGameMode READ selectedGameModeValue CONSTANT)
    Q_PROPERTY(QString gameMode MEMBER gameMode NOTIFY changed)
    Q_PROPERTY(QString gameModeDifficulty MEMBER gameModeDifficulty NOTIFY changed)
    Q_PROPERTY(int turn MEMBER Turn NOTIFY changed)
    Q_PROPERTY(QString player1Name MEMBER player1Name NOTIFY changed)
    Q_PROPERTY(QString player2Name MEMBER player2Name NOTIFY changed)
    Q_PROPERTY(QString player1TurnText MEMBER player1TurnText NOTIFY changed)
    Q_PROPERTY(QString player2TurnText MEMBER player2TurnText NOTIFY changed)
    Q_PROPERTY(bool player1TurnPanelVisible MEMBER player1TurnPanelVisible NOTIFY changed)
    Q_PROPERTY(bool player2TurnPanelVisible MEMBER player2TurnPanelVisible NOTIFY changed)
    Q_PROPERTY(QString player1Image MEMBER player1Image NOTIFY changed)
    Q_PROPERTY(QString player2Image MEMBER player2Image NOTIFY changed)
    Q_PROPERTY(bool p1ErrorVisible MEMBER p1ErrorVisible NOTIFY changed)
    Q_PROPERTY(QString p1ErrorText MEMBER p1ErrorText NOTIFY changed)
    Q_PROPERTY(bool p2ErrorVisible MEMBER p2ErrorVisible NOTIFY changed)
    Q_PROPERTY(QString p2ErrorText MEMBER p2ErrorText NOTIFY changed)
    Q_PROPERTY(QString boardImage MEMBER boardImage NOTIFY changed)
    Q_PROPERTY(bool isGameOver MEMBER isGameOver NOTIFY changed)
    Q_PROPERTY(bool isGameReadyToPlay MEMBER isGameReadyToPlay NOTIFY changed)
    Q_PROPERTY(bool isPlayer1Won MEMBER isPlayer1Won NOTIFY changed)
    Q_PROPERTY(double imageCooldowm1 MEMBER imageCooldowm1 NOTIFY changed)
    Q_PROPERTY(QString textCooldown1 MEMBER textCooldown1 NOTIFY changed)
    Q_PROPERTY(bool cooldown1Visible MEMBER cooldown1Visible NOTIFY changed)
    Q_PROPERTY(double imageCooldowm2 MEMBER imageCooldowm2 NOTIFY changed)
    Q_PROPERTY(QString textCooldown2 MEMBER textCooldown2 NOTIFY changed)
    Q_PROPERTY(bool cooldown2Visible MEMBER cooldown2Visible NOTIFY changed)
    Q_PROPERTY(double cooldownTime MEMBER cooldownTime NOTIFY changed)
    Q_PROPERTY(QList<QObject*> player1LifeGroup READ player1LifeGroupObjects CONSTANT)
    Q_PROPERTY(QList<QObject*> player2LifeGroup READ player2LifeGroupObjects CONSTANT)
    Q_PROPERTY(bool playingScreen MEMBER playingScreen NOTIFY changed)
    Q_PROPERTY(bool winSplashScreen MEMBER winSplashScreen NOTIFY changed)
    Q_PROPERTY(bool winnerScreen MEMBER winnerScreen NOTIFY changed)
    Q_PROPERTY(QString winSplashText MEMBER winSplashText NOTIFY changed)
    Q_PROPERTY(bool tossParentObj MEMBER tossParentObj NOTIFY changed)
    Q_PROPERTY(QObject* tossCoin READ tossCoinObject CONSTANT)
    Q_PROPERTY(QObject* tossCard READ tossCardObject CONSTANT)
    Q_PROPERTY(bool paused MEMBER paused NOTIFY changed)
    Q_PROPERTY(bool hintUsed MEMBER hintUsed NOTIFY changed)
    Q_PROPERTY(QList<QObject*> beads READ beadObjects CONSTANT)
    Q_PROPERTY(QList<QObject*> allSpawnsPos READ pointObjects CONSTANT)

public:
    GameScript(GAME_MODE mode, MatchScreen* screen);
    ~GameScript() override;

    // ---- Sibling components, set by the screen object before start.
    PlayerInitScript* playerInitScript = nullptr;
    PlayerTossNamingScript* namingScript = nullptr;
    PlayerMovementScript* movementScript = nullptr;
    CPUAlgorithmScript* cpuScript = nullptr;
    WinnerScript* winnerScript = nullptr;

    GAME_MODE selectedGameMode;
    QString gameMode;
    QString gameModeDifficulty;
    int Turn = 0;
    Board players{};
    QList<PointView*> allSpawnsPos;
    QList<BeadView*> beadObjs;
    QString player1Name, player2Name, player1TurnText, player2TurnText;
    bool player1TurnPanelVisible = false, player2TurnPanelVisible = false;
    QString player1Image, player2Image;
    bool p1ErrorVisible = false, p2ErrorVisible = false;
    QString p1ErrorText, p2ErrorText;
    QString boardImage = QStringLiteral("qrc:/Boards/board1.png");
    bool isGameOver = false;
    double imageCooldowm1 = 0, imageCooldowm2 = 0;
    QString textCooldown1, textCooldown2;
    bool cooldown1Visible = false, cooldown2Visible = false;
    QList<SkipIcon*> player1LifeGroup, player2LifeGroup;
    double cooldownTime = 10.0;
    double cooldownTimer = 10.0;
    bool playingScreen = true, winSplashScreen = false, winnerScreen = false;
    QString winSplashText;
    bool cancelDragOnTimeout = false;
    Beed p1PrevMoveObj = kNoMove;
    Beed p2PrevMoveObj = kNoMove;
    bool tossParentObj = false;
    Sprite* tossCoin;  // the spinning coin (rotation about the horizontal axis)
    Sprite* tossCard;  // the result card: `picture` names its template, `color` its background
    bool isGameReadyToPlay = false;
    bool isPlayer1Won = false;
    bool paused = false;
    bool hintUsed = false;  // a hint was shown in this match: no coin prize

    // Assigns and notifies QML when the value changed.
    template <class T, class U>
    void set(T& field, U&& value) {
        if (field == value)
            return;
        field = std::forward<U>(value);
        emit changed();
    }
    void notify() { emit changed(); }

    MatchScreen& screen() const { return *screen_; }

    void start() override;

    void SetGameMode();
    bool IsPlayerMoveValid(int sourceID, int destID);
    void GameOver(const QString& tag);
    engine::Task ShowSplashScreen(double waitTime);
    void GameFinished();
    Q_INVOKABLE void PauseGame();
    Q_INVOKABLE void ContinueGame();
    Q_INVOKABLE void StopGame();
    Q_INVOKABLE void RestartGame();

    // The bead object named `name` ("P1_6"), or null.
    BeadView* findBead(const QString& name) const;
    // Shows the reachable highlight of `player`'s beads.
    void CheckToEnableBg(Seed player);
    bool isMode(const char* modeString) const { return gameMode == QLatin1String(modeString); }
    bool timedDifficulty() const;

signals:
    void changed();
    void beadMoved(int from, int to);
    void matchEnded(bool isPlayer1Won);

private:
    bool leaving_ = false;  // StopGame or RestartGame: the screen is on its way out
    int selectedGameModeValue() const { return int(selectedGameMode); }
    QList<QObject*> player1LifeGroupObjects() const {
        return {player1LifeGroup.begin(), player1LifeGroup.end()};
    }
    QList<QObject*> player2LifeGroupObjects() const {
        return {player2LifeGroup.begin(), player2LifeGroup.end()};
    }
    QList<QObject*> beadObjects() const { return {beadObjs.begin(), beadObjs.end()}; }
    QList<QObject*> pointObjects() const { return {allSpawnsPos.begin(), allSpawnsPos.end()}; }
    QObject* tossCoinObject() const { return tossCoin; }
    QObject* tossCardObject() const { return tossCard; }

    MatchScreen* screen_;
};

// The win pulse of a winner's bead: it grows and shrinks for as long as the
// screen lasts (also the lessons' win).
void PlayWinPulse(engine::TweenManager& tweens, BeadView* bead);

// The mode string of a screen's configured mode.
const char* ModeString(GameScript::GAME_MODE mode);

}  // namespace tavu::match

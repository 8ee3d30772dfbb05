#pragma once
// Commits moves, passes turns, ends matches, shows the short messages, runs
// the turn clock with its skips and receives an online opponent's messages.

#include "engine/Component.h"
#include "rules/board.h"
#include "match/session/GameSession.h"

#include <QHash>
#include <QString>

#include <cstdint>

namespace tavu::match {

class GameScript;

class PlayerMovementScript : public engine::Component, public IOnlineCallBack {
    Q_OBJECT
public:
    explicit PlayerMovementScript(QObject* parent = nullptr);

    GameScript* gameScript = nullptr;
    Beed onlineMove = kNoMove;
    engine::TaskId messageDisplay;  // the message display now running
    int player1SkipCount = 3;
    int player2SkipCount = 3;
    bool isOpponentSkipped = false;
    bool isWaiting = false;
    bool isStarted = false;
    std::int64_t pauseDateTime = 0;  // whole seconds of the phone's clock
    int totalPausedTime = -1;

    void start() override;
    void update(double deltaTime) override;
    void onApplicationPause(bool paused) override;

    // A local drop from `sourceID` onto `destID`: true when the move is committed.
    bool IsPlayerDragIsValid(int sourceID, int destID);
    void OnBeedMoveAnimCompleted(Beed cpuMove);
    void TurnAnimation(Seed turn, const QString& enableTag, const QString& disableTag);
    void YouWonTheMatch(bool isOpponentLeft);
    void OpponentWonTheMatch();
    void ShowMessage(const QString& msg, double time);
    engine::Task ShowMessageAlert(QString msg, double time);

    // ---- Turn clock.
    void UpdatePlayerTimer(double deltaTime);
    bool CheckForNoMoreSkip();
    void DisableTimer(bool isP1, bool isP2);
    void SendTimerCompleteSkipMsg();
    engine::Task WaitForTimeMsgReceive();
    engine::Task SkipMsgNotReceived();
    void CheckPlayerTimeout();

    // ---- IOnlineCallBack.
    void OnPlayerMoveCallback(const MessageData& messageData) override;
    void OnPlayerTurnCallback(const std::string& turnMsg) override;
    void OnOpponentSkippedCallback() override;

    // The number a clock shows for `seconds` left: nearest whole, halves to even.
    static QString ClockNumber(double seconds);

private:
    void commitMove(Seed side, Beed move);
    void endByMove(Seed winner, bool byLocalPerson);
    void endMatch(bool isP1Winner);
    void player1TimeUp();
    void player2TimeUp();
    void markSkip(Seed side, int index);
    bool refuse(Seed side, Beed move, Beed prev);
    void pulse(const QString& tag, double toScale, bool bounceInOut);

    QHash<const QObject*, quint64> pulses_;  // the running pulse tween of each bead
};

}  // namespace tavu::match

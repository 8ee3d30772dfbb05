#pragma once
// Records the match on its screen as it is played: each committed move and
// each skipped turn with the time it took, and at the end the result, into
// the device's match records.

#include "engine/Component.h"
#include "match/records/MatchRecords.h"

#include <QObject>

namespace tavu::match {

class GameScript;

class MatchRecorder : public engine::Component {
    Q_OBJECT
public:
    MatchRecorder(GameScript* gameScript, QObject* parent);

    // Watches the turn: a hand-over without a move is a skipped turn.
    void update(double deltaTime) override;

    const MatchRecord& record() const { return record_; }
    // The stored record's id once the match is over and stored; 0 before.
    std::int64_t savedId() const { return savedId_; }

    // The review screen, on this match.
    Q_INVOKABLE void OpenReview();

private:
    void onMove(int from, int to);
    void onEnded(bool isPlayer1Won);
    double now() const;

    GameScript* gameScript_;
    MatchRecord record_;
    int turnHolder_ = 0;
    bool movedThisTurn_ = false;
    double turnSince_ = 0;
    bool ended_ = false;
    std::int64_t savedId_ = 0;
};

}  // namespace tavu::match

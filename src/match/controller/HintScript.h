#pragma once
// The hint of a match between two people on one device or against the
// computer: on a local player's turn, with the clock running, it marks the
// best move of the solved game (the bead and its destination) and says
// whether that side wins, loses or draws with best play. A match with a hint
// pays no coin prize.

#include "engine/Component.h"

#include <QObject>
#include <QString>

namespace tavu::match {

class GameScript;

class HintScript : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(bool offered READ offered NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int fromPoint READ fromPoint NOTIFY changed)
    Q_PROPERTY(int toPoint READ toPoint NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
public:
    HintScript(GameScript* gameScript, QObject* parent);

    // The mode has hints at all ("2player" and "cpu").
    bool offered() const;
    // The button works now: a local player's turn, the clock running, no hint shown.
    bool available() const;
    bool shown() const { return fromPoint_ >= 0; }
    int fromPoint() const { return fromPoint_; }
    int toPoint() const { return toPoint_; }
    QString hintText() const { return hintText_; }

    // The `hintButton`: marks the best move of the side on turn.
    Q_INVOKABLE void ShowHint();

    // Clears the marker once the turn is over; tells QML when the button's
    // state changes.
    void update(double deltaTime) override;

signals:
    void changed();

private:
    void clear();

    GameScript* gameScript_;
    int fromPoint_ = -1;
    int toPoint_ = -1;
    int shownOnTurn_ = 0;
    int movesSeen_ = 0;
    int moves_ = 0;
    bool lastAvailable_ = false;
    QString hintText_;
};

}  // namespace tavu::match

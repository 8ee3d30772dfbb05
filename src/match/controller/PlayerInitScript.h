#pragma once
// The match set-up: clears the screen, picks the difficulty and turn time,
// the first mover, the bead looks and the starting layout.

#include "engine/Component.h"

namespace tavu::match {

class GameScript;

class PlayerInitScript : public engine::Component {
    Q_OBJECT
public:
    explicit PlayerInitScript(QObject* parent = nullptr) : Component(parent) {}

    GameScript* gameScript = nullptr;
    int player1BeedID = -1;
    int player2BeedID = -1;

    void GamePlayerInit();
    void SetPlayerBeeds();

    // The turn time of a mode and difficulty.
    static double TurnTime(const QString& gameMode, const QString& difficulty);
};

}  // namespace tavu::match

#pragma once
// The toss sequence, the names and avatars beside the board and the turn and
// result labels.

#include "engine/Component.h"
#include "rules/board.h"

#include <QString>

namespace tavu::match {

class GameScript;

class PlayerTossNamingScript : public engine::Component {
    Q_OBJECT
public:
    explicit PlayerTossNamingScript(QObject* parent = nullptr) : Component(parent) {}

    GameScript* gameScript = nullptr;

    // Toss timings, in seconds.
    static constexpr double kTossDelay = 0.3;
    static constexpr double kCoinSeconds = 1.5;
    static constexpr double kCardSeconds = 2.5;

    engine::Task ShowTossWinner(Seed turn);
    void SetPlayerName();
    void PlayerTurnIndicatorText(bool isP1Turn, bool isWonState);

    // The toss card's template name and text for a mode and first mover.
    struct TossCard {
        QString templateName;
        QString text;
    };
    static TossCard TossCardFor(const QString& gameMode, Seed turn, const QString& player1Name,
                                const QString& player2Name);
    // The localised name of the local player shown in "cpu" and tournaments.
    static QString LocalPlayerName();
};

}  // namespace tavu::match

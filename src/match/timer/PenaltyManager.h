#pragma once
// The stakes of an online match: the entry of each side, the pot, the price
// of one skip, each side's penalties and the two payouts.

#include "engine/Component.h"
#include "match/session/GameSession.h"

#include <cstdint>

namespace tavu::match {

class PenaltyManager : public engine::Component {
    Q_OBJECT
public:
    explicit PenaltyManager(QObject* parent = nullptr) : Component(parent) {}

    std::int64_t entryAmount = 0;
    std::int64_t totalWinAmount = 0;
    std::int64_t penalty = 0;
    std::int64_t p1PenaltyLoss = 0;
    std::int64_t p2PenaltyLoss = 0;
    std::int64_t wonPrize = 0;
    std::int64_t losePrize = 0;
    City city;

    void start() override;
    void AddPlayerPenalty() { p1PenaltyLoss += penalty; }
    void AddOpponentPenalty() { p2PenaltyLoss += penalty; }
    // Fixes the payouts once the winner is known and hands them to the session.
    void SetWinPrize(bool isP1Winner);
};

}  // namespace tavu::match

/*
 * Works out the payouts of a match from the chosen city's stakes. start() must run before
 * penalties are added, since it sets the price of one.
 */
#include "match/timer/PenaltyManager.h"

#include "match/controller/MatchLog.h"

namespace tavu::match {

void PenaltyManager::start() {
    city = GameSession::instance().selectedCity;
    entryAmount = city.entryAmt;
    totalWinAmount = 2 * entryAmount;
    penalty = city.penaltyAmt;
}

void PenaltyManager::SetWinPrize(bool isP1Winner) {
    // Only the winner's own penalties count, and they go to the loser. With an entry of 100 and 30
    // in penalties the winner gets 170 and the loser 30, together the pot of 200.
    const std::int64_t winnerLoss = isP1Winner ? p1PenaltyLoss : p2PenaltyLoss;
    wonPrize = totalWinAmount - winnerLoss;
    losePrize = winnerLoss;
    auto& session = GameSession::instance();
    session.player1WinPrize = isP1Winner ? wonPrize : losePrize;
    session.player2WinPrize = isP1Winner ? losePrize : wonPrize;
    qCInfo(lcMatch).noquote() << "Entry Fee => " << entryAmount;
    qCInfo(lcMatch).noquote() << "Win Prize => " << wonPrize;
    qCInfo(lcMatch).noquote() << "Lost Prize => " << losePrize;
}

}  // namespace tavu::match

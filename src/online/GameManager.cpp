#include "GameManager.h"

#include "DatabaseService.h"
#include "match/session/GameSession.h"

namespace tavu::online {

GameManager::GameManager(QObject* parent) : AppService(parent) {}

GameManager* GameManager::Instance() {
    if (auto* running = instance())
        return running;
    return new GameManager;
}

rtdb::DatabaseReference GameManager::reference() const {
    return DatabaseService::Instance()->root();
}

void GameManager::WithdrawAmountFromPlayer(std::int64_t amount) {
    RewardAmountToPlayer(-amount);
}

void GameManager::RewardAmountToPlayer(std::int64_t amount) {
    match::IWallet* wallet = match::GameSession::instance().wallet();
    wallet->SetCoins(wallet->HeldCoins() + amount);
}

}  // namespace tavu::online

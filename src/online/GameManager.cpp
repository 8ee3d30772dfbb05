// Placeholder bodies so the screens build while the manager is written on main;
// the real implementation replaces this file at merge.
#include "GameManager.h"

#include "DatabaseService.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

namespace tavu::online {

OnlineWaitingTimer* OnlineWaitingTimer::Instance() {
    static auto* timer = new OnlineWaitingTimer;
    return timer;
}
void OnlineWaitingTimer::setTimerText(const QString& text) { timerText_ = text; emit changed(); }
void OnlineWaitingTimer::setCancelButton(bool shown) { cancelButton_ = shown; emit changed(); }

GameManager::GameManager(QObject* parent) : AppService(parent) {}
GameManager::~GameManager() = default;
GameManager* GameManager::Instance() {
    if (auto* running = instance())
        return running;
    return new GameManager;
}
std::optional<User> GameManager::loggedUser() const {
    return SaveLoadData::GetModel<User>(SHA_PREF::USER_MODEL);
}
void GameManager::StartOnlineGameInit() {}
void GameManager::PlayerCancelledSearch() {}
void GameManager::SetVariablesToDefault() {}
void GameManager::SetPlayerDetails() {}
void GameManager::CheckForPlayersInWaitingRoomOrAddToWaitingRoom() {}
void GameManager::RunPeriodicTimerRequest() {}
void GameManager::IsWaitingChanged() {}
void GameManager::IsWaitingCancel() {}
void GameManager::RemovePlayerInstanceFromWaitingRoom() {}
void GameManager::StartGameWithCPU() {}
void GameManager::CreateGameRoom() {}
void GameManager::CreateGameMessageRoom() {}
void GameManager::GetGameRoomCreated_ACK() {}
void GameManager::RemoveGameRoomCreated_ACK() {}
void GameManager::WaitingUntilRoomCreates() {}
void GameManager::GetGameMessage_ACK() {}
void GameManager::SendGameMessage_ACK() {}
void GameManager::RemovePlayerInstanceMatchedOpponent() {}
void GameManager::GetOpponentDetails() {}
void GameManager::SetOpponentDetails() {}
void GameManager::SendGameMessage(MessageData, const std::string&) {}
void GameManager::GetGameMessageListener(match::IOnlineCallBack* receiver) { onlineCallBack = receiver; }
void GameManager::RemoveGetGameMessageListener() { onlineCallBack = nullptr; }
void GameManager::SendMoveMessage(match::Beed) {}
void GameManager::SendTimerCompleteSkipMsg() {}
void GameManager::OnlineGameQuit() {}
void GameManager::OpponentLeftTheMatch() {}
void GameManager::WaitingForPlayerReady() {}
void GameManager::WaitingForOpponentReady() {}
void GameManager::PlayersReadyRestartOnlineGame() {}
void GameManager::CancelRestartOnlineGame() {}

}  // namespace tavu::online

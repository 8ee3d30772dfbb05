#include "GameManager.h"

#include "DatabaseService.h"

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

}  // namespace tavu::online

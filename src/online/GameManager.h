#pragma once

#include "engine/AppService.h"
#include "platform/rtdb/Database.h"
#include "shell/settings/Settings.h"

#include <QObject>

#include <cstdint>
#include <optional>

namespace tavu::online {

// The app-wide game manager: what outlives a screen of the online game and
// the match set-up. For now it gives the services the cached settings record
// and the database of the run; matchmaking comes with the online match.
class GameManager : public engine::AppService<GameManager> {
    Q_OBJECT
public:
    explicit GameManager(QObject* parent = nullptr);

    // The running manager; a new one (kept for the run) when there is none.
    // Needs a current engine.
    static GameManager* Instance();

    // The cached settings record, the same one every screen reads (none
    // before the first successful start-up read).
    std::optional<Settings> GetSettings() const { return GetCachedSettings(); }

    // The root of the database tree of the run.
    rtdb::DatabaseReference reference() const;

    // The balance on the server becomes the device copy's coins less, or
    // plus, `amount` (the wallet of the match session writes it).
    void WithdrawAmountFromPlayer(std::int64_t amount);
    void RewardAmountToPlayer(std::int64_t amount);
};

}  // namespace tavu::online

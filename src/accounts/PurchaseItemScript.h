#pragma once

#include "engine/AppService.h"
#include "engine/Component.h"
#include "match/session/GameSession.h"
#include "online/records/Records.h"
#include "platform/rtdb/Database.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

namespace tavu::accounts {

class IAdService;

// The player's balances, coins and cash, in the account record
// users/<id>/coins and users/<id>/cash.
//
// Every write is an absolute value computed from the device's copy of the
// account (USER_MODEL), and the copy takes the written value at once. So a
// second write in the same screen (a rematch fee after a prize, where no
// header listens) starts from the first one instead of overwriting it. A
// write the server refuses is undone: the copy is read again from the server.
//
// The match screens reach it through match::IWallet; it is plugged into the
// match session for the run when it is created. An app-wide service.
class UserWallet : public engine::AppService<UserWallet>, public match::IWallet {
    Q_OBJECT
public:
    explicit UserWallet(QObject* parent = nullptr);
    ~UserWallet() override;

    // The running wallet; a new one when there is none. Needs a current engine.
    static UserWallet* Instance();

    // The device copy (USER_MODEL); none before a login.
    static std::optional<online::User> GetUser();

    // How a write ended: true once the server holds the value, false when it
    // was refused or there is no account (the balance is then as it was).
    using WriteDone = std::function<void(bool ok)>;

    void AddCoins(std::int64_t amount, WriteDone done = {}) { SetCoins(HeldCoins() + amount, std::move(done)); }
    void AddCash(std::int64_t amount, WriteDone done = {}) { SetCash(HeldCash() + amount, std::move(done)); }
    std::int64_t HeldCash() const;
    void SetCash(std::int64_t cash, WriteDone done = {});
    void SetCoins(std::int64_t coins, WriteDone done);

    // match::IWallet
    bool HasLoggedUser() const override { return GetUser().has_value(); }
    std::int64_t HeldCoins() const override;
    void SetCoins(std::int64_t coins) override { SetCoins(coins, {}); }

private:
    void write(const char* field, std::int64_t value, WriteDone done);
};

// The wallet operations of a screen (store, rewards). The newest one is the
// instance while it lives.
class PurchaseItemScript : public engine::Component {
    Q_OBJECT
public:
    explicit PurchaseItemScript(QObject* parent = nullptr);
    ~PurchaseItemScript() override;

    static PurchaseItemScript* Instance() { return instance_; }

    rtdb::DatabaseReference reference;

    void start() override;

    // `done` (when given) learns whether the server took the new balance.
    void UseCoins(int amount, UserWallet::WriteDone done = {});
    void UseCash(int amount, UserWallet::WriteDone done = {});
    void AddCoinsToWallet(int amount);
    void AddCashToWallet(int amount);
    bool HasEnoughCoins(int amount) const;
    bool HasEnoughCash(int amount) const;
    bool HasAdsAvailable() const;
    void UseAdForReward(std::function<void()> onSuccess);
    std::optional<online::User> GetUser() const { return UserWallet::GetUser(); }

private:
    inline static PurchaseItemScript* instance_ = nullptr;
};

}  // namespace tavu::accounts

/*
 * Changes the player's coins and cash as absolute values, first in the device copy of the account
 * and then in the database. A screen calls PurchaseItemScript, which turns an amount into a signed
 * change for UserWallet; the wallet adds it to the held balance and passes the sum to its single
 * write path. Both classes take their balances from the stored account record, so neither keeps a
 * figure of its own. When a write is refused, the balances are read from the server again and put
 * back into the device copy.
 */
#include "accounts/PurchaseItemScript.h"

#include "accounts/AdService.h"
#include "online/DatabaseService.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcWallet, "tavu.accounts.wallet")

namespace tavu::accounts {

UserWallet::UserWallet(QObject* parent) : AppService(parent) {
    // A duplicate stops here, so the match session keeps the wallet that is already plugged in.
    if (isDuplicate())
        return;
    match::GameSession::instance().setWallet(this);
}

UserWallet::~UserWallet() {
    // Both checks are needed: only the running wallet may unplug, and only if the session still
    // points to it.
    if (instance() == this && match::GameSession::instance().wallet() == this)
        match::GameSession::instance().setWallet(nullptr);
}

UserWallet* UserWallet::Instance() {
    if (auto* running = instance())
        return running;
    return new UserWallet();
}

std::optional<online::User> UserWallet::GetUser() {
    return SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
}

std::int64_t UserWallet::HeldCoins() const {
    const auto user = GetUser();
    // 0 also stands for "no account"; HasLoggedUser tells the two cases apart.
    return user ? user->coins : 0;
}

std::int64_t UserWallet::HeldCash() const {
    const auto user = GetUser();
    return user ? user->cash : 0;
}

void UserWallet::SetCoins(std::int64_t coins, WriteDone done) {
    write("coins", coins, std::move(done));
}
void UserWallet::SetCash(std::int64_t cash, WriteDone done) {
    write("cash", cash, std::move(done));
}

void UserWallet::write(const char* field, std::int64_t value, WriteDone done) {
    auto user = GetUser();
    if (!user || !user->id || user->id->empty()) {
        qCWarning(lcWallet) << "no account to write" << field << "to";
        if (done)
            done(false);
        return;
    }
    // Copied out because the callbacks below run later and compare it with the account stored by
    // then.
    const std::string id = *user->id;
    (std::string_view(field) == "coins" ? user->coins : user->cash) = value;
    // Stored before the server answers, so the next change adds up: from 500 coins, a fee of 100
    // stores 400, and a prize of 250 straight after writes 650, not 750.
    SaveLoadData::SetModel(SHA_PREF::USER_MODEL, *user);

    auto node = online::DatabaseService::Instance()->root().child("users").child(id);
    QPointer<UserWallet> self(this);
    node.child(field).setValue(
        value, [self, node, id, field = std::string(field), done = std::move(done)](const rtdb::DatabaseError* error) {
            // Told before the check on the wallet, so the caller gets an answer even if the wallet
            // is gone by then.
            if (done)
                done(error == nullptr);
            if (!error || !self)
                return;
            // Refused: the server keeps the old balance, so does the device copy.
            qCWarning(lcWallet).noquote() << "the" << QString::fromStdString(field)
                                          << "write was refused:" << QString::fromStdString(error->message);
            node.get([id](const rtdb::DatabaseError* readError, const rtdb::DataSnapshot& snapshot) {
                if (readError || !snapshot.exists())
                    return;
                auto current = UserWallet::GetUser();
                // Another account may have logged in during the read; its balances must not be
                // replaced by these.
                if (!current || current->id != id)
                    return;
                const auto fresh = online::parseRecord<online::User>(snapshot.rawJsonValue());
                // Just the two balances are taken over; the other fields of the device copy stay
                // as they are.
                current->coins = fresh.coins;
                current->cash = fresh.cash;
                SaveLoadData::SetModel(SHA_PREF::USER_MODEL, *current);
            });
        });
}

PurchaseItemScript::PurchaseItemScript(QObject* parent) : Component(parent) {
    instance_ = this;
    UserWallet::Instance();
}

PurchaseItemScript::~PurchaseItemScript() {
    if (instance_ == this)
        instance_ = nullptr;
}

void PurchaseItemScript::start() {
    reference = online::DatabaseService::Instance()->root();
}

void PurchaseItemScript::UseCoins(int amount, UserWallet::WriteDone done) {
    qCInfo(lcWallet).noquote() << "Use Coins : " << amount;
    // Widened before the minus sign, since the lowest int has no positive counterpart in int. The
    // balance isn't checked here; HasEnoughCoins is the caller's question to ask first.
    UserWallet::Instance()->AddCoins(-std::int64_t(amount), std::move(done));
}

void PurchaseItemScript::UseCash(int amount, UserWallet::WriteDone done) {
    qCInfo(lcWallet).noquote() << "Use Cash : " << amount;
    UserWallet::Instance()->AddCash(-std::int64_t(amount), std::move(done));
}

void PurchaseItemScript::AddCoinsToWallet(int amount) {
    UserWallet::Instance()->AddCoins(amount);
}
void PurchaseItemScript::AddCashToWallet(int amount) {
    UserWallet::Instance()->AddCash(amount);
}

bool PurchaseItemScript::HasEnoughCoins(int amount) const {
    const auto user = GetUser();
    return user && user->coins >= amount;
}

bool PurchaseItemScript::HasEnoughCash(int amount) const {
    const auto user = GetUser();
    return user && user->cash >= amount;
}

bool PurchaseItemScript::HasAdsAvailable() const {
    return IAdService::Instance()->HasRewardedAd();
}

void PurchaseItemScript::UseAdForReward(std::function<void()> onSuccess) {
    IAdService::Instance()->ShowRewarded(std::move(onSuccess), {});
}

}  // namespace tavu::accounts

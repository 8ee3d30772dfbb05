#pragma once
// A fixture for the screens of online play: the engine on its test clock, an
// in-memory preference store with the device's copies of the user and
// settings records, the running game manager, and a wallet that keeps the
// user record's copy as the app's wallet does (without the database write).

#include "engine/Engine.h"
#include "match/session/GameSession.h"
#include "online/GameManager.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "support/EventPump.h"

#include <gtest/gtest.h>


#include <vector>

namespace tavu::testing {

// The balance is the device's copy of the user record; every write is kept.
class DeviceCopyWallet : public match::IWallet {
public:
    bool HasLoggedUser() const override { return SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL).has_value(); }
    std::int64_t HeldCoins() const override {
        const auto user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
        return user ? user->coins : 0;
    }
    void SetCoins(std::int64_t coins) override {
        writes.push_back(coins);
        auto user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
        user->coins = coins;
        SaveLoadData::SetModel(SHA_PREF::USER_MODEL, *user);
    }
    std::vector<std::int64_t> writes;
};

class OnlineScreensTest : public ::testing::Test {
protected:
    OnlineScreensTest() : store_(std::make_shared<prefs::MemoryPreferenceStore>(), "device") {
        match::GameSession::instance().reset();
        match::GameSession::instance().setWallet(&wallet_);
        manager_ = online::GameManager::Instance();
    }
    ~OnlineScreensTest() override {
        match::GameSession::instance().reset();
        NetworkConnection::setProbeAddress(QUrl(QString::fromLatin1(NetworkConnection::DEFAULT_PROBE_ADDRESS)));
    }

    static City MakeCity(int id, int entry, int win, int penalty, int sortOrder) {
        City city;
        city.id = id;
        city.name = "city" + std::to_string(id);
        city.url = "http://127.0.0.1:1/city" + std::to_string(id) + ".png";
        city.entryAmt = entry;
        city.winAmt = win;
        city.penaltyAmt = penalty;
        city.sortOrder = sortOrder;
        return city;
    }
    static void SetCities(std::vector<City> cities) {
        Settings settings;
        settings.city = std::move(cities);
        SaveLoadData::SetModel(SHA_PREF::SETTINGS_MODEL, settings);
    }
    static void SetUser(std::int64_t coins, std::string name = "Asha") {
        online::User user;
        user.id = "user-1";
        user.name = std::move(name);
        user.avaterId = 104;
        user.coins = coins;
        user.loginType = online::L_GUEST;
        SaveLoadData::SetModel(SHA_PREF::USER_MODEL, user);
    }
    static online::User Opponent(std::int64_t coins, std::string name = "Ravi") {
        online::User user;
        user.id = "user-2";
        user.name = std::move(name);
        user.avaterId = 107;
        user.coins = coins;
        return user;
    }

    template <class Pred>
    bool pumpUntil(Pred done) {
        return PumpUntil(engine_, done);
    }
    void run(double seconds) { engine_.runFor(seconds); }

    ScopedPreferenceStore store_;
    engine::Engine engine_;
    DeviceCopyWallet wallet_;
    online::GameManager* manager_ = nullptr;
};

}  // namespace tavu::testing

#pragma once

// A real tavu-db on loopback with the game's rules, and a fresh install of
// the game's services on a test clock: the fixture of the accounts, profile,
// leaderboard and settings tests.
#include "FakeSocialNetwork.h"

#include "accounts/AdService.h"
#include "accounts/AuthSession.h"
#include "accounts/LoginManager.h"
#include "accounts/PurchaseItemScript.h"
#include "accounts/SSTools.h"
#include "accounts/SocialLogin.h"
#include "engine/Engine.h"
#include "online/DatabaseService.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/connectivity/NetworkConnection.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "support/http_client.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavu::accounts {

// An ad network that always has an ad and remembers the banner.
struct FakeAds final : IAdService {
    bool banner = false;
    bool HasRewardedAd() const override { return true; }
    void ShowRewarded(std::function<void()> onSuccess, std::function<void()>) override { onSuccess(); }
    void ShowBanner() override { banner = true; }
    void HideBanner() override { banner = false; }
};

class AccountsTest : public ::testing::Test {
protected:
    tavudb::test::TempDir data;
    std::unique_ptr<tavudb::test::TestServer> server;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<ScopedPreferenceStore> store;

    virtual std::vector<std::string> serverArgs() const { return {"--rules", TAVU_GAME_RULES}; }

    void SetUp() override {
        server = std::make_unique<tavudb::test::TestServer>(data.path(), serverArgs());
        ASSERT_TRUE(server->running()) << server->output();
        useDevice("device-one");
    }
    void TearDown() override {
        IAdService::setInstance(nullptr);
        NetworkConnection::setReachability({});
        engine.reset();
        store.reset();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(server->port()); }

    // A fresh install: its own store, engine and services.
    void useDevice(const std::string& deviceId) {
        engine.reset();
        store.reset();
        store = std::make_unique<ScopedPreferenceStore>(std::make_shared<prefs::MemoryPreferenceStore>(),
                                                        deviceId);
        restart();
    }
    // The game starts again on the same install.
    void restart() {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        online::DatabaseConfig config;
        config.connection.serverUrl = url();
        new online::DatabaseService(config);
        new AuthSession(QString::fromStdString(url()));
        UserWallet::Instance();
    }

    // Frames and network answers until `done` holds.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            engine->advance(1.0 / 60.0);
        }
        return true;
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            engine->advance(1.0 / 60.0);
        }
    }

    std::optional<online::User> copy() const { return UserWallet::GetUser(); }

    // The operator's token (it bypasses the rules).
    std::string adminToken() {
        std::string token;
        tavudb::test::runTavuDb({"--admin-token", "--data", data.path()}, &token);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
            token.pop_back();
        return token;
    }
    // A node as the server holds it, and the operator's writes.
    nlohmann::json serverRead(const std::string& path) {
        auto reply = tavudb::test::httpRequest(server->port(), "GET", "/" + path + ".json?auth=" + adminToken());
        return nlohmann::json::parse(reply.body, nullptr, false);
    }
    void serverWrite(const std::string& path, const nlohmann::json& value, const char* method = "PUT") {
        tavudb::test::httpRequest(server->port(), method, "/" + path + ".json?auth=" + adminToken(), value.dump());
    }
    // The account as the server holds it.
    nlohmann::json serverUser(const std::string& id) { return serverRead("users/" + id); }

    // A new guest goes through the login page; returns the page.
    LoginManager* guestLogin(const QString& name = {}) {
        auto* login = new LoginManager(engine.get());
        EXPECT_TRUE(runUntil([&] { return !login->guestUsernameUnique.empty(); })) << "no default name";
        login->ShowGuestNamePanel();
        EXPECT_TRUE(runUntil([&] { return login->guestNamePanel || !login->loginPage; }));
        if (login->guestNamePanel) {
            if (!name.isNull())
                login->SetGuestName(name);
            login->GuestLogin();
            EXPECT_TRUE(runUntil([&] { return !login->loginPage || SSTools::Instance()->shown(); }));
        }
        return login;
    }
};

// The social login against a fake social network the server checks too.
class SocialLoginTest : public AccountsTest {
protected:
    std::unique_ptr<FakeSocialNetwork> network;
    // The profiles the network knows, by access token.
    virtual std::map<std::string, std::string> socialProfiles() const {
        return {{"token-ada", R"({"id":"fb-77","name":"Ada Lovelace","email":"ada@example.org",)"
                              R"("picture":{"data":{"height":500,"is_silhouette":false,)"
                              R"("url":"http://127.0.0.1:1/ada.png","width":500}}})"}};
    }
    QNetworkAccessManager browser;

    std::vector<std::string> serverArgs() const override {
        return {"--rules", TAVU_GAME_RULES, "--social-provider", network->url()};
    }
    void SetUp() override {
        SocialLogin::Instance()->LogOut();  // no session left from another test
        network = std::make_unique<FakeSocialNetwork>(socialProfiles());
        AccountsTest::SetUp();
        SocialLoginSettings::set({QUrl(QString::fromStdString(network->url() + "/dialog/oauth")),
                                  QUrl(QString::fromStdString(network->url())), QStringLiteral("tavu-test")});
        SocialLogin::setOpenUrl(approvingBrowser(browser, "token-ada"));
    }
    void TearDown() override {
        SocialLogin::Instance()->LogOut();
        SocialLogin::setOpenUrl({});
        SocialLoginSettings::set({});
        AccountsTest::TearDown();
    }

    // The social button on a fresh login page; the new-account flag.
    std::optional<bool> socialLogin() {
        std::optional<bool> isNew;
        auto* login = new LoginManager(engine.get());
        QObject::connect(login, &LoginManager::loggedIn, [&](bool n) { isNew = n; });
        run(0.1);
        login->FBLogin();
        EXPECT_FALSE(login->facebookBtn) << "disabled while the login runs";
        runUntil([&] { return isNew.has_value(); });
        return isNew;
    }
};

}  // namespace tavu::accounts

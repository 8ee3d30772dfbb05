// The dashboard's rewards and store against a real tavu-db on loopback with
// the game's rules, and trusted time from a loopback time server whose
// answer the test sets. The game reads the time once per run and then runs
// on the engine's clock, so days pass by starting the game again with the
// answer moved on (comeBackAfter), or by a long frame of the engine within
// one run (passTime).
#pragma once

#include "accounts/AuthSession.h"
#include "accounts/LoginManager.h"
#include "accounts/PurchaseItemScript.h"
#include "accounts/SSTools.h"
#include "engine/Engine.h"
#include "online/DatabaseService.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/connectivity/NetworkConnection.h"
#include "services/localization/LanguageManager.h"
#include "shell/dashboard/DashboardUIManager.h"
#include "shell/rewards/RewardedAds.h"
#include "shell/rewards/SpiningManager.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "shell/time/WorldTimeAPI.h"

#include "support/LoopbackHttpServer.h"
#include "support/http_client.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tavu::shell {

// A rewarded-ad service that holds each request until the test completes or
// fails it (or one that never has an ad).
class ScriptedAds final : public IRewardedAdService {
public:
    bool ready = true;
    int shown = 0;
    bool IsRewardedAvailable() const override { return ready; }
    void ShowRewarded(std::function<void()> onSuccess, std::function<void()> onFailure) override {
        ++shown;
        success_ = std::move(onSuccess);
        failure_ = std::move(onFailure);
        if (!ready && failure_)
            failure_();
    }
    // The player watched to the end.
    void complete() {
        if (auto done = std::exchange(success_, {}))
            done();
    }
    // The ad could not be shown.
    void fail() {
        success_ = {};
        if (auto failed = std::exchange(failure_, {}))
            failed();
    }

private:
    std::function<void()> success_;
    std::function<void()> failure_;
};

class DashboardFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    tavudb::test::TempDir data;
    std::unique_ptr<tavudb::test::TestServer> server;
    tavu::testing::LoopbackHttpServer timeServer;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<ScopedPreferenceStore> store;
    QDateTime serverTime{QDate(2026, 3, 1), QTime(10, 0, 0), QTimeZone::utc()};
    ScriptedAds ads;

    void SetUp() override {
        server = std::make_unique<tavudb::test::TestServer>(
            data.path(), std::vector<std::string>{"--rules", TAVU_GAME_RULES});
        ASSERT_TRUE(server->running()) << server->output();
        WorldTimeAPI::setDeviceTimeZone(QTimeZone::utc());
        answerTime();
        store = std::make_unique<ScopedPreferenceStore>(std::make_shared<prefs::MemoryPreferenceStore>(),
                                                        "device-one");
        IRewardedAdService::setInstance(&ads);
        NetworkConnection::setReachability([] { return true; });
        startGame();
    }
    void TearDown() override {
        engine.reset();
        store.reset();
        IRewardedAdService::setInstance(nullptr);
        NetworkConnection::setReachability({});
        SpiningManager::setNotificationSender({});
        WorldTimeAPI::setDeviceTimeZone(QTimeZone::systemTimeZone());
        WorldTimeAPI::setEndpoint(QUrl(QString::fromLatin1(WorldTimeAPI::API_URL)));
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(server->port()); }

    // What the time server answers from now on.
    void answerTime() {
        const QString text = serverTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral(".0+00:00");
        timeServer.serve(QStringLiteral("/time"), {200, QStringLiteral(R"({"datetime":"%1"})").arg(text).toUtf8()});
    }
    void timeServerFails() { timeServer.serve(QStringLiteral("/time"), {500, "{}"}); }

    // The game starts (again) on this install: its services and the one
    // trusted-time request of the run.
    void startGame(bool waitForTime = true) {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        online::DatabaseConfig config;
        config.connection.serverUrl = url();
        new online::DatabaseService(config);
        new accounts::AuthSession(QString::fromStdString(url()));
        accounts::UserWallet::Instance();
        new MLS::LanguageManager(engine->servicesRoot());
        WorldTimeAPI::setEndpoint(timeServer.url(QStringLiteral("/time")));
        auto* time = new WorldTimeAPI(engine->servicesRoot());
        bool finished = false;
        QObject::connect(time, &WorldTimeAPI::requestFinished, [&finished] { finished = true; });
        if (waitForTime)
            EXPECT_TRUE(runUntil([&] { return finished; })) << "no answer from the time server";
    }
    // The player comes back `hours` later: the game starts again and the
    // time server's answer has moved on.
    void comeBackAfter(double hours) {
        serverTime = serverTime.addSecs(static_cast<qint64>(hours * 3600));
        answerTime();
        startGame();
    }
    // Time passes within the run: one long frame of the engine.
    void passTime(double seconds) {
        engine->advance(seconds);
        run(0.1);
    }

    std::int64_t trustedNow() const { return std::stoll(WorldTimeAPI::Instance()->GetCurrentTimestamp()); }

    bool runUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            engine->advance(kFrame);
        }
        return true;
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            engine->advance(kFrame);
        }
    }

    // A new guest account (1000 coins, 10 cash) through the login page.
    void guestLogin() {
        auto* login = new accounts::LoginManager(engine.get());
        ASSERT_TRUE(runUntil([&] { return !login->guestUsernameUnique.empty(); })) << "no default name";
        login->ShowGuestNamePanel();
        ASSERT_TRUE(runUntil([&] { return login->guestNamePanel; }));
        login->GuestLogin();
        ASSERT_TRUE(runUntil([&] { return !login->loginPage; }));
        delete login;
    }

    DashboardUIManager* openDashboard() {
        auto* dashboard = new DashboardUIManager(engine.get());
        run(0.1);
        return dashboard;
    }

    std::optional<online::User> copy() const { return accounts::UserWallet::GetUser(); }

    // The account as the server holds it (read as the operator).
    nlohmann::json serverUser() {
        std::string token;
        tavudb::test::runTavuDb({"--admin-token", "--data", data.path()}, &token);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
            token.pop_back();
        auto reply =
            tavudb::test::httpRequest(server->port(), "GET", "/users/device-one.json?auth=" + token);
        return nlohmann::json::parse(reply.body, nullptr, false);
    }
    // Waits for the server to hold `coins` (and `cash`, when given).
    bool serverHolds(std::int64_t coins, std::optional<std::int64_t> cash = std::nullopt) {
        return runUntil([&] {
            const auto user = serverUser();
            return user.value("coins", -1) == coins && (!cash || user.value("cash", -1) == *cash);
        });
    }
};

}  // namespace tavu::shell

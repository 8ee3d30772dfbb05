// The login page, the wallet, the header and the dashboard's rules against a
// real tavu-db on loopback with the game's own rules (sign-in required).
#include "accounts/AdService.h"
#include "accounts/AuthSession.h"
#include "shell/dashboard/DashboardUIManager.h"
#include "accounts/FBLoginManager.h"
#include "accounts/HeaderPanelUserProfile.h"
#include "accounts/LoginManager.h"
#include "accounts/PurchaseItemScript.h"
#include "accounts/SSTools.h"
#include "accounts/SocialLogin.h"
#include "match/controller/MatchScreen.h"
#include "match/controller/PlayerMovementScript.h"
#include "engine/ScreenManager.h"
#include "services/localization/LanguageManager.h"
#include "engine/Engine.h"
#include "match/session/GameSession.h"
#include "match/setup/MatchEntry.h"
#include "online/DatabaseService.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "services/connectivity/Alerts.h"
#include "services/connectivity/NetworkConnection.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include "support/EngineLoop.h"
#include "support/http_client.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace tavu::accounts {
namespace {

using shell::DashboardUIManager;

// An ad network that always has an ad and remembers the banner.
struct FakeAds final : IAdService {
    // Set by ShowBanner and cleared by HideBanner, so a test can read the banner's state after
    // each tab change.
    bool banner = false;
    bool HasRewardedAd() const override { return true; }
    // The success callback runs inside the call and the failure callback is dropped. A delay
    // before the coins arrive therefore comes from the dashboard and not from the ad.
    void ShowRewarded(std::function<void()> onSuccess, std::function<void()>) override { onSuccess(); }
    void ShowBanner() override { banner = true; }
    void HideBanner() override { banner = false; }
};

// The social network on loopback: its profile service answers the known
// access tokens (for the game's profile request and the server's check).
class FakeSocialNetwork {
public:
    // Port 0 lets the system pick a free port, so the address is known once this constructor has
    // run. The handlers capture `this`, so the object has to stay where it is while connections
    // are open.
    explicit FakeSocialNetwork(std::map<std::string, std::string> profiles) : profiles_(std::move(profiles)) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // peek leaves the bytes in the socket. When a request head arrives in two
                    // pieces, the next readyRead sees it from its start; a read here would lose
                    // the first piece.
                    const QByteArray head = socket->peek(8192);
                    if (!head.contains("\r\n\r\n"))
                        return;
                    // In "GET /me?access_token=token-ada HTTP/1.1" the part at index 1 is the
                    // target. value(1) gives an empty array if there is no such part, and that
                    // ends in the 401 below.
                    const QByteArray target = head.split(' ').value(1);
                    const QUrlQuery query(QUrl::fromEncoded(target).query());
                    auto known =
                        profiles_.find(query.queryItemValue(QStringLiteral("access_token")).toStdString());
                    // Both the path and the token must fit: "/me?access_token=token-ada" gets its
                    // profile when that token is in the map, while an unknown token or another
                    // path gets 401 with the error body.
                    const bool ok = target.startsWith("/me?") && known != profiles_.end();
                    const QByteArray body =
                        ok ? QByteArray::fromStdString(known->second)
                           : QByteArray(R"({"error":{"message":"Invalid OAuth access token."}})");
                    // The length is taken from the bytes of the body, so names outside ASCII are
                    // counted correctly. "Connection: close" announces the disconnect that
                    // follows.
                    socket->write(
                        (ok ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 401 Unauthorized\r\n") +
                        QByteArray(
                            "Content-Type: application/json\r\nConnection: close\r\nContent-Length: ") +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // disconnectFromHost waits until the written bytes are sent; an abort here
                    // could cut the answer short.
                    socket->disconnectFromHost();
                });
                // The server owns its sockets until it is destroyed itself, so they are freed here
                // when they close. deleteLater is needed because the signal comes from the socket
                // being freed.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

private:
    // Access token to the JSON text that is sent back unchanged. It is declared before the server,
    // so it is destroyed after it and the handlers cannot outlive the map.
    std::map<std::string, std::string> profiles_;
    QTcpServer server_;
};

// The player in the browser: approves the login dialog, whose answer goes
// to the game's loopback address with `token`.
SocialLogin::OpenUrl approvingBrowser(QNetworkAccessManager& network, std::string token) {
    // The token is copied but the network manager is held by reference, so the manager must
    // outlive the stored function. SocialLoginTest clears the function in TearDown for this
    // reason.
    return [&network, token](const QUrl& dialog) {
        const QUrlQuery asked(dialog);
        // The return address is itself a URL, percent-encoded inside the dialog's query. Full
        // decoding turns it back into an address that can be requested.
        QUrl answer(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("access_token"), QString::fromStdString(token));
        // The state goes back exactly as it was asked, which is how an OAuth client matches an
        // answer to the login it started.
        q.addQueryItem(QStringLiteral("state"), asked.queryItemValue(QStringLiteral("state")));
        answer.setQuery(q);
        // The request is only started here. The answer reaches the game when the event loop runs,
        // after this function has already returned true.
        QNetworkReply* reply = network.get(QNetworkRequest(answer));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    };
}

// Gives each test its own data directory, server, engine and preference store. A test may switch
// devices or restart the game halfway, while the server and its accounts stay.
class AccountsTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the directory is still there while the server that
    // works in it is taken down.
    tavudb::test::TempDir data;
    std::unique_ptr<tavudb::test::TestServer> server;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<ScopedPreferenceStore> store;

    // Called from SetUp and not from a constructor, so an override is reached and may use members
    // of the derived fixture, as SocialLoginTest does with its network.
    virtual std::vector<std::string> serverArgs() const { return {"--rules", TAVU_GAME_RULES}; }

    void SetUp() override {
        server = std::make_unique<tavudb::test::TestServer>(data.path(), serverArgs());
        // Without a server nothing else can work, so the setup stops here and prints what the
        // server wrote.
        ASSERT_TRUE(server->running()) << server->output();
        useDevice("device-one");
    }
    void TearDown() override {
        // The ad service and the reachability hook are static and would carry over into the next
        // test. A FakeAds is a local of the test body, so its pointer must not stay behind.
        IAdService::setInstance(nullptr);
        NetworkConnection::setReachability({});
        // The engine goes while its preference store still exists, in the same order as in
        // useDevice.
        engine.reset();
        store.reset();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(server->port()); }

    // A fresh install: its own store, engine and services.
    void useDevice(const std::string& deviceId) {
        // The explicit resets matter: assigning a new unique_ptr builds the new object before the
        // old one is destroyed, so two engines or two scoped stores would exist side by side for a
        // moment.
        engine.reset();
        store.reset();
        // The memory store starts empty, so login flags and the device secret of the former device
        // are gone. The server is not touched, which lets one test play two players on one
        // database.
        store = std::make_unique<ScopedPreferenceStore>(std::make_shared<prefs::MemoryPreferenceStore>(),
                                                        deviceId);
        restart();
    }
    // The game starts again on the same install.
    void restart() {
        // The store is left alone, so saved flags survive as they would on a real device. Pointers
        // to services from before the restart must not be used afterwards.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        online::DatabaseConfig config;
        // The database client and the sign-in session must both be given the address of this
        // test's server, whose port differs from run to run.
        config.connection.serverUrl = url();
        new online::DatabaseService(config);
        new AuthSession(QString::fromStdString(url()));
        // Called for its effect; the returned wallet is not needed here.
        UserWallet::Instance();
    }

    // Frames and network answers until `done` holds.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
        // False means that `done` did not hold in time. Tests that cannot go on without the
        // condition wrap the call in ASSERT_TRUE.
        return test::RunUntil(*engine, done, timeoutMs);
    }
    // For a fixed stretch of time: to reach a known moment, or to show that something has not
    // happened by then.
    void run(double seconds) { test::RunFor(*engine, seconds); }

    // The account as the game holds it. A balance change shows here before the server has it, so
    // tests compare this directly and wait for serverUser to follow.
    std::optional<online::User> copy() const { return UserWallet::GetUser(); }

    // The account as the server holds it (read as the operator).
    nlohmann::json serverUser(const std::string& id) {
        // The token is made by the tavu-db program from the same data directory. With it the read
        // does not depend on who is signed in to the game.
        std::string token;
        tavudb::test::runTavuDb({"--admin-token", "--data", data.path()}, &token);
        // The program ends its output with a line break, which would break the request line if it
        // stayed in the address.
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
            token.pop_back();
        auto reply = tavudb::test::httpRequest(server->port(), "GET", "/users/" + id + ".json?auth=" + token);
        // Text that is not JSON gives a discarded value instead of an exception, and an absent
        // account gives null. value() on the result needs an object, so the account must exist
        // before a field is read.
        return nlohmann::json::parse(reply.body, nullptr, false);
    }

    // A new guest goes through the login page; returns the page.
    LoginManager* guestLogin(const QString& name = {}) {
        // The checks in this helper are EXPECT and not ASSERT because ASSERT returns without a
        // value, which a function with a result cannot do. After a failure the helper therefore
        // goes on.
        auto* login = new LoginManager(engine.get());
        EXPECT_TRUE(runUntil([&] { return !login->guestUsernameUnique.empty(); })) << "no default name";
        login->ShowGuestNamePanel();
        // Two outcomes end this wait: a new guest gets the name panel, while a known guest is
        // logged in at once and the page closes.
        EXPECT_TRUE(runUntil([&] { return login->guestNamePanel || !login->loginPage; }));
        if (login->guestNamePanel) {
            // isNull tells a left-out name from an empty one: with the default argument the page
            // keeps the name it proposes.
            if (!name.isNull())
                login->SetGuestName(name);
            login->GuestLogin();
            // The wait also ends on a toast, so the returned page may still be open. The tests for
            // a refused write and a refused name rely on that.
            EXPECT_TRUE(runUntil([&] { return !login->loginPage || SSTools::Instance()->shown(); }));
        }
        return login;
    }
};

// The number jumps: no accounts give 1000, but one account gives 1 + 1001 = 1002, so 1001 is not
// proposed in either case. The second device supplies a fresh page that counts the first guest.
TEST_F(AccountsTest, DefaultGuestNameCountsTheAccounts) {
    auto* first = guestLogin();
    EXPECT_EQ(first->guestUsernameUnique, "TAVU1000") << "an empty database";
    EXPECT_EQ(first->usernameText, QStringLiteral("TAVU1000"));

    useDevice("device-two");
    auto* second = new LoginManager(engine.get());
    ASSERT_TRUE(runUntil([&] { return !second->guestUsernameUnique.empty(); }));
    EXPECT_EQ(second->guestUsernameUnique, "TAVU1002") << "one account: 1 + 1001";
}

TEST_F(AccountsTest, NewGuestIsSavedAndGoesToTheTutorial) {
    bool newUser = false;
    auto* login = new LoginManager(engine.get());
    // Connected before the login starts, since the signal carries the new-account flag and is not
    // repeated for late listeners.
    QObject::connect(login, &LoginManager::loggedIn, [&](bool isNew) { newUser = isNew; });
    ASSERT_TRUE(runUntil([&] { return !login->guestUsernameUnique.empty(); }));
    login->ShowGuestNamePanel();
    ASSERT_TRUE(runUntil([&] { return login->guestNamePanel; }));
    EXPECT_FALSE(login->loginPanel);
    login->SetGuestName(QStringLiteral("   "));  // cleared: the default name
    login->GuestLogin();
    ASSERT_TRUE(runUntil([&] { return !login->loginPage; }));
    EXPECT_TRUE(newUser);
    EXPECT_TRUE(SaveLoadData::GetBoolean(SHA_PREF::IS_USER_LOGGED_IN));
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::USER_LOGIN_TYPE), online::L_GUEST);
    ASSERT_TRUE(copy());
    EXPECT_EQ(copy()->name, "TAVU1000");
    EXPECT_EQ(copy()->avaterId, 101) << "the first avatar when none was picked";
    // The defaults given to value() differ from the expected numbers, so a missing field fails the
    // check instead of passing it.
    const auto stored = serverUser("device-one");
    EXPECT_EQ(stored.value("coins", 0), 1000);
    EXPECT_EQ(stored.value("cash", 0), 10);
    EXPECT_EQ(stored.value("loginType", -1), online::L_GUEST);
    EXPECT_EQ(SaveLoadData::GetLong(SHA_PREF::DAILY_REWARD_LOG), 0)
        << "a new account goes to the tutorial first";
}

TEST_F(AccountsTest, ReturningGuestGoesStraightToTheDashboard) {
    guestLogin(QStringLiteral("Ada"));
    // The login flags are gone (the device secret is kept): the account is
    // found again by the device's identifier, with its balances.
    SaveLoadData::Clear(SHA_PREF::IS_USER_LOGGED_IN);
    SaveLoadData::Clear(SHA_PREF::USER_MODEL);
    restart();
    // Starts as true, the opposite of what is expected, so a signal that did not come is noticed
    // too.
    bool newUser = true;
    auto* login = new LoginManager(engine.get());
    QObject::connect(login, &LoginManager::loggedIn, [&](bool isNew) { newUser = isNew; });
    run(0.1);
    login->ShowGuestNamePanel();
    ASSERT_TRUE(runUntil([&] { return !login->loginPage; }));
    EXPECT_FALSE(newUser);
    EXPECT_FALSE(login->guestNamePanel) << "no name panel for a known guest";
    ASSERT_TRUE(copy());
    EXPECT_EQ(copy()->name, "Ada");
    EXPECT_EQ(copy()->coins, 1000);
    // A known guest has this log set, whereas NewGuestIsSavedAndGoesToTheTutorial expects 0 for a
    // new one.
    EXPECT_NE(SaveLoadData::GetLong(SHA_PREF::DAILY_REWARD_LOG), 0);
}

TEST_F(AccountsTest, RefusedAccountWriteShowsTheFailureToast) {
    // Someone else holds this device's identifier on the server: the sign-in
    // is refused, so is the account write.
    tavudb::test::httpRequest(server->port(), "POST", "/auth/guest",
                              R"({"deviceId":"device-one","deviceSecret":"another-secret-0123456789"})");
    // Returns as soon as the toast is up, so the toast is checked before more time is run.
    auto* login = guestLogin();
    EXPECT_TRUE(SSTools::Instance()->shown());
    EXPECT_EQ(SSTools::Instance()->message(), LoginFailedText());
    EXPECT_EQ(SSTools::Instance()->positionName(), QStringLiteral("bottom"));
    EXPECT_TRUE(login->loginPage);
    EXPECT_TRUE(login->loginPanel) << "back to the login panel";
    EXPECT_FALSE(login->guestNamePanel);
    EXPECT_FALSE(SaveLoadData::GetBoolean(SHA_PREF::IS_USER_LOGGED_IN));
    EXPECT_FALSE(copy());
    // The toast's 3 s plus a margin of 0.1 s.
    run(3.1);
    EXPECT_FALSE(SSTools::Instance()->shown()) << "the toast goes after 3 s";
}

// Uses no fixture because both texts are static functions of the value. Cash is cut after five
// digits and coins after eight, so 100000 reads "99999+" as cash and still "100000" as coins.
TEST(HeaderTexts, BalancesAreCappedForDisplay) {
    struct Case {
        std::int64_t value;
        const char* cash;
        const char* coins;
    } cases[] = {
        {0, "0", "0"},
        {99999, "99999", "99999"},
        {100000, "99999+", "100000"},
        {99999999, "99999+", "99999999"},
        {100000000, "99999+", "99999999+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeaderPanelUserProfile::CashText(c.value), QString::fromLatin1(c.cash)) << c.value;
        EXPECT_EQ(HeaderPanelUserProfile::CoinsText(c.value), QString::fromLatin1(c.coins)) << c.value;
    }
}

TEST_F(AccountsTest, BalanceWriteRaisesTheHeader) {
    guestLogin();
    auto* header = new HeaderPanelUserProfile(engine.get());
    // Waits for the stream as well as for the first value. The change to 900 further down then
    // happens while the header is listening.
    ASSERT_TRUE(
        runUntil([&] { return header->listening() && header->coinsText() == QStringLiteral("1000"); }));
    auto* purchase = new PurchaseItemScript(engine.get());
    EXPECT_TRUE(purchase->HasEnoughCoins(1000)) << "equal is enough";
    EXPECT_FALSE(purchase->HasEnoughCoins(1001));
    purchase->UseCoins(100);
    purchase->AddCashToWallet(5);
    // From a guest's 1000 coins and 10 cash: 1000 - 100 = 900 and 10 + 5 = 15. The two writes may
    // arrive apart, so both texts are awaited together.
    ASSERT_TRUE(runUntil([&] {
        return header->coinsText() == QStringLiteral("900") && header->cashText() == QStringLiteral("15");
    }));
    EXPECT_EQ(copy()->coins, 900);
    ASSERT_TRUE(runUntil([&] { return serverUser("device-one").value("coins", 0) == 900; }));
}

TEST_F(AccountsTest, HeaderKeepsListeningAcrossANewToken) {
    guestLogin();
    auto* header = new HeaderPanelUserProfile(engine.get());
    ASSERT_TRUE(
        runUntil([&] { return header->listening() && header->coinsText() == QStringLiteral("1000"); }));
    // A renewed token: the open stream is opened again with it.
    bool renewed = false;
    // Signing in again with the same device keeps the account but replaces the token that the
    // header's stream was opened with.
    AuthSession::Instance()->SignInGuest("device-one", [&](const AuthSession::Result& r) { renewed = r.ok; });
    ASSERT_TRUE(runUntil([&] { return renewed; }));
    // Another device of the same account writes; the header hears it.
    std::string token;
    tavudb::test::runTavuDb({"--admin-token", "--data", data.path()}, &token);
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
        token.pop_back();
    // The write goes to the server past the game, so the header can show 4321 only if its stream
    // works with the new token.
    tavudb::test::httpRequest(server->port(), "PUT", "/users/device-one/coins.json?auth=" + token, "4321");
    ASSERT_TRUE(runUntil([&] { return header->coinsText() == QStringLiteral("4321"); }));
    // The value heard by the header also reaches the game's own copy.
    EXPECT_EQ(copy()->coins, 4321);
}

TEST_F(AccountsTest, TwoWritesInOneMatchScreenBothCount) {
    guestLogin();
    // No header listens in a match: a prize, then a rematch fee.
    match::IWallet* wallet = match::GameSession::instance().wallet();
    ASSERT_EQ(wallet, UserWallet::instance()) << "the match pays into the account";
    wallet->SetCoins(wallet->HeldCoins() + 250);
    // The second sum must start from the first result: 1000 + 250 = 1250, then 1250 - 100 = 1150.
    // If HeldCoins still gave the old 1000 here, 900 would be written and the prize lost.
    wallet->SetCoins(wallet->HeldCoins() - 100);
    EXPECT_EQ(wallet->HeldCoins(), 1150);
    ASSERT_TRUE(runUntil([&] { return serverUser("device-one").value("coins", 0) == 1150; }))
        << serverUser("device-one").dump();
}

TEST_F(AccountsTest, DashboardTabsHeaderAndBanner) {
    FakeAds ads;
    IAdService::setInstance(&ads);
    auto* dashboard = new DashboardUIManager(engine.get());
    run(0.1);
    EXPECT_TRUE(dashboard->loginShown()) << "first start: the login page";
    EXPECT_FALSE(dashboard->dashboardMainPanel);
    // The header belongs to tabs 0 and 1 and the banner to tab 2. Tab 2 comes twice, so the banner
    // is also seen to return after it was hidden.
    struct Step {
        int tab;
        bool header;
        bool banner;
    } steps[] = {{2, false, true}, {1, true, false}, {3, false, false}, {2, false, true}, {0, true, false}};
    for (const auto& s : steps) {
        dashboard->ButtonItemClick(s.tab);
        EXPECT_EQ(dashboard->selectedTab(), s.tab);
        EXPECT_EQ(dashboard->HeaderPanel, s.header) << "tab " << s.tab;
        EXPECT_EQ(ads.banner, s.banner) << "tab " << s.tab;
        // Exactly one button is large at a time, which also shows that the formerly selected one
        // shrinks again.
        for (int i = 0; i < DashboardUIManager::kTabCount; ++i)
            EXPECT_EQ(dashboard->navButtonSizes()[i].toInt(), i == s.tab ? 256 : 160);
    }
}

TEST_F(AccountsTest, BackKeyAndQuitPanel) {
    // The flag alone is enough to skip the login page; no account is needed for the back key.
    SaveLoadData::SetBoolean(SHA_PREF::IS_USER_LOGGED_IN, true);
    auto* dashboard = new DashboardUIManager(engine.get());
    run(0.1);
    ASSERT_TRUE(dashboard->dashboardMainPanel);
    dashboard->BackPressed();
    EXPECT_TRUE(dashboard->quitGame->quitPanel) << "home tab, no overlay";
    dashboard->BackPressed();
    EXPECT_FALSE(dashboard->quitGame->quitPanel) << "back again hides it";

    // An open overlay takes the back key first. It closes and the quit panel stays away, although
    // the home tab is selected.
    dashboard->ComputerBtnClick();
    dashboard->BackPressed();
    EXPECT_FALSE(dashboard->quitGame->quitPanel) << "the difficulty chooser closes instead";
    EXPECT_FALSE(dashboard->entry->difficultyPanel);

    dashboard->FriendBtnClick();
    ASSERT_TRUE(dashboard->entry->offlinePlayerName->namingSelPanel);
    dashboard->BackPressed();
    EXPECT_FALSE(dashboard->quitGame->quitPanel) << "the two-person panel closes instead";
    EXPECT_FALSE(dashboard->entry->offlinePlayerName->namingSelPanel);

    dashboard->StoreBtnClick();
    dashboard->BackPressed();
    EXPECT_FALSE(dashboard->quitGame->quitPanel) << "not on another tab";
}

TEST_F(AccountsTest, OnlineButtonsNeedTheNetwork) {
    SaveLoadData::SetBoolean(SHA_PREF::IS_USER_LOGGED_IN, true);
    auto* dashboard = new DashboardUIManager(engine.get());
    run(0.1);
    const QString alert = QString::fromLatin1(Alerts::NO_CONNECTION_ALERT);
    // The hook stands in for the real network test. Each of the three buttons raises its own alert
    // with the same text, which makes the count 3.
    NetworkConnection::setReachability([] { return false; });
    dashboard->OnlineBtnClick();
    dashboard->TournamentBtnClick();
    dashboard->WatchAdBtnClick();
    EXPECT_EQ(Alerts::Instance()->count(alert), 3);
    // Without this the three alerts would still be counted in the second round.
    Alerts::Instance()->closeAll();
    NetworkConnection::setReachability([] { return true; });
    dashboard->OnlineBtnClick();
    dashboard->TournamentBtnClick();
    EXPECT_EQ(Alerts::Instance()->count(alert), 0);
    dashboard->FriendBtnClick();
    dashboard->ComputerBtnClick();
    EXPECT_TRUE(dashboard->entry->difficultyPanel) << "offline modes need no network";
}

TEST_F(AccountsTest, WatchedAdPaysOneHundredCoinsAfterTheDelay) {
    guestLogin();
    FakeAds ads;
    IAdService::setInstance(&ads);
    NetworkConnection::setReachability([] { return true; });
    auto* dashboard = new DashboardUIManager(engine.get());
    run(0.1);
    dashboard->WatchAdBtnClick();
    // 1.4 s stays just under the 1.5 s delay and the next 0.2 s goes past it, so the two checks
    // enclose the moment of payment.
    run(1.4);
    EXPECT_EQ(copy()->coins, 1000) << "not before 1.5 s";
    run(0.2);
    EXPECT_EQ(copy()->coins, 1100);
    ASSERT_TRUE(runUntil([&] { return serverUser("device-one").value("coins", 0) == 1100; }));

    IAdService::setInstance(nullptr);  // no ad network: no coins
    dashboard->WatchAdBtnClick();
    // Longer than the delay, so an unchanged balance means that nothing was paid and not that a
    // payment is still waiting.
    run(2);
    EXPECT_EQ(copy()->coins, 1100);
}

TEST_F(AccountsTest, WonHardComputerMatchPaysIntoTheAccount) {
    guestLogin();
    if (!MLS::LanguageManager::instance())
        new MLS::LanguageManager(engine->servicesRoot());
    match::registerMatchScreens(engine->screens(), QUrl());
    engine->screens().registerScreen(QStringLiteral("DashboardScene"), QUrl());
    match::GameSession::instance().gameModeDifficulty = "hard";
    engine->screens().open(QStringLiteral("ComputerScene"));
    run(0.1);
    // The cast gives null if another controller is open, and the ASSERT stops the test before it
    // is used.
    auto* screen = qobject_cast<match::MatchScreen*>(engine->screens().controller());
    ASSERT_TRUE(screen);
    screen->movementScript->YouWonTheMatch(false);
    run(3.1 + 1.6);  // the result screen, then the prize after its coin animation
    // The guest's 1000 coins plus 250 for the hard match.
    EXPECT_EQ(copy()->coins, 1250);
    ASSERT_TRUE(runUntil([&] { return serverUser("device-one").value("coins", 0) == 1250; }))
        << serverUser("device-one").dump();
}

// The social login against a fake social network the server checks too.
class SocialLoginTest : public AccountsTest {
protected:
    // Built before SetUp runs, so its address is ready when serverArgs asks for it. The key
    // "token-ada" must equal the token that the approving browser hands out.
    FakeSocialNetwork network{
        {{"token-ada", R"({"id":"fb-77","name":"Ada Lovelace","email":"ada@example.org",)"
                       R"("picture":{"data":{"height":500,"is_silhouette":false,)"
                       R"("url":"http://127.0.0.1:1/ada.png","width":500}}})"}}};
    QNetworkAccessManager browser;

    // The server checks tokens at the same address the game uses, so both sides see the same
    // profile or the same refusal.
    std::vector<std::string> serverArgs() const override {
        return {"--rules", TAVU_GAME_RULES, "--social-provider", network.url()};
    }
    void SetUp() override {
        SocialLogin::Instance()->LogOut();  // no session left from another test
        AccountsTest::SetUp();
        // The dialog address is not requested in these tests: the approving browser only reads its
        // query. The second address is the one that is really asked for profiles.
        SocialLoginSettings::set({QUrl(QString::fromStdString(network.url() + "/dialog/oauth")),
                                  QUrl(QString::fromStdString(network.url())), QStringLiteral("tavu-test")});
        SocialLogin::setOpenUrl(approvingBrowser(browser, "token-ada"));
    }
    void TearDown() override {
        SocialLogin::Instance()->LogOut();
        // The stored function refers to `browser`, a member of this fixture, so it is dropped
        // before the fixture goes.
        SocialLogin::setOpenUrl({});
        SocialLoginSettings::set({});
        AccountsTest::TearDown();
    }

    // The social button on a fresh login page; the new-account flag.
    std::optional<bool> socialLogin() {
        // Three outcomes: true for a new account, false for a known one, and empty if no login
        // came through in time.
        std::optional<bool> isNew;
        auto* login = new LoginManager(engine.get());
        QObject::connect(login, &LoginManager::loggedIn, [&](bool n) { isNew = n; });
        run(0.1);
        login->FBLogin();
        // Checked before more frames run, while the login cannot have finished yet.
        EXPECT_FALSE(login->facebookBtn) << "disabled while the login runs";
        runUntil([&] { return isNew.has_value(); });
        return isNew;
    }
};

TEST_F(SocialLoginTest, NewSocialAccountThenTheSameAccountAgain) {
    ASSERT_EQ(socialLogin(), std::optional<bool>(true));
    ASSERT_TRUE(copy());
    const std::string uid = copy()->id.value_or("");
    EXPECT_EQ(uid.size(), 28u) << "the server's own id of the social account";
    EXPECT_EQ(copy()->name, "Ada Lovelace");
    EXPECT_EQ(copy()->gmail, "ada@example.org");
    EXPECT_EQ(copy()->profileImage, "http://127.0.0.1:1/ada.png");
    // No avatar number was chosen, so the picture from the social profile is shown instead.
    EXPECT_EQ(copy()->avaterId, -1);
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::USER_LOGIN_TYPE), online::L_FACEBOOK);
    const auto stored = serverUser(uid);
    EXPECT_EQ(stored.value("coins", 0), 2500);
    EXPECT_EQ(stored.value("cash", 0), 10);
    EXPECT_EQ(HeaderPanelUserProfile::ProfileImage(*copy()), QStringLiteral("http://127.0.0.1:1/ada.png"));

    // Another device, the same social profile: the same account.
    useDevice("device-two");
    // The account follows the social profile and not the device, so a new install finds the same
    // id and its 2500 coins.
    ASSERT_EQ(socialLogin(), std::optional<bool>(false));
    EXPECT_EQ(copy()->id, uid);
    EXPECT_EQ(copy()->coins, 2500);
}

TEST_F(SocialLoginTest, SettingsScreenLoginReplacesTheGuestAccount) {
    guestLogin();
    // Counters instead of flags, so a callback that ran twice would be noticed.
    int succeeded = 0, failed = 0;
    FBLoginManager manager;
    manager.FacebookLogin([&] { ++succeeded; }, [&] { ++failed; });
    ASSERT_TRUE(runUntil([&] { return succeeded + failed > 0; }));
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(copy()->name, "Ada Lovelace");
    EXPECT_EQ(copy()->coins, 2500);
    // Unix time in seconds has ten digits, while milliseconds would have thirteen.
    EXPECT_EQ(copy()->timestamp.value_or("").size(), 10u)
        << "the device clock's seconds: " << *copy()->timestamp;
    EXPECT_EQ(SaveLoadData::GetInt(SHA_PREF::USER_LOGIN_TYPE), online::L_FACEBOOK);
    // The guest's record stays under its own id; its 1000 coins are not added to the social
    // account's 2500.
    EXPECT_EQ(serverUser("device-one").value("coins", 0), 1000) << "the guest account stays as it was";

    // Replaces the browser set in SetUp. The profile service answers this token with 401, so the
    // failure callback runs and the success count stays at 1.
    SocialLogin::setOpenUrl(approvingBrowser(browser, "token-unknown"));
    FBLoginManager refused;
    refused.FacebookLogin([&] { ++succeeded; }, [&] { ++failed; });
    ASSERT_TRUE(runUntil([&] { return failed > 0; }));
    EXPECT_EQ(succeeded, 1);
}

TEST_F(SocialLoginTest, RefusedTokenShowsTheFailureAndAllowsAnotherTry) {
    SocialLogin::setOpenUrl(approvingBrowser(browser, "token-unknown"));
    std::optional<bool> isNew;
    auto* login = new LoginManager(engine.get());
    QObject::connect(login, &LoginManager::loggedIn, [&](bool n) { isNew = n; });
    run(0.1);
    login->FBLogin();
    ASSERT_TRUE(runUntil([&] { return SSTools::Instance()->shown(); }));
    EXPECT_EQ(SSTools::Instance()->message(), LoginFailedText());
    EXPECT_FALSE(isNew) << "the profile request was refused";
    EXPECT_TRUE(login->loginPage);
    EXPECT_FALSE(SaveLoadData::GetBoolean(SHA_PREF::IS_USER_LOGGED_IN));

    // The button is back for another try, which goes through.
    EXPECT_TRUE(login->facebookBtn);
    SocialLogin::setOpenUrl(approvingBrowser(browser, "token-ada"));
    // The second try uses the same page, so the refused login must have left it ready to start
    // again.
    login->FBLogin();
    ASSERT_TRUE(runUntil([&] { return isNew.has_value(); }));
    EXPECT_EQ(copy()->name, "Ada Lovelace");
}

}  // namespace
}  // namespace tavu::accounts

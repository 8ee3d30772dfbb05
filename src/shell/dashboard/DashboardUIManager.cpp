/*
 * Runs the main menu: it creates the panels as its children, decides which of them shows, and pays
 * out coin rewards. start() opens either the login page or the menu, and a later login by a known
 * user takes the same two setup steps. Two tasks wait for the trusted time, one to run the
 * free-spin countdown and one to offer the daily reward. Rewards first start a coin animation in
 * the view and reach the wallet after a delay. Many panel fields are plain members, so whoever
 * writes them must also emit the matching changed signal.
 */
#include "shell/dashboard/DashboardUIManager.h"

#include "accounts/AdService.h"
#include "accounts/HeaderPanelUserProfile.h"
#include "accounts/LoginManager.h"
#include "accounts/PurchaseItemScript.h"
#include "accounts/SSTools.h"
#include "match/review/MatchReview.h"
#include "match/session/GameSession.h"
#include "match/setup/MatchEntry.h"
#include "online/DatabaseService.h"
#include "online/GameManager.h"
#include "online/screens/CustomCityScrollSnap.h"
#include "online/screens/MatchMaking.h"
#include "services/connectivity/Alerts.h"
#include "tutorial/TutorialScreen.h"
#include "services/connectivity/NetworkConnection.h"
#include "shell/dashboard/LeaderboardScript.h"
#include "shell/dashboard/SettingsScript.h"
#include "shell/dashboard/ShareScreenShotScript.h"
#include "shell/rewards/DailyReward.h"
#include "shell/rewards/RewardClock.h"
#include "shell/rewards/SpiningManager.h"
#include "shell/shop/StorePanelScript.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"
#include "tournament/TournamentManager.h"
#include "tournament/TournamentScreens.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcDashboard, "tavu.dashboard")

namespace tavu::shell {

using namespace accounts;

// --- ModeSelectionScript ---

ModeSelectionScript::ModeSelectionScript(match::MatchEntry* entry, QObject* parent)
    : QObject(parent), entry_(entry) {}
void ModeSelectionScript::EasyModeClick() {
    entry_->PlayWithComputer(QStringLiteral("easy"));
}
void ModeSelectionScript::MediumModeClick() {
    entry_->PlayWithComputer(QStringLiteral("medium"));
}
void ModeSelectionScript::HardModeClick() {
    entry_->PlayWithComputer(QStringLiteral("hard"));
}
void ModeSelectionScript::CancelClick() {
    entry_->HideDifficultyChooser();
}
// The chooser's state lives in the match entry alone, so there is no second flag here to keep in
// step.
bool ModeSelectionScript::shown() const {
    return entry_->difficultyPanel;
}

// --- QuitGameAlert ---

void QuitGameAlert::OnBack() {
    setShown(!quitPanel);
}

// Signals only on a real change, so cancelling a panel that is already hidden does nothing.
void QuitGameAlert::setShown(bool shown) {
    if (quitPanel == shown)
        return;
    quitPanel = shown;
    emit changed();
}

// --- DashboardUIManager ---

DashboardUIManager::DashboardUIManager(QObject* parent)
    : Component(parent),
      entry(new match::MatchEntry(this)),
      loginManager(new LoginManager(this)),
      headerPanel(new HeaderPanelUserProfile(this)),
      purchase(new PurchaseItemScript(this)),
      modeSelection(new ModeSelectionScript(entry, this)),
      quitGame(new QuitGameAlert(this)),
      leaderboard(new LeaderboardScript(this)),
      settings(new SettingsScript(this)),
      whatsAppShare(new WhatsAppShare([this](int coins) { OnShareReward(coins); }, this)),
      tournamentPanel(new tournament::CustomTournamentScrollSnap(this)),
      cityScroll(new online::CustomCityScrollSnap(this)),
      matchMaking(new online::MatchMaking(nullptr, this)),
      spinManager(new SpiningManager(this)),
      dailyReward(new ::tavu::shell::DailyReward(this)),
      freeSpinBtn(new FreeSpinButton(this)),
      storePanel(new StorePanelScript(this)) {
    // The first dashboard keeps this pointer; one created while it is set does not replace it. The
    // destructor clears it only if it points to the object being destroyed.
    if (!instance_)
        instance_ = this;
    reference = online::DatabaseService::Instance()->root();
    SSTools::Instance();
    // BackPressed asks these entries in the order they are added and stops at the first one
    // showing, so the order decides which overlay answers when several are open.
    backButtons_.emplace_back([this] { return entry->difficultyPanel; },
                              [this] { entry->HideDifficultyChooser(); });
    backButtons_.emplace_back([this] { return entry->offlinePlayerName->namingSelPanel; },
                              [this] { entry->offlinePlayerName->CancelBtnClick(); });
    // The tab is tested too, so an open settings panel takes the back key only while its own tab
    // is selected.
    backButtons_.emplace_back([this] { return selectedTab_ == 3 && settings->PanelOpen(); },
                              [this] { settings->ClosePanel(); });
    leaderboard->contentActive = [this] { return selectedTab_ == 2; };
    auto* stages = tournamentPanel->ui_TournamentLevelsPanel;
    // Must come before the tournament panel's entry: SetupInitialPanels can show both at once, and
    // the back key then has to act on the stages first.
    backButtons_.emplace_back([stages] { return stages->shown(); },
                              [stages] { stages->back->ResetTournamentVal(); });
    backButtons_.emplace_back([this] { return tournamentPanel->shown(); }, [this] { tournamentPanel->Close(); });
    // Opening the tournaments turns the main panel off, so closing them has to turn it on again.
    connect(tournamentPanel, &tournament::CustomTournamentScrollSnap::closed, this, [this] {
        dashboardMainPanel = true;
        emit changed();
    });
    backButtons_.emplace_back([this] { return matchMaking->citySelectionPage; },
                              [this] { CloseCitySelection(); });
    backButtons_.emplace_back([this] { return matchMaking->matchingPage; },
                              [this] { matchMaking->BackButtonClicked(); });
    cityScroll->onCitySelected = [this] { CitySelected(); };
    // The wheel closes on the back key only while its back button shows (not
    // during a spin, which would lose the free spin it has used).
    backButtons_.emplace_back([this] { return spinManager->spinPanel; },
                              [this] {
                                  // During a spin nothing closes, but the entry still counts as
                                  // handled, so the key press is used up and cannot bring up the
                                  // quit panel.
                                  if (spinManager->cancelBtn)
                                      spinManager->GoBackClick();
                              });
    backButtons_.emplace_back([this] { return dailyReward->dailyRewardPanel; },
                              [this] { dailyReward->CloseButtonClick(); });
    connect(spinManager, &SpiningManager::changed, this, &DashboardUIManager::changed);
    connect(dailyReward, &::tavu::shell::DailyReward::changed, this, &DashboardUIManager::changed);
    connect(spinManager, &SpiningManager::freeSpinUsed, this, [this] { StartSpinTimer(); });
    connect(spinManager, &SpiningManager::rewarded, this, &DashboardUIManager::FreeSpinReward);
    connect(dailyReward, &::tavu::shell::DailyReward::claimed, this,
            [this](int coins) { RewardPoints(coins, QStringLiteral("dailyRewardPanel")); });
    connect(entry, &match::MatchEntry::changed, this, &DashboardUIManager::changed);
    connect(quitGame, &QuitGameAlert::changed, this, &DashboardUIManager::changed);
    // The loginPanel property reads the login manager's field but notifies through this object's
    // changed signal, so without this relay the view would keep showing the old value.
    connect(loginManager, &LoginManager::changed, this, &DashboardUIManager::changed);
    connect(loginManager, &LoginManager::loggedIn, this, [this](bool isNewUser) {
        if (isNewUser)
            return;  // the tutorial opens
        SetupInitialPanels();
        SetLoggedUserDetails();
        headerPanel->SetUserDetails();
    });
}

void DashboardUIManager::TutorialBtnClick() {
    qCInfo(lcDashboard) << "Tutorial Click";
    tutorial::TutorialScreen::StartLessons(engine().screens());
}

void DashboardUIManager::RecentMatchesBtnClick() {
    match::MatchReview::Open(engine().screens(), 0);
}

DashboardUIManager::~DashboardUIManager() {
    if (instance_ == this)
        instance_ = nullptr;
}

// These getters are defined here because the header only forward-declares the panel classes, and
// turning such a pointer into a QObject* needs the full class.
QObject* DashboardUIManager::matchEntryObject() const {
    return entry;
}
QObject* DashboardUIManager::loginObject() const {
    return loginManager;
}
QObject* DashboardUIManager::headerObject() const {
    return headerPanel;
}
QObject* DashboardUIManager::tournamentsObject() const {
    return tournamentPanel;
}
QObject* DashboardUIManager::citySelectionObject() const {
    return cityScroll;
}
QObject* DashboardUIManager::matchMakingObject() const {
    return matchMaking;
}
QObject* DashboardUIManager::toastObject() const {
    return SSTools::Instance();
}
QObject* DashboardUIManager::leaderboardObject() const {
    return leaderboard;
}
QObject* DashboardUIManager::settingsObject() const {
    return settings;
}
QObject* DashboardUIManager::whatsAppShareObject() const {
    return whatsAppShare;
}
QObject* DashboardUIManager::spinWheelObject() const {
    return spinManager;
}
QObject* DashboardUIManager::dailyRewardObject() const {
    return dailyReward;
}
QObject* DashboardUIManager::storeObject() const {
    return storePanel;
}

bool DashboardUIManager::loginShown() const {
    return loginManager->loginPage;
}

void DashboardUIManager::start() {
    dashboardMainPanel = false;
    whatsAppShare->Refresh();
    spinManager->spinPanel = false;
    dailyReward->dailyRewardPanel = false;
    if (SaveLoadData::GetBoolean(SHA_PREF::IS_USER_LOGGED_IN)) {
        loginManager->loginPage = false;
        SetupInitialPanels();
        SetLoggedUserDetails();
    } else {
        loginManager->loginPage = true;
    }
    // Comes last because it emits changed, which also publishes the login and main panel fields
    // set above. It selects the home tab, shows the header and hides the banner.
    ButtonItemClick(0);
}

void DashboardUIManager::SetupInitialPanels() {
    loginManager->loginPage = false;
    // Without a tournament manager, or with one that has nothing loaded, the normal menu opens.
    auto* manager = tournament::TournamentManager::instance();
    if (manager && manager->isLoaded) {
        // Back from a tournament match: straight to its stages.
        dashboardMainPanel = false;
        tournamentPanel->Show();
        tournamentPanel->ui_TournamentLevelsPanel->Show();
    } else {
        dashboardMainPanel = true;
        tournamentPanel->Hide();
        tournamentPanel->ui_TournamentLevelsPanel->Hide();
    }
    emit changed();
}

// The spin countdown starts in either case; the daily reward is checked only when a stored user
// can be read. Stopping the earlier task first keeps a repeated call from leaving two checks
// waiting, which could both offer the reward.
void DashboardUIManager::SetLoggedUserDetails() {
    StartSpinTimer();
    currentUser = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    if (currentUser) {
        stopTask(dailyRewardTask_);
        dailyRewardTask_ = startTask(DailyReward());
    }
}

// One free spin can lead here twice, through freeSpinUsed and again through FreeSpinReward. The
// running task is stopped first so that two countdowns never write to the same button.
void DashboardUIManager::StartSpinTimer() {
    stopTask(spinTimerTask_);
    spinTimerTask_ = startTask(NxtSpinTimer());
}

// Waits for the trusted time, dims the button, shows the remaining time once a second and finally
// sets the button turning. The remaining seconds are asked for anew on each pass instead of being
// counted down, so a late wake-up does not add up to an error.
engine::Task DashboardUIManager::NxtSpinTimer() {
    engine::WaitUntil loaded{[] { return TrustedTimeLoaded(); }};
    co_await loaded;
    // An earlier run may have left the button turning; that animation has to end before the angle
    // is reset, or it would go on changing it.
    engine().tweens().cancel(freeSpinBtn);
    freeSpinBtn->opacity = 0.6;
    freeSpinBtn->angle = 0.0;
    emit freeSpinBtn->angleChanged();
    // If a spin is already due, the loop is skipped and the button goes straight to its bright
    // state.
    for (std::int64_t remaining = SpiningManager::SecondsToNextFreeSpin(); remaining > 0;
         remaining = SpiningManager::SecondsToNextFreeSpin()) {
        freeSpinBtn->spinTimerText = CountdownText(remaining);
        emit freeSpinBtn->changed();
        co_await engine::WaitSeconds{1.0};
    }
    freeSpinBtn->opacity = 1.0;
    freeSpinBtn->spinTimerText = match::Localised("FREE_SPIN", QString());
    emit freeSpinBtn->changed();
    // A full turn in 15 s is 24 degrees per second. Since -360 and 0 look the same, the restart
    // shows no jump.
    engine().tweens().start({.target = freeSpinBtn,
                             .property = "angle",
                             .to = -360.0,
                             .duration = 15.0,
                             .from = 0.0,
                             .loop = engine::Loop::Restart});
}

// Compares the trusted time with the stored one and acts on the decision. Offering stores the new
// time as soon as the panel is shown, not when the coins are claimed; waiting leaves the stored
// time untouched, so the current window is not pushed back.
engine::Task DashboardUIManager::DailyReward() {
    engine::WaitUntil loaded{[] { return TrustedTimeLoaded(); }};
    co_await loaded;
    const std::int64_t now = TrustedNow();
    switch (CheckDailyReward(now, SaveLoadData::GetLong(SHA_PREF::DAILY_REWARD_LOG))) {
        case DailyRewardDecision::Offer:
            dailyReward->Show();
            SaveLoadData::SetLong(SHA_PREF::DAILY_REWARD_LOG, now);
            break;
        case DailyRewardDecision::StartAgain:
            qCInfo(lcDashboard) << "the daily reward's window starts again";
            SaveLoadData::SetLong(SHA_PREF::DAILY_REWARD_LOG, now);
            break;
        case DailyRewardDecision::Wait:
            break;
    }
}

void DashboardUIManager::FreeSpinBtnClick() {
    if (!NetworkConnection::IsConnected()) {
        Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
        return;
    }
    spinManager->Show();
}

void DashboardUIManager::FreeSpinReward(int reward, bool isSpinAgainReward) {
    flyCoins(QStringLiteral("freeSpinBtn"));
    RewardCoins(kRewardDelay, reward);
    if (!isSpinAgainReward)
        StartSpinTimer();
}

void DashboardUIManager::RewardPoints(int reward, const QString& origin) {
    flyCoins(origin);
    RewardCoins(kRewardDelay, reward);
}

// The view learns of a flight from the growing count, so two rewards in a row from the same origin
// still register as two changes. The origin is set before the signal so that both are read
// together.
void DashboardUIManager::flyCoins(const QString& origin) {
    coinFlightOrigin_ = origin;
    ++coinFlights_;
    emit changed();
}

// An index outside 0..3 is ignored and leaves the current tab as it is.
void DashboardUIManager::ButtonItemClick(int index) {
    if (index < 0 || index >= kTabCount)
        return;
    ButtonEnable(index);
    PanelEnable(index);
    emit changed();
}

// The leaderboard (2) has the banner and no header, the settings (3) have neither, and tabs 0 and
// 1 have the header without the banner.
void DashboardUIManager::ButtonEnable(int index) {
    selectedTab_ = index;
    auto* ads = IAdService::Instance();
    if (index == 3) {
        HeaderPanel = false;
        ads->HideBanner();
        bannerShown_ = false;
    } else if (index == 2) {
        HeaderPanel = false;
        ads->ShowBanner();
        bannerShown_ = true;
    } else {
        ads->HideBanner();
        bannerShown_ = false;
        HeaderPanel = true;
    }
}

void DashboardUIManager::PanelEnable(int index) {
    // Has to be set before Setup() runs, because the leaderboard's contentActive callback compares
    // this value with 2.
    selectedTab_ = index;
    if (index == 2)
        leaderboard->Setup();  // read again at every showing
    else if (index == 3)
        settings->Setup();
    else if (index == 1)
        storePanel->Show();
}

// With tab 2 selected the sizes are 160, 160, 256, 160; whichever tab is selected, they add up to
// 736.
QVariantList DashboardUIManager::navButtonSizes() const {
    QVariantList sizes;
    for (int i = 0; i < kTabCount; ++i)
        sizes.append(i == selectedTab_ ? kSelectedTabSize : kTabSize);
    return sizes;
}

void DashboardUIManager::ComingSoon() {
    SSTools::ShowMessage(match::Localised("COMING_SOON", QStringLiteral("Coming soon!")),
                         SSTools::Position::bottom, SSTools::Time::twoSecond);
}

void DashboardUIManager::OnlineBtnClick() {
    if (!NetworkConnection::IsConnected()) {
        Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
        return;
    }
    // The page flag is a plain field of matchMaking, so its changed signal has to be emitted from
    // here.
    matchMaking->citySelectionPage = true;
    emit matchMaking->changed();
    cityScroll->SetCityBasedOnCoins();
}

void DashboardUIManager::CloseCitySelection() {
    matchMaking->citySelectionPage = false;
    emit matchMaking->changed();
}

// The matching panel opens before the city page closes, so the view passes straight from one to
// the other; the search starts once both are settled.
void DashboardUIManager::CitySelected() {
    matchMaking->Show();
    matchMaking->citySelectionPage = false;
    emit matchMaking->changed();
    online::GameManager::Instance()->StartOnlineGameInit();
}

void DashboardUIManager::TournamentBtnClick() {
    if (!NetworkConnection::IsConnected()) {
        Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
        return;
    }
    dashboardMainPanel = false;
    emit changed();
    tournamentPanel->Show();
}

void DashboardUIManager::FriendBtnClick() {
    entry->PlayWithFriend();
}
void DashboardUIManager::ComputerBtnClick() {
    entry->ShowDifficultyChooser();
}

void DashboardUIManager::WatchAdBtnClick() {
    if (!NetworkConnection::IsConnected()) {
        Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
        return;
    }
    // The ad can finish after the dashboard is gone. The QPointer is null by then, so the callback
    // does nothing instead of calling into a destroyed object.
    QPointer<DashboardUIManager> self(this);
    IAdService::Instance()->ShowRewarded(
        [self] {
            if (self)
                self->OnRewardedAdSuccess();
        },
        {});
}

void DashboardUIManager::OnShareReward(int coins) {
    ++coinFlights_;
    emit changed();
    RewardCoins(kRewardDelay, coins);
}

void DashboardUIManager::OnRewardedAdSuccess() {
    RewardPoints(kWatchAdReward, QStringLiteral("watchAdBtn"));
}

void DashboardUIManager::RewardCoins(double waitTime, int coins) {
    // An app-wide task: the credit is made even if the dashboard closes.
    engine().tasks().start(engine().servicesRoot(), RewardCoinsLater(waitTime, coins));
}

// This task can outlive the dashboard, so it uses only its own parameters and app-wide services.
// Reading a member after the wait could touch a destroyed object.
engine::Task DashboardUIManager::RewardCoinsLater(double waitTime, int coins) {
    co_await engine::WaitSeconds{waitTime};
    auto* wallet = UserWallet::Instance();
    // Checked after the wait, since the user may have logged out in the meantime; the reward is
    // then dropped.
    if (!wallet->HasLoggedUser())
        co_return;
    wallet->AddCoins(coins, [coins](bool ok) {
        if (ok)
            return;
        qCWarning(lcDashboard).noquote() << "the reward of" << coins << "coins was not written";
        SSTools::ShowMessage(match::Localised("REWARD_FAILED",
                                              QStringLiteral("The coins could not be added. Please check your "
                                                             "connection.")),
                             SSTools::Position::bottom, SSTools::Time::threeSecond);
    });
    // Logged once the credit has been requested; only the callback above tells whether it was
    // written.
    qCInfo(lcDashboard).noquote() << "reward of" << coins << "coins";
}

// An open quit panel takes the key first, then the first overlay showing.
void DashboardUIManager::BackPressed() {
    if (quitGame->quitPanel) {
        quitGame->OnBack();
        return;
    }
    // Overlay panels close themselves.
    for (auto& button : backButtons_)
        if (button.OnBack())
            return;
    // The quit panel opens only from the home tab of the main menu; on another tab or on the login
    // page the key does nothing here.
    if (dashboardMainPanel && selectedTab_ == 0 && !loginShown())
        quitGame->OnBack();
}

void DashboardUIManager::QuitGame() {
    qCInfo(lcDashboard) << "quit";
    // Queued so that the application quits from the event loop, after the click handler that
    // called this has returned.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

}  // namespace tavu::shell

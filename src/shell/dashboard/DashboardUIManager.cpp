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
#include "services/connectivity/Alerts.h"
#include "tutorial/TutorialScreen.h"
#include "services/connectivity/NetworkConnection.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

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
bool ModeSelectionScript::shown() const {
    return entry_->difficultyPanel;
}

// --- QuitGameAlert ---

void QuitGameAlert::OnBack() {
    setShown(!quitPanel);
}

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
      quitGame(new QuitGameAlert(this)) {
    if (!instance_)
        instance_ = this;
    reference = online::DatabaseService::Instance()->root();
    SSTools::Instance();
    backButtons_.emplace_back([this] { return entry->difficultyPanel; },
                              [this] { entry->HideDifficultyChooser(); });
    backButtons_.emplace_back([this] { return entry->offlinePlayerName->namingSelPanel; },
                              [this] { entry->offlinePlayerName->CancelBtnClick(); });
    connect(entry, &match::MatchEntry::changed, this, &DashboardUIManager::changed);
    connect(quitGame, &QuitGameAlert::changed, this, &DashboardUIManager::changed);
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

QObject* DashboardUIManager::matchEntryObject() const {
    return entry;
}
QObject* DashboardUIManager::loginObject() const {
    return loginManager;
}
QObject* DashboardUIManager::headerObject() const {
    return headerPanel;
}
QObject* DashboardUIManager::toastObject() const {
    return SSTools::Instance();
}

bool DashboardUIManager::loginShown() const {
    return loginManager->loginPage;
}

void DashboardUIManager::start() {
    dashboardMainPanel = false;
    if (SaveLoadData::GetBoolean(SHA_PREF::IS_USER_LOGGED_IN)) {
        loginManager->loginPage = false;
        SetupInitialPanels();
        SetLoggedUserDetails();
    } else {
        loginManager->loginPage = true;
    }
    ButtonItemClick(0);
}

void DashboardUIManager::SetupInitialPanels() {
    // No tournament is held yet: the main menu.
    dashboardMainPanel = true;
    loginManager->loginPage = false;
    emit changed();
}

void DashboardUIManager::SetLoggedUserDetails() {
    currentUser = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
}

void DashboardUIManager::ButtonItemClick(int index) {
    if (index < 0 || index >= kTabCount)
        return;
    ButtonEnable(index);
    PanelEnable(index);
    emit changed();
}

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
    selectedTab_ = index;
}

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
    ComingSoon();  // the city selection comes with online play
}

void DashboardUIManager::TournamentBtnClick() {
    if (!NetworkConnection::IsConnected()) {
        Alerts::Show(QString::fromLatin1(Alerts::NO_CONNECTION_ALERT));
        return;
    }
    ComingSoon();  // the tournament list comes with the tournaments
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
    QPointer<DashboardUIManager> self(this);
    IAdService::Instance()->ShowRewarded(
        [self] {
            if (self)
                self->OnRewardedAdSuccess();
        },
        {});
}

void DashboardUIManager::OnRewardedAdSuccess() {
    ++coinFlights_;
    emit changed();
    RewardCoins(kRewardDelay, kWatchAdReward);
}

void DashboardUIManager::RewardCoins(double waitTime, int coins) {
    // An app-wide task: the credit is made even if the dashboard closes.
    engine().tasks().start(engine().servicesRoot(), RewardCoinsLater(waitTime, coins));
}

engine::Task DashboardUIManager::RewardCoinsLater(double waitTime, int coins) {
    co_await engine::WaitSeconds{waitTime};
    auto* wallet = UserWallet::Instance();
    if (!wallet->HasLoggedUser())
        co_return;
    wallet->AddCoins(coins);
    qCInfo(lcDashboard).noquote() << "reward of" << coins << "coins";
}

void DashboardUIManager::BackPressed() {
    if (quitGame->quitPanel) {
        quitGame->OnBack();
        return;
    }
    // Overlay panels close themselves.
    for (auto& button : backButtons_)
        if (button.OnBack())
            return;
    if (dashboardMainPanel && selectedTab_ == 0 && !loginShown())
        quitGame->OnBack();
}

void DashboardUIManager::QuitGame() {
    qCInfo(lcDashboard) << "quit";
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

}  // namespace tavu::shell

#pragma once

#include "engine/Component.h"
#include "online/records/Records.h"
#include "platform/rtdb/Database.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace tavu::match {
class MatchEntry;
}
namespace tavu::online {
class CustomCityScrollSnap;
class MatchMaking;
}

namespace tavu::tournament {
class CustomTournamentScrollSnap;
}

namespace tavu::accounts {
class HeaderPanelUserProfile;
class LoginManager;
class PurchaseItemScript;
}  // namespace tavu::shell

namespace tavu::shell {

class DailyReward;
class SpiningManager;
class StorePanelScript;

using accounts::HeaderPanelUserProfile;
using accounts::LoginManager;
using accounts::PurchaseItemScript;

class LeaderboardScript;
class SettingsScript;
class WhatsAppShare;

// The difficulty chooser of a match against the computer (drawn by the
// dashboard over the match set-up's chooser).
class ModeSelectionScript : public QObject {
    Q_OBJECT
public:
    explicit ModeSelectionScript(match::MatchEntry* entry, QObject* parent = nullptr);
    Q_INVOKABLE void EasyModeClick();
    Q_INVOKABLE void MediumModeClick();
    Q_INVOKABLE void HardModeClick();
    Q_INVOKABLE void CancelClick();
    bool shown() const;

private:
    match::MatchEntry* entry_;
};

// The back key on an overlay panel: the panel hides itself.
class NavBackButton {
public:
    NavBackButton(std::function<bool()> shown, std::function<void()> hide)
        : shown_(std::move(shown)), hide_(std::move(hide)) {}
    // True when the panel was showing and is now hidden.
    bool OnBack() {
        if (!shown_())
            return false;
        hide_();
        return true;
    }

private:
    std::function<bool()> shown_;
    std::function<void()> hide_;
};

// The quit panel: on the back key it toggles between shown and hidden.
class QuitGameAlert : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool quitPanel MEMBER quitPanel NOTIFY changed)
public:
    using QObject::QObject;
    bool quitPanel = false;
    void OnBack();
    void setShown(bool shown);
signals:
    void changed();
};

// The dashboard's free-spin button: dimmed with `spinTimerText` counting
// down while no free spin is due, then bright and turning, one full turn
// every 15 s, under the translation of "FREE_SPIN".
class FreeSpinButton : public QObject {
    Q_OBJECT
    Q_PROPERTY(double opacity MEMBER opacity NOTIFY changed)
    Q_PROPERTY(double angle MEMBER angle NOTIFY angleChanged)
    Q_PROPERTY(QString spinTimerText MEMBER spinTimerText NOTIFY changed)
public:
    using QObject::QObject;
    double opacity = 1.0;
    double angle = 0.0;  // degrees, counter-clockwise positive (a turn is 0 to -360)
    QString spinTimerText;
signals:
    void changed();
    void angleChanged();
};

// "DashboardScene": the main menu, its four mode buttons, the tab bar, the
// header with the balances, the login page until an account is logged in,
// the watch-an-ad reward, the free-spin wheel and the daily reward with the
// coins they pay, the store tab, the back key and the quit panel.
class DashboardUIManager : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QObject* matchEntry READ matchEntryObject CONSTANT)
    Q_PROPERTY(QObject* login READ loginObject CONSTANT)
    Q_PROPERTY(QObject* header READ headerObject CONSTANT)
    Q_PROPERTY(QObject* modeSelection READ modeSelectionObject CONSTANT)
    Q_PROPERTY(QObject* quitAlert READ quitAlertObject CONSTANT)
    Q_PROPERTY(QObject* toast READ toastObject CONSTANT)
    Q_PROPERTY(QObject* leaderboard READ leaderboardObject CONSTANT)
    Q_PROPERTY(QObject* settings READ settingsObject CONSTANT)
    Q_PROPERTY(QObject* whatsAppShare READ whatsAppShareObject CONSTANT)
    Q_PROPERTY(QObject* tournaments READ tournamentsObject CONSTANT)
    Q_PROPERTY(QObject* citySelection READ citySelectionObject CONSTANT)
    Q_PROPERTY(QObject* matchMaking READ matchMakingObject CONSTANT)
    Q_PROPERTY(bool dashboardMainPanel MEMBER dashboardMainPanel NOTIFY changed)
    Q_PROPERTY(bool HeaderPanel MEMBER HeaderPanel NOTIFY changed)
    Q_PROPERTY(bool loginPanel READ loginShown NOTIFY changed)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY changed)
    Q_PROPERTY(QVariantList navButtonSizes READ navButtonSizes NOTIFY changed)
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY changed)
    Q_PROPERTY(int coinFlights READ coinFlights NOTIFY changed)
    Q_PROPERTY(QString coinFlightOrigin READ coinFlightOrigin NOTIFY changed)
    Q_PROPERTY(QObject* spinWheel READ spinWheelObject CONSTANT)
    Q_PROPERTY(QObject* dailyReward READ dailyRewardObject CONSTANT)
    Q_PROPERTY(QObject* freeSpinBtn READ freeSpinBtnObject CONSTANT)
    Q_PROPERTY(QObject* store READ storeObject CONSTANT)
public:
    static constexpr int kTabCount = 4;
    static constexpr int kTabSize = 160;
    static constexpr int kSelectedTabSize = 256;
    static constexpr int kWatchAdReward = 100;
    static constexpr double kRewardDelay = 1.5;

    explicit DashboardUIManager(QObject* parent = nullptr);
    ~DashboardUIManager() override;
    static DashboardUIManager* Instance() { return instance_; }

    match::MatchEntry* entry;
    LoginManager* loginManager;
    HeaderPanelUserProfile* headerPanel;
    PurchaseItemScript* purchase;
    ModeSelectionScript* modeSelection;
    QuitGameAlert* quitGame;
    LeaderboardScript* leaderboard;
    SettingsScript* settings;
    WhatsAppShare* whatsAppShare;
    tournament::CustomTournamentScrollSnap* tournamentPanel;  // with the stages panel
    online::CustomCityScrollSnap* cityScroll;  // the city selection panel's carousel
    online::MatchMaking* matchMaking;          // the city selection and matching panels
    SpiningManager* spinManager;
    ::tavu::shell::DailyReward* dailyReward;
    FreeSpinButton* freeSpinBtn;
    StorePanelScript* storePanel;
    rtdb::DatabaseReference reference;
    std::optional<online::User> currentUser;

    bool dashboardMainPanel = false;
    bool HeaderPanel = true;

    void start() override;

    Q_INVOKABLE void OnlineBtnClick();
    // A city was chosen: the matching panel replaces the city selection and
    // the search starts.
    void CitySelected();
    Q_INVOKABLE void CloseCitySelection();
    Q_INVOKABLE void FriendBtnClick();
    Q_INVOKABLE void ComputerBtnClick();
    Q_INVOKABLE void TournamentBtnClick();
    // The settings tab's tutorial button: the four lessons again.
    Q_INVOKABLE void TutorialBtnClick();
    // The settings tab's list of recent matches, for their review.
    Q_INVOKABLE void RecentMatchesBtnClick();
    Q_INVOKABLE void HomeBtnClick() { ButtonItemClick(0); }
    Q_INVOKABLE void StoreBtnClick() { ButtonItemClick(1); }
    Q_INVOKABLE void LeaderboardBtnClick() { ButtonItemClick(2); }
    Q_INVOKABLE void SettingsBtnClick() { ButtonItemClick(3); }
    Q_INVOKABLE void ButtonItemClick(int index);
    Q_INVOKABLE void WatchAdBtnClick();
    Q_INVOKABLE void FreeSpinBtnClick();
    // The back key.
    Q_INVOKABLE void BackPressed();
    Q_INVOKABLE void QuitGame();
    Q_INVOKABLE void CancelQuit() { quitGame->setShown(false); }

    void OnRewardedAdSuccess();
    // The share counter's coins fly from its button and arrive 1.5 s later.
    void OnShareReward(int coins);
    void SetupInitialPanels();
    void SetLoggedUserDetails();
    void RewardClaim(int coins) { RewardCoins(kRewardDelay, coins); }
    void RewardCoins(double waitTime, int coins);
    // A spin ended on `reward`: the coins fly from the free-spin button and
    // are paid; a free spin also restarts the countdown.
    void FreeSpinReward(int reward, bool isSpinAgainReward);
    // The coins of the daily reward fly from its panel and are paid.
    void RewardPoints(int reward, const QString& origin);

    bool loginShown() const;
    int selectedTab() const { return selectedTab_; }
    QVariantList navButtonSizes() const;
    bool bannerShown() const { return bannerShown_; }
    int coinFlights() const { return coinFlights_; }
    QString coinFlightOrigin() const { return coinFlightOrigin_; }

signals:
    void changed();

private:
    void ButtonEnable(int index);
    void PanelEnable(int index);
    void ComingSoon();
    engine::Task RewardCoinsLater(double waitTime, int coins);
    // The countdown on the free-spin button (restarted after every free spin).
    void StartSpinTimer();
    engine::Task NxtSpinTimer();
    // Offers the daily reward when its window has come.
    engine::Task DailyReward();
    void flyCoins(const QString& origin);
    QObject* spinWheelObject() const;
    QObject* dailyRewardObject() const;
    QObject* freeSpinBtnObject() const { return freeSpinBtn; }
    QObject* storeObject() const;
    QObject* matchEntryObject() const;
    QObject* loginObject() const;
    QObject* headerObject() const;
    QObject* modeSelectionObject() const { return modeSelection; }
    QObject* quitAlertObject() const { return quitGame; }
    QObject* toastObject() const;
    QObject* leaderboardObject() const;
    QObject* settingsObject() const;
    QObject* whatsAppShareObject() const;
    QObject* tournamentsObject() const;
    QObject* citySelectionObject() const;
    QObject* matchMakingObject() const;

    std::vector<NavBackButton> backButtons_;  // the overlays that close on the back key
    int selectedTab_ = 0;
    bool bannerShown_ = false;
    int coinFlights_ = 0;
    QString coinFlightOrigin_;
    engine::TaskId spinTimerTask_;
    engine::TaskId dailyRewardTask_;
    inline static DashboardUIManager* instance_ = nullptr;
};

}  // namespace tavu::shell

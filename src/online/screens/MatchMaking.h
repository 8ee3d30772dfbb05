#pragma once
// The matchmaking panel: the stake of the chosen city, both players, a
// scrolling reel of avatars while the search runs, the loading bar under the
// cancel button, the pot animation and the entry fee once the opponent is
// known, and the release of the match 3 s later. It also carries the two
// panels of online play on the dashboard (city selection and matching).

#include "engine/Component.h"
#include "online/records/Records.h"
#include "shell/settings/Settings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace tavu::cpu {
class RandomSource;
}
namespace tavu::match {
class CoinBoxAnim;
}

namespace tavu::online {

class OnlineWaitingTimer;

class MatchMaking : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(bool citySelectionPage MEMBER citySelectionPage NOTIFY changed)
    Q_PROPERTY(bool matchingPage MEMBER matchingPage NOTIFY changed)
    Q_PROPERTY(bool cancelBtn MEMBER cancelBtn NOTIFY changed)
    Q_PROPERTY(QString player1Img MEMBER player1Img NOTIFY changed)
    Q_PROPERTY(QString player1Name MEMBER player1Name NOTIFY changed)
    Q_PROPERTY(QString player2Img MEMBER player2Img NOTIFY changed)
    Q_PROPERTY(QString player2Name MEMBER player2Name NOTIFY changed)
    Q_PROPERTY(QString entryFee MEMBER entryFee NOTIFY changed)
    Q_PROPERTY(QString winPrize MEMBER winPrize NOTIFY changed)
    Q_PROPERTY(QString totalPlayers MEMBER totalPlayers NOTIFY changed)
    Q_PROPERTY(double loadingBar MEMBER loadingBar NOTIFY progressed)
    Q_PROPERTY(bool scrollView MEMBER scrollView NOTIFY changed)
    Q_PROPERTY(double reelPosition MEMBER reelPosition NOTIFY progressed)
    Q_PROPERTY(QStringList itemImages MEMBER itemImages CONSTANT)
    Q_PROPERTY(bool opponentShown READ opponentShown NOTIFY changed)
    Q_PROPERTY(QObject* coinBox READ coinBoxObject CONSTANT)
    Q_PROPERTY(QObject* waitingTimer READ waitingTimerObject CONSTANT)
public:
    static constexpr int kMinPlayers = 578;
    static constexpr int kMaxPlayers = 3788;  // exclusive
    static constexpr double kReelItemSpacing = 60.0;
    static constexpr double kReelSeconds = 2.0;
    static constexpr double kReleaseDelay = 3.0;
    static constexpr double kBackBtnRate = 15.0;

    // `random` draws the player count (null: a clock-seeded source of its own).
    explicit MatchMaking(cpu::RandomSource* random = nullptr, QObject* parent = nullptr);
    ~MatchMaking() override;

    bool citySelectionPage = false;
    bool matchingPage = false;
    bool cancelBtn = true;
    QString player1Img, player1Name, player2Img, player2Name;
    QString entryFee, winPrize, totalPlayers;
    double loadingBar = 0.0;  // fill, 0..1
    bool scrollView = true;
    double reelPosition = 1.0;  // normalized scroll position of the reel
    QStringList itemImages;
    std::optional<User> loggedUser;
    std::optional<User> opponentUser;
    std::optional<City> selectedCity;
    bool isOpponentReady = false;
    bool isRefresh = false;
    double backBtnTimerCount = 0.0;
    match::CoinBoxAnim* coinBoxAnim;

    void update(double deltaTime) override;

    // Opens the matching panel (each time: a new player count, new tasks).
    void Show();
    Q_INVOKABLE void BackButtonClicked();
    void TakeEntryFeeFromUser(std::int64_t entryFee);

    engine::Task SetupProfile();
    engine::Task BackBtnTimer();
    engine::Task AutoScroll(double startPosition, double endPosition, double duration);

    bool opponentShown() const { return opponentShown_; }
    // Fees taken since the panel was made (tests).
    int feesTaken() const { return feesTaken_; }

signals:
    void changed();
    void progressed();

private:
    void GenerateAvatar();
    void stopPanelTasks();
    QObject* coinBoxObject() const;
    QObject* waitingTimerObject() const;

    std::unique_ptr<cpu::RandomSource> ownRandom_;
    cpu::RandomSource* random_;
    engine::TaskId profileTask_, backTask_, scrollTask_;
    bool opponentShown_ = false;
    int feesTaken_ = 0;
};

// The avatar rule: a social network's picture when the account has one,
// else the built-in avatar of its id.
QString UserPicture(const User& user);

}  // namespace tavu::online

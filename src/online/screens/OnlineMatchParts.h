#pragma once
// The online parts of an online match screen ("OnlineScene",
// "OnlineCPUScene"): the header with both balances and the city
// (OnlineGameDetails) and the rematch offer of the result panel
// (OnlineWinnerScript).

#include "engine/Component.h"
#include "match/session/GameSession.h"
#include "shell/settings/Settings.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace tavu::online {

// The header of the online match screen.
class OnlineGameDetails : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString player1TotalCoinsTxt MEMBER player1TotalCoinsTxt NOTIFY changed)
    Q_PROPERTY(QString player2TotalCoinsTxt MEMBER player2TotalCoinsTxt NOTIFY changed)
    Q_PROPERTY(QString casinoImage MEMBER casinoImage NOTIFY changed)
    Q_PROPERTY(QString winAmtText MEMBER winAmtText NOTIFY changed)
    Q_PROPERTY(QString cityName READ cityName NOTIFY changed)
public:
    explicit OnlineGameDetails(QObject* parent = nullptr);

    QString player1TotalCoinsTxt, player2TotalCoinsTxt, casinoImage, winAmtText;
    std::optional<City> city;

    // Fills the header from the game manager (when the screen starts).
    void Fill();
    QString cityName() const { return city ? QString::fromStdString(city->name) : QString(); }

signals:
    void changed();
};

// The game manager's rematch operations as the result panel calls them; the
// default forwards to the running GameManager.
class RematchOps {
public:
    virtual ~RematchOps() = default;
    virtual void WaitingForPlayerReady();
    virtual void WaitingForOpponentReady();
    virtual bool IfPlayersAreReady();
    virtual void PlayersReadyRestartOnlineGame();
    virtual void CancelRestartOnlineGame();
};

// One of the two rematch sets of the result panel: `_1` on the layout shown
// when the local player won, `_2` on the other.
class RematchSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playAgain MEMBER playAgain NOTIFY changed)
    Q_PROPERTY(bool playAgainInteractable MEMBER playAgainInteractable NOTIFY changed)
    Q_PROPERTY(QString timerText MEMBER timerText NOTIFY changed)
    Q_PROPERTY(bool timerVisible MEMBER timerVisible NOTIFY changed)
    Q_PROPERTY(QString p1Challenged MEMBER p1Challenged NOTIFY changed)
    Q_PROPERTY(bool p1ChallengedVisible MEMBER p1ChallengedVisible NOTIFY changed)
    Q_PROPERTY(QString p2Challenged MEMBER p2Challenged NOTIFY changed)
    Q_PROPERTY(bool p2ChallengedVisible MEMBER p2ChallengedVisible NOTIFY changed)
public:
    using QObject::QObject;
    bool playAgain = true;  // the button is shown
    bool playAgainInteractable = true;
    QString timerText;
    bool timerVisible = true;  // the timer's parent
    QString p1Challenged, p2Challenged;
    bool p1ChallengedVisible = false, p2ChallengedVisible = false;  // the labels' parents

signals:
    void changed();
};

// The rematch offer of the online result panel.
class OnlineWinnerScript : public engine::Component, public match::IOnlineResult {
    Q_OBJECT
    Q_PROPERTY(QString player1WinPrizeText MEMBER player1WinPrizeText NOTIFY changed)
    Q_PROPERTY(QString player2WinPrizeText MEMBER player2WinPrizeText NOTIFY changed)
    Q_PROPERTY(QObject* set1 READ set1Object CONSTANT)
    Q_PROPERTY(QObject* set2 READ set2Object CONSTANT)
    Q_PROPERTY(bool cancelBtn MEMBER cancelBtn NOTIFY changed)
    Q_PROPERTY(bool isP1Winner MEMBER isP1Winner NOTIFY changed)
public:
    static constexpr int kPlayAgainSeconds = 23;
    static constexpr int kCPUJoinSeconds = 20;

    explicit OnlineWinnerScript(QObject* parent = nullptr);
    ~OnlineWinnerScript() override;

    QString player1WinPrizeText, player2WinPrizeText;
    RematchSet* set_1;
    RematchSet* set_2;
    bool cancelBtn = true;
    int playAgainCountdownTimer = kPlayAgainSeconds;
    bool isP1Winner = false;
    bool isPlayAgainClicked = false;
    bool isPlayable = true;

    // The result panel shows an online result: the offer opens.
    void SetPlayerReward(bool isP1IsWinner) override;
    Q_INVOKABLE void PlayAgainClick();
    Q_INVOKABLE void BackBtnClicked();
    bool PlayerHasEnoughCoins() const;
    bool OpponentHasEnoughCoins() const;

    engine::Task CountdownForPlayAgain();
    engine::Task WaitForOpponentReady();
    engine::Task WaitForOpponentToJoin();
    engine::Task WaitForCPUToJoin();

    // The set of the layout now shown.
    RematchSet& panel() { return isP1Winner ? *set_1 : *set_2; }
    void setRematchOps(RematchOps* ops) { ops_ = ops ? ops : &defaultOps_; }

    static QString Clock(int seconds) { return QStringLiteral("00:") + QString::number(seconds); }

signals:
    void changed();

private:
    void Begin();
    QObject* set1Object() const { return set_1; }
    QObject* set2Object() const { return set_2; }
    std::string mode() const;

    RematchOps defaultOps_;
    RematchOps* ops_ = &defaultOps_;
    bool begun_ = false;
};

// The parts object an online match screen exposes as `online`.
class OnlineMatchParts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* details READ detailsObject CONSTANT)
    Q_PROPERTY(QObject* winner READ winnerObject CONSTANT)
public:
    explicit OnlineMatchParts(QObject* parent = nullptr);
    OnlineGameDetails* details;
    OnlineWinnerScript* winner;

private:
    QObject* detailsObject() const { return details; }
    QObject* winnerObject() const { return winner; }
};

// Makes every online match screen carry its online parts.
void InstallOnlineMatchParts();

}  // namespace tavu::online

#pragma once
// The winner panel: which layout shows, names and pictures, banner and reward
// texts, the winner's stars and the coins the match pays.

#include "engine/Component.h"
#include "match/controller/Sprite.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace tavu::match {

class GameScript;

// The looping star effect of one layout.
class WinnerStarEffectAnim : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(QObject* stars READ starsObject CONSTANT)
    Q_PROPERTY(int bursts MEMBER bursts NOTIFY burst)
public:
    explicit WinnerStarEffectAnim(QObject* parent = nullptr);

    static constexpr double kBurstSeconds = 1.4;
    Sprite* stars;
    int bursts = 0;  // particle bursts played so far (QML plays one per change)
    double totalTime = kBurstSeconds + 2.0;

    void StartStarAnimation();
    bool running() const { return bool(loop_); }

signals:
    void burst();

private:
    engine::Task cycle();
    QObject* starsObject() const { return stars; }
    engine::TaskId loop_;
};

class WinnerScript : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(bool player1WinnerPanel MEMBER player1WinnerPanel NOTIFY changed)
    Q_PROPERTY(bool player2WinnerPanel MEMBER player2WinnerPanel NOTIFY changed)
    Q_PROPERTY(bool coinsImage MEMBER coinsImage NOTIFY changed)
    Q_PROPERTY(QString rewardText MEMBER rewardText NOTIFY changed)
    Q_PROPERTY(QString player1Name_1 MEMBER player1Name_1 NOTIFY changed)
    Q_PROPERTY(QString player1Image_1 MEMBER player1Image_1 NOTIFY changed)
    Q_PROPERTY(QString player2Name_1 MEMBER player2Name_1 NOTIFY changed)
    Q_PROPERTY(QString player2Image_1 MEMBER player2Image_1 NOTIFY changed)
    Q_PROPERTY(QString bannerText_1 MEMBER bannerText_1 NOTIFY changed)
    Q_PROPERTY(QString player1Name_2 MEMBER player1Name_2 NOTIFY changed)
    Q_PROPERTY(QString player1Image_2 MEMBER player1Image_2 NOTIFY changed)
    Q_PROPERTY(QString player2Name_2 MEMBER player2Name_2 NOTIFY changed)
    Q_PROPERTY(QString player2Image_2 MEMBER player2Image_2 NOTIFY changed)
    Q_PROPERTY(QString bannerText_2 MEMBER bannerText_2 NOTIFY changed)
    Q_PROPERTY(bool isP1IsWinner MEMBER isP1IsWinner NOTIFY changed)
    Q_PROPERTY(QObject* starEffect1 READ starEffect1Object CONSTANT)
    Q_PROPERTY(QObject* starEffect2 READ starEffect2Object CONSTANT)
    Q_PROPERTY(int coinFlights MEMBER coinFlights NOTIFY coinsFlew)
public:
    explicit WinnerScript(QObject* parent = nullptr);

    static constexpr double kPaymentDelay = 1.5;
    static constexpr std::int64_t kHardWinPrize = 250;

    GameScript* gameScript = nullptr;
    bool player1WinnerPanel = false, player2WinnerPanel = false;
    bool coinsImage = false;
    QString rewardText;
    QString player1Name_1, player1Image_1, player2Name_1, player2Image_1, bannerText_1;
    QString player1Name_2, player1Image_2, player2Name_2, player2Image_2, bannerText_2;
    bool isP1IsWinner = false;
    QString gameMode;
    WinnerStarEffectAnim* starEffect1;  // on the P1-won layout
    WinnerStarEffectAnim* starEffect2;  // on the P1-lost layout
    int coinFlights = 0;                // coin flights shown (QML flies coins on each)
    QString coinsFrom;                  // the picture the last coins flew from

    // Stores the result at the end of the match.
    void SetWinnerDetails(bool isP1IsWinner, const QString& gameMode);
    // Fills the panel when it is first shown.
    void SetWinnerDetails();
    void WinReward(std::int64_t winPrize, const QString& obj);
    // The tournament's prize, paid at once by the tournament when this match
    // completed it; the result shows it and the coins fly.
    void PayTournamentPrize();
    // Waits, then sets the balance. The task belongs to the app-wide services,
    // so the payment is made even when the screen is left first.
    static engine::Task AddWinReward(double waitTime, std::int64_t winPrize);

signals:
    void changed();
    void coinsFlew();

private:
    QObject* starEffect1Object() const { return starEffect1; }
    QObject* starEffect2Object() const { return starEffect2; }
    bool filled_ = false;
};

}  // namespace tavu::match
